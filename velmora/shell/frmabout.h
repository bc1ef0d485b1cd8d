#pragma once

// The About box: program name, version, the desktop's language id and a system-information
// button. It is destroyed after every showing, so each Help > About loads it afresh and puts
// the chosen language's texts on it again.

#include "platform/controls.h"
#include "platform/vbform.h"

class QEventLoop;

namespace velmora {

class frmAbout : public plat::VbForm {
    Q_OBJECT
public:
    frmAbout();
    ~frmAbout() override;

    // Texts that no language file changes.
    static constexpr const char* kVersionText = "1.0.16";
    static constexpr const char* kSysInfoUnavailable =
        "System Information Is Unavailable At This Time";

    // Text ids carried in the Tags of the translated controls.
    static constexpr int kIdLanguageLabel = 1303; // Label1
    static constexpr int kIdOK = 1304;            // cmdOK
    static constexpr int kIdSysInfo = 1305;       // cmdSysInfo
    static constexpr int kIdVersionLabel = 1306;  // lblVersion

    // Shows the box centred on the screen and returns once it is closed (OK, Escape, Enter or
    // the close box); the rest of the program takes no input meanwhile.
    void ShowModal();

    // There is no system-information program to start on this desktop, so this always tells
    // the user so (an OK box with the program's title).
    void StartSysInfo();

    QLabel* picIcon = nullptr;
    plat::VbLabel* lblTitle = nullptr;
    plat::VbLabel* lblVersion = nullptr;
    plat::VbLabel* Label3 = nullptr; // the version number
    QWidget* Line1 = nullptr;        // etched separator
    plat::VbLabel* Label1 = nullptr; // "System Default Language ID: "
    plat::VbLabel* Label2 = nullptr; // the id itself
    plat::VbLabel* lblDescription = nullptr;
    plat::VbLabel* lblDisclaimer = nullptr;
    plat::VbCommandButton* cmdOK = nullptr;
    plat::VbCommandButton* cmdSysInfo = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void centreOnScreen();
    QEventLoop* m_modalLoop = nullptr;
};

} // namespace velmora

#pragma once

// The small form that stands on the screen while Kavex starts (without its OK button) and is the
// modal About box of the Help menu: title, "Version:" and the version from the version block.

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace kavex {

class TVersionInfo;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // The form frees itself when it closes.
    explicit TfrmAbout(QWidget* owner = nullptr);
    ~TfrmAbout() override;

    QLabel* Label1 = nullptr; // "Version:"
    QLabel* Label2 = nullptr; // the version text
    QLabel* Label3 = nullptr; // the title
    QPushButton* BitBtn1 = nullptr;
    TVersionInfo* VersionInfo1 = nullptr;

    void BitBtn1Click();

    // Shows the form as the start-up splash, painted at once, and keeps it in frmAbout.
    static TfrmAbout* showSplash();

public slots:
    void done(int result) override;

private:
    // Clears the references that point at this form.
    void FormClose();
};

// The splash, from its creation until it closes.
extern QPointer<TfrmAbout> frmAbout;

} // namespace kavex

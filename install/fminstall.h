#pragma once

// The launcher's one window: four large buttons over a picture of Velmora's main window. The
// Windows setup programs and the driver installer cannot run here, so their buttons say what
// to do on Linux instead; Help and the manual open in the desktop's viewers. Closing the window
// copies the medium's language files into Velmora's language folder.

#include "install/launcher.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QPushButton;

namespace install {

class FmInstall : public QWidget {
    Q_OBJECT
public:
    // Indexes of the control array Command1; top to bottom the window shows 0, 1, 3, 2.
    enum Button : int16_t { kInstall = 0, kDriver = 1, kHelp = 2, kManual = 3 };

    explicit FmInstall(const QString& mediumFolder, QWidget* parent = nullptr);

    QString mediumFolder() const { return m_medium; }
    // The button of Command1 with this index; nullptr for any other index.
    QPushButton* Command1(int index) const;
    // The click handler the four buttons share; other indexes do nothing.
    void Command1_Click(int16_t index);
    // Copies the language files, asking before each replacement; tells the user about files
    // that could not be copied. Closing the window runs it.
    CopyReport CopyLanguageFiles();
    // Empty until Help is pressed; from then on F1 shows it too.
    QString helpFile() const { return m_helpFile; }

    // The size of the client area when the window opens, in pixels.
    static constexpr int kClientWidth = 525;  // 7875 twips
    static constexpr int kClientHeight = 365; // 5475 twips

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void showHelp();
    void openManual();

    QString m_medium;
    QString m_helpFile;
    std::array<QPushButton*, 4> m_buttons{};
    QImage m_background;
};

} // namespace install

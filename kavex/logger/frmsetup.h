#pragma once

// TfrmSetup, "Data Logger Setup": sets the meter's clock and recording interval, erases its
// logger memory and reads its clock, interval, set count and free memory. Each button takes the
// line from the real-time link for one command over the window's own port and gives it back
// at the end.

#include "platform/serialport.h"

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavex {

class TfrmMain;

class TfrmSetup : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSetup(TfrmMain* owner);
    ~TfrmSetup() override;

    QPushButton* Button1 = nullptr; // "Adjust Meter Time To Computer Time"
    QGroupBox* GroupBox1 = nullptr; // "Meter Recording Interval "
    QLineEdit* edtInt1 = nullptr;   // minutes, "00"
    QLineEdit* edtInt2 = nullptr;   // seconds, "02"
    QLabel* Label2 = nullptr;       // "mm:ss(00:01~59:59)"
    QPushButton* Button2 = nullptr; // "Adjust Meter Recording Interval To This Amount"
    QPushButton* Button3 = nullptr; // "Erase Meter Memory"
    QGroupBox* GroupBox2 = nullptr; // "Meter DataLogger Information"
    QLabel* Label1 = nullptr;
    QLabel* lblMeterTime = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblInt = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblDataSets = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblMemoryAvailable = nullptr;
    QPushButton* Button4 = nullptr; // "Read  "

    // The set-up port: DTR off, RTS on, on the real-time port's device while a command runs.
    plat::SerialPort Comm2;

    void Button1Click(); // set the clock
    void Button2Click(); // set the recording interval
    void Button3Click(); // erase the memory
    void Button4Click(); // read the meter's figures
    void FormClose();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The frame around a command: false when the line could not be taken over.
    bool takeLine(bool pause);
    void giveLineBack();

    QPointer<TfrmMain> m_main;
    // A command runs: the window stays open until it has given the line back.
    bool m_running = false;
};

// The set-up window while it exists.
extern QPointer<TfrmSetup> frmSetup;

} // namespace kavex

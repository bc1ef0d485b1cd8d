#pragma once

// The main window of Kavex: an MDI frame holding every other window, with the tool panel and its
// port box, the menus, the status bar, the poll and blink timers and the two port objects that
// take turns on the meter's line. The program-wide state is part of it (ModuleState).
//
// Start: the constructor builds the window and runs FormCreate (settings, port list); the first
// show runs FormShow (documents folder, panel and real-time graph, port search, polling).
// Close: every child is asked first; FormClose stores the settings and says so when it cannot.

#include "kavex/link/rtframe.h"
#include "kavex/main/module.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/serialport.h"

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <optional>

class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QToolBar;

namespace kavex {

class TfrmAbout;
class TfrmPanel;

class TfrmMain : public QMainWindow, public ModuleState {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate.
    TfrmMain();
    ~TfrmMain() override;

    // ---- controls ----
    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* Panel1 = nullptr;
    // Tool buttons, left to right.
    QAction* SpeedButton1 = nullptr; // Open File
    QAction* SpeedButton2 = nullptr; // Save to file
    QAction* btnPrint = nullptr;
    QAction* btnDataLogger = nullptr;
    QAction* btnOutputToGraph = nullptr;
    QAction* btnRun = nullptr;
    QAction* btnStop = nullptr;
    QAction* SpeedButton8 = nullptr; // Help
    // The serial devices; editable. Acts on a choice from the list, Enter or leaving the box.
    QComboBox* ComboBoxDeviceName = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QString statusPanel(int index) const;
    void setStatusPanel(int index, const QString& text);

    plat::MenuRegistry& menus() { return m_menus; }
    plat::VbMenu* menu(const QString& name) const { return m_menus.item(name); }

    plat::VbTimer* MainTimer = nullptr;   // the poll tick, 1000 ms
    plat::VbTimer* MaxMinTimer = nullptr; // MAX/MIN blink, 500 ms
    plat::VbTimer* RECTimer = nullptr;    // REC blink, 500 ms

    // The real-time link (DTR and RTS on) and the logger and set-up port (DTR off, RTS on); they
    // take turns on the same device.
    plat::SerialPort Comm1;
    plat::SerialPort Comm2;
    // The port name Comm1 opens: the box's text, a device path or "COM<n>".
    QString comm1Device() const { return m_comm1Device; }
    void setComm1Device(const QString& name) { m_comm1Device = name; }
    // Opens Comm1 on comm1Device(); false (and closed) when that fails. Once it opened, the poll
    // tick takes Comm1 found closed for a pulled device and tries to open it again.
    bool openComm1();
    // Attaches or detaches Comm1RxChar.
    void attachComm1RxChar(bool attach);
    // The device path of a port name: "COM<n>" through the port list, anything else as typed.
    static QString devicePathOf(const QString& portName);

    // ---- windows ----
    QPointer<TfrmPanel> PanelForm;
    // Graph windows (kavex/graph), by use.
    QPointer<QWidget> RealTimeGraphWindow;
    QPointer<QWidget> DataLoggerWindow;
    QPointer<TfrmAbout> about_box;
    // Puts a window into the frame as a child that is freed when it closes.
    QMdiSubWindow* addChild(QWidget* w, Qt::WindowFlags flags = {});
    // The child frame of a window, or nullptr.
    QMdiSubWindow* childFrameOf(const QWidget* w) const;
    // Keeps a child that the program opens inside the frame's visible client area: moved left or
    // up where it fits there, made smaller (not below its minimum size) only where it is larger.
    void keepInside(QMdiSubWindow* sub) const;

    // ---- start and close ----
    void FormCreate();
    // Runs once; the first show of the window queues it.
    void FormShow();
    bool formShown() const { return m_formShown; }
    // Asks every child to close; false when one refuses.
    bool FormCloseQuery();
    void FormClose();

    // ---- commands of the main window ----
    // Children one above the other, each the frame's full width.
    void Tile1Click();
    void Cascade1Click();
    // The modal About box, a new one each time.
    void About1Click();
    // Opens KavexHELP.htm of the program folder with the desktop's viewer; failures are ignored.
    void Contents1Click();
    void ControlPanel1Click();
    void RealTimeGraph1Click();
    void PrinterSetup1Click();
    // Ends the program through the ordinary close, so the settings are stored.
    void Exit1Click();
    // Creates the front panel at 0, 0 and checks View > Control Panel.
    TfrmPanel* CreatePanel();

    // ---- commands of other areas (kavex/main/pending.cpp until they are written) ----
    void Open1Click();
    void Save1Click();
    void btnPrintClick();
    void LoadData1Click();
    void btnOutputToGraphClick();
    void btnRunClick();
    void btnStopClick();
    void Setup1Click();
    // Creates the "Real-Time Graph" window and stores it in RealTimeGraphWindow.
    void CreateRealTimeGraph();
    // One sample of the real-time graph (the poll tick calls it while recording).
    void AddRealTimeSample(float t1, float t2, float t3, float t4, double time);
    // The real-time graph's Clear button, when that window exists.
    void setRealTimeClearEnabled(bool enabled);

    // ---- the real-time link (kavex/link/link.cpp) ----
    // Waits at least ms milliseconds while window messages run.
    void Delay(int ms);
    // Searches the port box for the meter, shows the outcome, reopens Comm1, sends the first
    // poll and starts the poll timer.
    void SearchMeter();
    void MainTimerTimer();
    void Comm1RxChar();
    void MaxMinTimerTimer();
    void RECTimerTimer();
    void ComboBoxDeviceNameChange();
    // Decodes one frame into the live readings, the unit, the panel and the blink timers.
    void DecodeRealTimeFrame(const QByteArray& frame);
    FrameDecoder& frameDecoder() { return m_decoder; }
    // Run and Stop (button and menu item together), Data Logger (button and whole menu).
    void setRunStopEnabled(bool run, bool stop);
    void setDataLoggerEnabled(bool enabled);
    // Writes the status bar and the panel's "No Connection" for the link being up or down.
    void showConnection(bool on);

    // The program folder's help page.
    static QString helpFilePath();

    // Tests: the documents folder FormShow starts from (empty string: none), instead of the
    // desktop's.
    static void setDocumentsDirOverride(const std::optional<QString>& dir);

signals:
    void formShowDone();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildToolPanel();
    void buildStatusBar();
    void fillWindowMenu();
    void onSubWindowActivated(QMdiSubWindow* w);
    void selectPortEntry(int index);
    void linkLost();
    void linkUp();
    void reopenLostPort();

    QMdiArea* m_mdi = nullptr;
    plat::MenuRegistry m_menus;
    QMenu* m_windowMenu = nullptr;
    QLabel* m_status[2] = {nullptr, nullptr};
    QString m_comm1Device;
    FrameDecoder m_decoder;
    bool m_formShown = false;
    bool m_closing = false;
    bool m_rxQueued = false;
    bool m_rxAttached = false;
    // Comm1 opened on the chosen port and was not let go for another choice: found closed, the
    // device went away (a pulled adapter) and is tried again now and then.
    bool m_comm1Held = false;
    bool m_reopenTried = false;
    uint32_t m_lastReopenTry = 0;
};

// The main window while it exists.
extern QPointer<TfrmMain> frmMain;

} // namespace kavex

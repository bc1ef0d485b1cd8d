/*
 * Runs the Data Logger Setup window, whose four buttons each send one meter command over the
 * logger port Comm2. Each command takes the line from the main window's real-time link with
 * takeLine and returns it with giveLineBack. Every command holds a LoggerCommandGuard, so only one
 * logger command runs at a time, and sets m_running, so the window refuses to close while the
 * command waits. The global frmSetup names the single open window; Setup1Click restores that
 * window or makes and centres a new one.
 */
#include "kavex/logger/frmsetup.h"

#include "kavex/graph/graphtext.h"
#include "kavex/logger/datalogger.h"
#include "kavex/logger/download.h"
#include "kavex/logger/loggerprotocol.h"
#include "kavex/main/frmmain.h"
#include "kavex/main/glyphs.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavex {

// The one open setup window. It is cleared by FormClose and by the destructor only when it still
// names that instance.
QPointer<TfrmSetup> frmSetup;

namespace {

// Upper bound, in milliseconds, of each wait for the poll tick or the receive handler to finish.
constexpr int kBusyWaitMs = 2500;
constexpr int kHandOverPauseMs = 500;

// release lets the hourglass go before a message box while the scope still runs; the flag keeps
// the destructor from restoring the cursor a second time.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release() {
        if (m_on) QApplication::restoreOverrideCursor();
        m_on = false;
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on = true;
};

// Sets the referenced flag for its scope and clears it on every exit, including early returns;
// closeEvent reads m_running through it.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
};

// Bounded: the poll tick and the receive handler process no messages, so they are only found
// running when the command started inside a nested wait of theirs.
void waitWhile(const bool& flag) {
    const uint32_t start = plat::GetTickCount();
    while (flag && plat::ticksSince(start) < uint32_t(kBusyWaitMs))
        plat::waitMs(10);
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(25);
    return b;
}

QLineEdit* intervalBox(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Two digit places; a place left empty is dropped from the text.
    e->setInputMask(QStringLiteral("99;_"));
    e->setText(text);
    // Wide enough for three digit widths plus a margin, so both digits show inside the frame.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    return e;
}

} // namespace

TfrmSetup::TfrmSetup(TfrmMain* owner)
    : m_main(owner) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Data Logger Setup"));
    setWindowIcon(toolGlyph(QStringLiteral("logger")));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    // The original placed every control at fixed pixels for a narrow bitmap font; the fonts that
    // stand in for it are wider, so layouts keep the same arrangement and let the texts fit:
    // the clock, interval and erase commands on the left, the meter's figures on the right.
    Button1 = button(this, "Button1", QStringLiteral("Adjust Meter Time To Computer Time"));

    GroupBox1 = new QGroupBox(QStringLiteral("Meter Recording Interval "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    edtInt1 = intervalBox(GroupBox1, "edtInt1", QStringLiteral("00"));
    edtInt2 = intervalBox(GroupBox1, "edtInt2", QStringLiteral("02"));
    Label2 = label(GroupBox1, "Label2", QStringLiteral("mm:ss(00:01~59:59)"));
    Button2 = button(GroupBox1, "Button2",
                     QStringLiteral("Adjust Meter Recording Interval To This Amount"));
    auto* interval = new QGridLayout(GroupBox1);
    interval->addWidget(edtInt1, 0, 0);
    interval->addWidget(edtInt2, 0, 1);
    interval->addWidget(Label2, 0, 2);
    interval->setColumnStretch(3, 1);
    interval->addWidget(Button2, 1, 0, 1, 4);

    Button3 = button(this, "Button3", QStringLiteral("Erase Meter Memory"));

    GroupBox2 = new QGroupBox(QStringLiteral("Meter DataLogger Information"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Label1 = label(GroupBox2, "Label1", QStringLiteral("Meter Time:"));
    lblMeterTime = label(GroupBox2, "lblMeterTime", QString());
    Label3 = label(GroupBox2, "Label3", QStringLiteral("Recording Interval:"));
    lblInt = label(GroupBox2, "lblInt", QString());
    Label5 = label(GroupBox2, "Label5", QStringLiteral("Data Sets In Memory:"));
    lblDataSets = label(GroupBox2, "lblDataSets", QString());
    Label4 = label(GroupBox2, "Label4", QStringLiteral("Memory Available:"));
    lblMemoryAvailable = label(GroupBox2, "lblMemoryAvailable", QString());
    Button4 = button(GroupBox2, "Button4", QStringLiteral("Read  "));
    auto* info = new QGridLayout(GroupBox2);
    info->setVerticalSpacing(10);
    int row = 0;
    for (auto [caption, value] :
         {std::pair{Label1, lblMeterTime}, std::pair{Label3, lblInt},
          std::pair{Label5, lblDataSets}, std::pair{Label4, lblMemoryAvailable}}) {
        info->addWidget(caption, row, 0);
        info->addWidget(value, row, 1);
        // The minimum width fits a full date and time, so later texts in the value labels do not
        // reflow the grid.
        value->setMinimumWidth(
            value->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00 00:00:00 ")));
        ++row;
    }
    // An empty stretching row pushes Read to the bottom of the group.
    info->setRowStretch(row++, 1);
    info->addWidget(Button4, row, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(Button1);
    left->addSpacing(6);
    left->addWidget(GroupBox1);
    left->addSpacing(10);
    left->addWidget(Button3);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox2);
    right->addStretch(1);
    auto* whole = new QHBoxLayout(this);
    whole->setContentsMargins(8, 8, 8, 8);
    whole->addLayout(left);
    whole->addLayout(right);
    whole->addStretch(1);
    const QSize hint = sizeHint();
    // The window keeps at least 637 by 271 pixels and grows when the layout needs more.
    setFixedSize(std::max(hint.width(), 637), std::max(hint.height(), 271));

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });

    // DTR low and RTS high are set on the logger port when the window is built, before any command
    // opens it.
    Comm2.setDtr(false);
    Comm2.setRts(true);
}

TfrmSetup::~TfrmSetup() {
    Comm2.close();
    // The check leaves frmSetup alone when it already names another window.
    if (frmSetup == this) frmSetup = nullptr;
}

// Stops the real-time link and opens the same device on Comm2. It gives false when there is no
// main window, when the main window is gone after the pause, or when the port did not open.
bool TfrmSetup::takeLine(bool pause) {
    TfrmMain* main = m_main;
    if (!main) return false;
    waitWhile(main->TimerBusy);
    // The timer is disabled before the wait on RxBusy, so no new tick starts while the receive
    // handler finishes.
    main->MainTimer->setEnabled(false);
    waitWhile(main->RxBusy);
    main->Comm1.close();
    // Any arrival callback is cleared before opening, so Comm2 has no handler attached during the
    // command.
    Comm2.setArrivalCallback(nullptr, nullptr);
    const QString device = TfrmMain::devicePathOf(main->comm1Device());
    // Read passes false and skips this pause; the three write commands take it.
    if (pause) main->Delay(kHandOverPauseMs);
    if (!m_main) return false;
    // Success needs both a good open result and a port that reports itself open.
    return Comm2.open(device) == plat::OpenResult::Ok && Comm2.isOpen();
}

// Closes the logger port, reopens Comm1 and re-enables the poll tick; with no main window only the
// port is closed.
void TfrmSetup::giveLineBack() {
    Comm2.close();
    if (TfrmMain* main = m_main) {
        main->openComm1();
        main->MainTimer->setEnabled(true);
    }
}

// Sets the meter clock to the computer time read once at the start. code stays 1 when the line
// could not be taken, so that failure reads as Error Code 1; on success setClockMessage turns the
// reply into the message.
void TfrmSetup::Button1Click() {
    const LoggerCommandGuard command;
    if (!command.acquired()) return;
    const RunningFlag running(m_running);
    QPointer<TfrmSetup> self(this);
    const QDateTime now = plat::clock().now();
    WaitCursor hourglass;
    int code = 1;
    QByteArray reply;
    if (takeLine(true) && self) {
        PortLine line(Comm2);
        code = runSetClock(line, now, &reply);
    }
    // Returns at once when the window was destroyed while the command waited.
    if (!self) return;
    // The hourglass goes before the message box, so the box shows the normal cursor.
    hourglass.release();
    plat::MsgBox(code == 0 ? setClockMessage(reply)
                           : QStringLiteral("Meter time updated fail, Error Code is %1").arg(code));
    // Checked again because the window can be destroyed while the message box is up.
    if (self) giveLineBack();
}

void TfrmSetup::Button2Click() {
    // Checked before the guard and the hand-over, so input that does not parse never touches the
    // port.
    const auto interval = parseInterval(edtInt1->text(), edtInt2->text());
    if (!interval) {
        plat::MsgBox(QStringLiteral("Invalid Input"));
        return;
    }
    const LoggerCommandGuard command;
    if (!command.acquired()) return;
    const RunningFlag running(m_running);
    QPointer<TfrmSetup> self(this);
    WaitCursor hourglass;
    bool ok = false;
    if (takeLine(true) && self) {
        PortLine line(Comm2);
        // ok stays false when the line could not be taken, which gives the Fail message.
        ok = runSetInterval(line, *interval);
    }
    if (!self) return;
    hourglass.release();
    plat::MsgBox(ok ? QStringLiteral("Recording Interval Setup Successfully")
                    : QStringLiteral("Recording Interval Setup Fail"));
    if (self) giveLineBack();
}

void TfrmSetup::Button3Click() {
    const LoggerCommandGuard command;
    if (!command.acquired()) return;
    const RunningFlag running(m_running);
    QPointer<TfrmSetup> self(this);
    WaitCursor hourglass;
    bool ok = false;
    if (takeLine(true) && self) {
        PortLine line(Comm2);
        // ok stays false when the line could not be taken.
        ok = runErase(line);
    }
    if (!self) return;
    hourglass.release();
    plat::MsgBox(ok ? QStringLiteral("Memory erased successfully")
                    : QStringLiteral("Memory erased fail"));
    if (self) giveLineBack();
}

// Reads the meter clock and then the header into the information labels. The header is probed only
// after the clock answered.
void TfrmSetup::Button4Click() {
    const LoggerCommandGuard command;
    if (!command.acquired()) return;
    const RunningFlag running(m_running);
    QPointer<TfrmSetup> self(this);
    WaitCursor hourglass;
    if (takeLine(false) && self) {
        PortLine line(Comm2);
        if (const auto clock = runReadClock(line); clock && self) {
            // A reply whose digits form no date leaves the old text; the memory figures are
            // still read.
            if (const auto t = decodeMeterClock(*clock))
                lblMeterTime->setText(dateTimeText(toTDateTime(*t)));
            if (const auto header = probeHeaderForInfo(line); header && self) {
                // Reads header byte i as an unsigned value from 0 to 255.
                const auto at = [&](int i) { return uint8_t((*header)[i]); };
                // The set count is big-endian in bytes 8 and 9; for example bytes 1 and 44 give 1
                // * 256 + 44 = 300.
                lblDataSets->setText(QString::number(at(8) * 256 + at(9)));
                // Bytes 13 and 14 hold the recording interval that the label shows.
                lblInt->setText(intervalLabelText(at(13), at(14)));
                // A 24-bit big-endian end pointer in bytes 10 to 12; for example 0, 16, 0 gives
                // 4096, which freeMemoryRecords turns into the free figure.
                const uint32_t end = (uint32_t(at(10)) << 16) | (uint32_t(at(11)) << 8) | at(12);
                lblMemoryAvailable->setText(QString::number(freeMemoryRecords(end)));
            }
        }
    }
    if (!self) return;
    hourglass.release();
    // A failed read stays silent while the meter is merely mute; a line that is gone is said.
    const bool lineLost = !Comm2.isOpen();
    giveLineBack();
    if (lineLost) plat::MsgBox(kLoggerReadErrorText);
}

void TfrmSetup::FormClose() {
    if (frmSetup == this) frmSetup = nullptr;
}

void TfrmSetup::closeEvent(QCloseEvent* e) {
    // The command waits in the event loop with this window's port open; closing the window
    // there would pull the port from under it and leave the real-time link stopped.
    if (m_running) {
        // The close is refused, and the window stays open until the command has ended.
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TfrmMain::Setup1Click() {
    // There is only ever one setup window: an existing one is restored and made active instead of
    // making another.
    if (frmSetup) {
        if (QMdiSubWindow* sub = childFrameOf(frmSetup)) {
            sub->showNormal();
            mdiArea()->setActiveSubWindow(sub);
        }
        return;
    }
    auto* w = new TfrmSetup(this);
    QMdiSubWindow* sub = addChild(w, Qt::SubWindow | Qt::MSWindowsFixedSizeDialogHint);
    sub->setObjectName(QStringLiteral("SetupFrame"));
    sub->adjustSize();
    const QSize area = mdiArea()->viewport()->size();
    // Centred in the MDI viewport and clamped at 0; for example a viewport 800 wide and a window
    // 660 wide give x = (800 - 660) / 2 = 70.
    sub->move(std::max((area.width() - sub->width()) / 2, 0),
              std::max((area.height() - sub->height()) / 2, 0));
    sub->show();
    keepInside(sub);
    // Recorded once shown, so the next Setup click finds this window.
    frmSetup = w;
}

} // namespace kavex

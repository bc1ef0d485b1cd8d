// The real-time link of the main window: the port search, the poll tick with its
// self-correcting interval, the receive handler that cuts frames, the blink timers and the
// manual choice of the port.

#include "kavex/link/frmpanel.h"
#include "kavex/main/frmmain.h"
#include "platform/clock.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

namespace kavex {

namespace {

// Clears a busy flag on every way out of its handler.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& m_flag;
};

constexpr int kSilentTickLimit = 3;
constexpr int kProbeWaitMs = 300;
constexpr int kProbeReadMax = 8;
constexpr int kRxReadMax = 256;
// A pulled adapter is looked for about every second tick: often enough to poll soon after it is
// back, and cheap, as opening a missing device fails at once.
constexpr uint32_t kReopenEveryMs = 1500;

} // namespace

void TfrmMain::Delay(int ms) {
    plat::waitMs(ms);
}

QString TfrmMain::devicePathOf(const QString& portName) {
    static const QRegularExpression com(QStringLiteral("^\\s*COM([0-9]{1,3})\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(portName);
    if (m.hasMatch()) return plat::comDevice(m.captured(1).toInt());
    return portName.trimmed();
}

bool TfrmMain::openComm1() {
    const plat::OpenResult r = Comm1.open(devicePathOf(m_comm1Device));
    const bool open = r == plat::OpenResult::Ok && Comm1.isOpen();
    if (open) {
        m_comm1Held = true;
        m_reopenTried = false;
    }
    return open;
}

void TfrmMain::reopenLostPort() {
    // On Linux a replugged adapter is a new device: the old descriptor stays dead, so the meter
    // is only found again through a fresh open of the chosen path.
    if (m_reopenTried && plat::ticksSince(m_lastReopenTry) < kReopenEveryMs) return;
    m_reopenTried = true;
    m_lastReopenTry = plat::GetTickCount();
    openComm1();
}

void TfrmMain::attachComm1RxChar(bool attach) {
    if (attach)
        Comm1.setArrivalCallback(this, [this] { Comm1RxChar(); });
    else
        Comm1.setArrivalCallback(nullptr, nullptr);
    m_rxAttached = attach;
}

void TfrmMain::showConnection(bool on) {
    setStatusPanel(0, comm1Device());
    setStatusPanel(1, on ? QStringLiteral("On Connection") : QStringLiteral("Off Connection"));
    if (PanelForm) PanelForm->lblNoConnection->setVisible(!on);
}

void TfrmMain::SearchMeter() {
    attachComm1RxChar(false);
    Connected = false;
    bool found = false;
    int i = 0;
    while (i < ComboBoxDeviceName->count()) {
        selectPortEntry(i);
        const plat::OpenResult r = Comm1.open(devicePathOf(comm1Device()));
        if (r != plat::OpenResult::Ok) {
            // A port that cannot be opened is gone from the list for this run; the next entry
            // moves into its place.
            {
                const QSignalBlocker block(ComboBoxDeviceName);
                ComboBoxDeviceName->removeItem(i);
            }
            continue;
        }
        if (!Comm1.isOpen()) {
            ++i;
            continue;
        }
        if (!Comm1.write(QByteArray(1, kIdentifyByte))) {
            Comm1.close();
            ++i;
            continue;
        }
        Delay(kProbeWaitMs);
        const std::size_t waiting = Comm1.waiting();
        const QByteArray reply = Comm1.read(std::min<std::size_t>(waiting, kProbeReadMax));
        if (waiting < 4) {
            Comm1.close();
            ++i;
            continue;
        }
        if (const int model = identifyModel(reply)) {
            setRunStopEnabled(true, false);
            ModelCode = model;
            Connected = true;
            LastConnectedPort = i;
            found = true;
            break;
        }
        Comm1.close();
        ++i;
    }

    attachComm1RxChar(true);
    if (found) {
        showConnection(true);
    } else {
        ModelCode =
            LastConnectedModel == 582 || LastConnectedModel == 586 ? LastConnectedModel : 582;
        if (LastConnectedPort >= ComboBoxDeviceName->count()) LastConnectedPort = 0;
        selectPortEntry(LastConnectedPort);
        showConnection(false);
    }
    Comm1.close();
    m_comm1Held = false;
    openComm1();
    Comm1.discardInput();
    if (Comm1.isOpen()) Comm1.write(QByteArray(1, kPollByte));
    MainTimer->setInterval(1000);
    MainTimer->setEnabled(true);
}

void TfrmMain::linkLost() {
    setRunStopEnabled(false, false);
    setDataLoggerEnabled(false);
    showConnection(false);
    if (Connected) RxText.clear();
    Connected = false;
    SampleTicks = 0;
    SilentTicks = 0;
}

void TfrmMain::linkUp() {
    setDataLoggerEnabled(true);
    showConnection(true);
    if (Recording) {
        setRunStopEnabled(false, true);
        setRealTimeClearEnabled(false);
    } else {
        setRunStopEnabled(true, false);
        setRealTimeClearEnabled(true);
    }
    Connected = true;
}

void TfrmMain::MainTimerTimer() {
    BusyFlag busy(TimerBusy);
    const QDateTime stamp = plat::clock().now();
    const uint32_t tick = plat::GetTickCount();
    ++SampleTicks;
    if (FrameArrived) {
        FrameArrived = false;
        SilentTicks = 0;
        if (Recording && SampleTicks >= RealTimeRate) {
            SampleTicks = 0;
            if (RealTimeGraphWindow) {
                AddRealTimeSample(LiveReadings[0], LiveReadings[1], LiveReadings[2],
                                  LiveReadings[3], toTDateTime(stamp));
                RtUnsaved = true;
            }
        }
    } else {
        ++SilentTicks;
        if (SilentTicks >= kSilentTickLimit) linkLost();
    }
    if (!Comm1.isOpen() && m_comm1Held) reopenLostPort();
    if (Comm1.isOpen()) {
        BusyFlag writing(PollWriting);
        // A failed write abandons the rest of the tick, the interval correction with it.
        if (!Comm1.write(QByteArray(1, kPollByte))) return;
    }
    if (FirstTick) {
        FirstTick = false;
    } else {
        MainTimer->setInterval(correctedInterval(MainTimer->Interval(), tick - LastTickTime));
    }
    LastTickTime = tick;
}

void TfrmMain::Comm1RxChar() {
    {
        BusyFlag busy(RxBusy);
        const std::size_t n = std::min<std::size_t>(Comm1.waiting(), kRxReadMax);
        if (n > 0) RxText.append(Comm1.read(n));
        while (const auto frame = takeFrame(RxText)) {
            FrameArrived = true;
            if (!Connected) linkUp();
            DecodeRealTimeFrame(*frame);
        }
        // The port lost input (a flood beyond its limit): the frames before the loss are
        // taken; the start of one the loss cut off goes, and the port takes new frames again.
        if (Comm1.inputLost() && Comm1.waiting() == 0) {
            RxText.clear();
            Comm1.discardInput();
        }
    }
    // The port announces only new arrivals: what lies beyond this event's share is fetched
    // by another event at once rather than waiting for the meter's next bytes.
    if (m_rxAttached && !m_rxQueued && Comm1.waiting() > 0) {
        m_rxQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_rxQueued = false;
            if (m_rxAttached) Comm1RxChar();
        });
    }
}

void TfrmMain::DecodeRealTimeFrame(const QByteArray& bytes) {
    const auto r = m_decoder.decode(bytes);
    if (!r) return;
    const RealTimeFrame& f = r->frame;
    MeterRecording = f.meterRecording();
    CF_Degree = f.celsius() ? 1 : 0;
    if (r->indicators) {
        const PanelIndicators& p = *r->indicators;
        if (p.recBlink) {
            if (!RECTimer->Enabled()) RECTimer->setEnabled(true);
        } else {
            RECTimer->setEnabled(false);
        }
        if (p.displayMode == 6) {
            if (!MaxMinTimer->Enabled()) MaxMinTimer->setEnabled(true);
        } else {
            MaxMinTimer->setEnabled(false);
        }
        if (PanelForm) PanelForm->showIndicators(p);
    }
    LiveReadings = f.current;
    if (PanelForm && r->writeValues) PanelForm->showValues(r->valueTexts);
}

void TfrmMain::MaxMinTimerTimer() {
    BusyFlag busy(MaxMinBusy);
    MaxMinBlinkOn = !MaxMinBlinkOn;
    if (PanelForm) {
        PanelForm->lblMAX->setVisible(MaxMinBlinkOn);
        PanelForm->lblMIN->setVisible(MaxMinBlinkOn);
    }
}

void TfrmMain::RECTimerTimer() {
    RecBlinkOn = !RecBlinkOn;
    if (PanelForm) PanelForm->lblREC->setVisible(RecBlinkOn);
}

void TfrmMain::ComboBoxDeviceNameChange() {
    // The poll tick processes no messages, so it is never found running here unless this runs
    // nested inside a wait of another handler; that wait is bounded.
    const uint32_t start = plat::GetTickCount();
    while (TimerBusy && plat::ticksSince(start) < 3000)
        plat::waitMs(10);
    Comm1.close();
    m_comm1Held = false;
    const QString text = ComboBoxDeviceName->currentText();
    setComm1Device(text);
    openComm1();
    LastConnectedPort = ComboBoxDeviceName->findText(text, Qt::MatchExactly);
}

} // namespace kavex

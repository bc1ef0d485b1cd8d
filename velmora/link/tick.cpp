// The acquisition tick: reads the waiting frames, lets the row recording run, sounds the alarm
// and watches for a silent meter.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/mscomm.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/frames.h"
#include "velmora/link/link_guard.h"
#include "velmora/link/link_io.h"
#include "velmora/link/recording.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <QCoreApplication>

namespace velmora {

namespace {
constexpr int kSilenceMessageId = 1416;
constexpr int16_t kRequestAfterSilentTicks = 3;
constexpr int16_t kAskAfterSilentTicks = 26;
constexpr int16_t kTakeMeterTypesAfter = 3;

// A byte whose hexadecimal digits are the decimal digits of a number (0x30 -> 30); -1 when a
// digit is above 9.
int bcdValue(uint8_t b) {
    const int hi = b >> 4, lo = b & 0x0F;
    return hi > 9 || lo > 9 ? -1 : hi * 10 + lo;
}

// Stops the ticks and asks whether to go on: No stops the run, Yes pauses it and resumes it on
// the same port. Close or Exit chosen while the question is up run instead of either answer.
void askToGoOn(MainFm& main) {
    main.Timer1->setEnabled(false);
    int answer = plat::vbNo;
    {
        link::BusyScope busy;
        answer = plat::MsgBox(Module1.lang_text(kSilenceMessageId), plat::vbYesNo,
                              QStringLiteral("Real time data"));
        if (link::giveUp() || plat::terminationRequested()) return;
    }
    if (answer == plat::vbNo) {
        main.mnstop_Click();
    } else {
        Module1.silent_ticks = 0;
        main.mnpause_Click();
        main.mnrun_Click();
    }
}

} // namespace

void MainFm::Timer1_Timer() {
    Module1State& m = Module1;
    plat::MSComm& port = link::comm(*this);
    const recording::DueAt dueAt(plat::GetTickCount());
    // The platform closes a port whose adapter went (hang-up, I/O error): nothing more can
    // arrive, so the rows stop here and the user is asked at once, not after the silent ticks.
    // A Pause or Stop given during the tick's waits has closed the port too; that is no loss.
    const auto lost = [&] { return !port.PortOpen() && mnrun->Checked(); };
    if (lost()) return askToGoOn(*this);
    {
        // Only what waits now is this tick's: a meter that never pauses must not keep the
        // tick reading while the slots go by.
        link::TickBudget budget(port.InBufferCount());
        while (port.InBufferCount() >= 5 && link::tickMayRead()) {
            mode0_read();
            if (m.rec_no == 0) return;
        }
    }
    // The port lost input (a flood beyond its limit while this thread was held up): the frames
    // before the loss have been read; the start of one that the loss cut off goes, and the port
    // takes the meter's next frames again.
    if (port.InputLost() && port.InBufferCount() < frames::kReadingLength) port.setInBufferCount(0);
    if (!port.PortOpen()) {
        if (lost()) askToGoOn(*this);
        return;
    }
    REC_mode0();
    for (int16_t a : m.alarm) {
        if (a == kTrue) {
            forms::FmMo->Beep_h();
            break;
        }
    }
    ++m.silent_ticks;
    if (m.silent_ticks > kRequestAfterSilentTicks) {
        SetInt_checks2();
        m.wait_ms(100);
        if (port.InBufferCount() >= 9) {
            link::TickBudget budget(port.InBufferCount());
            mode0_read();
        }
    }
    if (m.silent_ticks >= kAskAfterSilentTicks || lost()) askToGoOn(*this);
}

void MainFm::mode0_read() {
    Module1State& m = Module1;
    plat::MSComm& port = link::comm(*this);
    link::PortSource in(port);
    do {
        m.wait_ms(20);
        if (port.InBufferCount() < 5) return;
        const std::optional<uint8_t> command = link::readCommand(port);
        if (!command) return;
        if (*command == frames::kCmdReading) {
            if (port.InBufferCount() < frames::kReadingTail) {
                const uint32_t start = plat::GetTickCount();
                while (port.InBufferCount() < frames::kReadingTail && !port.InputLost() &&
                       plat::ticksSince(start) <= 500 && !link::giveUp() &&
                       !plat::terminationRequested()) {
                    QCoreApplication::processEvents();
                    m.wait_ms(20);
                }
            }
            // A frame still incomplete is given up; its rest is skipped by the next search
            // for a start byte.
            if (port.InBufferCount() >= frames::kReadingTail) RECE_DATA_0();
        } else if (*command == frames::kCmdStatus || *command == frames::kCmdAck) {
            const QByteArray tail = frames::readTail(in, *command);
            if (!frames::tailEndsWell(*command, tail)) continue;
            // Only a whole frame shows the meter is there; stray bytes do not.
            m.silent_ticks = 0;
            if (*command == frames::kCmdStatus) SetInt_An1();
        }
    } while (port.InBufferCount() >= frames::kReadingLength && link::tickMayRead());
}

void MainFm::RECE_DATA_0() {
    Module1State& m = Module1;
    plat::MSComm& port = link::comm(*this);
    link::PortSource in(port);
    const std::optional<uint32_t> arrived = port.InputArrivalTick();
    const QByteArray tail = frames::readTail(in, frames::kCmdReading);
    if (!frames::tailEndsWell(frames::kCmdReading, tail)) return;
    m.silent_ticks = 0;
    // The whole frame again (byte 2 is never examined), so frame byte k is frame[k].
    const QByteArray frame = QByteArray(1, char(frames::kStart)) +
                             QByteArray(1, char(frames::kCmdReading)) + QByteArray(1, '\0') + tail;
    auto byte = [&frame](int k) { return uint8_t(frame[k]); };

    // The meter must record at the program's interval, or the rows and the meter's memory
    // disagree. One restart sets it to 1 s again; a meter that keeps its own interval after
    // that is followed instead of being restarted over and over.
    const int meterInterval = bcdValue(byte(7)) * 60 + bcdValue(byte(6));
    if (byte(6) == 0x01 && byte(7) == 0x00) {
        m.interval_restarted = false;
        m.interval_followed = false;
    } else if (m.rec_no > 1 && !(m.interval_followed && meterInterval * 1000 == m.rec_interval)) {
        const int minutes = bcdValue(byte(7));
        const int seconds = bcdValue(byte(6));
        if (!m.interval_restarted) {
            mnstop_Click();
            plat::Sleep(300);
            mnrun_Click();
            // After Run, which starts every run of the user's with a restart still to spend.
            m.interval_restarted = true;
        } else if (minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59 &&
                   minutes * 60 + seconds > 0) {
            followMeterInterval(minutes, seconds);
            m.interval_followed = true;
        }
    }

    // A tick that fell behind finds several frames waiting: a slot that fell due before this
    // frame came is written now, with the reading that was current then (and at the interval
    // just followed, if this frame made the program follow the meter's).
    if (arrived && m.rec_no > 1) {
        const int32_t before = m.rec_no;
        const uint32_t tickStart = recording::slotClock();
        const recording::DueAt dueAt(int32_t(*arrived - tickStart) < 0 ? *arrived : tickStart);
        REC_mode0();
        // The run stopped (a log that failed) or a full set started a new one.
        if (m.rec_no < before) return;
    }

    const frames::MeterConfig cfg = frames::decodeConfig(byte(3), byte(4), byte(5));
    if (cfg.types == m.ch_type) {
        m.type_mismatch = 0;
    } else if (m.type_mismatch > kTakeMeterTypesAfter) {
        for (int n = 0; n < 4; ++n) {
            const int16_t t = cfg.types[size_t(n)];
            // A type without a thermocouple is never taken over: the program's type stays.
            if (t == m.ch_type[size_t(n)] || t < 0 || t > 6) continue;
            m.ch_type[size_t(n)] = t;
            if (m.ch_on[size_t(n)] == kTrue) forms::FrmD_n(n)->settype();
        }
        forms::frmGraph->Command2_Click();
    } else {
        SetInt_checks1();
        ++m.type_mismatch;
    }

    const int channels = frames::channelsOf(m.ch_code);
    for (int n = 0; n < channels; ++n) {
        const auto text = frames::frameRecordText(frame, n);
        // A record with a digit that is no digit leaves the channel's last reading.
        if (!text) continue;
        m.raw_reading[size_t(n)] = *text;
        forms::FrmD_n(n)->VIEW();
    }
}

} // namespace velmora

// The acquisition tick: reads the waiting frames, lets the row recording run, sounds the alarm
// and watches for a silent meter.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/mscomm.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/frames.h"
#include "velmora/link/link_io.h"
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
} // namespace

void MainFm::Timer1_Timer() {
    Module1State& m = Module1;
    plat::MSComm& port = link::comm(*this);
    while (port.InBufferCount() >= 5) {
        m.silent_ticks = 0;
        mode0_read();
        if (m.rec_no == 0) return;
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
        if (port.InBufferCount() >= 9) mode0_read();
    }
    if (m.silent_ticks >= kAskAfterSilentTicks) {
        Timer1->setEnabled(false);
        const int answer = plat::MsgBox(Module1.lang_text(kSilenceMessageId), plat::vbYesNo,
                                        QStringLiteral("Real time data"));
        if (answer == plat::vbNo) {
            mnstop_Click();
        } else {
            m.silent_ticks = 0;
            mnpause_Click();
            mnrun_Click();
        }
    }
}

void MainFm::mode0_read() {
    Module1State& m = Module1;
    plat::MSComm& port = link::comm(*this);
    do {
        m.silent_ticks = 0;
        m.wait_ms(20);
        if (port.InBufferCount() < 5) return;
        if (!link::syncToStart(port)) return;
        const QByteArray head = link::take(port, 2);
        if (head.size() < 2) return;
        const auto command = uint8_t(head[0]);
        if (command == frames::kCmdReading) {
            if (port.InBufferCount() < frames::kReadingTail) {
                const uint32_t start = plat::GetTickCount();
                while (port.InBufferCount() < frames::kReadingTail &&
                       plat::ticksSince(start) <= 500) {
                    QCoreApplication::processEvents();
                    m.wait_ms(20);
                }
            }
            // A frame still incomplete is given up; its rest is skipped by the next search
            // for a start byte.
            if (port.InBufferCount() >= frames::kReadingTail) RECE_DATA_0();
        } else if (command == frames::kCmdStatus) {
            const QByteArray tail = link::take(port, frames::kStatusTail);
            if (tail.size() == frames::kStatusTail && uint8_t(tail.back()) == frames::kEnd)
                SetInt_An1();
        } else if (command == frames::kCmdAck) {
            link::take(port, frames::kAckTail);
        }
    } while (port.InBufferCount() >= frames::kReadingLength);
}

void MainFm::RECE_DATA_0() {
    Module1State& m = Module1;
    plat::MSComm& port = link::comm(*this);
    const QByteArray tail = link::take(port, frames::kReadingTail);
    m.silent_ticks = 0;
    if (tail.size() < frames::kReadingTail || uint8_t(tail.back()) != frames::kEnd) return;
    // Frame byte k is tail[k - 3].
    auto byte = [&tail](int k) { return uint8_t(tail[k - 3]); };

    // The meter must record every second, or the rows and the meter's memory disagree.
    if (m.rec_no > 1 && (byte(6) != 0x01 || byte(7) != 0x00)) {
        mnstop_Click();
        plat::Sleep(300);
        mnrun_Click();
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
        const int at = 8 + 4 * n;
        const auto text = frames::recordText(byte(at), byte(at + 1), byte(at + 2), byte(at + 3));
        // A record with a digit that is no digit leaves the channel's last reading.
        if (!text) continue;
        m.raw_reading[size_t(n)] = *text;
        forms::FrmD_n(n)->VIEW();
    }
}

} // namespace velmora

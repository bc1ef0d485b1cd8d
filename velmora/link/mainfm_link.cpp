// The main window's side of the meter link: the five sending routines, the range routines and
// the link set-up from the meter's first reply.

#include "platform/clock.h"
#include "platform/mscomm.h"
#include "platform/vbfmt.h"
#include "velmora/link/frames.h"
#include "velmora/link/link_guard.h"
#include "velmora/link/link_io.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <QCoreApplication>
#include <algorithm>

namespace velmora {

namespace {

// A badly ended reading frame is parsed again at most this often before the set-up gives up.
constexpr int kMaxReparses = 3;

void send(MainFm& main, const QByteArray& frame) {
    link::comm(main).Output(frame);
}

// The View items of the six panels and pairs, T1..T4, T1-T2, T3-T4.
constexpr const char* kViewItems[6] = {"mnVieT1", "mnVieT2",   "mnVieT3",
                                       "mnVieT4", "mnVieT1T2", "mnVieT3T4"};

void applyChannelCode(MainFm& main) {
    Module1State& m = Module1;
    const frames::ChannelPresence p = frames::presenceOf(m.ch_code);
    m.ch_on = p.chOn;
    m.diff12_on = p.diff12;
    m.diff34_on = p.diff34;

    const bool present[6] = {m.ch_on[0] != 0, m.ch_on[1] != 0,  m.ch_on[2] != 0,
                             m.ch_on[3] != 0, m.diff12_on != 0, m.diff34_on != 0};
    for (int i = 0; i < 6; ++i) {
        plat::VbMenu* item = main.menu(QLatin1String(kViewItems[i]));
        if (!item) continue;
        item->setEnabled(present[i]);
    }
    if (plat::VbMenu* all = main.menu(QStringLiteral("mnVieAll"))) {
        all->setEnabled(true);
        all->setChecked(true);
    }
    // A disabled single item keeps its mark; the enabled ones lose theirs.
    for (int i = 0; i < 6; ++i)
        if (plat::VbMenu* item = main.menu(QLatin1String(kViewItems[i])))
            if (present[i]) item->setChecked(false);

    // The set-up only disables limit boxes; Close enables them again.
    fmOption& options = *forms::fmOption;
    const std::array<std::array<plat::VbTextBox*, 2>*, 3> limits = {&options.Text3, &options.Text4,
                                                                    &options.Text5};
    for (int n = 1; n < 4; ++n)
        if (!m.ch_on[size_t(n)])
            for (plat::VbTextBox* box : *limits[size_t(n - 1)])
                if (box) box->setEnabled_(false);

    for (int n = 0; n < 4; ++n) {
        if (!m.ch_on[size_t(n)]) continue;
        const QString unit = forms::FrmD_n(n)->Text1[2]->Text();
        const QChar last = unit.isEmpty() ? QChar() : unit.back();
        if (last == QLatin1Char('C'))
            m.ch_unit[size_t(n)] = 0;
        else if (last == QLatin1Char('F'))
            m.ch_unit[size_t(n)] = 1;
        else if (last == QLatin1Char('K'))
            m.ch_unit[size_t(n)] = 2;
    }
    for (int n = 0; n < 4; ++n)
        if (m.ch_on[size_t(n)]) link::rangeRoutine(main, n);

    const bool typesFree = m.common_type != QLatin1String("1");
    for (int n = 1; n < 4; ++n) {
        if (!m.ch_on[size_t(n)]) continue;
        FrmD& panel = *forms::FrmD_n(n);
        panel.Command1[1]->setEnabled_(typesFree);
        panel.Command2[1]->setEnabled_(typesFree);
    }
}

void commonSteps() {
    Module1State& m = Module1;
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->setVisible_(m.ch_on[size_t(n)] != 0);
    forms::frmB->setVisible_(m.diff12_on != 0);
    forms::FrmB_2->setVisible_(m.diff34_on != 0);

    FrmD& t1 = *forms::FrmD_1;
    t1.Command1[1]->setEnabled_(m.type_max > 0);
    t1.Command2[1]->setEnabled_(m.type_max > 0);

    for (int n = 0; n < 4; ++n)
        if (m.ch_on[size_t(n)]) forms::FrmD_n(n)->settype();

    m.linked = kTrue;
    m.cfg_ready = kTrue;
}

// Takes the configuration of bytes 3..5 over, unless a present channel carries a type that
// has no thermocouple (then the reply is refused as a whole).
bool adoptConfig(MainFm& main, uint8_t byte3, uint8_t byte4, uint8_t byte5) {
    const frames::MeterConfig cfg = frames::decodeConfig(byte3, byte4, byte5);
    const frames::ChannelPresence p = frames::presenceOf(cfg.chCode);
    for (int n = 0; n < 4; ++n)
        if (p.chOn[size_t(n)] && (cfg.types[size_t(n)] < 0 || cfg.types[size_t(n)] > 6))
            return false;

    Module1State& m = Module1;
    m.ch_type = cfg.types;
    m.meter_status = cfg.status;
    // The panels' type buttons step up to this index; there is no type beyond N.
    m.type_max = std::min<int16_t>(cfg.typeMax, 6);
    m.common_type = cfg.commonType;
    m.ch_code = cfg.chCode;
    applyChannelCode(main);
    commonSteps();
    return true;
}

void linkSetup(MainFm& main, int reparses) {
    plat::MSComm& port = link::comm(main);
    if (link::linkWait(50)) return;

    const std::optional<uint8_t> command = link::readCommand(port);
    if (!command) return;
    link::PortSource in(port);
    if (*command == frames::kCmdStatus) {
        const QByteArray tail = frames::readTail(in, *command);
        if (!frames::tailEndsWell(*command, tail)) return;
        if (adoptConfig(main, uint8_t(tail[0]), uint8_t(tail[1]), uint8_t(tail[2])))
            main.SetInt_An1();
        return;
    }
    // An acknowledge frame is no reply either: only its first three bytes are gone.
    if (*command != frames::kCmdReading) return;

    const QByteArray tail = frames::readTail(in, *command);
    if (frames::tailEndsWell(*command, tail)) {
        adoptConfig(main, uint8_t(tail[0]), uint8_t(tail[1]), uint8_t(tail[2]));
        return;
    }

    // A badly ended (or cut) reading frame: give the meter a moment to send a whole one.
    const uint32_t t0 = plat::GetTickCount();
    for (;;) {
        QCoreApplication::processEvents();
        if (port.InBufferCount() < frames::kReadingLength && link::linkWait(100)) break;
        if (port.InBufferCount() >= frames::kReadingLength || plat::ticksSince(t0) > 1100) break;
    }
    if (port.InBufferCount() < frames::kReadingLength || reparses >= kMaxReparses ||
        link::giveUp() || plat::terminationRequested()) {
        Module1.linked = kFalse;
        Module1.cfg_ready = kFalse;
        return;
    }
    linkSetup(main, reparses + 1);
}

} // namespace

namespace link {

plat::MSComm& comm(MainFm& main) {
    if (!main.MSComm1) main.MSComm1 = new plat::MSComm;
    return *main.MSComm1;
}

bool linkWait(int ms) {
    return plat::waitMs(ms, giveUpFlag()) == plat::WaitResult::Cancelled;
}

namespace {
uint64_t g_taken = 0;                // bytes taken from the port since the start
std::optional<uint64_t> g_tickLimit; // g_taken at which the current tick's budget is spent
} // namespace

QByteArray take(plat::MSComm& port, int n) {
    port.InputLen = n;
    QByteArray bytes = port.Input();
    g_taken += uint64_t(bytes.size());
    return bytes;
}

TickBudget::TickBudget(int bytes)
    : previous_(g_tickLimit) {
    g_tickLimit = g_taken + uint64_t(std::max(bytes, 0));
}

TickBudget::~TickBudget() {
    g_tickLimit = previous_;
}

bool tickMayRead() {
    return !g_tickLimit || g_taken < *g_tickLimit;
}

int PortSource::waiting() {
    return port_.InBufferCount();
}

QByteArray PortSource::take(int n) {
    return link::take(port_, n);
}

std::optional<uint8_t> readCommand(plat::MSComm& port) {
    PortSource in(port);
    return frames::readCommand(in, [] {
        QCoreApplication::processEvents();
        // Close or Exit chosen meanwhile: the reply is left unread, as if none had come.
        return !giveUp() && !plat::terminationRequested();
    });
}

void rangeRoutine(MainFm& main, int n) {
    switch (n) {
    case 0:
        main.SE_TYPT1();
        break;
    case 1:
        main.SE_TYPT2();
        break;
    case 2:
        main.SE_TYPT3();
        break;
    case 3:
        main.SE_TYPT4();
        break;
    default:
        break;
    }
}

} // namespace link

// ---- sending ----

void MainFm::SetInt_checks2() {
    send(*this, frames::requestFrame());
}

void MainFm::SetInt_checks1() {
    Module1State& m = Module1;
    m.type_byte12 = frames::typeByte(m.ch_type[0], m.ch_type[1]);
    m.type_byte34 = frames::typeByte(m.ch_type[2], m.ch_type[3]);
    send(*this, frames::configFrameFixed(m.ch_type));
}

void MainFm::SetInt_checks() {
    Module1State& m = Module1;
    m.type_byte12 = frames::typeByte(m.ch_type[0], m.ch_type[1]);
    m.type_byte34 = frames::typeByte(m.ch_type[2], m.ch_type[3]);
    // A box that holds no 16-bit number leaves the rate it had.
    vb::CInt(vb::Val(Text1[1]->Text()), m.rate_sec);
    vb::CInt(vb::Val(Text1[0]->Text()), m.rate_min);
    // The meter's own frames carry their status in this byte; a configuration frame leaves it
    // 0, as the fixed filling does, so the meter never reads a status it did not send.
    send(*this, frames::configFrameRate(m.ch_type, 0x00, m.rate_min, m.rate_sec));
}

void MainFm::SetInt_An1() {
    send(*this, frames::answerFrame());
}

void MainFm::Smode1() {
    plat::MSComm& port = link::comm(*this);
    if (!port.PortOpen()) port.setPortOpen(true);
    port.Output(frames::loggerRequestFrame());
}

// ---- ranges ----

namespace {
void typeRange(int n) {
    Module1State& m = Module1;
    const auto r = frames::rangeOf(m.ch_type[size_t(n)], m.ch_unit[size_t(n)]);
    if (!r) return; // no such type or unit: the range stays as it was
    m.range_hi[size_t(n)] = r->hi;
    m.range_lo[size_t(n)] = r->lo;
}
} // namespace

void MainFm::SE_TYPT1() {
    typeRange(0);
}
void MainFm::SE_TYPT2() {
    typeRange(1);
}
void MainFm::SE_TYPT3() {
    typeRange(2);
}
void MainFm::SE_TYPT4() {
    typeRange(3);
}

// ---- link set-up ----

void MainFm::Interval_rec() {
    link::BusyScope busy;
    linkSetup(*this, 0);
}

} // namespace velmora

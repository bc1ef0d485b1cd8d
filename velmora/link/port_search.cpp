// The two port searches: real time (request frame, link set-up on the answer) and logger
// download (logger request frame, any answer of more than 2 bytes). One algorithm with the
// constants of each.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/mscomm.h"
#include "platform/vbfmt.h"
#include "velmora/link/fmsecomport.h"
#include "velmora/link/link_guard.h"
#include "velmora/link/link_io.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <QCoreApplication>

namespace velmora {

namespace {

constexpr int kPortCount = 16;
constexpr int kScanMessageId = 1400;
constexpr int kFixedPortMessageId = 1399;

struct SearchKind {
    bool realTime;
    int bufferSize;
    int rounds;
    double dotsLimit;    // the dots go back to 1000 twips beyond this left edge
    double dotsStep;     // and move right by this after a silent port
    bool windowForFixed; // the status window also shows while the fixed port is tried
};

constexpr SearchKind kRealTime{true, 4096, 3, 2200, 300, true};
constexpr SearchKind kLogger{false, 30000, 5, 2100, 50, false};

// Close or Exit was asked for while the search waited: it ends as if no meter answered.
bool cancelled() {
    return link::giveUp() || plat::terminationRequested();
}

// The meter answered on the open port: sends the kind's frame and looks at what comes back.
bool exchange(MainFm& main, const SearchKind& kind) {
    plat::MSComm& port = link::comm(main);
    port.InputLen = 0;
    if (link::linkWait(50)) return false;
    port.setInBufferCount(0);
    if (kind.realTime)
        main.SetInt_checks2();
    else
        main.Smode1();
    plat::Sleep(100);

    if (!kind.realTime) {
        if (port.InBufferCount() > 2) {
            Module1.linked = kTrue;
            return true;
        }
        return false;
    }

    // Blocking pauses; only between them do window messages run.
    const uint32_t start = plat::GetTickCount();
    do {
        plat::Sleep(50);
        QCoreApplication::processEvents();
        if (cancelled()) return false;
    } while (port.InBufferCount() < 9 && plat::ticksSince(start) <= 1250);
    if (port.InBufferCount() < 9) return false;
    main.Interval_rec();
    return Module1.linked == kTrue && !cancelled();
}

// Opens COM n. False when no such port exists: that port is skipped without any exchange. A
// port that exists but cannot be opened still gets its (silent) exchange.
bool openPort(MainFm& main, int n) {
    plat::MSComm& port = link::comm(main);
    port.CommPort = n;
    return port.setPortOpen(true) != plat::OpenResult::NoSuchPort;
}

void closePort(MainFm& main) {
    plat::MSComm& port = link::comm(main);
    if (port.PortOpen()) port.setPortOpen(false);
}

void showStatusWindow() {
    FmSecomport& w = *forms::FmSecomport;
    w.Show();
    w.raise();
}

void unloadStatusWindow() {
    forms::FmSecomport.unload(plat::vbFormCode);
}

void succeed(MainFm& main, const SearchKind& kind) {
    if (kind.realTime) link::comm(main).InputLen = 0;
    unloadStatusWindow();
}

// The port chosen in the options window (0-based); port_index keeps its value when no option
// button is chosen. The typed COM number is the one the options window keeps at 8..16.
void takeFixedPort() {
    Module1.port_index = forms::fmOption->chosenPortIndex();
}

void search(MainFm& main, const SearchKind& kind) {
    if (Module1.linked) return;
    link::BusyScope busy;
    const int16_t cfgReadyBefore = Module1.cfg_ready;
    // Close or Exit was asked for: no message, the port closed and the flags as a search without
    // a meter leaves them, even when the link set-up had already taken the meter's reply.
    const auto abandon = [&] {
        Module1.linked = kFalse;
        Module1.cfg_ready = cfgReadyBefore;
        closePort(main);
        unloadStatusWindow();
        if (kind.realTime) return;
        if (plat::VbMenu* item = main.menu(QStringLiteral("mnDataLoin"))) item->setChecked(false);
    };

    plat::MSComm& port = link::comm(main);
    port.Settings = QStringLiteral("9600,n,8,1");
    port.Handshaking = 0;
    port.InputMode = 1;
    port.InBufferSize = kind.bufferSize;
    if (!kind.realTime) port.setInBufferCount(0);

    const bool scan = forms::fmOption->Check10[0]->Value() == 1;
    if (scan) {
        showStatusWindow();
        for (int round = 0; round < kind.rounds; ++round) {
            for (int n = 1; n <= kPortCount; ++n) {
                if (cancelled()) return abandon();
                plat::VbLabel* dots = forms::FmSecomport->Label1;
                if (dots->Left() > kind.dotsLimit) dots->setLeft(1000);
                if (!openPort(main, n)) continue;
                if (exchange(main, kind)) {
                    succeed(main, kind);
                    return;
                }
                closePort(main);
                if (FmSecomport* w = forms::FmSecomport.peek())
                    w->Label1->setLeft(w->Label1->Left() + kind.dotsStep);
            }
        }
        if (cancelled()) return abandon();
        closePort(main);
        plat::MsgBox(Module1.lang_text(kScanMessageId), plat::vbOKOnly, kAppTitle);
        if (kind.realTime)
            closePort(main);
        else if (plat::VbMenu* item = main.menu(QStringLiteral("mnDataLoin")))
            item->setChecked(false);
        unloadStatusWindow();
        return;
    }

    if (kind.windowForFixed) showStatusWindow();
    takeFixedPort();
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (cancelled()) return abandon();
        if (!openPort(main, Module1.port_index + 1)) continue;
        if (exchange(main, kind)) {
            succeed(main, kind);
            return;
        }
        closePort(main);
    }
    if (cancelled()) return abandon();
    plat::MsgBox(Module1.lang_text(kFixedPortMessageId), plat::vbOKOnly, kAppTitle);
    closePort(main);
    if (kind.realTime)
        unloadStatusWindow();
    else if (plat::VbMenu* item = main.menu(QStringLiteral("mnDataLoin")))
        item->setChecked(false);
}

} // namespace

void MainFm::com_search_mode0() {
    search(*this, kRealTime);
}

void MainFm::com_search_mode1() {
    search(*this, kLogger);
}

} // namespace velmora

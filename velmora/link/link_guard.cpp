#include "velmora/link/link_guard.h"

#include <QCoreApplication>
#include <QTimer>

namespace velmora::link {

namespace {
int g_depth = 0;
Deferred g_pending = Deferred::None;
std::function<void(Deferred)> g_runner;
bool g_giveUp = false;

void runPendingLater() {
    if (g_pending == Deferred::None || !g_runner) return;
    // Queued: the routines that were busy return to their callers (Run, Download) first, and
    // those see the failed search and end as they always do.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (g_depth > 0) return; // a new search started meanwhile; it will run it at its end
        const Deferred what = g_pending;
        g_pending = Deferred::None;
        g_giveUp = false;
        if (what != Deferred::None && g_runner) g_runner(what);
    });
}
} // namespace

BusyScope::BusyScope() {
    ++g_depth;
}

BusyScope::~BusyScope() {
    if (--g_depth == 0) runPendingLater();
}

bool busy() {
    return g_depth > 0;
}

bool deferIfBusy(Deferred what) {
    if (g_depth == 0) return false;
    if (what == Deferred::Exit || g_pending == Deferred::None) g_pending = what;
    g_giveUp = g_pending != Deferred::None;
    return true;
}

bool giveUp() {
    return g_giveUp;
}

const bool* giveUpFlag() {
    return &g_giveUp;
}

void setDeferredRunner(std::function<void(Deferred)> runner) {
    g_runner = std::move(runner);
}

void reset() {
    g_depth = 0;
    g_pending = Deferred::None;
    g_giveUp = false;
}

} // namespace velmora::link

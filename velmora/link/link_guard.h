#pragma once

// While the link waits for the meter (port search, link set-up, download), window messages run,
// so File > Close or Exit can be chosen in the middle of it. They must not pull the port and the
// shared state out from under the waiting routine: while the link is busy they are recorded
// instead, the waiting routine gives up at its next wait (as if no meter answered, silently), and
// the recorded command runs once the outermost busy routine has returned.

#include <functional>

namespace velmora::link {

// Marks the link busy for the lifetime of the scope. Scopes nest.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

bool busy();

// Close or Exit asks through this: when the link is busy the command is kept for later (the
// last request wins, Exit over Close) and true is returned; the caller returns at once.
enum class Deferred { None, Close, Exit };
bool deferIfBusy(Deferred what);

// True once a deferred command waits: every wait of the link stops and reports no meter.
bool giveUp();
// The same as a flag for plat::waitMs, so a wait ends as soon as a command is deferred.
const bool* giveUpFlag();

// Runs a deferred command: called with the command when the last busy scope ends, queued so
// that every routine on the stack has returned first. Set by the main window.
void setDeferredRunner(std::function<void(Deferred)> runner);

// Forgets any request (tests, and a fresh start).
void reset();

} // namespace velmora::link

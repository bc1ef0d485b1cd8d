#pragma once

// The tick counter, the wall clock, blocking sleeps and waits that keep the windows alive.
// Everything goes through a replaceable Clock so tests can run long waits in no real time.

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds, monotonic, wrapping modulo 2^32 like GetTickCount. Compare ticks only by
    // uint32 subtraction (see ticksSince).
    virtual uint32_t ticks() = 0;
    // Local wall-clock time.
    virtual QDateTime now() = 0;
    // Blocks for ms milliseconds without processing any event.
    virtual void sleep(int ms) = 0;
    // One pass of a wait: process pending events, then wait for at most ms for more. A real
    // clock blocks in the event loop (returning early when something arrives) so a wait does not
    // spin at full CPU; a fake clock processes events and moves its time on.
    virtual void idle(int ms) = 0;
};

class SystemClock : public Clock {
public:
    uint32_t ticks() override;
    QDateTime now() override;
    void sleep(int ms) override;
    void idle(int ms) override;
};

// Time moves only when told: advance(), sleep() and idle(). Scripted actions run when time
// reaches their tick, with the clock standing exactly at that tick while they run.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t startTicks = 0,
                       QDateTime startNow = QDateTime(QDate(2026, 1, 1), QTime(0, 0)));

    uint32_t ticks() override { return ticks_; }
    QDateTime now() override { return now_; }
    void sleep(int ms) override { advance(ms); }
    // Processes pending events, then advances by min(ms, idleStep()); ms <= 0 advances nothing
    // but still releases actions that are due.
    void idle(int ms) override;

    // Moves ticks and now by ms (nothing for ms <= 0), releasing due actions in tick order
    // (ties in the order they were scheduled). An action may schedule more actions or advance
    // the clock itself; time never moves backwards.
    void advance(int ms);
    // Jumps the tick counter without moving now() and without releasing anything.
    void setTicks(uint32_t t);
    void setNow(const QDateTime& t) { now_ = t; }
    // Runs action when the clock reaches tick. The tick is read relative to the current one
    // with modulo-2^32 arithmetic: up to 2^31 - 1 ms ahead is the future (also across the
    // wrap), anything else counts as already due and runs at the next time step.
    void at(uint32_t tick, std::function<void()> action);
    // Actions still waiting.
    std::size_t pendingActions() const { return actions_.size(); }

    int idleStep() const { return idleStep_; }
    void setIdleStep(int ms) { idleStep_ = ms > 0 ? ms : 1; }

private:
    struct Action {
        uint32_t tick;
        uint64_t seq;
        std::function<void()> run;
    };
    void move(uint64_t ms);

    uint32_t ticks_;
    QDateTime now_;
    uint64_t elapsed_ = 0; // total time moved, never wraps; measures nested advances
    uint64_t nextSeq_ = 0;
    int idleStep_ = 10;
    std::vector<Action> actions_;
};

// The current clock: a SystemClock unless replaced.
Clock& clock();
// nullptr restores the system clock. The caller keeps ownership of c.
void setClock(Clock* c);

uint32_t GetTickCount();
// The tick count for threads other than the windows' (a serial port's reader stamping what
// arrives): the system counter, or the fake clock's ticks while a FakeClock is the current one.
// Safe on any thread, also while the current clock is being swapped.
uint32_t tickCountAnyThread();
// (GetTickCount() - start) modulo 2^32.
uint32_t ticksSince(uint32_t start);
void Sleep(int ms);

// Program-wide exit request, set when Exit or Close is asked for while a long wait runs.
// Every wait checks it.
void requestTermination();
bool terminationRequested();
void resetTermination();

enum class WaitResult { Done, Cancelled };

// Waits ms milliseconds while window events run; handlers may run inside and may nest waits.
// Processes events at least once, also for ms <= 0. Elapsed time is a modulo-2^32 difference,
// so a counter wrap neither stops the wait nor ends it early. Returns Cancelled as soon as a
// pass sees terminationRequested() or *cancel set (at once, without processing events, when
// that is already so on entry).
WaitResult waitMs(int ms, const bool* cancel = nullptr);

// Swaps the current clock for a scope and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

} // namespace plat

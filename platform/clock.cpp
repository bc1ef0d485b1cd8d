#include "platform/clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>

namespace plat {

// ---- SystemClock ----

uint32_t SystemClock::ticks() {
    using namespace std::chrono;
    // steady_clock is CLOCK_MONOTONIC (time since boot), like the original counter; keeping
    // only the low 32 bits gives the same wrap every 49.7 days.
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

QDateTime SystemClock::now() {
    return QDateTime::currentDateTime();
}

void SystemClock::sleep(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void SystemClock::idle(int ms) {
    if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance()) {
        // No event loop in this thread: nothing to keep alive, so just let the time pass.
        sleep(ms);
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms <= 0) return;
    // Block until something arrives, with a timer as the upper bound. Returning right after
    // the first batch of events (instead of running a loop for the full ms) lets the caller
    // notice a cancel request made by a handler without waiting out the rest of the time.
    QTimer waker;
    waker.setSingleShot(true);
    waker.setTimerType(Qt::PreciseTimer);
    waker.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// ---- FakeClock ----

namespace {
// What other threads see of the current clock: its ticks when it is a fake one.
std::atomic<const FakeClock*> g_mirrored{nullptr};
std::atomic<uint32_t> g_mirror{0};
} // namespace

void FakeClock::setTicks(uint32_t t) {
    ticks_ = t;
    if (g_mirrored.load() == this) g_mirror = ticks_;
}

FakeClock::FakeClock(uint32_t startTicks, QDateTime startNow)
    : ticks_(startTicks)
    , now_(std::move(startNow)) {}

void FakeClock::idle(int ms) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    advance(std::min(std::max(ms, 0), idleStep_));
}

void FakeClock::at(uint32_t tick, std::function<void()> action) {
    actions_.push_back({tick, nextSeq_++, std::move(action)});
}

void FakeClock::move(uint64_t ms) {
    if (ms == 0) return;
    ticks_ += static_cast<uint32_t>(ms);
    if (g_mirrored.load() == this) g_mirror = ticks_;
    now_ = now_.addMSecs(static_cast<qint64>(ms));
    elapsed_ += ms;
}

void FakeClock::advance(int ms) {
    // The end is kept on the never-wrapping scale so that an action which advances the clock
    // itself (a handler that sleeps) shortens this advance instead of extending it.
    const uint64_t end = elapsed_ + static_cast<uint64_t>(std::max(ms, 0));
    for (;;) {
        // Distance of each action from now; past ticks (negative as int32) are due at once.
        auto distance = [this](const Action& a) {
            int32_t d = static_cast<int32_t>(a.tick - ticks_);
            return d > 0 ? static_cast<uint64_t>(d) : uint64_t{0};
        };
        auto next = actions_.end();
        for (auto it = actions_.begin(); it != actions_.end(); ++it) {
            if (next == actions_.end()) {
                next = it;
                continue;
            }
            uint64_t d = distance(*it), best = distance(*next);
            if (d < best || (d == best && it->seq < next->seq)) next = it;
        }
        const uint64_t left = end > elapsed_ ? end - elapsed_ : 0;
        if (next == actions_.end() || distance(*next) > left) break;
        move(distance(*next));
        // Taken out before it runs: the action may schedule new ones (invalidating iterators)
        // or advance the clock, which re-enters this function.
        std::function<void()> run = std::move(next->run);
        actions_.erase(next);
        if (run) run();
    }
    if (end > elapsed_) move(end - elapsed_);
}

// ---- the current clock ----

namespace {

Clock* g_clock = nullptr; // nullptr means the system clock
std::atomic<bool> g_terminate{false};

SystemClock& systemClock() {
    static SystemClock c;
    return c;
}

bool cancelled(const bool* cancel) {
    return g_terminate.load(std::memory_order_relaxed) || (cancel && *cancel);
}

} // namespace

Clock& clock() {
    return g_clock ? *g_clock : systemClock();
}

void setClock(Clock* c) {
    g_clock = c;
    const auto* fake = dynamic_cast<const FakeClock*>(c);
    if (fake) g_mirror = const_cast<FakeClock*>(fake)->ticks();
    g_mirrored = fake;
}

uint32_t tickCountAnyThread() {
    // Only the pointer's value is compared, never followed: the clock may be gone already.
    if (g_mirrored.load()) return g_mirror.load();
    return SystemClock().ticks();
}

uint32_t GetTickCount() {
    return clock().ticks();
}

uint32_t ticksSince(uint32_t start) {
    return GetTickCount() - start;
}

void Sleep(int ms) {
    clock().sleep(ms);
}

void requestTermination() {
    g_terminate.store(true);
}
bool terminationRequested() {
    return g_terminate.load();
}
void resetTermination() {
    g_terminate.store(false);
}

WaitResult waitMs(int ms, const bool* cancel) {
    if (cancelled(cancel)) return WaitResult::Cancelled;
    // The clock is looked up once: a handler that swaps clocks mid-wait must not make this
    // wait compare ticks of two different counters.
    Clock& c = clock();
    const uint32_t start = c.ticks();
    const uint32_t total = ms > 0 ? static_cast<uint32_t>(ms) : 0;
    uint32_t elapsed = 0;
    do {
        c.idle(static_cast<int>(total - elapsed));
        if (cancelled(cancel)) return WaitResult::Cancelled;
        elapsed = c.ticks() - start;
    } while (elapsed < total);
    return WaitResult::Done;
}

// ---- ScopedClock ----

ScopedClock::ScopedClock(Clock& c)
    : previous_(g_clock) {
    setClock(&c);
}

ScopedClock::~ScopedClock() {
    setClock(previous_);
}

} // namespace plat

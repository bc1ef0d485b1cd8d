/*
 * Exercises the program-wide wait and tick functions in plat against the real system clock, a
 * counting SystemClock and a FakeClock whose ticks move only when a wait or advance moves them.
 * Each test installs a clock through setClock or a ScopedClock, calls waitMs, ticksSince or
 * GetTickCount, and checks the result, the tick count and which queued Qt handlers ran. The
 * fixture's TearDown puts termination, the clock and the event queue back so that no test sees
 * another's state.
 */
#include "platform/clock.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using plat::FakeClock;
using plat::WaitResult;

// Every test leaves the program-wide state as it found it.
class ClockTest : public ::testing::Test {
protected:
    // The clock is reset before events are drained because tests that call setClock directly leave
    // a pointer to a FakeClock local that is already destroyed when TearDown runs.
    void TearDown() override {
        plat::resetTermination();
        plat::setClock(nullptr);
        QCoreApplication::processEvents(); // nothing posted by one test runs in the next
    }
};

// The difference is truncated to whole milliseconds, which is why the lower bounds below are one
// less than the wait, such as 199 for 200.
int64_t realMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

// A SystemClock that counts the passes of a wait.
class CountingClock : public plat::SystemClock {
public:
    // Each call to idle is one pass of a wait, so RealWaitBlocksInsteadOfSpinning can bound a 150
    // ms wait to under 50 passes.
    int passes = 0;
    void idle(int ms) override {
        ++passes;
        SystemClock::idle(ms);
    }
};

TEST_F(ClockTest, ZeroOrNegativeWaitProcessesPostedEventsOnceAndReturns) {
    FakeClock fake(5000);
    for (bool useFake : {false, true}) {
        for (int ms : {0, -5}) {
            SCOPED_TRACE(QString("fake %1, ms %2").arg(useFake).arg(ms).toStdString());
            // A null clock selects the system clock; the single FakeClock outlives the loop, so
            // its ticks must still read 5000 after all four cases.
            plat::setClock(useFake ? static_cast<plat::Clock*>(&fake) : nullptr);
            QObject receiver;
            int runs = 0;
            QMetaObject::invokeMethod(
                &receiver, [&] { ++runs; }, Qt::QueuedConnection);
            EXPECT_EQ(plat::waitMs(ms), WaitResult::Done);
            EXPECT_EQ(runs, 1);
            if (useFake) {
                EXPECT_EQ(fake.ticks(), 5000u) << "a zero wait must not move time";
            }
        }
    }
}

// Each run queues the next one, so a zero wait that drained the queue until it was empty would
// never return; clearing repost at the end lets TearDown's processEvents run the last queued copy
// without queuing another.
TEST_F(ClockTest, ZeroWaitIsNotTrappedByAnEventThatRepostsItself) {
    QObject receiver;
    int runs = 0;
    bool repost = true;
    std::function<void()> post = [&] {
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                ++runs;
                if (repost) post();
            },
            Qt::QueuedConnection);
    };
    post();
    EXPECT_EQ(plat::waitMs(0), WaitResult::Done);
    EXPECT_GE(runs, 1);
    repost = false;
}

TEST_F(ClockTest, FakeWaitAcrossTheCounterWrapTakesExactlyItsTime) {
    // A wait that compares absolute ticks ends at once here (start + 1000 wraps to 0x2E8),
    // one that widens the difference to 64 bits never ends.
    for (int step : {10, 7, 1000, 5000}) {
        SCOPED_TRACE(step);
        FakeClock fake(0xFFFFFF00u);
        // Step 7 does not divide 1000, so 142 passes make 994 and the last pass is cut to 6. Step
        // 5000 exceeds the whole wait, so its single pass is cut to 1000.
        fake.setIdleStep(step);
        plat::ScopedClock scope(fake);
        bool stuck = false;
        // The flag is set 5000 ticks after the start, so a wait that misses the wrap returns
        // Cancelled at that point and the test fails instead of hanging.
        fake.at(0xFFFFFF00u + 5000, [&] { stuck = true; });
        EXPECT_EQ(plat::waitMs(1000, &stuck), WaitResult::Done);
        EXPECT_FALSE(stuck) << "the wait did not end";
        // Passes never overshoot: the last one is cut to what is left.
        EXPECT_EQ(fake.ticks(), 0x2E8u);
        EXPECT_EQ(plat::ticksSince(0xFFFFFF00u), 1000u);
    }
}

TEST_F(ClockTest, TimerAndNestedWaitRunInsideARealWait) {
    const auto start = std::chrono::steady_clock::now();
    int64_t timerAt = -1, nestedDoneAt = -1;
    // The timer fires 20 ms into the outer wait and nests a 30 ms wait inside it, so the nested
    // wait must finish while the outer one is still running.
    QTimer::singleShot(20, [&] {
        timerAt = realMs(start);
        EXPECT_EQ(plat::waitMs(30), WaitResult::Done);
        nestedDoneAt = realMs(start);
    });
    EXPECT_EQ(plat::waitMs(200), WaitResult::Done);
    const int64_t total = realMs(start);
    ASSERT_GE(timerAt, 0) << "the timer did not run inside the wait";
    EXPECT_GE(nestedDoneAt - timerAt, 29);
    // Waking up for the timer must not end the outer wait early.
    EXPECT_GE(total, 199);
    // The upper bound only catches a wait that hangs or far overshoots.
    EXPECT_LT(total, 2000);
}

TEST_F(ClockTest, RealWaitBlocksInsteadOfSpinning) {
    CountingClock counting;
    plat::ScopedClock scope(counting);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(plat::waitMs(150), WaitResult::Done);
    EXPECT_GE(realMs(start), 149);
    // A busy loop makes thousands of passes; blocking in the event loop makes a handful.
    EXPECT_LT(counting.passes, 50);
}

TEST_F(ClockTest, RealWaitNoticesACancelSetByAHandlerPromptly) {
    bool cancel = false;
    QTimer::singleShot(30, [&] { cancel = true; });
    const auto start = std::chrono::steady_clock::now();
    // The flag is set at 30 ms; the wait must see it well before its 5000 ms run out.
    EXPECT_EQ(plat::waitMs(5000, &cancel), WaitResult::Cancelled);
    EXPECT_LT(realMs(start), 1000);
}

TEST_F(ClockTest, FakeWaitIsCancelledByFlagOrTermination) {
    struct Case {
        const char* name;
        bool byFlag;
        bool before; // already set when the wait starts
    };
    const Case cases[] = {
        {"flag during the wait", true, false},
        {"termination during the wait", false, false},
        {"flag already set", true, true},
        {"termination already requested", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When the trigger is scheduled at 1300, it fires 300 ticks into the 1000-tick wait; when
        // it is already set, no time should pass.
        FakeClock fake(1000);
        plat::ScopedClock scope(fake);
        bool cancel = false;
        auto trigger = [&] {
            if (c.byFlag)
                cancel = true;
            else
                plat::requestTermination();
        };
        if (c.before)
            trigger();
        else
            fake.at(1300, trigger);
        QObject receiver;
        int runs = 0;
        // This handler is queued before the wait so the test can show that a wait cancelled from
        // the start runs none.
        QMetaObject::invokeMethod(
            &receiver, [&] { ++runs; }, Qt::QueuedConnection);

        EXPECT_EQ(plat::waitMs(1000, &cancel), WaitResult::Cancelled);
        // Ends at the pass that saw the request, not when the time is up.
        EXPECT_EQ(fake.ticks(), c.before ? 1000u : 1300u);
        if (c.before) {
            EXPECT_EQ(runs, 0) << "a cancelled wait runs no handlers";
        }
        // The fixture only resets termination once per test, so each case must clear it itself or
        // the next case would start already terminated.
        plat::resetTermination();
        QCoreApplication::processEvents();
    }
    // Cleared again, the next wait runs normally.
    FakeClock fake;
    plat::ScopedClock scope(fake);
    EXPECT_EQ(plat::waitMs(100), WaitResult::Done);
    // A reading of 100 after a 100 ms wait shows that a default FakeClock starts at 0.
    EXPECT_EQ(fake.ticks(), 100u);
}

TEST_F(ClockTest, TicksSinceUsesModuloDifferences) {
    struct Case {
        uint32_t start;
        uint32_t now;
        uint32_t expected;
    };
    // Worked cases: 0xFFFFFFF0 to 0x10 is 0x10 up to the wrap plus 0x10 after it, which gives
    // 0x20. 0x80000000 to 0x7FFFFFFF gives 0xFFFFFFFF, the largest difference, never a negative
    // one.
    const Case cases[] = {
        {100, 250, 150},     {0xFFFFFFF0u, 0x10, 0x20},
        {0xFFFFFFFFu, 0, 1}, {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu},
        {42, 42, 0},
    };
    FakeClock fake;
    plat::ScopedClock scope(fake);
    for (const Case& c : cases) {
        fake.setTicks(c.now);
        EXPECT_EQ(plat::ticksSince(c.start), c.expected) << c.start << " -> " << c.now;
    }
}

TEST_F(ClockTest, FakeClockReleasesActionsInOrderAtTheirTick) {
    // The clock starts 16 ticks below the wrap, so advance(0x30) crosses it and ends at 0x20.
    // Actions run in tick order, not in the order they were scheduled, and the one at 0x1000 stays
    // pending.
    FakeClock fake(0xFFFFFFF0u, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    plat::ScopedClock scope(fake);
    std::vector<std::pair<std::string, uint32_t>> log;
    auto note = [&](std::string what) {
        return [&log, what] { log.push_back({what, plat::GetTickCount()}); };
    };
    fake.at(0x20, note("after wrap"));
    fake.at(0xFFFFFFF5u, note("first"));
    fake.at(0xFFFFFFF0u, note("due now"));
    fake.at(0x20, note("after wrap, second")); // same tick: scheduling order
    fake.at(0xFFFFFFFAu, [&] {
        log.push_back({"schedules", plat::GetTickCount()});
        // An action scheduled from inside another, at a tick the advance has not yet reached,
        // still runs within the same advance.
        fake.at(0xFFFFFFFCu, note("scheduled inside"));
    });
    fake.at(0x1000, note("later"));

    fake.advance(0x30);
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"due now", 0xFFFFFFF0u},          {"first", 0xFFFFFFF5u}, {"schedules", 0xFFFFFFFAu},
        {"scheduled inside", 0xFFFFFFFCu}, {"after wrap", 0x20u},  {"after wrap, second", 0x20u},
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(fake.ticks(), 0x20u);
    EXPECT_EQ(fake.now(), QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, 48)));
    EXPECT_EQ(fake.pendingActions(), 1u);
}

TEST_F(ClockTest, FakeClockActionThatSleepsNeverTurnsTimeBack) {
    FakeClock fake(0);
    plat::ScopedClock scope(fake);
    uint32_t lateRunAt = 0;
    // The Sleep inside the action moves the clock from 10 to 510, past the outer advance's target
    // of 100. The outer advance must leave the clock at 510 rather than set it back to 100, and
    // the wall time moves by the same 510 ms.
    fake.at(10, [] { plat::Sleep(500); }); // a handler that blocks past the outer advance
    fake.at(300, [&] { lateRunAt = plat::GetTickCount(); });
    fake.advance(100);
    EXPECT_EQ(fake.ticks(), 510u);
    EXPECT_EQ(lateRunAt, 300u) << "released by the nested sleep at its own tick";
    EXPECT_EQ(fake.now(), QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, 510)));
}

TEST_F(ClockTest, ScopedClocksNestAndRestore) {
    FakeClock outer(100), inner(200);
    {
        plat::ScopedClock a(outer);
        EXPECT_EQ(plat::GetTickCount(), 100u);
        {
            plat::ScopedClock b(inner);
            EXPECT_EQ(plat::GetTickCount(), 200u);
        }
        EXPECT_EQ(plat::GetTickCount(), 100u);
    }
    // Only the system clock is expected once both scopes have closed, so any FakeClock left
    // installed makes the cast non-null.
    EXPECT_EQ(dynamic_cast<FakeClock*>(&plat::clock()), nullptr) << "system clock not restored";
}

} // namespace

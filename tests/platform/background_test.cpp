// Work on a thread of its own: its pieces run on the window's thread in the order handed over,
// the wait lets window messages run, and a cancel (a button, a condition, the program's exit)
// ends the wait once the work has returned, dropping the pieces that did not run.
#include "platform/background.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using plat::BackgroundTask;

namespace {

class BackgroundTaskTest : public ::testing::Test {
protected:
    void TearDown() override {
        BackgroundTask::setPieceObserver(nullptr);
        plat::resetTermination();
    }
};

// Hands over `n` numbered pieces, or fewer when cancelled; waits for the cancel when told to.
struct Counting {
    int n = 0;
    bool waitForCancel = false;
    std::atomic<int> handedOver{0};
    std::atomic<bool> sawCancel{false};

    void operator()(BackgroundTask::Context& context, std::vector<int>& ran,
                    std::vector<bool>& onWindowThread) {
        QThread* windowThread = QCoreApplication::instance()->thread();
        for (int i = 0; i < n && !context.cancelled(); ++i) {
            context.post([i, &ran, &onWindowThread, windowThread] {
                ran.push_back(i);
                onWindowThread.push_back(QThread::currentThread() == windowThread);
            });
            ++handedOver;
        }
        while (waitForCancel && !context.cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawCancel = context.cancelled();
    }
};

TEST_F(BackgroundTaskTest, PiecesRunInOrderOnTheWindowsThread) {
    std::vector<int> ran;
    std::vector<bool> onWindowThread;
    Counting work;
    work.n = 500;
    int observed = 0;
    BackgroundTask::setPieceObserver([&](BackgroundTask&) { ++observed; });
    BackgroundTask task([&](BackgroundTask::Context& c) { work(c, ran, onWindowThread); });
    EXPECT_EQ(task.run(), BackgroundTask::Result::Done);
    ASSERT_EQ(ran.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(ran[size_t(i)], i);
    EXPECT_EQ(std::count(onWindowThread.begin(), onWindowThread.end(), true), 500);
    EXPECT_EQ(observed, 500);
    EXPECT_FALSE(task.isCancelled());
    EXPECT_FALSE(work.sawCancel);
    EXPECT_EQ(task.run(), BackgroundTask::Result::Done) << "a second run does nothing";
}

TEST_F(BackgroundTaskTest, WindowMessagesRunWhileTheWorkGoesOn) {
    // The work ends only when a timer of the window's thread has fired.
    std::atomic<bool> fired{false};
    QTimer::singleShot(1, [&] { fired = true; });
    BackgroundTask task([&](BackgroundTask::Context& c) {
        while (!fired && !c.cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(task.run(), BackgroundTask::Result::Done);
    EXPECT_TRUE(fired);
}

TEST_F(BackgroundTaskTest, ACancelDropsThePiecesNotRunAndWaitsForTheWork) {
    struct Case {
        const char* how;
        std::function<void(BackgroundTask&)> atThirdPiece;
        bool useStopWhen;
    };
    bool stop = false;
    const Case cases[] = {
        {"cancel()", [](BackgroundTask& t) { t.cancel(); }, false},
        {"stop condition", [&stop](BackgroundTask&) { stop = true; }, true},
        {"program exit", [](BackgroundTask&) { plat::requestTermination(); }, false},
    };
    for (const Case& c : cases) {
        stop = false;
        plat::resetTermination();
        std::vector<int> ran;
        std::vector<bool> onWindowThread;
        Counting work;
        work.n = 100;
        work.waitForCancel = true;
        BackgroundTask::setPieceObserver([&](BackgroundTask& t) {
            if (ran.size() == 3) c.atThirdPiece(t);
        });
        BackgroundTask task([&](BackgroundTask::Context& ctx) { work(ctx, ran, onWindowThread); });
        const auto result = c.useStopWhen ? task.run([&stop] { return stop; }) : task.run();
        EXPECT_EQ(result, BackgroundTask::Result::Cancelled) << c.how;
        EXPECT_TRUE(task.isCancelled()) << c.how;
        EXPECT_TRUE(work.sawCancel) << c.how << ": the work was told";
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2})) << c.how << ": nothing after the cancel";
        // Nothing of the task is left to run later.
        QCoreApplication::processEvents();
        EXPECT_EQ(ran.size(), 3u) << c.how;
    }
}

} // namespace

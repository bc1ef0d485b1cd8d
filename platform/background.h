#pragma once

// Work on a thread of its own while the window's thread goes on handling window messages. The
// work hands its results over in pieces, which run on the window's thread in the order they
// were handed over; the caller waits for the end without blocking the windows, and a Cancel
// button (or the program's exit) ends the wait early.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QEventLoop;

namespace plat {

class BackgroundTask {
public:
    // What the work gets on its thread.
    class Context {
    public:
        // Runs `piece` on the window's thread, after every piece handed over before it. Pieces
        // still waiting when the task is cancelled never run.
        void post(std::function<void()> piece);
        // Set once the task is cancelled; the work should end soon after.
        bool cancelled() const { return m_cancel.load(); }
        const std::atomic<bool>* cancelFlag() const { return &m_cancel; }

    private:
        friend class BackgroundTask;
        explicit Context(BackgroundTask& task)
            : m_task(task) {}
        BackgroundTask& m_task;
        std::atomic<bool> m_cancel{false};
    };

    enum class Result { Done, Cancelled };

    explicit BackgroundTask(std::function<void(Context&)> work);
    // Cancels work that is still running and waits for it to end.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Runs the work on its own thread and waits, handling window messages and running the
    // pieces as they come. Done once the work returned and every piece it handed over ran.
    // Cancelled after cancel(), when `stopWhen` (asked after every piece and every 50 ms)
    // returns true, or when the program is ending; the wait then lasts until the work has
    // returned, and its pieces that did not run yet are dropped. Once only.
    Result run(const std::function<bool()>& stopWhen = {});
    // Asks the work to end (from the window's thread, e.g. a Cancel button's handler).
    void cancel();
    bool isCancelled() const { return m_context.cancelled(); }

    // Called on the window's thread after each piece ran, while the task still runs; for tests
    // that look at the windows halfway through a task or press its Cancel. nullptr removes it.
    static void setPieceObserver(std::function<void(BackgroundTask&)> observer);

private:
    void wake();
    void runNextPiece();
    void checkStop();

    std::function<void(Context&)> m_work;
    Context m_context;
    std::thread m_thread;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_pieces; // guarded by m_mutex
    bool m_finished = false;                    // guarded by m_mutex
    QObject m_receiver;                         // lives on the window's thread
    QEventLoop* m_loop = nullptr;
    std::function<bool()> m_stopWhen;
    bool m_started = false;
};

} // namespace plat

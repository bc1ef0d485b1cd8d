/*
 * Runs a work function on a std::thread while run() spins a nested QEventLoop on the window's
 * thread. The work posts pieces into a deque guarded by a mutex. Each post, and the end of the
 * work, queues one call of runNextPiece on m_receiver. That call runs at most one piece, checks
 * whether to stop, and quits the loop once the work has finished and the deque is empty.
 * Cancelling sets the context's atomic flag and drops the queued pieces, and run() joins the
 * thread before it returns.
 */
#include "platform/background.h"

#include "platform/clock.h"

#include <QEventLoop>
#include <QTimer>

namespace plat {

namespace {

std::function<void(BackgroundTask&)>& pieceObserver() {
    // A single observer shared by every task, set through setPieceObserver.
    static std::function<void(BackgroundTask&)> observer;
    return observer;
}

// How often the waiting side asks whether it should stop, when no piece arrives to ask it.
constexpr int kStopCheckMs = 50;

} // namespace

void BackgroundTask::Context::post(std::function<void()> piece) {
    {
        std::lock_guard<std::mutex> lock(m_task.m_mutex);
        // The flag is checked under the same mutex cancel() takes, so a piece posted after
        // cancelling is never queued.
        if (m_cancel.load()) return;
        m_task.m_pieces.push_back(std::move(piece));
    }
    m_task.wake();
}

BackgroundTask::BackgroundTask(std::function<void(Context&)> work)
    : m_work(std::move(work))
    , m_context(*this) {}

BackgroundTask::~BackgroundTask() {
    if (m_thread.joinable()) {
        // Cancelling before the join lets work that watches its flag return early instead of
        // running to its end.
        cancel();
        m_thread.join();
    }
}

void BackgroundTask::setPieceObserver(std::function<void(BackgroundTask&)> observer) {
    pieceObserver() = std::move(observer);
}

void BackgroundTask::wake() {
    // One queued call per piece (and one for the end): the window's thread handles its other
    // messages, painting included, between two pieces.
    QMetaObject::invokeMethod(
        &m_receiver, [this] { runNextPiece(); }, Qt::QueuedConnection);
}

void BackgroundTask::cancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_context.m_cancel.store(true);
    // Pieces already queued are dropped; the queued calls that would have run them find the deque
    // empty.
    m_pieces.clear();
}

void BackgroundTask::checkStop() {
    if (isCancelled()) return;
    if (terminationRequested() || (m_stopWhen && m_stopWhen())) cancel();
}

void BackgroundTask::runNextPiece() {
    std::function<void()> piece;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A call can find the deque empty, either because it is the call for the end of the work
        // or because cancel cleared the pieces.
        if (!m_pieces.empty()) {
            piece = std::move(m_pieces.front());
            m_pieces.pop_front();
        }
    }
    // The flag is checked again, because cancel may have happened between taking the piece and
    // running it.
    if (piece && !isCancelled()) {
        piece();
        if (pieceObserver()) pieceObserver()(*this);
    }
    checkStop();
    bool over = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        over = m_finished && m_pieces.empty();
    }
    // m_loop is null once run() has left its loop, so late queued calls quit nothing.
    if (over && m_loop) m_loop->quit();
}

BackgroundTask::Result BackgroundTask::run(const std::function<bool()>& stopWhen) {
    // A second call starts nothing and reports the outcome of the first.
    if (m_started) return isCancelled() ? Result::Cancelled : Result::Done;
    m_started = true;
    m_stopWhen = stopWhen;
    m_thread = std::thread([this] {
        m_work(m_context);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        wake();
    });
    QEventLoop loop;
    m_loop = &loop;
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &m_receiver, [this] { checkStop(); });
    stopCheck.start(kStopCheckMs);
    // Checked once before waiting, so a stopWhen that is already true cancels at once rather than
    // after 50 ms.
    checkStop();
    loop.exec();
    m_loop = nullptr;
    stopCheck.stop();
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        finished = m_finished && m_pieces.empty();
    }
    // The loop also ends when the program quits; the work is then told to stop.
    if (!finished) cancel();
    // Blocks until the work returns, however long it ignores its cancel flag.
    m_thread.join();
    m_stopWhen = {};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pieces.clear();
    }
    return isCancelled() ? Result::Cancelled : Result::Done;
}

} // namespace plat

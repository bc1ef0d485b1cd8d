#include "platform/serialport.h"

#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr std::size_t kReadChunk = 4096;
// Arrival times kept before neighbouring ones are merged. A slow line can bring a byte or two
// per read, so a buffer that grows for long while nobody reads would otherwise carry a time for
// every few bytes; beyond this many, pairs of neighbours share the earlier one's time.
constexpr std::size_t kMaxStamps = 65536;
// How long close() lets queued output reach the line before dropping it. A frame written just
// before a close still goes out; a stalled line cannot hold the close (or the kernel's own
// closing wait, up to 30 s) for long.
constexpr int kCloseDrainMs = 200;

speed_t speedFor(int baud) {
    switch (baud) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 500000:
        return B500000;
    case 576000:
        return B576000;
    case 921600:
        return B921600;
    case 1000000:
        return B1000000;
    case 1152000:
        return B1152000;
    case 1500000:
        return B1500000;
    case 2000000:
        return B2000000;
    case 2500000:
        return B2500000;
    case 3000000:
        return B3000000;
    case 3500000:
        return B3500000;
    case 4000000:
        return B4000000;
    default:
        return B0;
    }
}

void closeQuietly(int fd) {
    // Linux releases the descriptor even when close() reports EINTR, so never retry.
    if (fd >= 0) ::close(fd);
}

void hintDialoutOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        qWarning("Serial port: permission denied. Add the user to the group 'dialout' "
                 "(sudo usermod -aG dialout $USER) and log in again.");
    });
}

} // namespace

// State the reader thread shares with the owner. Lock order: fdMutex before bufMutex; the
// reader never takes fdMutex while holding bufMutex.
struct SerialPort::Shared {
    // The descriptor, for writers, modem lines, tcflush and the reader's drop.
    std::mutex fdMutex;
    int fd = -1;
    std::atomic<bool> open{false};

    mutable std::mutex bufMutex;
    QByteArray buf;
    qsizetype head = 0; // first unread byte in buf
    std::size_t limit = SerialPort::kDefaultInputLimit;
    std::size_t dropped = 0;
    bool lost = false;     // bytes were dropped: nothing more is stored until a discard or open
    uint64_t discards = 0; // tells the reader that an empty read came from a discard
    // When each stored chunk arrived: the stream offset just past its last byte, and the time.
    // Offsets count every byte ever stored, so reads and discards only move `taken` on.
    struct Stamp {
        uint64_t end;
        uint32_t at; // tick count
    };
    std::deque<Stamp> stamps;
    uint64_t taken = 0; // stream offset of buf[head]

    std::mutex notifyMutex;
    bool attached = false; // the reader looks only at this, never at the receiver
    bool pending = false;
    QPointer<QObject> receiver; // touched on the owner's thread only
    std::function<void()> fn;
    // Queued calls go through this object on the owner's thread, so the reader thread never
    // touches a receiver that may be destroyed meanwhile.
    std::unique_ptr<QObject> relay = std::make_unique<QObject>();

    std::size_t size() const { return static_cast<std::size_t>(buf.size() - head); }
    void clear() {
        taken += size();
        buf.clear();
        head = 0;
        stamps.clear();
    }
    void consume(std::size_t n) {
        head += static_cast<qsizetype>(n);
        taken += n;
        while (!stamps.empty() && stamps.front().end <= taken)
            stamps.pop_front();
    }
    void store(const char* data, std::size_t n) {
        // After a loss nothing is stored: the bytes that wait must stay one unbroken run, so a
        // frame is never put together from both sides of a gap.
        const std::size_t have = size();
        const std::size_t room = !lost && limit > have ? limit - have : 0;
        const std::size_t take = std::min(n, room);
        if (take < n) {
            dropped += n - take;
            lost = true;
        }
        if (take == 0) return;
        if (head > 0 && head >= buf.size() / 2) {
            buf.remove(0, head);
            head = 0;
        }
        buf.append(data, static_cast<qsizetype>(take));
        stamp(taken + size(), tickCountAnyThread());
    }
    void stamp(uint64_t end, uint32_t at) {
        if (!stamps.empty() && stamps.back().at == at) {
            stamps.back().end = end;
            return;
        }
        stamps.push_back({end, at});
        if (stamps.size() <= kMaxStamps) return;
        // Each pair becomes one chunk that arrived when its first part did.
        std::deque<Stamp> merged;
        for (std::size_t i = 0; i < stamps.size(); i += 2) {
            const std::size_t last = std::min(i + 1, stamps.size() - 1);
            merged.push_back({stamps[last].end, stamps[i].at});
        }
        stamps.swap(merged);
    }
};

SerialPort::SerialPort()
    : shared_(std::make_shared<Shared>()) {}

SerialPort::~SerialPort() {
    close();
}

OpenResult SerialPort::open(const QString& devicePath, int baud) {
    close();
    path_ = devicePath;
    {
        std::lock_guard lock(shared_->bufMutex);
        shared_->clear();
        shared_->dropped = 0;
        shared_->lost = false;
    }
    if (devicePath.isEmpty()) return OpenResult::NoSuchPort;

    const QByteArray native = QFile::encodeName(devicePath);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            return OpenResult::NoSuchPort;
        case EACCES:
            hintDialoutOnce();
            return OpenResult::Failed;
        default:
            return OpenResult::Failed; // EBUSY, EPERM, EIO, EISDIR ...
        }
    }

    auto fail = [fd] {
        closeQuietly(fd);
        return OpenResult::Failed;
    };
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return fail(); // not a terminal
    // TIOCEXCL keeps other processes out, but root passes it; the lock also keeps out a second
    // open from this process and from root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail();
    ::ioctl(fd, TIOCEXCL);

    const speed_t speed = speedFor(baud);
    if (speed == B0) {
        ::ioctl(fd, TIOCNXCL);
        return fail();
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
        ::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::ioctl(fd, TIOCNXCL);
        return fail();
    }
    // Stale input goes; output is left alone (on a pseudo-terminal an output flush would throw
    // away what an earlier open wrote just before it closed).
    ::tcflush(fd, TCIFLUSH);

    const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        ::ioctl(fd, TIOCNXCL);
        return fail();
    }
    {
        std::lock_guard lock(shared_->fdMutex);
        shared_->fd = fd;
    }
    if (dtr_) applyModemLine(TIOCM_DTR, *dtr_);
    if (rts_) applyModemLine(TIOCM_RTS, *rts_);
    shared_->open = true;
    try {
        reader_ = std::thread([this, fd, stopFd] { readerLoop(fd, stopFd); });
    } catch (const std::system_error&) {
        shared_->open = false;
        {
            std::lock_guard lock(shared_->fdMutex);
            shared_->fd = -1;
        }
        closeQuietly(stopFd);
        ::ioctl(fd, TIOCNXCL);
        return fail();
    }
    stopFd_ = stopFd;
    return OpenResult::Ok;
}

void SerialPort::close() {
    if (reader_.joinable()) {
        const uint64_t one = 1;
        // An eventfd write only fails when the counter would overflow; the reader wakes anyway.
        [[maybe_unused]] const ssize_t w = ::write(stopFd_, &one, sizeof one);
        reader_.join();
    }
    closeQuietly(stopFd_);
    stopFd_ = -1;
    shared_->open = false;
    {
        std::lock_guard lock(shared_->fdMutex);
        const int fd = shared_->fd;
        if (fd >= 0) {
            using clock = std::chrono::steady_clock;
            const auto until = clock::now() + std::chrono::milliseconds(kCloseDrainMs);
            int queued = 0;
            while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && clock::now() < until)
                ::usleep(5000);
            // Output is flushed only when it is stuck: on a pseudo-terminal the queue always
            // reads empty and an output flush throws away what was just written, before the
            // far end could read it.
            ::tcflush(fd, queued > 0 ? TCIOFLUSH : TCIFLUSH);
            ::ioctl(fd, TIOCNXCL);
            closeQuietly(fd);
            shared_->fd = -1;
        }
    }
    std::lock_guard lock(shared_->bufMutex);
    shared_->clear();
    shared_->lost = false;
}

bool SerialPort::isOpen() const {
    return shared_->open.load();
}

QString SerialPort::devicePath() const {
    return path_;
}

void SerialPort::setInputLimit(std::size_t bytes) {
    std::lock_guard lock(shared_->bufMutex);
    shared_->limit = bytes;
    const std::size_t have = shared_->size();
    if (have > bytes) {
        shared_->buf.truncate(shared_->head + static_cast<qsizetype>(bytes));
        shared_->dropped += have - bytes;
        shared_->lost = true;
        const uint64_t end = shared_->taken + bytes;
        while (!shared_->stamps.empty() && shared_->stamps.back().end > end) {
            const auto at = shared_->stamps.back().at;
            shared_->stamps.pop_back();
            // The chunk that now holds the last kept byte keeps its time.
            if (shared_->stamps.empty() || shared_->stamps.back().end < end)
                shared_->stamps.push_back({end, at});
        }
        if (bytes == 0) shared_->stamps.clear();
    }
}

std::size_t SerialPort::inputLimit() const {
    std::lock_guard lock(shared_->bufMutex);
    return shared_->limit;
}

bool SerialPort::inputLost() const {
    std::lock_guard lock(shared_->bufMutex);
    return shared_->lost;
}

std::size_t SerialPort::waiting() const {
    std::lock_guard lock(shared_->bufMutex);
    return shared_->size();
}

QByteArray SerialPort::read(std::size_t max) {
    std::lock_guard lock(shared_->bufMutex);
    const std::size_t have = shared_->size();
    const std::size_t n = (max == 0 || max > have) ? have : max;
    QByteArray out = shared_->buf.mid(shared_->head, static_cast<qsizetype>(n));
    shared_->consume(n);
    if (shared_->head == shared_->buf.size()) shared_->clear();
    return out;
}

std::optional<uint32_t> SerialPort::nextByteArrival() const {
    std::lock_guard lock(shared_->bufMutex);
    if (shared_->size() == 0 || shared_->stamps.empty()) return std::nullopt;
    return shared_->stamps.front().at;
}

void SerialPort::discardInput() {
    std::lock_guard fdLock(shared_->fdMutex);
    std::lock_guard bufLock(shared_->bufMutex);
    // Both under the buffer lock: the reader reads under it too, so no byte read before the
    // discard can land in the buffer after it.
    if (shared_->fd >= 0) ::tcflush(shared_->fd, TCIFLUSH);
    shared_->clear();
    shared_->lost = false;
    ++shared_->discards;
}

bool SerialPort::write(const QByteArray& bytes) {
    if (!isOpen()) return false;
    std::lock_guard lock(shared_->fdMutex);
    const int fd = shared_->fd;
    if (fd < 0) return false;
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(std::max(writeTimeoutMs_, 0));
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The reader clears the flag before it waits for this lock to drop the device.
        if (!shared_->open) return false;
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            // EIO and friends: the device is gone even if the reader has not seen it yet.
            shared_->open = false;
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
        if (left <= 0) return false;
        // Short slices, so a drop noticed by the reader ends the wait soon.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 50)));
    }
    return true;
}

void SerialPort::setWriteTimeout(int ms) {
    writeTimeoutMs_ = std::max(ms, 0);
}

int SerialPort::writeTimeout() const {
    return writeTimeoutMs_;
}

void SerialPort::applyModemLine(int bit, bool on) {
    std::lock_guard lock(shared_->fdMutex);
    if (shared_->fd < 0) return;
    // Pseudo-terminals answer ENOTTY/EINVAL; a real port that refuses has nothing better to do.
    ::ioctl(shared_->fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void SerialPort::setDtr(bool on) {
    dtr_ = on;
    applyModemLine(TIOCM_DTR, on);
}

void SerialPort::setRts(bool on) {
    rts_ = on;
    applyModemLine(TIOCM_RTS, on);
}

std::size_t SerialPort::droppedBytes() const {
    std::lock_guard lock(shared_->bufMutex);
    return shared_->dropped;
}

void SerialPort::setArrivalCallback(QObject* receiver, std::function<void()> fn) {
    std::lock_guard lock(shared_->notifyMutex);
    shared_->attached = receiver != nullptr && static_cast<bool>(fn);
    shared_->receiver = shared_->attached ? receiver : nullptr;
    shared_->fn = shared_->attached ? std::move(fn) : std::function<void()>();
}

// Reader thread.
void SerialPort::notifyArrival() {
    Shared& s = *shared_;
    std::lock_guard lock(s.notifyMutex);
    if (!s.attached || s.pending) return;
    s.pending = true;
    std::weak_ptr<Shared> weak = shared_;
    QMetaObject::invokeMethod(
        s.relay.get(),
        [weak] {
            const auto s = weak.lock();
            if (!s) return;
            QPointer<QObject> receiver;
            std::function<void()> fn;
            {
                std::lock_guard lock(s->notifyMutex);
                s->pending = false;
                if (!s->attached) return;
                receiver = s->receiver;
                fn = s->fn;
            }
            if (!receiver) return;
            if (receiver->thread() == QThread::currentThread())
                fn();
            else
                QMetaObject::invokeMethod(receiver.data(), fn, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// Reader thread: the device is gone. The owner sees a closed port at once; the descriptor goes
// now too, so a re-plugged adapter can come back under the same name.
void SerialPort::dropConnection() {
    shared_->open = false;
    std::lock_guard lock(shared_->fdMutex);
    if (shared_->fd >= 0) {
        closeQuietly(shared_->fd);
        shared_->fd = -1;
    }
}

void SerialPort::readerLoop(int fd, int stopFd) {
    char chunk[kReadChunk];
    for (;;) {
        uint64_t discardsBefore;
        {
            std::lock_guard lock(shared_->bufMutex);
            discardsBefore = shared_->discards;
        }
        pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            dropConnection();
            notifyArrival();
            return;
        }
        if (p[1].revents) return;
        const bool hangUp = p[0].revents & (POLLHUP | POLLERR | POLLNVAL);
        if (!(p[0].revents & POLLIN) && !hangUp) continue;

        bool arrived = false;
        bool lost = hangUp;
        for (bool first = true;; first = false) {
            ssize_t n;
            int err = 0;
            bool discardedMeanwhile;
            {
                std::lock_guard lock(shared_->bufMutex);
                n = ::read(fd, chunk, sizeof chunk);
                if (n < 0) err = errno;
                if (n > 0) shared_->store(chunk, static_cast<std::size_t>(n));
                discardedMeanwhile = shared_->discards != discardsBefore;
            }
            if (n > 0) {
                arrived = true;
                // A short read took everything; unless the device is going, poll again.
                if (static_cast<std::size_t>(n) < sizeof chunk && !hangUp) break;
                continue;
            }
            if (n == 0) {
                // With VMIN = VTIME = 0 an empty read is "nothing there"; right after POLLIN it
                // means end of file, unless a discard emptied the input in between.
                if (first && !hangUp && !discardedMeanwhile) lost = true;
                break;
            }
            if (err == EINTR) continue;
            if (err != EAGAIN) lost = true;
            break;
        }
        if (lost) {
            dropConnection();
            notifyArrival();
            return;
        }
        if (arrived) notifyArrival();
    }
}

// Port list.

QStringList orderSerialDevices(const QStringList& names) {
    static const QRegularExpression pattern(QStringLiteral("^tty(USB|ACM|S)([0-9]+)$"));
    struct Entry {
        int family;
        qulonglong number;
        QString name;
    };
    std::vector<Entry> found;
    for (const QString& name : names) {
        const auto m = pattern.match(name);
        if (!m.hasMatch()) continue;
        const QString family = m.captured(1);
        bool ok = false;
        const qulonglong number = m.captured(2).toULongLong(&ok);
        if (!ok) continue;
        found.push_back({family == u"USB" ? 0 : family == u"ACM" ? 1 : 2, number, name});
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.family != b.family) return a.family < b.family;
        if (a.number != b.number) return a.number < b.number;
        return a.name < b.name;
    });
    QStringList out;
    for (const Entry& e : found)
        out << e.name;
    return out;
}

QStringList listSerialDevices(const QString& devDir, const QString& sysTtyDir) {
    const QDir dev(devDir);
    const QStringList names = dev.entryList(
        {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"), QStringLiteral("ttyS*")},
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QStringList out;
    for (const QString& name : orderSerialDevices(names)) {
        if (name.startsWith(u"ttyS")) {
            QFile type(sysTtyDir + u'/' + name + QStringLiteral("/type"));
            if (!type.open(QIODevice::ReadOnly)) continue;
            bool ok = false;
            const int t = QString::fromLatin1(type.readAll()).trimmed().toInt(&ok);
            if (!ok || t == 0) continue;
        }
        out << dev.filePath(name);
    }
    return out;
}

QStringList comDevices() {
    if (!qEnvironmentVariableIsSet("METER_PORTS")) return listSerialDevices();
    QStringList entries = qEnvironmentVariable("METER_PORTS").split(u',');
    for (QString& e : entries)
        e = e.trimmed();
    while (!entries.isEmpty() && entries.last().isEmpty())
        entries.removeLast();
    return entries;
}

QString comDevice(int n) {
    if (n < 1) return {};
    const QStringList all = comDevices();
    return n <= all.size() ? all.at(n - 1) : QString();
}

} // namespace plat

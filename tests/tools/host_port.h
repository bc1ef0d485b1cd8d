#pragma once

// The program's end of the simulated meter's line, opened the plain POSIX way so these tests
// depend on nothing but the simulator.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace metersim_test {

class HostPort {
public:
    explicit HostPort(const QString& path, bool flush = true) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return;
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
        if (flush) ::tcflush(fd_, TCIOFLUSH);
    }
    ~HostPort() { close(); }
    HostPort(const HostPort&) = delete;
    HostPort& operator=(const HostPort&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool write(const QByteArray& bytes) {
        return fd_ >= 0 && ::write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Collects bytes until count have arrived or timeoutMs passed (count 0: the whole time).
    QByteArray read(int count, int timeoutMs) {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        QByteArray out;
        while (fd_ >= 0 && (count == 0 || out.size() < count)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0) continue;
            if (p.revents & POLLHUP) hungUp_ = true;
            char buf[256];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0)
                out.append(buf, int(n));
            else if (hungUp_)
                break;
        }
        return out;
    }
    QByteArray readFor(int ms) { return read(0, ms); }

    // True when the line hangs up within timeoutMs (the meter closed its side).
    bool waitForHangUp(int timeoutMs) {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (fd_ >= 0 && !hungUp_ && Clock::now() < end)
            read(0, 20);
        return hungUp_;
    }

private:
    int fd_ = -1;
    bool hungUp_ = false;
};

} // namespace metersim_test

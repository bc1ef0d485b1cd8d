/*
 * Plays the far end of a pseudo-terminal for tests: the constructor opens and unlocks a master and
 * records the slave's path, which the program opens as its serial port. send and received then
 * write and read that master, and hangUp closes it early. Bytes read are kept across calls, so
 * each received returns everything collected so far.
 */
#include "pty_peer.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer() {
    // On any failure fd_ stays or becomes -1, so ok() is false and send, received and hangUp do
    // nothing.
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
        // Raw mode stops echo and line editing on the terminal, so bytes arrive exactly as sent.
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
    }
    slave_ = QString::fromLocal8Bit(ptsname(fd_));
}

PtyPeer::~PtyPeer() {
    if (fd_ >= 0) ::close(fd_);
}

void PtyPeer::send(const QByteArray& bytes) {
    qsizetype done = 0;
    // Short writes are resumed from done. EINTR and EAGAIN are retried; any other error gives up
    // on the rest.
    while (fd_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }
}

void PtyPeer::hangUp() {
    // Setting fd_ to -1 keeps the destructor from closing it a second time.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

QByteArray PtyPeer::received(int atLeast, int ms) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        // Time left of ms, floored at 0. Once got_ holds atLeast bytes, the wait drops to 20 ms to
        // drain what is still arriving, and a quiet poll then ends the loop.
        const int left = int(std::max<qint64>(0, ms - timer.elapsed()));
        if (fd_ < 0 || ::poll(&p, 1, got_.size() >= atLeast ? 20 : left) <= 0) break;
        if (!(p.revents & POLLIN)) break;
        char buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        got_.append(buf, n);
    }
    return got_;
}

QByteArray hexBytes(const char* text) {
    // Spaces are dropped before decoding, so "AA B2 01" becomes the three bytes 0xAA, 0xB2 and
    // 0x01.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

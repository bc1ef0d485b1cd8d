#pragma once

// The master side of a fresh pseudo-terminal, set up as the simulated meters need it.

#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace simpty {

// Opens a pseudo-terminal master, non-blocking and close-on-exec, raw at 9600 baud. Terminal
// settings of a pty pair live on the slave side; set through the master they apply to it, so
// the host's first read sees binary bytes exactly, with no echo back. Returns the descriptor
// and the slave's path, or -1 with the failed step and its reason (nothing is left open).
inline int openRawMaster(QString& slavePath, QString& error) {
    int fd = -1;
    auto fail = [&](const char* what) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        error = QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                             QString::fromLocal8Bit(std::strerror(err)));
        return -1;
    };
    fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail("posix_openpt");
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (::grantpt(fd) != 0) return fail("grantpt");
    if (::unlockpt(fd) != 0) return fail("unlockpt");
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return fail("tcgetattr");
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    tio.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail("tcsetattr");
    char name[128] = {};
    if (::ptsname_r(fd, name, sizeof name) != 0) return fail("ptsname");
    slavePath = QString::fromLocal8Bit(name);
    return fd;
}

} // namespace simpty

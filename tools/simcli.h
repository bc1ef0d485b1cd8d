#pragma once

// What the two simulated meters' command-line programs share: ending cleanly on SIGINT or
// SIGTERM, the optional stable link to the device, and the two lines that announce it.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace simcli {

inline int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop picks the byte up.
extern "C" inline void onSignal(int sig) {
    const int saved = errno;
    const char b = char(sig);
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &b, 1);
    errno = saved;
}

// SIGINT and SIGTERM end the event loop of app (a self-pipe, no work in the handler).
inline bool quitOnSignals(QCoreApplication& app) {
    if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &sa, nullptr) != 0 || ::sigaction(SIGTERM, &sa, nullptr) != 0)
        return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char b;
        while (::read(signalPipe[0], &b, 1) > 0) {
        }
        app.quit();
    });
    return true;
}

// "" when the link path may be used: nothing there, or a symbolic link we may replace.
inline QString linkPathProblem(const QString& link) {
    if (!link.isEmpty() && QFileInfo(link).exists() && !QFileInfo(link).isSymLink())
        return QStringLiteral("%1 exists and is not a symbolic link").arg(link);
    return {};
}

// Points link at device (nothing for an empty link); "" on success, else the reason.
inline QString makeLink(const QString& link, const QString& device) {
    if (link.isEmpty()) return {};
    if (QFileInfo(link).isSymLink()) ::unlink(QFile::encodeName(link));
    if (::symlink(QFile::encodeName(device).constData(), QFile::encodeName(link).constData()) != 0)
        return QStringLiteral("cannot make the link %1: %2")
            .arg(link, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// The link is ours to remove only while it still points at our device.
inline void removeLink(const QString& link, const QString& target) {
    if (link.isEmpty()) return;
    const QFileInfo info(link);
    if (info.isSymLink() && info.symLinkTarget() == target) ::unlink(QFile::encodeName(link));
}

// First line the device path, second what to give the program in METER_PORTS.
inline void announce(const QString& device, const QString& link) {
    std::printf("%s\nMETER_PORTS=%s\n", qPrintable(device),
                qPrintable(link.isEmpty() ? device : link));
    std::fflush(stdout);
}

} // namespace simcli

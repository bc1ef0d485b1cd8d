#pragma once
// A really full disk for the save paths: a small tmpfs mounted in a fresh folder, when the
// tests run as root and may mount. Elsewhere `mounted()` is false and a test falls back on the
// writer's injected failure (plat::setSafeFileSpaceForTests).

#include "platform/safefile.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <unistd.h>

namespace testing_support {

class SmallDisk {
public:
    explicit SmallDisk(const QString& name, int kilobytes = 16)
        : m_path(freshDir(name + QStringLiteral("-disk"))) {
        if (::geteuid() != 0) return;
        const int rc = QProcess::execute(
            QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
             QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_path});
        m_mounted = rc == 0;
    }
    ~SmallDisk() {
        if (m_pretending) plat::setSafeFileSpaceForTests(-1);
        if (m_mounted) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_path; }
    QString file(const QString& name) const { return m_path + QLatin1Char('/') + name; }

    // Nobody may write there any more, root included when the disk is mounted (as a system
    // folder of an installed program); elsewhere the folder's permissions say so.
    bool makeReadOnly() const {
        if (m_mounted)
            return QProcess::execute(
                       QStringLiteral("mount"),
                       {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_path}) == 0;
        return QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner) &&
               ::geteuid() != 0;
    }

    // Fills what is left with one file, so that the next write meets ENOSPC.
    void fill() const {
        QFile f(file(QStringLiteral(".filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        QByteArray one(1, 'x');
        while (f.write(one) == 1 && f.flush()) {
        }
    }
    // Leaves no room for another byte: fills the mounted disk, or else makes the writers'
    // pretend disk full (SafeFile, AppendFile) until this SmallDisk goes.
    void useUp() {
        if (m_mounted) {
            fill();
        } else {
            plat::setSafeFileSpaceForTests(0);
            m_pretending = true;
        }
    }
    // Makes room again, as a user who deleted something.
    void freeUp() {
        QFile::remove(file(QStringLiteral(".filler")));
        if (m_pretending) plat::setSafeFileSpaceForTests(-1);
        m_pretending = false;
    }
    // Names in the folder other than the filler: what a failed save may have left behind.
    QStringList entries() const {
        QStringList names = QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    QString m_path;
    bool m_mounted = false;
    bool m_pretending = false;
};

} // namespace testing_support

#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::atomic<qint64> g_spaceForTests{-1};
std::atomic<int> g_syncErrorForTests{0};

// Room for ".", "." + 7 random characters and ".tmp" within a file name of 255 bytes.
constexpr qsizetype kMaxTempBaseBytes = 200;

// Takes up to `len` bytes of the test's pretend disk; returns how many fit.
qint64 takeSpace(qint64 len) {
    qint64 space = g_spaceForTests.load();
    while (space >= 0) {
        const qint64 granted = std::min(space, len);
        if (g_spaceForTests.compare_exchange_weak(space, space - granted)) return granted;
    }
    return len;
}

bool diskFullForTests() {
    return g_spaceForTests.load() == 0;
}

// fsync, or the failure a test asked for; 0 or the errno.
int syncFile(int fd) {
    if (const int err = g_syncErrorForTests.load()) return err;
    if (diskFullForTests()) return ENOSPC;
    return ::fsync(fd) == 0 ? 0 : errno;
}

QString errnoText(int err) {
    return err ? QString::fromLocal8Bit(std::strerror(err)) : QString();
}

// The folder holding `path` is synced so that the rename itself survives a power cut; a
// failure here cannot be acted on any more and is not reported.
void syncFolderOf(const QByteArray& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WriteError::diskFull() const {
    return failure != WriteFailure::None && (code == ENOSPC || code == EDQUOT);
}

void setSafeFileSpaceForTests(qint64 bytes) {
    g_spaceForTests.store(bytes < 0 ? -1 : bytes);
}

void setSyncErrorForTests(int err) {
    g_syncErrorForTests.store(err);
}

QString SafeFile::resolveTarget(const QString& target, WriteFailure* failure) {
    auto refuse = [failure](WriteFailure why) {
        if (failure) *failure = why;
        return QString();
    };
    if (failure) *failure = WriteFailure::None;
    if (target.isEmpty()) return refuse(WriteFailure::CannotCreate);
    const QFileInfo info(target);
    struct stat st {};
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) != 0)
        return info.absoluteFilePath(); // a new file
    if (S_ISLNK(st.st_mode)) {
        // Follow the link to what it names; a dangling link is not something to write through.
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty()) return refuse(WriteFailure::NotARegularFile);
        if (::stat(QFile::encodeName(canonical).constData(), &st) != 0)
            return refuse(WriteFailure::NotARegularFile);
        if (!S_ISREG(st.st_mode)) return refuse(WriteFailure::NotARegularFile);
        return canonical;
    }
    if (!S_ISREG(st.st_mode)) return refuse(WriteFailure::NotARegularFile);
    return info.absoluteFilePath();
}

SafeFile::SafeFile(const QString& target)
    : m_target(target) {}

SafeFile::~SafeFile() {
    removeTemporary();
}

void SafeFile::fail(WriteFailure why, int err) {
    if (m_failure != WriteFailure::None) return; // the first failure is the one that counts
    m_failure = why;
    m_errno = err;
    m_systemError = errnoText(err);
    setErrorString(m_systemError.isEmpty() ? m_target : m_systemError);
}

void SafeFile::removeTemporary() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(m_tempPath.constData());
        m_tempPath.clear();
    }
}

bool SafeFile::open(OpenMode mode) {
    if (isOpen() || (mode & ~Text) != WriteOnly) return false;
    m_failure = WriteFailure::None;
    m_errno = 0;
    m_systemError.clear();
    WriteFailure why = WriteFailure::None;
    m_resolved = resolveTarget(m_target, &why);
    if (m_resolved.isEmpty()) {
        fail(why, 0);
        return false;
    }

    // The old file's permissions carry over; a new one gets what the umask allows.
    mode_t perms = 0666;
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(m_resolved).constData(), &st) == 0;
    if (exists) perms = st.st_mode & 07777;

    // The temporary name is the target's with a prefix and a suffix; a name near the system's
    // limit of 255 bytes would then be too long, so its part in the temporary name is cut.
    const QFileInfo info(m_resolved);
    QString base = info.fileName();
    while (QFile::encodeName(base).size() > kMaxTempBaseBytes)
        base.chop(1);
    const QString stem = info.absolutePath() + QStringLiteral("/.") + base + QStringLiteral(".");
    int err = 0;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray candidate =
            QFile::encodeName(stem + QString::number(QRandomGenerator::global()->generate(), 36) +
                              QStringLiteral(".tmp"));
        m_fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_tempPath = candidate;
            break;
        }
        err = errno;
        if (err != EEXIST) break;
    }
    if (m_fd < 0) {
        fail(WriteFailure::CannotCreate, err);
        return false;
    }
    if (exists && ::fchmod(m_fd, perms) != 0) {
        // Not worth failing the save for: the file is still the user's own.
    }
    return QIODevice::open(mode);
}

qint64 SafeFile::writeData(const char* data, qint64 len) {
    if (m_fd < 0 || m_failure != WriteFailure::None) return -1;
    qint64 done = 0;
    while (done < len) {
        const qint64 chunk = takeSpace(len - done);
        if (chunk <= 0) {
            fail(WriteFailure::WriteFailed, ENOSPC);
            return -1;
        }
        const ssize_t n = ::write(m_fd, data + done, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(WriteFailure::WriteFailed, errno);
            return -1;
        }
        done += n;
    }
    return done;
}

void SafeFile::discard() {
    fail(WriteFailure::Cancelled, 0);
    removeTemporary();
    if (isOpen()) QIODevice::close();
}

bool SafeFile::commit() {
    if (!isOpen() || m_fd < 0) {
        if (m_failure == WriteFailure::None) fail(WriteFailure::CannotCreate, 0);
        removeTemporary();
        return false;
    }
    QIODevice::close();
    if (m_failure == WriteFailure::None) {
        if (const int err = syncFile(m_fd)) fail(WriteFailure::WriteFailed, err);
    }
    if (m_failure == WriteFailure::None) {
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0) fail(WriteFailure::WriteFailed, errno);
    }
    if (m_failure != WriteFailure::None) {
        removeTemporary();
        return false;
    }
    // The target may have turned into something else while we wrote; check once more.
    WriteFailure why = WriteFailure::None;
    if (resolveTarget(m_target, &why) != m_resolved) {
        fail(why == WriteFailure::None ? WriteFailure::CannotReplace : why, 0);
        removeTemporary();
        return false;
    }
    const QByteArray final = QFile::encodeName(m_resolved);
    if (::rename(m_tempPath.constData(), final.constData()) != 0) {
        fail(WriteFailure::CannotReplace, errno);
        removeTemporary();
        return false;
    }
    m_tempPath.clear();
    syncFolderOf(final);
    return true;
}

bool writeFileSafely(const QString& target, const QByteArray& data, WriteError* error) {
    SafeFile file(target);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) ok = file.write(data) == data.size();
    if (ok) ok = file.commit();
    if (!ok) file.discard();
    if (error) *error = file.writeError();
    return ok;
}

bool writeFileSafely(const QString& target, const QByteArray& data, WriteFailure* failure) {
    WriteError error;
    const bool ok = writeFileSafely(target, data, &error);
    if (failure) *failure = error.failure;
    return ok;
}

// ---- AppendFile ----

AppendFile::AppendFile(const QString& path)
    : m_path(path) {}

AppendFile::~AppendFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool AppendFile::fail(WriteFailure why, int err) {
    m_error = {why, err};
    return false;
}

bool AppendFile::open() {
    if (m_fd >= 0) return fail(WriteFailure::CannotCreate, EBUSY);
    m_error = {};
    WriteFailure why = WriteFailure::None;
    const QString resolved = SafeFile::resolveTarget(m_path, &why);
    if (resolved.isEmpty()) return fail(why, 0);
    // O_NONBLOCK so that a FIFO put in the file's place meanwhile cannot hold the program up;
    // it is refused right below.
    const int fd = ::open(QFile::encodeName(resolved).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int err = errno;
        return fail(err == ENOSPC || err == EDQUOT ? WriteFailure::WriteFailed
                                                   : WriteFailure::CannotCreate,
                    err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(WriteFailure::NotARegularFile, 0);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    return true;
}

bool AppendFile::append(const QByteArray& bytes) {
    if (m_fd < 0) return fail(WriteFailure::WriteFailed, EBADF);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return fail(WriteFailure::WriteFailed, errno);
    const off_t before = st.st_size;
    qint64 done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const qint64 chunk = takeSpace(bytes.size() - done);
        if (chunk <= 0) {
            err = ENOSPC;
            break;
        }
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += n;
    }
    if (err == 0) {
        m_error = {};
        return true;
    }
    // Whatever part of the record got in goes again: the log keeps whole records only.
    if (done > 0 && ::ftruncate(m_fd, before) != 0) {
        // Nothing more can be done; the reader skips a line it cannot parse.
    }
    return fail(WriteFailure::WriteFailed, err);
}

bool AppendFile::close() {
    if (m_fd < 0) return true;
    int err = 0;
    if (g_syncErrorForTests.load() != 0)
        err = g_syncErrorForTests.load();
    else if (::fsync(m_fd) != 0)
        err = errno;
    if (::close(m_fd) != 0 && err == 0) err = errno;
    m_fd = -1;
    if (err != 0) return fail(WriteFailure::WriteFailed, err);
    m_error = {};
    return true;
}

} // namespace plat

#pragma once
// Writing a file whole or not at all.
//
// Every save of both programs goes through `SafeFile`: the data is written to a temporary file
// in the target's folder, every write and the final fsync are checked, and only then is the
// temporary file renamed over the target. After any failure the old file is byte-identical and
// no temporary file is left behind. QSaveFile is not enough here: Qt 6.4's commit() does not
// notice buffered data that never reached the disk (ENOSPC on the last flush) and still puts
// the short file in place, and it replaces device nodes that a link points to.
//
// A target that exists and is not a regular file (device, FIFO, socket, folder), or a link to
// one, is refused before anything is written. A link to a regular file is followed: the file it
// points to is replaced and the link stays.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace plat {

// Why a file was not written; callers turn this into a message of their own.
enum class WriteFailure {
    None,
    NotARegularFile, // the target is a device, FIFO, socket, folder or a dangling link
    CannotCreate,    // no temporary file could be made in the target's folder
    WriteFailed,     // a write or the flush to the disk failed (full disk, I/O error)
    CannotReplace,   // the finished file could not be put in the target's place
    Cancelled,       // the writer gave up on purpose
};

// A failure as it is handed on to whoever tells the user: its kind and the system's error
// number (errno; 0 when there was none).
struct WriteError {
    WriteFailure failure = WriteFailure::None;
    int code = 0;

    bool failed() const { return failure != WriteFailure::None; }
    // No space left on the file system, or the user's quota is used up.
    bool diskFull() const;
};

class SafeFile : public QIODevice {
public:
    explicit SafeFile(const QString& target);
    ~SafeFile() override; // an uncommitted file is discarded
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Only QIODevice::WriteOnly (optionally with Text, which is ignored: bytes go out as given).
    bool open(OpenMode mode = WriteOnly) override;
    bool isSequential() const override { return true; }
    // Flushes to the disk and replaces the target. False leaves the old file untouched.
    bool commit();
    // Gives up: the target is left as it was and commit() will fail.
    void discard();

    QString target() const { return m_target; }
    WriteFailure failure() const { return m_failure; }
    WriteError writeError() const { return {m_failure, m_errno}; }
    // The system's own words for the failure (strerror), empty when there were none.
    QString systemError() const { return m_systemError; }

    // The file name a target resolves to (links followed), empty when it cannot be written.
    static QString resolveTarget(const QString& target, WriteFailure* failure = nullptr);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    void fail(WriteFailure why, int err);
    void removeTemporary();

    QString m_target;
    QString m_resolved;
    QByteArray m_tempPath;
    int m_fd = -1;
    WriteFailure m_failure = WriteFailure::None;
    int m_errno = 0;
    QString m_systemError;
};

// The whole of `data` into `target` through a SafeFile.
bool writeFileSafely(const QString& target, const QByteArray& data,
                     WriteFailure* failure = nullptr);
bool writeFileSafely(const QString& target, const QByteArray& data, WriteError* error);

// Appending to a log that must hold every record it was given, and only whole ones.
//
// A log grows while data arrive, so it cannot go through a rename; instead every append is
// checked, and one that fails (a full disk, an I/O error) is cut off again, so the file ends
// with the last record that was written whole and a later append does not run on from half a
// line. Like SafeFile, a target that is not a regular file (or a link to one) is refused.
class AppendFile {
public:
    explicit AppendFile(const QString& path);
    ~AppendFile(); // closes without reporting
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens for appending, creating the file when it is missing (not its folder).
    bool open();
    bool isOpen() const { return m_fd >= 0; }
    // All of `bytes` at the end of the file, or nothing.
    bool append(const QByteArray& bytes);
    // Flushes to the disk and closes; false when that failed (what was appended may be lost).
    bool close();

    QString path() const { return m_path; }
    // The last failure; None after a successful open, append or close.
    WriteError writeError() const { return m_error; }

private:
    bool fail(WriteFailure why, int err);

    QString m_path;
    int m_fd = -1;
    WriteError m_error;
};

// Test seam: the disk "fills up" after this many more bytes have been written through any
// SafeFile or AppendFile (errno ENOSPC); a negative number switches it off. A SafeFile's
// fsync also fails when the limit is reached exactly, as a full disk does with data still in
// the page cache.
void setSafeFileSpaceForTests(qint64 bytes);
// Test seam: every flush to the disk (fsync) of a SafeFile or AppendFile fails with this errno,
// as on a failing disk; 0 switches it off.
void setSyncErrorForTests(int err);

} // namespace plat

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
    QString m_systemError;
};

// The whole of `data` into `target` through a SafeFile.
bool writeFileSafely(const QString& target, const QByteArray& data,
                     WriteFailure* failure = nullptr);

// Test seam: the disk "fills up" after this many more bytes have been written through any
// SafeFile (errno ENOSPC); a negative number switches it off. Also fails the fsync when the
// limit is reached exactly, as a full disk does with data still in the page cache.
void setSafeFileSpaceForTests(qint64 bytes);

} // namespace plat

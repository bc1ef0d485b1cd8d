/*
 * Places and writes the working copy of the logger memory, and reads and saves collection files.
 * writeWorkingCopy picks the folder through workingCopyFolder, trims the image to
 * workingCopyLength and writes it through writeWhole, which goes through plat::SafeFile and
 * reaches commit only after every byte was written. readCollection and saveCollection both read at
 * most kCollectionMaxBytes + 1 bytes, so an oversize file is caught without reading all of it.
 * saveCollection copies the working copy by reading its bytes and handing them to
 * saveCollectionBytes.
 */
#include "kavex/files/datasets.h"

#include "kavex/files/savefile.h"
#include "kavex/logger/loggerimage.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavex {

QString workingCopyFolder(const QString& documentsFolder) {
    // A non-empty documents folder is used whether or not it exists or can be written; only the
    // empty case goes on to choose between the program folder and the data folder.
    if (!documentsFolder.isEmpty())
        return plat::Paths::join(documentsFolder, QStringLiteral("temp"));
    // An installed program's folder belongs to the system and takes no files: the user's data
    // folder then keeps the working copy.
    const QString program = plat::Paths::programDir();
    const QFileInfo folder(program);
    // A program folder that does not exist is still chosen; only an existing folder that cannot be
    // written sends the working copy to the data folder.
    if (!folder.exists() || folder.isWritable())
        return plat::Paths::join(program, QStringLiteral("temp"));
    const QString data = plat::Paths::dataDir(QStringLiteral("kavex"));
    // The data folder is made here with all its parents, while writeWorkingCopy then makes only
    // the last "temp" level.
    QDir().mkpath(data);
    return plat::Paths::join(data, QStringLiteral("temp"));
}

QString workingCopyPath(const QString& documentsFolder) {
    return plat::Paths::join(workingCopyFolder(documentsFolder),
                             QStringLiteral("DataSetsTemp.tmp"));
}

namespace {

// The whole of bytes as target, or the message of the failure.
bool writeWhole(const QString& target, const QByteArray& bytes, QString* error) {
    plat::SafeFile f(target);
    bool ok = f.open(QIODevice::WriteOnly);
    // A short write counts as a failure, so commit is skipped for it.
    if (ok) ok = f.write(bytes) == bytes.size();
    if (ok) ok = f.commit();
    // The message is built from f after the first failing step; the later steps are skipped
    // because ok is already false.
    if (!ok && error) *error = saveFailureText(f);
    return ok;
}

} // namespace

WorkingCopyWrite writeWorkingCopy(const QString& documentsFolder, const QByteArray& image,
                                  QString* error) {
    const QString folder = workingCopyFolder(documentsFolder);
    // mkdir makes one level only, so a missing parent of the temp folder gives NoFolder and
    // nothing is written.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) return WorkingCopyWrite::NoFolder;
    const QByteArray bytes = image.left(workingCopyLength(image));
    return writeWhole(workingCopyPath(documentsFolder), bytes, error)
               ? WorkingCopyWrite::Written
               : WorkingCopyWrite::NotWritten;
}

CollectionRead readCollection(const QString& path, QByteArray& image) {
    QFile f(path);
    // A path that names a folder or nothing is CannotOpen before any open is tried.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return CollectionRead::CannotOpen;
    const qint64 size = f.size();
    if (size < kCollectionMinBytes) return CollectionRead::TooShort;
    if (size > kCollectionMaxBytes) return CollectionRead::TooLong;
    // Read one byte more than allowed, so a file that grew since its size was taken is caught.
    const QByteArray bytes = f.read(kCollectionMaxBytes + 1);
    // The bytes actually read are checked again: a file reported as 300 bytes that yields only
    // 200, or a failed read that yields none, is TooShort.
    if (bytes.size() < kCollectionMinBytes) return CollectionRead::TooShort;
    if (bytes.size() > kCollectionMaxBytes) return CollectionRead::TooLong;
    // image is assigned only here, so every failure leaves the caller's buffer untouched.
    image = bytes;
    return CollectionRead::Ok;
}

CollectionSave saveCollection(const QString& workingCopy, const QString& target, QString* error) {
    QFile in(workingCopy);
    if (!QFileInfo(workingCopy).isFile() || !in.open(QIODevice::ReadOnly))
        return CollectionSave::NoWorkingCopy;
    const QByteArray bytes = in.read(kCollectionMaxBytes + 1);
    // read() gives no failure flag of its own, so the file's error state is checked. A working
    // copy of 16 MiB + 1 byte or more is refused, but unlike readCollection there is no lower
    // bound, so a copy under 256 bytes is still saved.
    if (in.error() != QFileDevice::NoError || bytes.size() > kCollectionMaxBytes) {
        if (error)
            *error = QStringLiteral("The working copy %1 cannot be read.\nNothing was saved.")
                         .arg(QDir::toNativeSeparators(workingCopy));
        return CollectionSave::Failed;
    }
    return saveCollectionBytes(bytes, target, error);
}

// Goes through the same writeWhole path as the working copy, so a failed write skips commit in the
// same way.
CollectionSave saveCollectionBytes(const QByteArray& bytes, const QString& target, QString* error) {
    return writeWhole(target, bytes, error) ? CollectionSave::Saved : CollectionSave::Failed;
}

} // namespace kavex

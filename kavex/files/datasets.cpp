#include "kavex/files/datasets.h"

#include "kavex/logger/loggerimage.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kavex {

QString workingCopyFolder(const QString& documentsFolder) {
    if (documentsFolder.isEmpty())
        return plat::Paths::join(plat::Paths::programDir(), QStringLiteral("temp"));
    return plat::Paths::join(documentsFolder, QStringLiteral("temp"));
}

QString workingCopyPath(const QString& documentsFolder) {
    return plat::Paths::join(workingCopyFolder(documentsFolder),
                             QStringLiteral("DataSetsTemp.tmp"));
}

WorkingCopyWrite writeWorkingCopy(const QString& documentsFolder, const QByteArray& image) {
    const QString folder = workingCopyFolder(documentsFolder);
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) return WorkingCopyWrite::NoFolder;
    QSaveFile f(workingCopyPath(documentsFolder));
    if (!f.open(QIODevice::WriteOnly)) return WorkingCopyWrite::NotWritten;
    const QByteArray bytes = image.left(workingCopyLength(image));
    if (f.write(bytes) != bytes.size() || !f.commit()) return WorkingCopyWrite::NotWritten;
    return WorkingCopyWrite::Written;
}

CollectionRead readCollection(const QString& path, QByteArray& image) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return CollectionRead::CannotOpen;
    const qint64 size = f.size();
    if (size < kCollectionMinBytes) return CollectionRead::TooShort;
    if (size > kCollectionMaxBytes) return CollectionRead::TooLong;
    // Read one byte more than allowed, so a file that grew since its size was taken is caught.
    const QByteArray bytes = f.read(kCollectionMaxBytes + 1);
    if (bytes.size() < kCollectionMinBytes) return CollectionRead::TooShort;
    if (bytes.size() > kCollectionMaxBytes) return CollectionRead::TooLong;
    image = bytes;
    return CollectionRead::Ok;
}

CollectionSave saveCollection(const QString& workingCopy, const QString& target) {
    QFile in(workingCopy);
    if (!QFileInfo(workingCopy).isFile() || !in.open(QIODevice::ReadOnly))
        return CollectionSave::NoWorkingCopy;
    const QByteArray bytes = in.read(kCollectionMaxBytes + 1);
    if (bytes.size() > kCollectionMaxBytes) return CollectionSave::Failed;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return CollectionSave::Failed;
    if (out.write(bytes) != bytes.size() || !out.commit()) return CollectionSave::Failed;
    return CollectionSave::Saved;
}

} // namespace kavex

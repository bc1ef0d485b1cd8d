#pragma once

// Data-set collections (.ch4) and the working copy of the logger memory on disk.
//
// Both hold the raw bytes of the meter's logger memory from its first byte: the header and the
// sets, end pointer + 257 bytes at most (see workingCopyLength), with no header of ours, so the
// collections of the original program open unchanged. A collection is a byte-for-byte copy of
// the working copy, which every successful download or open rewrites.

#include <QByteArray>
#include <QString>

namespace kavex {

// What a collection file may hold: at least the memory's header, at most far beyond the 128 KiB
// a meter can store.
inline constexpr qint64 kCollectionMinBytes = 256;
inline constexpr qint64 kCollectionMaxBytes = 16 * 1024 * 1024;

// The working copy's folder: documentsFolder + "temp" (documentsFolder ends with "/"), or
// "temp" in the program's folder when documentsFolder is empty (in the user's data folder when
// the program's folder cannot be written, as once installed).
QString workingCopyFolder(const QString& documentsFolder);
// <folder>/DataSetsTemp.tmp
QString workingCopyPath(const QString& documentsFolder);

enum class WorkingCopyWrite {
    Written,
    NotWritten, // the file could not be written; an older working copy stays as it was
    NoFolder,   // the folder is missing and could not be made
};
// Writes the image's first workingCopyLength(image) bytes as the working copy. The folder is
// made when missing (one level). When NotWritten, *error (if given) is the message for the user.
WorkingCopyWrite writeWorkingCopy(const QString& documentsFolder, const QByteArray& image,
                                  QString* error = nullptr);

enum class CollectionRead {
    Ok,
    CannotOpen,
    TooShort, // under 256 bytes: not even the memory's header
    TooLong,  // over 16 MiB
};
// Reads a whole collection file into image; image is left alone unless the result is Ok.
CollectionRead readCollection(const QString& path, QByteArray& image);

enum class CollectionSave {
    Saved,
    NoWorkingCopy, // nothing to save: nothing is written
    Failed,        // the target could not be written (an existing file is left as it was)
};
// Copies the working copy to target, replacing a file that is there. When Failed, *error (if
// given) is the message for the user.
CollectionSave saveCollection(const QString& workingCopy, const QString& target,
                              QString* error = nullptr);
// Writes the bytes of a collection (the sets in memory) to target.
CollectionSave saveCollectionBytes(const QByteArray& bytes, const QString& target,
                                   QString* error = nullptr);

} // namespace kavex

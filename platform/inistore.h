#pragma once

#include "platform/safefile.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace plat {

// Per-user settings: text values by section and key in one INI file per application.
// Our own reader/writer because QSettings mangles case, [General], spaces and backslashes.
//
// Format: "[section]" lines and "key=value" lines; the value is the raw text to the end of the
// line (UTF-8, no escaping, surrounding blanks kept). Keys and section names match without regard
// to letter case, an existing key keeps its spelling, and every other line (comments, other
// sections, unknown keys) survives a save. A missing file is an empty store.
//
// Every save rewrites the whole file through a SafeFile (a full disk or a target that is not a
// regular file leaves the old file as it was), creating the folder if needed, and keeps
// the file's line ends (LF for a new file). A file without write permission is left alone
// (a rename would replace it all the same and undo the user's choice). A failed save returns
// false; the first failure is reported with qWarning, later ones stay quiet until a save
// succeeds again.
//
// A batch (beginBatch .. commitBatch) collects many values and writes the file once: a window
// that stores dozens of keys would otherwise rewrite a large file once per key.
class IniStore {
public:
    explicit IniStore(QString filePath);

    // Re-reads the file first when it changed on disk since the last read.
    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = {}) const;

    // False without writing when the section or key cannot be represented in the file (empty,
    // line breaks, "]" in a section, "=" in a key, a key starting with "[", ";" or "#") or the
    // value holds a line break, when the existing file cannot be read (saving would wipe it), or
    // when the write fails.
    bool setValue(const QString& section, const QString& key, const QString& value);

    // From here on setValue only changes the values in memory (value() sees them) and the
    // file is neither re-read nor written until commitBatch.
    void beginBatch();
    // Writes every value set since beginBatch in one rewrite of the file. False when the file
    // could not be read or written; the file then stays as it was and none of the batch's
    // values are kept. True without writing when nothing was set. (A value refused by setValue
    // is only left out.)
    bool commitBatch();
    // Drops the values set since beginBatch.
    void cancelBatch();
    bool inBatch() const { return batch_; }

    QString filePath() const;
    // Why the last save failed in writing (None after one that worked, before any, and after
    // one refused before writing).
    WriteError writeError() const { return writeError_; }

private:
    struct Stamp {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp stampOf(const QString& path);
    void refresh() const;
    bool load(const Stamp& stamp) const;
    void warnOnce(const QString& message) const;
    bool write(const QStringList& lines);
    static void applyValue(QStringList& lines, const QString& section, const QString& key,
                           const QString& value);

    QString path_;
    mutable QStringList lines_;
    mutable QString lineEnd_ = QStringLiteral("\n");
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    // Set when the modification time was too recent to tell a later same-size rewrite apart.
    mutable bool racy_ = false;
    mutable bool readFailed_ = false;
    mutable bool warned_ = false;
    WriteError writeError_;
    bool batch_ = false;
    bool batchTouched_ = false;
    bool batchRefused_ = false;
    QStringList batchOriginal_;
};

// The per-user store of an application: Paths::configDir() + "/" + app + ".ini" (the name is
// used as given, so pass it in the spelling the file should have).
QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// False when the value was not stored; *error then says why, for a message naming
// SettingsFile(app).
bool SaveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value, WriteError* error = nullptr);
QString SettingsFile(const QString& app);

// Every SaveSetting of `app` while this lives goes into one write of its store: commit() writes
// them all at once (one rewrite, one flush to the disk). Destroyed without commit(), the values
// are dropped. SaveSetting inside it answers false only for a value the store refuses at once.
class SettingsTransaction {
public:
    explicit SettingsTransaction(QString app);
    ~SettingsTransaction();
    SettingsTransaction(const SettingsTransaction&) = delete;
    SettingsTransaction& operator=(const SettingsTransaction&) = delete;

    // False when the store was not written; *error then says why (as SaveSetting's does).
    bool commit(WriteError* error = nullptr);

private:
    QString m_app;
    bool m_open = false;
};

} // namespace plat

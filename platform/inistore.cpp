#include "platform/inistore.h"

#include "platform/paths.h"
#include "platform/safefile.h"
#include "platform/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <cerrno>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// A file modified this recently may be rewritten again within the file system's timestamp
// granularity without its size changing; such a cache is re-read until it has aged.
constexpr std::int64_t kRacyWindowNs = 2'000'000'000;

std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool sectionHeader(const QString& line, QString* name) {
    const QStringView t = QStringView(line).trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    *name = t.sliced(1, close - 1).trimmed().toString();
    return true;
}

// The key of a "key=value" line; comments and lines without "=" have none.
bool keyOf(const QString& line, QStringView* key, qsizetype* equals) {
    const QStringView t = QStringView(line).trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')) ||
        t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    *key = QStringView(line).first(eq).trimmed();
    *equals = eq;
    return !key->isEmpty();
}

struct Location {
    qsizetype keyLine = -1;
    qsizetype equals = -1;
    // Where a new key goes: after the last non-blank line of the first matching section.
    qsizetype insertAt = -1;
};

// A section may appear more than once in a hand-edited file; the first occurrence of the key
// wins, and new keys go into the first such section.
Location locate(const QStringList& lines, const QString& section, const QString& key) {
    Location loc;
    bool inMatch = false;
    bool inFirstMatch = false;
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (sectionHeader(line, &name)) {
            inMatch = name.compare(section, Qt::CaseInsensitive) == 0;
            inFirstMatch = inMatch && loc.insertAt < 0;
            if (inFirstMatch) loc.insertAt = i + 1;
            continue;
        }
        if (inFirstMatch && !QStringView(line).trimmed().isEmpty()) loc.insertAt = i + 1;
        QStringView k;
        qsizetype eq = -1;
        if (inMatch && loc.keyLine < 0 && keyOf(line, &k, &eq) &&
            k.compare(key, Qt::CaseInsensitive) == 0) {
            loc.keyLine = i;
            loc.equals = eq;
        }
    }
    return loc;
}

bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

bool validSection(const QString& section) {
    return !section.trimmed().isEmpty() && !hasLineBreak(section) &&
           !section.contains(QLatin1Char(']'));
}

bool validKey(const QString& key) {
    const QString t = key.trimmed();
    return !t.isEmpty() && t == key && !hasLineBreak(key) && !key.contains(QLatin1Char('=')) &&
           !t.startsWith(QLatin1Char('[')) && !t.startsWith(QLatin1Char(';')) &&
           !t.startsWith(QLatin1Char('#'));
}

} // namespace

IniStore::IniStore(QString filePath)
    : path_(std::move(filePath)) {}

QString IniStore::filePath() const {
    return path_;
}

IniStore::Stamp IniStore::stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    Stamp s;
    s.exists = true;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::int64_t(st.st_size);
    s.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return s;
}

void IniStore::refresh() const {
    const Stamp now = stampOf(path_);
    if (loaded_ && !racy_ && now == stamp_) return;
    load(now);
}

bool IniStore::load(const Stamp& stamp) const {
    lines_.clear();
    lineEnd_ = QStringLiteral("\n");
    stamp_ = stamp;
    loaded_ = true;
    readFailed_ = false;
    racy_ = stamp.exists && nowNs() - stamp.mtimeNs < kRacyWindowNs;
    if (!stamp.exists) return true;

    QFile file(path_);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        readFailed_ = true;
        racy_ = true; // try again next time; the cause may be fixed without touching the file
        warnOnce(QStringLiteral("settings file %1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(path_), file.errorString()));
        return false;
    }

    const QString text = decodeText(bytes);
    const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
    if (firstLf > 0 && text.at(firstLf - 1) == QLatin1Char('\r')) lineEnd_ = QStringLiteral("\r\n");
    lines_ = text.split(QLatin1Char('\n'));
    if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
    for (QString& line : lines_)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return true;
}

void IniStore::warnOnce(const QString& message) const {
    if (warned_) return;
    warned_ = true;
    qWarning().noquote() << message;
}

QString IniStore::value(const QString& section, const QString& key,
                        const QString& defaultValue) const {
    // Inside a batch the values in memory are the newer ones.
    if (!batch_) refresh();
    const Location loc = locate(lines_, section, key);
    if (loc.keyLine < 0) return defaultValue;
    return lines_.at(loc.keyLine).mid(loc.equals + 1);
}

void IniStore::applyValue(QStringList& lines, const QString& section, const QString& key,
                          const QString& value) {
    const Location loc = locate(lines, section, key);
    if (loc.keyLine >= 0) {
        lines[loc.keyLine] = lines.at(loc.keyLine).left(loc.equals + 1) + value;
    } else if (loc.insertAt >= 0) {
        lines.insert(loc.insertAt, key + QLatin1Char('=') + value);
    } else {
        if (!lines.isEmpty() && !QStringView(lines.last()).trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(key + QLatin1Char('=') + value);
    }
}

bool IniStore::setValue(const QString& section, const QString& key, const QString& value) {
    writeError_ = {};
    if (!validSection(section) || !validKey(key) || hasLineBreak(value)) {
        qWarning().noquote() << QStringLiteral("setting [%1] %2 cannot be stored in %3")
                                    .arg(section, key, QDir::toNativeSeparators(path_));
        return false;
    }
    if (batch_) {
        if (readFailed_) {
            batchRefused_ = true;
            return false;
        }
        applyValue(lines_, section, key, value);
        batchTouched_ = true;
        return true;
    }
    refresh();
    if (readFailed_) return false; // rewriting now would throw away what we could not read

    QStringList updated = lines_;
    applyValue(updated, section, key, value);
    return write(updated);
}

bool IniStore::write(const QStringList& lines) {
    writeError_ = {};
    // A store the user made read-only stays as it is, although its folder would let a rename
    // replace it.
    struct stat st {};
    const QByteArray native = QFile::encodeName(path_);
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::access(native.constData(), W_OK) != 0)) {
        writeError_ = {WriteFailure::CannotCreate, EACCES};
        warnOnce(QStringLiteral("settings file %1 cannot be written: it is read-only")
                     .arg(QDir::toNativeSeparators(path_)));
        return false;
    }

    QByteArray bytes;
    const QByteArray eol = lineEnd_.toLatin1();
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += eol;
    }

    QDir().mkpath(QFileInfo(path_).absolutePath());
    // A full disk or a settings file that is a link to a device must leave the old settings
    // as they were.
    SafeFile file(path_);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) ok = file.write(bytes) == bytes.size();
    if (ok) ok = file.commit();
    writeError_ = file.writeError();
    if (!ok) {
        file.discard();
        warnOnce(QStringLiteral("settings file %1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(path_), file.errorString()));
        return false;
    }

    lines_ = lines;
    stamp_ = stampOf(path_);
    loaded_ = true;
    racy_ = true;
    warned_ = false;
    return true;
}

void IniStore::beginBatch() {
    if (batch_) return;
    refresh();
    batch_ = true;
    batchTouched_ = false;
    batchRefused_ = false;
    batchOriginal_ = lines_;
}

bool IniStore::commitBatch() {
    if (!batch_) return true;
    batch_ = false;
    writeError_ = {};
    const bool refused = batchRefused_ || readFailed_;
    QStringList updated = std::move(lines_);
    lines_ = std::move(batchOriginal_);
    batchOriginal_.clear();
    if (refused) return false;
    if (!batchTouched_) return true;
    return write(updated);
}

void IniStore::cancelBatch() {
    if (!batch_) return;
    batch_ = false;
    lines_ = std::move(batchOriginal_);
    batchOriginal_.clear();
}

namespace {

// One store per file, so the "report once" state and the cache outlive a single call.
// Outside the template: every instantiation (one per caller's lambda) must share them.
struct Stores {
    std::mutex lock;
    std::map<QString, std::unique_ptr<IniStore>> byPath;
};

Stores& stores() {
    static Stores s;
    return s;
}

template <typename F> auto withStore(const QString& app, F&& f) {
    Stores& all = stores();
    const QString path = SettingsFile(app);
    std::lock_guard guard(all.lock);
    auto& store = all.byPath[path];
    if (!store) store = std::make_unique<IniStore>(path);
    return f(*store);
}

} // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue) {
    if (app.isEmpty()) return defaultValue;
    return withStore(app, [&](IniStore& s) { return s.value(section, key, defaultValue); });
}

// Why a save of the store failed. A refused key or an unreadable file (a folder in its place)
// stops the save before any write; it is still a file that could not be written.
static WriteError failureOf(const IniStore& s) {
    WriteError error = s.writeError();
    if (error.failed()) return error;
    WriteFailure why = WriteFailure::None;
    SafeFile::resolveTarget(s.filePath(), &why);
    return {why == WriteFailure::None ? WriteFailure::WriteFailed : why, 0};
}

bool SaveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value, WriteError* error) {
    if (error) *error = {};
    if (app.isEmpty()) return false;
    return withStore(app, [&](IniStore& s) {
        const bool ok = s.setValue(section, key, value);
        if (!ok && error) *error = failureOf(s);
        return ok;
    });
}

SettingsTransaction::SettingsTransaction(QString app)
    : m_app(std::move(app)) {
    if (m_app.isEmpty()) return;
    m_open = true;
    withStore(m_app, [](IniStore& s) { s.beginBatch(); });
}

SettingsTransaction::~SettingsTransaction() {
    if (m_open) withStore(m_app, [](IniStore& s) { s.cancelBatch(); });
}

bool SettingsTransaction::commit(WriteError* error) {
    if (error) *error = {};
    if (!m_open) return false;
    m_open = false;
    return withStore(m_app, [&](IniStore& s) {
        const bool ok = s.commitBatch();
        if (!ok && error) *error = failureOf(s);
        return ok;
    });
}

QString SettingsFile(const QString& app) {
    return Paths::join(Paths::configDir(), app + QStringLiteral(".ini"));
}

} // namespace plat

/*
 * Keeps the six integer settings in kavex.ini through a plat::IniStore, and converts date-times to
 * and from the day-count doubles the program uses. Each Field pairs an ini key with a pointer to a
 * KavexSettings member, so loading and saving are loops over tables that differ only in order. The
 * static_assert ties both tables to kSettingsCount. loadSettings starts from the struct's
 * defaults, overwrites each value that parses, then clamps them all. documentsFolderFor picks the
 * program's folder under the user's documents and creates it when needed.
 */
#include "kavex/main/module.h"

#include "platform/inistore.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace kavex {

namespace {

struct Field {
    const char* key;
    // Applied as s.*member, so one loop can read or write any of the int fields.
    int KavexSettings::*member;
};

// The order in which they are read.
constexpr Field kReadOrder[] = {
    {"LastConnectedPort", &KavexSettings::LastConnectedPort},
    {"LastConnectedModel", &KavexSettings::LastConnectedModel},
    {"RealTimeRate", &KavexSettings::RealTimeRate},
    {"Data_No", &KavexSettings::Data_No},
    {"AnnoColor", &KavexSettings::AnnoColor},
    {"CF_Degree", &KavexSettings::CF_Degree},
};

// The order in which they are written.
constexpr Field kWriteOrder[] = {
    {"RealTimeRate", &KavexSettings::RealTimeRate},
    {"Data_No", &KavexSettings::Data_No},
    {"LastConnectedPort", &KavexSettings::LastConnectedPort},
    {"LastConnectedModel", &KavexSettings::LastConnectedModel},
    {"AnnoColor", &KavexSettings::AnnoColor},
    {"CF_Degree", &KavexSettings::CF_Degree},
};

// If kSettingsCount changes while either table keeps its old length, compilation stops here.
static_assert(std::size(kReadOrder) == kSettingsCount && std::size(kWriteOrder) == kSettingsCount);

} // namespace

QString settingsFilePath() {
    return plat::Paths::join(plat::Paths::configDir(), QStringLiteral("kavex.ini"));
}

bool parseSettingInt(const QString& text, int& out) {
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty()) return false;
    const char* begin = t.constData();
    const char* end = begin + t.size();
    // std::from_chars takes a leading '-' but not '+', so one '+' is skipped here; "+-5" still
    // fails.
    if (*begin == '+') ++begin;
    int v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    // Trailing text such as "12abc" leaves ptr short of end, and a number too large for int gives
    // an error code; in both cases out is left untouched.
    if (ec != std::errc() || ptr != end) return false;
    out = v;
    return true;
}

KavexSettings loadSettings(const plat::IniStore& store) {
    KavexSettings s;
    const QString section = QString::fromLatin1(kSettingsSection);
    for (const Field& f : kReadOrder) {
        int v = 0;
        // A key that is missing or does not parse keeps the default already in s.
        if (parseSettingInt(store.value(section, QString::fromLatin1(f.key)), v)) s.*f.member = v;
    }
    // Values that came from a hand-edited or foreign file must not reach the timers, the
    // chart sizes or the port list out of range.
    s.RealTimeRate = std::clamp(s.RealTimeRate, 0, 3660);
    s.Data_No = std::clamp(s.Data_No, 1, 99999);
    s.LastConnectedPort = std::max(s.LastConnectedPort, 0);
    s.CF_Degree = std::clamp(s.CF_Degree, 0, 1);
    // Keeps only the low 24 colour bits; a stored -1 becomes 0xFFFFFF.
    s.AnnoColor &= 0xFFFFFF;
    return s;
}

int saveSettings(plat::IniStore& store, const KavexSettings& s) {
    const QString section = QString::fromLatin1(kSettingsSection);
    int written = 0;
    // A failed setValue does not stop the loop; only successful writes are counted.
    for (const Field& f : kWriteOrder)
        if (store.setValue(section, QString::fromLatin1(f.key), QString::number(s.*f.member)))
            ++written;
    return written;
}

double toTDateTime(const QDateTime& t) {
    if (!t.isValid()) return 0;
    // Days from the epoch date, negative before it; for example, 1899-12-29 gives -1.
    const qint64 days = QDate(1899, 12, 30).daysTo(t.date());
    const double fraction = t.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch, the time of day is subtracted: 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime fromTDateTime(double d) {
    // Values beyond ±3,000,000 days give an invalid QDateTime instead of being converted.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e6) return {};
    const double whole = std::trunc(d);
    qint64 ms = std::llround(std::fabs(d - whole) * 86400000.0);
    qint64 days = qint64(whole);
    // Rounding can reach a whole day. For example, 0.9999999999 rounds to 86,400,000 ms and
    // becomes the next day at 00:00; for a negative d the day moves one further back.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += d >= 0 ? 1 : -1;
    }
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString documentsFolderFor(const QString& documentsDir) {
    if (documentsDir.isEmpty()) return {};
    QString docs = documentsDir;
    // Trailing slashes are stripped, but a lone "/" is kept.
    while (docs.size() > 1 && docs.endsWith(u'/'))
        docs.chop(1);
    const QString own = plat::Paths::join(docs, QStringLiteral("Kavex"));
    // Returns the program's folder when it exists or mkpath could create it, always with a
    // trailing '/'.
    if (QDir(own).exists() || QDir().mkpath(own)) return own + u'/';
    return docs.endsWith(u'/') ? docs : docs + u'/';
}

} // namespace kavex

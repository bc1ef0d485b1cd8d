/*
 * Helpers shared by the tests: the scratch root and unique folders beneath it, two real-time
 * waits, and the fontconfig setup that fixes the fonts a test process sees. The font path runs in
 * order: fontSet builds the named set of folders and rule files, useTestFonts checks that every
 * folder holds fonts, writes fontConfigText's output as fonts.conf and exports FONTCONFIG_FILE.
 * The scratch root is read from VELMORA_TEST_SCRATCH, which the test entry sets before anything
 * else runs.
 */
#include "test_support.h"

#include "platform/clock.h"
#include "platform/serialport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QThread>
#include <QUuid>

namespace testing_support {

// Empty when VELMORA_TEST_SCRATCH is unset.
QString scratchRoot() {
    return qEnvironmentVariable("VELMORA_TEST_SCRATCH");
}

QString freshDir(const QString& name) {
    // The first 8 characters of a random UUID keep folders of the same name apart, e.g. "velmora"
    // gives ".../velmora-1a2b3c4d".
    QString path = scratchRoot() + "/" + name + "-" +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    // A failure to create the folder is not reported; the path is returned either way.
    QDir().mkpath(path);
    return path;
}

bool portTook(const plat::SerialPort& port, std::size_t total) {
    QElapsedTimer t;
    t.start();
    // Dropped bytes count too, so a port whose buffer overflowed still reaches `total`; it polls
    // every millisecond.
    while (port.waiting() + port.droppedBytes() < total) {
        if (t.elapsed() > 2000) return false;
        QThread::msleep(1);
    }
    return true;
}

bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    // Waits in 10 ms steps, so the end can come up to one step plus the time done() takes past
    // `ms`.
    while (!done() && t.elapsed() < ms)
        plat::waitMs(10);
    // Checked once more, so a condition that came true during the last wait still counts.
    return done();
}

// ---- fonts ----

namespace {

// Only scanned for the URW package's own rule files.
const QString kSystemRules = QStringLiteral("/usr/share/fontconfig/conf.avail/");

// The rules a Debian desktop enables, in its order, less the user's and the local files (which
// may add folders); the files under /etc/fonts/conf.avail come with the DejaVu and WenQuanYi
// packages. The URW rules go in between, where Debian links them.
const char* const kRulesBefore[] = {
    "/usr/share/fontconfig/conf.avail/10-hinting-slight.conf",
    "/usr/share/fontconfig/conf.avail/10-scale-bitmap-fonts.conf",
    "/usr/share/fontconfig/conf.avail/10-yes-antialias.conf",
    "/usr/share/fontconfig/conf.avail/11-lcdfilter-default.conf",
    "/etc/fonts/conf.avail/20-unhint-small-dejavu-sans-mono.conf",
    "/etc/fonts/conf.avail/20-unhint-small-dejavu-sans.conf",
    "/etc/fonts/conf.avail/20-unhint-small-dejavu-serif.conf",
    "/usr/share/fontconfig/conf.avail/30-metric-aliases.conf",
    "/usr/share/fontconfig/conf.avail/40-nonlatin.conf",
    "/usr/share/fontconfig/conf.avail/45-generic.conf",
    "/usr/share/fontconfig/conf.avail/45-latin.conf",
    "/usr/share/fontconfig/conf.avail/48-spacing.conf",
    "/usr/share/fontconfig/conf.avail/49-sansserif.conf",
    "/etc/fonts/conf.avail/57-dejavu-sans-mono.conf",
    "/etc/fonts/conf.avail/57-dejavu-sans.conf",
    "/etc/fonts/conf.avail/57-dejavu-serif.conf",
    "/usr/share/fontconfig/conf.avail/60-generic.conf",
    "/usr/share/fontconfig/conf.avail/60-latin.conf",
};
// Included after any URW rules, so the URW files sit between the 60- and 65-numbered rules.
const char* const kRulesAfter[] = {
    "/usr/share/fontconfig/conf.avail/65-nonlatin.conf",
    "/etc/fonts/conf.avail/65-wqy-microhei.conf",
    "/usr/share/fontconfig/conf.avail/69-unifont.conf",
    "/usr/share/fontconfig/conf.avail/70-no-bitmaps.conf",
    "/usr/share/fontconfig/conf.avail/80-delicious.conf",
    "/usr/share/fontconfig/conf.avail/90-synthetic.conf",
};

// Every set starts with these; a set with any folder holding no font file is refused.
const QStringList kBaseFolders = {QStringLiteral("/usr/share/fonts/truetype/dejavu"),
                                  QStringLiteral("/usr/share/fonts/truetype/wqy")};
const QString kUrwFolder = QStringLiteral("/usr/share/fonts/opentype/urw-base35");

bool holdsFonts(const QString& folder) {
    // Only the folder itself, not its subfolders, is looked at.
    return !QDir(folder)
                .entryList({QStringLiteral("*.ttf"), QStringLiteral("*.ttc"),
                            QStringLiteral("*.otf"), QStringLiteral("*.TTF"),
                            QStringLiteral("*.OTF")},
                           QDir::Files)
                .isEmpty();
}

} // namespace

std::optional<FontSet> fontSet(const QString& name) {
    FontSet set;
    set.name = name;
    set.folders = kBaseFolders;
    // The order is fixed by these arrays; only the URW files come from a directory listing, sorted
    // by name.
    for (const char* r : kRulesBefore)
        set.rules << QString::fromLatin1(r);
    if (name == QLatin1String("urw")) {
        set.folders << kUrwFolder;
        // The package's own rule files, which name its fonts as stand-ins.
        for (const QString& f :
             QDir(kSystemRules).entryList({QStringLiteral("urw-*.conf")}, QDir::Files, QDir::Name))
            set.rules << kSystemRules + f;
    } else if (name != QLatin1String("base")) {
        // An unknown name returns before any later rules are added.
        return std::nullopt;
    }
    for (const char* r : kRulesAfter)
        set.rules << QString::fromLatin1(r);
    return set;
}

// Every path is XML-escaped; ignore_missing lets fontconfig skip rule files this machine lacks and
// still load the rest.
QString fontConfigText(const FontSet& set, const QString& cacheDir) {
    QString out = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<!-- test font set: %1 -->\n<fontconfig>\n")
                      .arg(set.name);
    for (const QString& f : set.folders)
        out += QStringLiteral("  <dir>%1</dir>\n").arg(f.toHtmlEscaped());
    out += QStringLiteral("  <cachedir>%1</cachedir>\n").arg(cacheDir.toHtmlEscaped());
    for (const QString& r : set.rules)
        out += QStringLiteral("  <include ignore_missing=\"yes\">%1</include>\n")
                   .arg(r.toHtmlEscaped());
    out += QStringLiteral("</fontconfig>\n");
    return out;
}

QString testFontSet() {
    const QString name = qEnvironmentVariable(kFontSetVariable);
    // An empty variable and an unset one both pick "base".
    return name.isEmpty() ? QStringLiteral("base") : name;
}

bool useTestFonts(const QString& configDir, const QString& cacheDir, QString* error) {
    const std::optional<FontSet> set = fontSet(testFontSet());
    if (!set) {
        *error = QStringLiteral("%1=%2 names no font set (base, urw)")
                     .arg(QLatin1String(kFontSetVariable), testFontSet());
        return false;
    }
    // Stops at the first folder without fonts and names it in the error.
    for (const QString& f : set->folders)
        if (!holdsFonts(f)) {
            *error = QStringLiteral("font set %1: no fonts in %2 (scripts/deps.sh installs them)")
                         .arg(set->name, f);
            return false;
        }
    // Test processes of one build share the cache, so the large CJK font is scanned once;
    // fontconfig takes care of processes that write it at the same time.
    QDir().mkpath(cacheDir);
    const QString path = QDir(configDir).filePath(QStringLiteral("fonts.conf"));
    // QSaveFile replaces fonts.conf only on commit, so a failed write leaves no partial file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(fontConfigText(*set, cacheDir).toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    // The path is encoded the way the local file system expects, not as UTF-8.
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    return true;
}

} // namespace testing_support

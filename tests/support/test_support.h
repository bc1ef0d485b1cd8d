#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>

namespace plat {
class SerialPort;
}

// gtest prints a QString as raw bytes otherwise.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace testing_support {

// The scratch folder that the test run uses as XDG_CONFIG_HOME / XDG_DATA_HOME parent.
QString scratchRoot();

// A fresh, empty folder under the scratch root.
QString freshDir(const QString& name);

// Waits (real time, at most 2 s) until the bytes waiting in the port and those it dropped come to
// `total`; false when they do not.
bool portTook(const plat::SerialPort& port, std::size_t total);

// Lets the program run in real time (its timers, the port's arrivals) until done() holds or `ms`
// have passed; whether done() holds at the end.
bool runUntil(const std::function<bool()>& done, int ms);

// ---- the fonts a test sees ----
//
// A measured layout must not depend on the fonts a machine happens to have, so every test
// process points fontconfig at a configuration of its own: a fixed set of font folders and the
// system's standard rules (aliases such as Arial -> a metric-compatible font, generic families,
// rendering), taken from fixed files, never from the machine's conf.d, whose folders would
// bring in whatever is installed.
//
// Sets, picked by VELMORA_TEST_FONTS (default "base"):
//   base  the fonts the project's dependencies install: DejaVu and WenQuanYi Micro Hei;
//   urw   those and the URW base 35 fonts (Nimbus Sans then stands in for Arial, as on many
//         desktops).
inline constexpr const char* kFontSetVariable = "VELMORA_TEST_FONTS";

struct FontSet {
    QString name;
    QStringList folders; // font folders, each must hold fonts
    QStringList rules;   // fontconfig files included, in this order (missing ones skipped)
};

// The set of that name; nullopt for an unknown name.
std::optional<FontSet> fontSet(const QString& name);
// The fontconfig file for the set, with its cache in `cacheDir`.
QString fontConfigText(const FontSet& set, const QString& cacheDir);
// Picks the set named by VELMORA_TEST_FONTS, writes its fontconfig file into `configDir` and
// points FONTCONFIG_FILE at it. Must run before the QApplication is made. False, with *error
// set, for an unknown set or a set whose font folders are missing or hold no fonts: a test run
// under the wrong fonts would pass or fail for the wrong reason.
bool useTestFonts(const QString& configDir, const QString& cacheDir, QString* error);
// The name of the set in use.
QString testFontSet();

} // namespace testing_support

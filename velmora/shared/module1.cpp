/*
 * Holds the one program-wide Module1State and its small helpers: bit texts with a 256-entry table
 * filled on first use, path and file checks, leap years, left padding and lookup of the loaded
 * language texts. lang_text and lang_entry find an id's text in lang_table at index id -
 * kFirstTextId.
 */
#include "velmora/shared/module1.h"

#include "platform/clock.h"

#include <QFileInfo>

namespace velmora {

Module1State Module1;

QString deg_label(int unit) {
    static const char* letters[] = {"C", "F", "K"};
    // An index outside 0..2 falls back to C, so a bad unit still gives a label.
    return QString(QChar(0x00B0)) + letters[(unit >= 0 && unit < 3) ? unit : 0];
}

void Module1State::wait_ms(int32_t ms) {
    plat::waitMs(ms);
}

QString Module1State::byte_bits(int32_t b) {
    QString s = QStringLiteral("00000000");
    // Bit k lands at position 7 - k, so the text reads most significant bit first: b = 5 gives
    // "00000101". Bits above 7 are ignored.
    for (int bit = 0; bit < 8; ++bit)
        if (b & (1 << bit)) s[7 - bit] = QLatin1Char('1');
    return s;
}

QString Module1State::bits_of(int32_t b) {
    if (b < 0 || b > 255) return {};
    if (bits_cache.filled == 0) {
        for (int32_t i = 0; i <= 255; ++i)
            bits_cache.table[i] = byte_bits(i);
        bits_cache.filled = 256;
    }
    return bits_cache.table[b];
}

int32_t Module1State::bits_value(const QString& text) {
    if (text.size() != 32) return 0;
    uint32_t value = 0;
    // Character 0 is the sign bit and characters 1..31 build the lower 31 bits. A "0" followed by
    // thirty 0s and a final 1 gives 1. A first character other than "0" sets bit 31, which makes
    // the result negative.
    for (int k = 1; k < 32; ++k)
        value = value * 2 + uint32_t(text.at(k).unicode() - 48);
    value &= 0x7FFFFFFFu;
    if (text.at(0) != QLatin1Char('0')) value |= 0x80000000u;
    return int32_t(value);
}

QString Module1State::file_part(const QString& path) {
    // Names may come from Windows ("\") or from this system ("/").
    int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // With no separator the whole path is the file name; "C:\data\a.txt" gives "a.txt".
    return cut < 0 ? path : path.mid(cut + 1);
}

int16_t Module1State::FileExists(const QString& path) {
    // The exact name: Linux names may hold "*", "?" or "[", so nothing is a pattern here.
    if (path.isEmpty()) return kFalse;
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile() || fi.fileName().startsWith(QLatin1Char('.'))) return kFalse;
    return kTrue;
}

int16_t Module1State::is_leap_year(int16_t year) {
    if (year == 4) return 0;
    // Years before 1582 use the every-fourth-year rule and 1582 itself gives 0. Later years use
    // the Gregorian rule, so 1900 gives 0 and 2000 gives 1.
    if (year < 1582) return year % 4 == 0 ? 1 : 0;
    if (year == 1582) return 0;
    return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 1 : 0;
}

QString Module1State::pad_left(const QString& text, int16_t width, const QString& fill) {
    if (text.size() > width) return text;
    QChar f = fill.isEmpty() ? QLatin1Char(' ') : fill.at(0);
    // The fill goes on the left and right(width) trims the result, so "7" at width 3 with "0"
    // gives "007". Only the first character of fill counts.
    QString padded = QString(width, f) + text;
    return padded.right(width);
}

QString Module1State::to_binary(int64_t n) {
    if (n >= (int64_t(1) << 31)) return QStringLiteral("Too big");
    QString digits;
    int i = 0;
    // Bits are prepended until 2^i exceeds n, so n = 5 gives "101", padded to "00000101".
    do {
        digits.prepend((n >> i) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
        ++i;
    } while ((int64_t(1) << i) <= n);
    return pad_left(digits, 8, QStringLiteral("0"));
}

QString Module1State::lang_text(int id) const {
    if (id < kFirstTextId || id > kLastTextId) return {};
    return lang_table[id - kFirstTextId];
}

QString& Module1State::lang_entry(int id) {
    static QString scratch;
    // An out-of-range id gets a shared static string that is cleared on each such call, so writes
    // through it never reach lang_table.
    if (id < kFirstTextId || id > kLastTextId) {
        scratch.clear();
        return scratch;
    }
    return lang_table[id - kFirstTextId];
}

} // namespace velmora

/*
 * Converts numbers to and from text without any locale, with "." as the only decimal separator.
 * Output goes through toDecimal, which takes a value to 7 or 15 significant digits as a digit
 * string and a decimal point position. generalText lays those digits out as CStr text, and
 * roundDecimal rounds them further to a pattern's decimals for Format and FormatFixed. Input goes
 * the other way: normalizeNumber, or Val's own scan, builds plain ASCII text that parseAscii reads
 * with std::from_chars. FormatDateTime walks its pattern token by token, and the only thing it
 * carries between tokens is whether the last one was an hour.
 */
#include "platform/vbfmt.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace vb {

namespace {

// Significant digits used for Single and for Double values.
constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 15;

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isExponentLetter(QChar c) {
    const char16_t u = c.unicode();
    return u == u'E' || u == u'e' || u == u'D' || u == u'd';
}

// A finite value as decimal digits: value = 0.<digits> * 10^point, digits without leading or
// trailing zeros (empty for zero). The digits come from std::to_chars, which rounds the exact
// binary value, so they are the text the runtime would show at that many digits.
struct Decimal {
    std::string digits;
    int point = 0;
};

// std::to_chars in scientific form with significant-1 fraction digits gives "d.dddde±xx". For
// 73.149994f at 7 digits that is "7.314999e+01", which becomes digits "7314999" and point 2. The
// sign is dropped through fabs, so callers add it themselves.
Decimal toDecimal(double v, int significant) {
    Decimal d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v),
                                   std::chars_format::scientific, significant - 1);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    int exponent = 0;
    // The '+' is skipped because std::from_chars does not accept a leading plus sign on an
    // integer.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    d.point = exponent + 1;
    // Trailing zeros are stripped: 0.5 gives "5.000000e-01", which becomes digits "5" and point 0.
    // Zero ends up with no digits, so its point is reset to 0.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) d.point = 0;
    return d;
}

// Rounds to `decimals` decimals, halves away from zero (the sign is handled by the caller, so
// rounding the magnitude up is away from zero). intPart has no leading zeros ("" for zero),
// fracPart has exactly `decimals` digits.
void roundDecimal(Decimal d, int decimals, std::string& intPart, std::string& fracPart) {
    // keep is the count of digits that survive. For 298.45 (digits "29845", point 3) with 1
    // decimal, keep is 4, and digit '5' rounds "2984" up to "2985", giving "298" and "5".
    const int keep = d.point + decimals;
    if (keep < static_cast<int>(d.digits.size())) {
        const bool up = keep >= 0 && d.digits[keep] >= '5';
        // When keep is 0 or less, every digit is dropped. If keep is exactly 0 and the first digit
        // is 5 or more, a single 1 is placed in the last decimal: 0.06 with 1 decimal gives digits
        // "1", point 0, which is 0.1. When keep is negative, the result is zero.
        if (keep <= 0) {
            d.digits.clear();
            d.point = 0;
            if (up) {
                d.digits = "1";
                d.point = 1 - decimals;
            }
        } else {
            d.digits.resize(keep);
            int i = keep - 1;
            if (up) {
                // Nines carry leftward. For 9.96 with 1 decimal, "99" becomes "00", then a leading
                // '1' is added and point moves to 2, giving "10" and "0".
                while (i >= 0 && d.digits[i] == '9')
                    d.digits[i--] = '0';
                if (i >= 0) {
                    ++d.digits[i];
                } else {
                    d.digits.insert(d.digits.begin(), '1');
                    ++d.point;
                }
            }
        }
    }
    const int len = static_cast<int>(d.digits.size());
    intPart.clear();
    // Positions past the digits are filled with '0', so digits "2" with point 3 give "200". A
    // point of 0 or less gives an empty integer part.
    for (int i = 0; i < d.point; ++i)
        intPart += i < len ? d.digits[i] : '0';
    while (!intPart.empty() && intPart.front() == '0')
        intPart.erase(intPart.begin());
    fracPart.clear();
    for (int i = 0; i < decimals; ++i) {
        const int pos = d.point + i;
        // Positions before the first digit or after the last are zeros: 0.05 (digits "5", point
        // -1) with 3 decimals gives "050".
        fracPart += pos >= 0 && pos < len ? d.digits[pos] : '0';
    }
}

QString nonFinite(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    return v < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
}

QString generalText(double v, int significant) {
    if (!std::isfinite(v)) return nonFinite(v);
    const Decimal d = toDecimal(v, significant);
    if (d.digits.empty()) return QStringLiteral("0");
    std::string out = v < 0 ? "-" : "";
    const int len = static_cast<int>(d.digits.size());
    const int exponent = d.point - 1;
    // Exponent form is used below 1E-4 or at the digit count and above. 1e7 at 7 digits has
    // exponent 7 and gives "1E+07", and 1.5e-5 gives "1.5E-05". The exponent always has at least
    // two digits.
    if (exponent < -4 || exponent >= significant) {
        out += d.digits[0];
        if (len > 1) out += "." + d.digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        const std::string e = std::to_string(std::abs(exponent));
        out += (e.size() < 2 ? "0" : "") + e;
    } else if (d.point <= 0) {
        // A value below 1 gets a leading "0." and zeros for the places before its first digit:
        // digits "5" with point -1 gives "0.05".
        out += "0." + std::string(-d.point, '0') + d.digits;
    } else if (d.point >= len) {
        // Whole numbers are padded with zeros: -200 (digits "2", point 3) gives "200", and the
        // sign is already in out.
        out += d.digits + std::string(d.point - len, '0');
    } else {
        out += d.digits.substr(0, d.point) + "." + d.digits.substr(d.point);
    }
    return QString::fromLatin1(out);
}

struct NumberPattern {
    QString prefix;
    QString suffix;
    int minInt = 0;     // integer digits always written ('0' placeholders from the first one on)
    bool point = false; // the pattern has a '.'
    // decimals counts both '0' and '#' after the point, while minDecimals is the position of the
    // last '0' there.
    int decimals = 0;   // '0' and '#' after the '.'
    int minDecimals = 0;
};

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.');
}

NumberPattern parsePattern(const QString& pattern) {
    NumberPattern p;
    // Text before the first placeholder and after the last is kept as literal prefix and suffix. A
    // pattern with no placeholder becomes all prefix, and the number follows it with no decimals.
    qsizetype first = 0;
    while (first < pattern.size() && !isPlaceholder(pattern[first]))
        ++first;
    qsizetype last = pattern.size() - 1;
    while (last >= first && !isPlaceholder(pattern[last]))
        --last;
    p.prefix = pattern.left(first);
    p.suffix = pattern.mid(last + 1);
    int intPlaces = 0;
    int firstZero = -1;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('.')) {
            // Any '.' after the first is ignored, as are non-placeholder characters between first
            // and last.
            if (p.point) continue;
            p.point = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (p.point) {
                ++p.decimals;
                if (c == QLatin1Char('0')) p.minDecimals = p.decimals;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0) firstZero = intPlaces;
                ++intPlaces;
            }
        }
    }
    // Only the integer places from the first '0' on are forced: "#0.0#" gives minInt 1, decimals 2
    // and minDecimals 1.
    p.minInt = firstZero < 0 ? 0 : intPlaces - firstZero;
    return p;
}

QString formatNumber(double v, int significant, const QString& pattern) {
    if (pattern.isEmpty()) return generalText(v, significant);
    if (!std::isfinite(v)) return nonFinite(v);
    const NumberPattern p = parsePattern(pattern);
    std::string intPart;
    std::string fracPart;
    roundDecimal(toDecimal(v, significant), p.decimals, intPart, fracPart);
    // Zeros from the right are cut back to minDecimals, so "0.0#" of 1.50 gives "1.5".
    while (static_cast<int>(fracPart.size()) > p.minDecimals && fracPart.back() == '0')
        fracPart.pop_back();
    if (static_cast<int>(intPart.size()) < p.minInt)
        intPart.insert(0, p.minInt - intPart.size(), '0');
    std::string number = intPart;
    if (p.point) number += "." + fracPart;
    // The sign follows the value, so a small negative that rounds to zero keeps its "-".
    return (v < 0 ? QStringLiteral("-") : QString()) + p.prefix + QString::fromLatin1(number) +
           p.suffix;
}

// Checks the number grammar and writes the text std::from_chars reads: [-]mantissa[e[+-]digits].
// Lenient: leading or trailing sign, exponent with E or D. Strict: leading sign and mantissa only.
bool normalizeNumber(const QString& s, bool strict, std::string& out) {
    const QString t = Trim(s);
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    bool leadingSign = false;
    // std::from_chars takes no '+', so the sign is kept only as a leading '-' in out.
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        leadingSign = true;
        ++i;
    }
    std::string mantissa;
    bool digit = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        mantissa += static_cast<char>(c.unicode());
    }
    // At least one mantissa digit is needed, so "." and "-" alone are rejected.
    if (!digit) return false;
    std::string exponent;
    // In strict mode an exponent letter is not consumed, so "1e3" fails the check that the whole
    // text was read.
    if (!strict && i < n && isExponentLetter(t[i])) {
        ++i;
        exponent = "e";
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            exponent += static_cast<char>(t[i++].unicode());
        bool expDigit = false;
        for (; i < n && isAsciiDigit(t[i]); ++i) {
            exponent += static_cast<char>(t[i].unicode());
            expDigit = true;
        }
        if (!expDigit) return false;
    }
    // A trailing sign counts only when there was no leading one, and it comes after any exponent:
    // "1e3-" gives "-1e3".
    if (!strict && !leadingSign && i < n &&
        (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    if (i != n) return false;
    out = (negative ? "-" : "") + mantissa + exponent;
    return true;
}

bool parseAscii(const std::string& text, double& out) {
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // Fails on a range error or on text left unread, and out is then untouched.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

QString pad(int value, int width) {
    // Zero-pads to width: pad(7, 2) is "07".
    return QStringLiteral("%1").arg(value, width, 10, QChar('0'));
}

} // namespace

double Val(const QString& s) {
    QString t;
    t.reserve(s.size());
    for (const QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) t += c;
    qsizetype i = 0;
    const qsizetype n = t.size();
    std::string text;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        if (t[i] == QLatin1Char('-')) text += '-';
        ++i;
    }
    bool digit = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        text += static_cast<char>(c.unicode());
    }
    // Text with no digit before the first other character gives 0.
    if (!digit) return 0.0;
    // An exponent counts only with at least one digit: "12E" and "12e+" are 12.
    if (i < n && isExponentLetter(t[i])) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-')))
            exponent += static_cast<char>(t[j++].unicode());
        bool expDigit = false;
        for (; j < n && isAsciiDigit(t[j]); ++j) {
            exponent += static_cast<char>(t[j].unicode());
            expDigit = true;
        }
        if (expDigit) text += exponent;
    }
    double value = 0.0;
    // A value beyond the Double range fails in parseAscii and gives 0.
    return parseAscii(text, value) ? value : 0.0;
}

bool IsNumeric(const QString& s) {
    double value = 0.0;
    return ToDouble(s, value);
}

bool IsNumericStrict(const QString& s) {
    std::string text;
    double value = 0.0;
    return normalizeNumber(s, true, text) && parseAscii(text, value);
}

bool ToDouble(const QString& s, double& out) {
    std::string text;
    return normalizeNumber(s, false, text) && parseAscii(text, out);
}

double SingleDecimal(float v) {
    // Infinities and NaN pass through unchanged. Zero, including negative zero, gives 0.0.
    if (!std::isfinite(v)) return v;
    const Decimal d = toDecimal(v, kSingleDigits);
    if (d.digits.empty()) return 0.0;
    double value = 0.0;
    // The kept digits are read back as "0.<digits>e<point>": 73.149994f gives "0.7314999e2", which
    // is 73.14999.
    parseAscii((v < 0 ? "-0." : "0.") + d.digits + "e" + std::to_string(d.point), value);
    return value;
}

QString FormatSingle(float v, const QString& pattern) {
    return formatNumber(v, kSingleDigits, pattern);
}

QString FormatDouble(double v, const QString& pattern) {
    return formatNumber(v, kDoubleDigits, pattern);
}

QString FormatText(const QString& s, const QString& pattern) {
    double value = 0.0;
    // An empty pattern or a text that is not numeric returns the text as it is.
    if (pattern.isEmpty() || !ToDouble(s, value)) return s;
    return FormatDouble(value, pattern);
}

QString FormatDateTime(const QDateTime& t, const QString& pattern) {
    if (!t.isValid()) return {};
    const QDate date = t.date();
    const QTime time = t.time();
    QString out;
    bool afterHour = false;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        // A '\' at the end of the pattern writes nothing. Neither an escaped character nor quoted
        // text resets afterHour.
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n) out += pattern[i + 1];
            i += 2;
            continue;
        }
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote copies the rest of the pattern.
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < n && pattern[i + run].toLower() == lower)
            ++run;
        // A run is used at most two letters at a time (four for yyyy), and the rest is read again
        // as a new token: "yyy" gives the two-digit year, then the day of the year.
        qsizetype used = run >= 2 ? 2 : 1;
        switch (lower.unicode()) {
        case u'y':
            if (run >= 4) {
                used = 4;
                out += pad(date.year(), 4);
            } else if (run >= 2) {
                out += pad(date.year() % 100, 2);
            } else {
                out += QString::number(date.dayOfYear());
            }
            break;
        case u'm':
            if (afterHour)
                out += used == 2 ? pad(time.minute(), 2) : QString::number(time.minute());
            else
                out += used == 2 ? pad(date.month(), 2) : QString::number(date.month());
            break;
        case u'd':
            out += used == 2 ? pad(date.day(), 2) : QString::number(date.day());
            break;
        case u'h':
            out += used == 2 ? pad(time.hour(), 2) : QString::number(time.hour());
            break;
        case u'n':
            out += used == 2 ? pad(time.minute(), 2) : QString::number(time.minute());
            break;
        case u's':
            out += used == 2 ? pad(time.second(), 2) : QString::number(time.second());
            break;
        default:
            out += c;
            ++i;
            continue; // a literal does not break "h ... m" into a month
        }
        // afterHour is true only when the last date/time token was an hour, so in "hh dd mm" the
        // "dd" in between makes "mm" a month again.
        afterHour = lower == QLatin1Char('h');
        i += used;
    }
    return out;
}

QString ShortDate(const QDate& d) {
    if (!d.isValid()) return {};
    return pad(d.year(), 4) + QLatin1Char('/') + pad(d.month(), 2) + QLatin1Char('/') +
           pad(d.day(), 2);
}

QString CStrSingle(float v) {
    return generalText(v, kSingleDigits);
}

QString CStrDouble(double v) {
    return generalText(v, kDoubleDigits);
}

QString Str(double v) {
    const QString text = CStrDouble(v);
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

QString StrSingle(float v) {
    const QString text = CStrSingle(v);
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

QString FormatFixed(double v, int significant, int decimals) {
    if (!std::isfinite(v)) return nonFinite(v);
    // The digit count is limited to 1..17, and negative decimals count as 0.
    significant = std::clamp(significant, 1, 17);
    decimals = std::max(decimals, 0);
    std::string intPart;
    std::string fracPart;
    roundDecimal(toDecimal(v, significant), decimals, intPart, fracPart);
    // zero is judged on the rounded digits, so -0.004 with 2 decimals gives "0.00" without a sign.
    const bool zero = intPart.empty() && fracPart.find_first_not_of('0') == std::string::npos;
    std::string number = intPart.empty() ? "0" : intPart;
    if (decimals > 0) number += "." + fracPart;
    return (v < 0 && !zero ? QStringLiteral("-") : QString()) + QString::fromLatin1(number);
}

bool CInt(double v, int16_t& out) {
    if (!std::isfinite(v)) return false;
    // std::nearbyint rounds in the current rounding mode, which is round-half-to-even by default.
    // The range check is on the rounded value, so 32767.5 becomes 32768 and fails.
    const double r = std::nearbyint(v);
    if (r < -32768.0 || r > 32767.0) return false;
    out = static_cast<int16_t>(r);
    return true;
}

bool CLng(double v, int32_t& out) {
    if (!std::isfinite(v)) return false;
    const double r = std::nearbyint(v);
    if (r < -2147483648.0 || r > 2147483647.0) return false;
    out = static_cast<int32_t>(r);
    return true;
}

double Int(double v) {
    return std::floor(v);
}

double Fix(double v) {
    return std::trunc(v);
}

QString LTrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString Trim(const QString& s) {
    // RTrim is applied first, then LTrim, and both strip U+0020 only.
    return LTrim(RTrim(s));
}

} // namespace vb

#pragma once

// Number, date and text routines with the behaviour of the runtime the programs were written
// for. Everything here is pure and locale-free: the decimal separator is always ".", whatever
// LC_NUMERIC or QLocale say, and "," is never read as a decimal separator.

#include <QString>
#include <cstdint>

class QDate;
class QDateTime;

namespace vb {

// Val: the leading number of the text. Blanks, tabs and line feeds are ignored anywhere (as the
// original did: " 2 45 7" is 2457), then an optional sign, digits with at most one ".", and an
// optional exponent (E or D). Scanning stops at the first other character.
// "+OL" -> 0, "25,3" -> 25, "12-" -> 12, " -3.5abc" -> -3.5, "" -> 0, ".5" -> 0.5.
// A value beyond the Double range gives 0. "&H" / "&O" prefixes are not recognised.
double Val(const QString& s);

// The number test: the whole text, trimmed of blanks, is a number. A leading "+"/"-" or a
// trailing sign ("12-" is -12) and an exponent ("1e3", "1D3") are accepted; "," never is, nor
// currency signs or parentheses. Empty -> false.
bool IsNumeric(const QString& s);

// For values that become limits: optional leading sign, digits with at most one ".", at least
// one digit, nothing else (after trimming blanks). No exponent, no trailing sign.
bool IsNumericStrict(const QString& s);

// The number a numeric text converts to (CDbl), with IsNumeric's grammar. False when the text
// is not numeric or out of the Double range; out is then left untouched.
bool ToDouble(const QString& s, double& out);

// A Single as the runtime shows it: the float taken to 7 significant digits, that decimal text
// read back as a Double. -200.0f + 273.15f (73.149994f) -> 73.14999; 298.45f -> 298.45.
double SingleDecimal(float v);

// Format(x, pattern) for numeric patterns: '0' forces a digit, '#' is an optional digit, one '.'
// sets the decimals ("###0.0", "0000", "#0.00", "0.0#"). The value is first taken to 7
// significant digits (Single) or 15 (Double); that decimal text is then rounded to the pattern's
// decimals, halves away from zero: FormatSingle(298.45f, "###0.0") is "298.5" where printf
// would give "298.4", FormatSingle(-200.0f + 273.15f, "####0.0") is "73.1".
// The sign comes from the value, not from the rounded digits: like the original,
// Format(-0.04, "###0.0") gives "-0.0". Negative zero prints without a sign.
// A '.' in the pattern is always written, even with no decimal digits after it ("#.##" of 5 is
// "5."), and an all-'#' integer part writes no "0" ("#.00" of 0.5 is ".50").
// Literal text before the first and after the last placeholder is kept ("0.0 V"); literals
// between placeholders, "," grouping, '%', ';' sections and named formats are not supported.
// An empty pattern gives the general text (CStrSingle / CStrDouble).
QString FormatSingle(float v, const QString& pattern);
QString FormatDouble(double v, const QString& pattern);

// Format of a text: a numeric text (IsNumeric) is formatted as a Double; any other text is
// returned unchanged ("+OL" stays "+OL"), as is every text when the pattern is empty.
QString FormatText(const QString& s, const QString& pattern);

// Date/time patterns, letters case-insensitive: yyyy (year), yy (two-digit year), y (day of
// the year), mm / m (month, or minutes straight after an hour token: "hh:mm:ss"), dd / d (day),
// hh / h (hour 00-23), nn / n (minutes), ss / s (seconds). "/" and ":" are written as they are
// (never the locale's separators); '\' takes the next character literally, "..." quotes text;
// any other character is copied. Month/day names and AM/PM are not supported.
// An invalid date-time gives an empty text.
QString FormatDateTime(const QDateTime& t, const QString& pattern);

// The system's short date form for the whole suite: "yyyy/MM/dd". Invalid date -> "".
QString ShortDate(const QDate& d);

// General number text (CStr): the shortest text within 7 (Single) or 15 (Double) significant
// digits, no trailing zeros: "0.5", "-200", "1372", "73.14999". Beyond the program's ranges
// it switches to an exponent like the original ("1E+07", "1.5E-05"): when the decimal exponent
// is below -4 or at least the digit count.
QString CStrSingle(float v);
QString CStrDouble(double v);

// Str: CStr with a leading blank when the value is not negative (" 1372", "-200").
QString Str(double v);
// Str of a Single variable: 7 digits, so Str(0.1f) is " 0.1" and not the Double's digits.
QString StrSingle(float v);

// The core of the numeric formats, also FloatToStrF(v, ffFixed, significant, decimals) of the
// other program: v taken to `significant` digits (1..17), then to `decimals` decimals, halves
// away from zero, always with `decimals` digits after the "." (none and no "." when 0), at least
// one integer digit, and no "-" when the result is all zeros ("0.00", not "-0.00").
QString FormatFixed(double v, int significant, int decimals);

// CInt / CLng: halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). False on overflow or NaN; out
// is then left untouched.
bool CInt(double v, int16_t& out);
bool CLng(double v, int32_t& out);

// Int floors (Int(-2.5) = -3), Fix truncates (Fix(-2.5) = -2).
double Int(double v);
double Fix(double v);

// Trim / LTrim / RTrim strip blanks (U+0020) only, not tabs or line breaks.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);

} // namespace vb

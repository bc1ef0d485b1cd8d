// Number, date and text routines with the original runtime's behaviour.
#include "platform/vbfmt.h"
#include "support/test_support.h"

#include <QDateTime>

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Values as the program computes them in Single arithmetic; volatile keeps the compiler from
// folding them in another precision.
float singleSum(float a, float b) {
    volatile float r = a + b;
    return r;
}
float fahrenheitOf(float celsius) {
    volatile float r = 1.8f * celsius + 32.0f;
    return r;
}

// Val reads a number from the start of the text and skips blanks, tabs and newlines wherever they
// stand, so " 2 45 7" reads as 2457. It stops at the first character that cannot continue the
// number. Text with no digits, or text that overflows a Double, gives 0.
TEST(VbVal, TakesTheLeadingNumberAndIgnoresBlanks) {
    struct Case {
        const char* text;
        double value;
    };
    // "D" counts as an exponent letter like "E", so "2D2" is 2 times 10 squared, 200. "12E" has no
    // exponent digits, so it stops at 12.
    const Case cases[] = {
        {"+OL", 0.0},       // letter O, not zero
        {"25,3", 25.0},     // "," ends the number
        {"12-", 12.0},      // a trailing sign is not part of Val's number
        {" -3.5abc", -3.5}, //
        {"", 0.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+8", 8.0},
        {" 2 45 7", 2457.0}, // blanks are ignored everywhere, not only in front
        {"\t7\n", 7.0},
        {"- 3", -3.0},
        {"1.2.3", 1.2}, // the second "." ends it
        {"1.5E3", 1500.0},
        {"2D2", 200.0},
        {"12E", 12.0}, // an exponent letter without digits is not an exponent
        {"12e+x", 12.0},
        {"-", 0.0},
        {".", 0.0},
        {"0x10", 0.0},
        {"inf", 0.0},
        {"1e999", 0.0},        // beyond the Double range
        {"\u0661\u0662", 0.0}, // only ASCII digits count
    };
    // Doubles are compared with exact equality, so Val must produce the very same double as the
    // literal, with no rounding drift.
    for (const Case& c : cases)
        EXPECT_EQ(vb::Val(QString::fromUtf8(c.text)), c.value) << "Val(\"" << c.text << "\")";
}

// IsNumeric also accepts a trailing sign and an exponent, which IsNumericStrict rejects. Both trim
// only spaces and reject a decimal comma, inner blanks, hex, inf, nan and values beyond the Double
// range.
TEST(VbNumberTest, LenientAcceptsTrailingSignAndExponentButNeverComma) {
    struct Case {
        const char* text;
        bool numeric;
        bool strict;
    };
    const Case cases[] = {
        {"12", true, true},
        {" 12 ", true, true},
        {"+12", true, true},
        {" -12.5 ", true, true},
        {".5", true, true},
        {"5.", true, true},
        {"12-", true, false},
        {"12+", true, false},
        {"1e3", true, false},
        {"1D3", true, false},
        {"1.5e-3", true, false},
        {"", false, false},
        {"   ", false, false},
        {"25,5", false, false},
        {"1,000", false, false},
        {".", false, false},
        {"+", false, false},
        {"+-12", false, false},
        {"-12-", false, false},
        {"- 12", false, false},
        {"1 2", false, false},
        {"1.2.3", false, false},
        {"1e", false, false},
        {"e3", false, false},
        {"12abc", false, false},
        {"+OL", false, false},
        {"&H10", false, false},
        {"inf", false, false},
        {"nan", false, false},
        {"1e999", false, false}, // does not fit a Double
        {"\t12", false, false},  // only blanks are trimmed
        {"\uFF11\uFF12", false, false},
    };
    // Both checks run on the same text, and no row in the table is strict without also being
    // lenient.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(vb::IsNumeric(text), c.numeric) << "IsNumeric(\"" << c.text << "\")";
        EXPECT_EQ(vb::IsNumericStrict(text), c.strict) << "IsNumericStrict(\"" << c.text << "\")";
    }
}

TEST(VbNumberTest, ToDoubleConvertsLikeCDbl) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12-", -12.0}, {" +3.5 ", 3.5}, {"1D3", 1000.0}, {"2.5e-1", 0.25}, {".5", 0.5},
    };
    for (const Case& c : cases) {
        double out = 0.0;
        EXPECT_TRUE(vb::ToDouble(QString::fromUtf8(c.text), out)) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    // The output is preloaded with 42 to show that a failed conversion leaves it untouched.
    double untouched = 42.0;
    EXPECT_FALSE(vb::ToDouble(QStringLiteral("25,5"), untouched));
    EXPECT_FALSE(vb::ToDouble(QStringLiteral("1e999"), untouched));
    EXPECT_EQ(untouched, 42.0);
}

// SingleDecimal turns a float into the double written by its seven-significant-digit text. So
// 73.149994f becomes 73.14999, and 0.1f becomes exactly the double 0.1 rather than the widened
// 0.100000001490116.
TEST(VbSingle, SingleDecimalIsTheSevenDigitText) {
    struct Case {
        float single;
        double decimal;
    };
    const Case cases[] = {
        {singleSum(-200.0f, 273.15f), 73.14999}, // 73.149994f
        {298.45f, 298.45},
        {0.1f, 0.1},
        {1.8f, 1.8},
        {-0.1f, -0.1},
        {0.0f, 0.0},
        {fahrenheitOf(1372.0f), 2501.6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::SingleDecimal(c.single), c.decimal) << "float " << c.single;
}

// The seven-digit text is rounded, not the binary value. 298.45f is stored a little below 298.45,
// yet its text "298.45" rounds half away from zero to 298.5. In patterns, "0" forces a digit, "#"
// drops a digit that is not needed, other characters are copied, and an empty pattern gives the
// general text.
TEST(VbFormat, SingleRoundsItsSevenDigitTextHalfAwayFromZero) {
    struct Case {
        float value;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {298.45f, "###0.0", "298.5"},                       // printf("%.1f") gives 298.4
        {singleSum(-200.0f, 273.15f), "####0.0", "73.1"},   // 73.14999 -> 73.1
        {singleSum(0.0f, 273.15f), "####0.0", "273.2"},     // 273.1500 -> 273.2
        {singleSum(1768.0f, 273.15f), "####0.0", "2041.2"}, // 2041.150 -> 2041.2
        {99.95f, "0.0", "100.0"},                           // carry through every digit
        {9.96f, "0.0", "10.0"},
        {0.05f, "0.0", "0.1"},
        {0.004f, "0.0", "0.0"},
        {-200.0f, "###0.0", "-200.0"},
        {1372.0f, "###0.0", "1372.0"},
        {fahrenheitOf(1372.0f), "###0.0", "2501.6"},
        {7.0f, "0000", "0007"},
        {12.0f, "000", "012"},
        {12345.0f, "000", "12345"},
        {2.5f, "0", "3"}, // Format rounds halves away from zero, unlike CInt
        {-2.5f, "0", "-3"},
        {-0.04f, "###0.0", "-0.0"}, // the original keeps the sign of a value rounding to zero
        {-0.0f, "0.0", "0.0"},
        {0.5f, "#0.00", "0.50"},
        {0.5f, "#.00", ".50"}, // no forced integer digit
        {5.0f, "#.##", "5."},  // the "." stays
        {1.25f, "0.0#", "1.25"},
        {1.2f, "0.0#", "1.2"},
        {1.0f, "0.0#", "1.0"},
        {0.0f, "#", ""},
        {1e7f, "0", "10000000"},
        {1.5f, "0.0 V", "1.5 V"},
        {0.1f, "", "0.1"}, // no pattern: general text
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::FormatSingle(c.value, QString::fromLatin1(c.pattern)),
                  QString::fromLatin1(c.text))
            << "FormatSingle(" << c.value << ", \"" << c.pattern << "\")";
}

// FormatDouble first writes fifteen significant digits. So -200+273.15, which is
// 73.14999999999998, becomes 73.1500000000000 and rounds up to 73.2. The literal 73.14999 stays
// below the half and gives 73.1.
TEST(VbFormat, DoubleUsesFifteenDigits) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {-200.0 + 273.15, "####0.0", "73.2"}, // 73.14999999999998 -> 73.1500000000000
        {73.14999, "0.0", "73.1"},
        {2.675, "0.00", "2.68"}, // binary 2.67499999... ; printf gives 2.67
        {1.0 / 3.0, "0.000000", "0.333333"},
        {-1372.0, "###0.0", "-1372.0"},
        {0.0, "0.0", "0.0"},
        {1e20, "0", "100000000000000000000"},
        {0.1 + 0.2, "", "0.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::FormatDouble(c.value, QString::fromLatin1(c.pattern)),
                  QString::fromLatin1(c.text))
            << "FormatDouble(" << c.value << ", \"" << c.pattern << "\")";
    // NaN gives the text "NaN" whatever the pattern.
    EXPECT_EQ(vb::FormatDouble(std::numeric_limits<double>::quiet_NaN(), "0.0"), "NaN");
}

// FormatText formats only text that the lenient IsNumeric accepts, so " 12- " becomes -12.0.
// Non-numeric text such as "+OL", "25,5" or an empty string comes back unchanged, and so does any
// text given with an empty pattern, such as "0.50".
TEST(VbFormat, TextIsFormattedOnlyWhenNumeric) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* result;
    };
    const Case cases[] = {
        {"25.5", "0.0", "25.5"}, {" 12- ", "0.0", "-12.0"}, {"2.675", "0.00", "2.68"},
        {"7", "0000", "0007"},   {"+OL", "###0.0", "+OL"},  {"25,5", "0.0", "25,5"},
        {"", "0.0", ""},         {"0.50", "", "0.50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::FormatText(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)),
                  QString::fromLatin1(c.result))
            << "FormatText(\"" << c.text << "\", \"" << c.pattern << "\")";
}

// Here a negative value that rounds to zero loses its sign: -0.001 to two places is "0.00".
// FormatSingle, by contrast, keeps "-0.0" for -0.04. -0.005 rounds half away from zero to "-0.01".
TEST(VbFormat, FixedDigitsForFloatToStrF) {
    EXPECT_EQ(vb::FormatFixed(298.45f, 7, 1), "298.5");
    EXPECT_EQ(vb::FormatFixed(-200.0f + 273.15f, 7, 1), "73.1");
    EXPECT_EQ(vb::FormatFixed(2.5, 7, 0), "3");
    EXPECT_EQ(vb::FormatFixed(0.5, 7, 3), "0.500");
    EXPECT_EQ(vb::FormatFixed(-0.001, 7, 2), "0.00");
    EXPECT_EQ(vb::FormatFixed(-0.005, 7, 2), "-0.01");
}

// Tokens are case-insensitive and "nn" is minutes. "m" means minutes right after an hour token and
// months elsewhere. "y" is the day of the year, 31+29+5 = 65 for 5 March 2024. Quoted text and
// characters after a backslash are copied as they are.
TEST(VbDateTime, PatternsOfTheProgram) {
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"yyyymmdd", "20240305"},       {"hhnnss", "070809"},
        {"hh:nn:ss", "07:08:09"},       {"yyyy/mm/dd", "2024/03/05"},
        {"hh:mm:ss", "07:08:09"}, // m after an hour is minutes
        {"mm/dd hh:mm", "03/05 07:08"}, {"YYYY-MM-DD HH:NN", "2024-03-05 07:08"},
        {"d/m/yy", "5/3/24"},           {"y", "65"}, // day of the (leap) year
        {"\"at\" h\\h", "at 7h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::FormatDateTime(t, QString::fromLatin1(c.pattern)),
                  QString::fromLatin1(c.text))
            << c.pattern;
    EXPECT_EQ(vb::FormatDateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)), "hhnnss"),
              "235958");
    // A default-constructed QDateTime is invalid and formats to an empty string.
    EXPECT_EQ(vb::FormatDateTime(QDateTime(), "yyyymmdd"), "");
}

// The year is padded to four digits, so 999 becomes "0999", and an invalid date gives an empty
// string.
TEST(VbDateTime, ShortDateIsYearMonthDay) {
    EXPECT_EQ(vb::ShortDate(QDate(2024, 3, 5)), "2024/03/05");
    EXPECT_EQ(vb::ShortDate(QDate(999, 1, 2)), "0999/01/02");
    EXPECT_EQ(vb::ShortDate(QDate()), "");
}

// CStrSingle writes the shortest text within seven significant digits. It switches to exponent
// form at 1e7 and for 0.000015, but keeps 0.0001 plain. Negative zero prints "0". CStrDouble
// allows fifteen digits, so a fifteen-digit integer stays plain while 1e15 gets an exponent.
TEST(VbCStr, ShortestTextWithinTheTypesDigits) {
    struct SingleCase {
        float value;
        const char* text;
    };
    const SingleCase singles[] = {
        {0.5f, "0.5"},
        {-200.0f, "-200"},
        {1372.0f, "1372"},
        {1.8f, "1.8"},
        {273.15f, "273.15"},
        {singleSum(-200.0f, 273.15f), "73.14999"},
        {fahrenheitOf(1372.0f), "2501.6"},
        {0.1f, "0.1"},
        {1234567.0f, "1234567"},
        {1e7f, "1E+07"},
        {0.0001f, "0.0001"},
        {0.000015f, "1.5E-05"},
        {0.0f, "0"},
        {-0.0f, "0"},
    };
    for (const SingleCase& c : singles)
        EXPECT_EQ(vb::CStrSingle(c.value), QString::fromLatin1(c.text)) << "float " << c.value;

    struct DoubleCase {
        double value;
        const char* text;
    };
    const DoubleCase doubles[] = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {0.1f, "0.100000001490116"}, // a Single widened to Double shows its binary digits
        {-1.5, "-1.5"},
    };
    for (const DoubleCase& c : doubles)
        EXPECT_EQ(vb::CStrDouble(c.value), QString::fromLatin1(c.text)) << "double " << c.value;
}

// Str puts a leading blank where a minus sign would go for values that are not negative. Negative
// zero counts as zero and gets the blank.
TEST(VbCStr, StrLeavesRoomForTheSign) {
    EXPECT_EQ(vb::Str(1372.0), " 1372");
    EXPECT_EQ(vb::Str(-200.0), "-200");
    EXPECT_EQ(vb::Str(0.0), " 0");
    EXPECT_EQ(vb::Str(-0.0), " 0");
    EXPECT_EQ(vb::Str(0.5), " 0.5");
    EXPECT_EQ(vb::StrSingle(0.1f), " 0.1");
    EXPECT_EQ(vb::StrSingle(-1.8f), "-1.8");
}

// Halves round to the even neighbour before the range check. So -32768.5 becomes -32768 and fits,
// while 32767.5 becomes 32768 and fails. NaN and infinity fail too.
TEST(VbIntegers, CIntAndCLngRoundHalvesToEvenAndCheckTheRange) {
    struct Case {
        double value;
        bool fits;
        int16_t result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2.5, true, 2},         {3.5, true, 4},           {-2.5, true, -2}, {-3.5, true, -4},
        {0.5, true, 0},         {1.5, true, 2},           {2.6, true, 3},   {-2.4, true, -2},
        {32767.4, true, 32767}, {-32768.5, true, -32768}, // to even: -32768 still fits
        {32767.5, false, 0},                              // to even: 32768 does not
        {32768.0, false, 0},    {-32769.0, false, 0},     {nan, false, 0},  {inf, false, 0},
    };
    for (const Case& c : cases) {
        // The output is preset to 99 so that a failed conversion is seen to leave it alone.
        int16_t out = 99;
        EXPECT_EQ(vb::CInt(c.value, out), c.fits) << "CInt(" << c.value << ")";
        EXPECT_EQ(out, c.fits ? c.result : 99) << "CInt(" << c.value << ")";
    }

    int32_t l = 0;
    EXPECT_TRUE(vb::CLng(2147483647.0, l));
    EXPECT_EQ(l, 2147483647);
    // -2147483648.5 rounds to even, -2147483648, which is the int32 minimum. The expected value is
    // written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    EXPECT_TRUE(vb::CLng(-2147483648.5, l));
    EXPECT_EQ(l, -2147483647 - 1);
    EXPECT_TRUE(vb::CLng(-7.5, l));
    EXPECT_EQ(l, -8);
    // Reset to a marker value so that the two failing calls below are seen not to write it.
    l = 5;
    EXPECT_FALSE(vb::CLng(2147483647.5, l));
    EXPECT_FALSE(vb::CLng(-2147483649.0, l));
    EXPECT_EQ(l, 5);
}

// Int floors toward minus infinity and Fix truncates toward zero, so they differ only for negative
// non-integers such as -2.5.
TEST(VbIntegers, IntFloorsFixTruncates) {
    EXPECT_EQ(vb::Int(-2.5), -3.0);
    EXPECT_EQ(vb::Fix(-2.5), -2.0);
    EXPECT_EQ(vb::Int(2.7), 2.0);
    EXPECT_EQ(vb::Fix(2.7), 2.0);
}

// Only space characters are removed; a tab or newline at either end is kept.
TEST(VbTrim, StripsBlanksOnly) {
    EXPECT_EQ(vb::Trim("  a b  "), "a b");
    EXPECT_EQ(vb::LTrim("  x "), "x ");
    EXPECT_EQ(vb::RTrim("  x "), "  x");
    EXPECT_EQ(vb::Trim("\ta\n"), "\ta\n");
    EXPECT_EQ(vb::Trim("   "), "");
}

// Restores the process locale however the test ends.
class LocaleGuard {
public:
    // Passing nullptr only queries the current locale name. It is copied into a std::string
    // because a later setlocale call may overwrite the returned C string.
    LocaleGuard()
        : saved_(std::setlocale(LC_ALL, nullptr)) {}
    // Runs on every exit from the test, a skip or a failed assertion included, so later tests see
    // the original locale.
    ~LocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

// The test looks for an installed locale whose decimal point is a comma and skips if there is
// none. Under that locale every routine must still write and read ".".
TEST(VbLocale, DecimalPointStaysADotUnderACommaLocale) {
    LocaleGuard guard;
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        // A name being accepted is not enough: localeconv confirms that the active locale really
        // uses "," as its decimal point.
        if (std::setlocale(LC_ALL, name) && std::string(std::localeconv()->decimal_point) == ",") {
            comma = true;
            break;
        }
    }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";

    EXPECT_EQ(vb::FormatSingle(298.45f, "###0.0"), "298.5");
    EXPECT_EQ(vb::FormatDouble(-1372.25, "0.00"), "-1372.25");
    EXPECT_EQ(vb::CStrSingle(1.8f), "1.8");
    EXPECT_EQ(vb::Str(0.5), " 0.5");
    EXPECT_EQ(vb::Val("25.5"), 25.5);
    // Under a comma locale Val still stops at ",", giving 25.
    EXPECT_EQ(vb::Val("25,5"), 25.0);
    EXPECT_TRUE(vb::IsNumeric("25.5"));
    EXPECT_FALSE(vb::IsNumeric("25,5"));
    EXPECT_EQ(vb::SingleDecimal(298.45f), 298.45);
}

} // namespace

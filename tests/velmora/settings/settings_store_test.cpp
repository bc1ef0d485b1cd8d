// The stored settings without the window: the key table, the value conversions, and the checks
// of the port box and the limit boxes.
#include "support/test_support.h"
#include "velmora/settings/settings_store.h"

#include <QDate>
#include <QSet>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

TEST(SettingKeys, SixtyNineKeysReadAndWrittenOnceEach) {
    const auto& keys = settingKeys();
    const auto& order = settingWriteOrder();
    ASSERT_EQ(keys.size(), 69u);
    ASSERT_EQ(order.size(), 69u);
    QSet<QString> names;
    QSet<const SettingKey*> written;
    for (const SettingKey& k : keys) {
        names.insert(QString::fromLatin1(k.readName).toLower());
        // Read and write spellings name the same value.
        EXPECT_EQ(QString::fromLatin1(k.readName).toLower(),
                  QString::fromLatin1(k.writeName).toLower());
    }
    for (const SettingKey* k : order) {
        ASSERT_NE(k, nullptr);
        written.insert(k);
    }
    EXPECT_EQ(names.size(), 69) << "two keys share a name";
    EXPECT_EQ(written.size(), 69) << "OK writes a key twice or misses one";
    EXPECT_STREQ(order.front()->writeName, "Moni_FontName");
    EXPECT_STREQ(order.back()->writeName, "setup_comp");
}

TEST(SettingKeys, ThreeGraphKeysAreReadSmallAndWrittenCapital) {
    for (const char* name : {"graph_TFontName", "graph_TFontSize", "graph_Ticksize"}) {
        const SettingKey* k = findSettingKey(QString::fromLatin1(name));
        ASSERT_NE(k, nullptr) << name;
        EXPECT_STREQ(k->readName, name);
        QString capital = QString::fromLatin1(name);
        capital[0] = QLatin1Char('G');
        EXPECT_EQ(QString::fromLatin1(k->writeName), capital);
        EXPECT_EQ(findSettingKey(capital), k);
        EXPECT_EQ(findSettingKey(capital.toUpper()), k);
    }
    EXPECT_EQ(findSettingKey("Lang_English"), nullptr) << "the language belongs to the shell";
}

TEST(SettingValues, ColoursAreSignedDecimalOfTheValue) {
    struct Case {
        const char* text;
        std::optional<uint32_t> colour;
    } cases[] = {
        {"65280", 0x00FF00u},
        {"-2147483641", 0x80000007u}, // system colour 7
        {"-2147483624", 0x80000018u}, // the last colour of the classic table
        {"16777215", 0xFFFFFFu},
        {"0", 0u},
        {" 255 ", 255u},
        {"-2147483623", std::nullopt}, // system colour 25: not in the table
        {"16777216", std::nullopt},    // not a colour
        {"-1", std::nullopt},
        {"9999999999", std::nullopt},
        {"red", std::nullopt},
        {"", std::nullopt},
        {"12,5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourFromStore(QString::fromLatin1(c.text)), c.colour) << c.text;
    EXPECT_EQ(colourToStore(0x80000007u), "-2147483641");
    EXPECT_EQ(colourToStore(0xFFFFC0u), "16777152");
    for (uint32_t v : {0u, 0xC0u, 0x80000012u, 0xFFFFFFu})
        EXPECT_EQ(colourFromStore(colourToStore(v)), v);
}

TEST(SettingValues, ChecksAndPortsTakeOnlyTheirRange) {
    EXPECT_EQ(checkFromStore("0"), 0);
    EXPECT_EQ(checkFromStore("1"), 1);
    EXPECT_EQ(checkFromStore("2"), 2) << "a greyed box can come from stored data";
    EXPECT_EQ(checkFromStore("3"), std::nullopt);
    EXPECT_EQ(checkFromStore("-1"), std::nullopt);
    EXPECT_EQ(checkFromStore("yes"), std::nullopt);
    EXPECT_EQ(portFromStore("0"), 0);
    EXPECT_EQ(portFromStore("15"), 15);
    EXPECT_EQ(portFromStore("16"), std::nullopt);
    EXPECT_EQ(portFromStore("-1"), std::nullopt);
    EXPECT_EQ(portFromStore("COM3"), std::nullopt);
}

TEST(SettingValues, SubTitleShowingTodayIsStoredAsTrue) {
    const QDate today(2026, 3, 9);
    const QDate tomorrow = today.addDays(1);
    EXPECT_EQ(dateText(today), "2026/03/09");
    EXPECT_EQ(subTitleToStore("2026/03/09", today), "True");
    EXPECT_EQ(subTitleToStore("  2026/03/09 ", today), "True") << "blanks around it";
    EXPECT_EQ(subTitleToStore("2026/03/08", today), "2026/03/08");
    EXPECT_EQ(subTitleToStore(" Oven 3 ", today), " Oven 3 ") << "kept with its blanks";
    EXPECT_EQ(subTitleFromStore("True", tomorrow), "2026/03/10");
    EXPECT_EQ(subTitleFromStore("true", tomorrow), "true") << "letter case counts";
    EXPECT_EQ(subTitleFromStore(" True", tomorrow), " True");
}

TEST(SettingValues, TitlesAreStoredOnOneLineWithWholeCharacters) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x99\x82"); // one character, two halves
    struct Case {
        QString shown;
        QString stored;
    } cases[] = {
        {"Kiln 4", "Kiln 4"},
        {" both ends ", " both ends "},
        {"line 1\nline 2", "line 1 line 2"},
        {"a\r\nb\rc", "a b c"},
        {"x" + smile + "y", "x" + smile + "y"},
        {"x" + smile.left(1), "x"},  // a first half left by a cut
        {smile.right(1) + "y", "y"}, // a lone second half
    };
    for (const Case& c : cases)
        EXPECT_EQ(titleToStore(c.shown), c.stored) << c.shown.toStdString();
    EXPECT_EQ(subTitleToStore("2026/03/09\n", QDate(2026, 3, 9)), "True");

    // The main-title box keeps 19 characters and never half of one.
    EXPECT_EQ(mainTitleFromStore("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(mainTitleFromStore("ABCDEFGHIJKLMNOPQR" + smile), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(mainTitleFromStore("ABCDEFGHIJKLMNOPQ" + smile), "ABCDEFGHIJKLMNOPQ" + smile);
}

TEST(PortBox, KeysAndChecksOnLeaving) {
    for (int key : {8, int('0'), int('7'), int('9')})
        EXPECT_TRUE(portBoxKeyAllowed(key)) << key;
    for (int key : {int('-'), int('.'), int('a'), int(' '), 13, 22})
        EXPECT_FALSE(portBoxKeyAllowed(key)) << key;

    struct Case {
        const char* typed;
        const char* result;
        bool complain;
    } cases[] = {
        {"", "8", true},     {"5", "8", true},      {"0", "8", true},  {"17", "16", true},
        {"999", "16", true}, {"012", "012", false}, {"8", "8", false}, {"16", "16", false},
    };
    for (const Case& c : cases) {
        const PortBoxCheck r = checkPortBox(QString::fromLatin1(c.typed));
        EXPECT_EQ(r.text, c.result) << c.typed;
        EXPECT_EQ(r.complain, c.complain) << c.typed;
    }
}

TEST(PortBox, ChosenPortIsAlwaysOneTheChoiceOffers) {
    EXPECT_EQ(derivePortIndex(0, "8", 9), 0);
    EXPECT_EQ(derivePortIndex(6, "8", 9), 6);
    EXPECT_EQ(derivePortIndex(7, "12", 0), 11);
    EXPECT_EQ(derivePortIndex(7, "012", 0), 11);
    EXPECT_EQ(derivePortIndex(-1, "12", 4), 4) << "no option selected keeps the value";
    // A box that never passed its check still gives a port of 8..16, never COM 0 or COM 999.
    EXPECT_EQ(derivePortIndex(7, "", 0), 7);
    EXPECT_EQ(derivePortIndex(7, "999", 0), 15);
    // The box's number minus 1, then rounded with halves to even (a number put there by code).
    EXPECT_EQ(derivePortIndex(7, "8.5", 0), 8);
    EXPECT_EQ(derivePortIndex(7, "9.5", 0), 8);
    EXPECT_EQ(derivePortIndex(7, "10.5", 0), 10);
    EXPECT_EQ(derivePortIndex(7, "8.4", 0), 7);
}

TEST(LimitBox, KeyFilterPassesSignsAndPoints) {
    for (int key : {8, int('-'), int('.'), int('0'), int('9')})
        EXPECT_TRUE(limitBoxKeyAllowed(key)) << key;
    for (int key : {int('+'), int('e'), int(','), int(' '), 13})
        EXPECT_FALSE(limitBoxKeyAllowed(key)) << key;
}

TEST(LimitBox, KeptOrderedAndClampedToTheRange) {
    // Type K in degrees Celsius.
    const float hi = 1372, lo = -200;
    struct Case {
        const char* own;
        const char* other;
        bool hiBox;
        const char* result;
    } cases[] = {
        {"2000", "-200", true, "1372"},  // above the range
        {"1500", "1372", false, "1371"}, // Low not below Hi: one under it
        {"-300", "-200", true, "-199"},  // Hi not above Low: one over it
        {"100", "100", false, "99"},     // equal: the box left moves
        {"100", "100", true, "101"},       {"99.5", "100.5", false, "99.5"},
        {"100.5", "100.5", false, "99.5"}, {"-250", "50", false, "-200"}, // below the range
        {"050", "10", true, "050"}, // a valid entry keeps its text
    };
    for (const Case& c : cases) {
        const LimitBoxCheck r = checkLimitBox(c.own, c.other, c.hiBox, hi, lo);
        EXPECT_EQ(r.text, c.result) << c.own << " against " << c.other;
        EXPECT_FALSE(r.complain) << c.own;
        EXPECT_TRUE(r.copyToPanel) << c.own;
    }
}

TEST(LimitBox, NotANumberGetsItsRangeEndAndIsNotCopied) {
    for (const char* typed : {"-", "", ".", "1-2", "--5", "1.2.3", "12-"}) {
        const LimitBoxCheck low = checkLimitBox(typed, "1372", false, 1372, -200);
        EXPECT_EQ(low.text, "-200") << typed;
        EXPECT_TRUE(low.complain) << typed;
        EXPECT_FALSE(low.copyToPanel) << typed;
        EXPECT_EQ(checkLimitBox(typed, "0", true, 1372, -200).text, "1372") << typed;
    }
    // Before any range is known the box falls back to 0.
    EXPECT_EQ(checkLimitBox("-", "0", false, 0, 0).text, "0");
}

TEST(LimitBox, UnknownRangeTurnsEveryOtherNumberIntoZero) {
    for (const char* typed : {"25", "-5", "0.1", "1372"}) {
        const LimitBoxCheck r = checkLimitBox(typed, "0", true, 0, 0);
        EXPECT_EQ(r.text, "0") << typed;
        EXPECT_TRUE(r.copyToPanel);
    }
    EXPECT_EQ(checkLimitBox("0", "0", false, 0, 0).text, "0");
}

TEST(LimitBox, RangeComparedInSinglePrecision) {
    // Type K in degrees Fahrenheit: 1372 * 1.8 + 32 held as a float.
    const float hi = 1372.0f * 1.8f + 32.0f;
    const float lo = -200.0f * 1.8f + 32.0f;
    EXPECT_EQ(rangeText(hi), "2501.6");
    EXPECT_EQ(checkLimitBox("2501.6", "0", true, hi, lo).text, "2501.6");
    // The float is 2501.59985...: 2501.5999 lies above it, but is the same single.
    EXPECT_EQ(checkLimitBox("2501.5999", "0", true, hi, lo).text, "2501.5999");
    EXPECT_EQ(checkLimitBox("2501.7", "0", true, hi, lo).text, "2501.6");
    EXPECT_EQ(checkLimitBox("-400", "0", false, hi, lo).text, "-328");
    // Kelvin: the low end of type K is 73.14999 in single precision.
    EXPECT_EQ(checkLimitBox("0", "500", false, 1372.0f + 273.15f, -200.0f + 273.15f).text,
              "73.14999");
}

TEST(LimitBox, PartnerThatNeverPassedItsCheckCountsAsItsRangeEnd) {
    // The Hi box still holds "-" (the window was closed while it had the focus).
    EXPECT_EQ(checkLimitBox("1500", "-", false, 1372, -200).text, "1371");
    EXPECT_EQ(checkLimitBox("-300", "", true, 1372, -200).text, "-199");
}

} // namespace

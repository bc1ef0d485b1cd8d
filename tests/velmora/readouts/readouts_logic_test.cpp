// The panels' number rules without windows: conversion, average, limit check, typed limits and
// the arrow steps.
#include "platform/vbfmt.h"
#include "support/test_support.h"
#include "velmora/readouts/readouts_logic.h"
#include "velmora/shared/module1.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::readouts;

namespace {

constexpr float kScale[3] = {1.0f, 1.8f, 1.0f};
constexpr float kOffset[3] = {0.0f, 32.0f, 273.15f};

// ---- conversion ----

struct ViewCase {
    const char* raw;
    int unit;
    float hi, lo;
    const char* shown;
};

TEST(ShownReading, ConvertsRoundsAndChecksTheRange) {
    const ViewCase cases[] = {
        // Type K in each unit: 25.3 + 273.15 is 298.45 at seven digits, rounded up.
        {"25.3", 0, 1372, -200, "25.3"},
        {"25.3", 1, 2501.6f, -328, "77.5"},
        {"25.3", 2, 1645.2f, 73.1f, "298.5"},
        {"25", 0, 1372, -200, "25.0"},
        {"-50.3", 1, 2501.6f, -328, "-58.5"},
        // Type T in Celsius: a range end stays a number, one tenth beyond is an overload.
        {"400", 0, 400, -250, "400.0"},
        {"400.1", 0, 400, -250, "+OL"},
        {"-250", 0, 400, -250, "-250.0"},
        {"-250.1", 0, 400, -250, "-OL"},
        // The check compares the shown, rounded value: 400.04 shows as 400.0.
        {"400.04", 0, 400, -250, "400.0"},
        // Texts that are no number pass unchanged.
        {"+OL", 0, 400, -250, "+OL"},
        {"-OL", 2, 400, -250, "-OL"},
        {"", 0, 400, -250, ""},
    };
    for (const ViewCase& c : cases)
        EXPECT_EQ(shownReading(c.raw, kScale[c.unit], kOffset[c.unit], false, "0", c.hi, c.lo),
                  QString::fromUtf8(c.shown))
            << c.raw << " unit " << c.unit;
}

TEST(ShownReading, RelModeSubtractsTheOffsetWithoutRangeCheck) {
    EXPECT_EQ(shownReading("25.3", 1, 0, true, "20", 1372, -200), "5.3");
    // Far beyond the range, yet no overload in Rel mode.
    EXPECT_EQ(shownReading("25.3", 1, 0, true, "-5000", 1372, -200), "5025.3");
    EXPECT_EQ(shownReading("1500", 1, 0, true, "0", 1372, -200), "1500.0");
    // A Rel box without a number acts as 0; its leading number counts ("12-" is 12).
    EXPECT_EQ(shownReading("25.3", 1, 0, true, "", 1372, -200), "25.3");
    EXPECT_EQ(shownReading("25.3", 1, 0, true, "12-", 1372, -200), "13.3");
    // In Fahrenheit the offset is taken from the converted value.
    EXPECT_EQ(shownReading("25.3", 1.8f, 32, true, "70", 2501.6f, -328), "7.5");
    for (const char* raw : {"+OL", "-OL", ""})
        EXPECT_EQ(shownReading(raw, 1, 0, true, "20", 1372, -200), QString::fromLatin1(raw));
}

// ---- average ----

TEST(Average, CelsiusRunsEndsAtOverloadAndStartsAgain) {
    Average a{"--", "0", "--"};
    a = addToAverage(a, "25.3", "25.3", 0);
    EXPECT_EQ(a.count, "1");
    EXPECT_EQ(a.avg, "25.3");
    a = addToAverage(a, "25.4", "25.4", 0);
    EXPECT_EQ(a.count, "2");
    EXPECT_EQ(a.sum, "50.7");
    EXPECT_EQ(a.avg, "25.4"); // 25.35, half away from zero

    a = addToAverage(a, "+OL", "+OL", 0);
    EXPECT_EQ(a.avg, "+OL");
    EXPECT_EQ(a.count, "2");
    EXPECT_EQ(a.sum, "50.7");

    a = addToAverage(a, "25.0", "25.0", 0);
    EXPECT_EQ(a.count, "1");
    EXPECT_EQ(a.sum, "25");
    EXPECT_EQ(a.avg, "25.0");
}

TEST(Average, EmptyAverageBoxStartsAfresh) {
    // After a reset the box is empty and the old sum must not leak into the new average.
    const Average a = addToAverage({"", "300", "7"}, "10.0", "10.0", 0);
    EXPECT_EQ(a.count, "1");
    EXPECT_EQ(a.avg, "10.0");
}

TEST(Average, FahrenheitAndKelvinShowThePlainMean) {
    Average f{"--", "0", "--"};
    f = addToAverage(f, "77.5", "77.5", 1);
    f = addToAverage(f, "77.7", "77.7", 1);
    EXPECT_EQ(f.avg, "77.6");
    EXPECT_NEAR(vb::Val(f.sum), (77.5 - 32) / 1.8 + (77.7 - 32) / 1.8, 1e-9);

    Average k{"--", "0", "--"};
    k = addToAverage(k, "298.5", "298.5", 2);
    k = addToAverage(k, "300.0", "300.0", 2);
    k = addToAverage(k, "301.0", "301.0", 2);
    EXPECT_EQ(k.avg, "299.8"); // 299.8333
    EXPECT_EQ(k.count, "3");
}

// ---- limit check ----

TEST(LimitCheck, ReadingsBeyondTheLimitsAndOverloads) {
    struct Case {
        const char* reading;
        Overlay overlay;
    } cases[] = {
        {"100.0", Overlay::None}, {"0.0", Overlay::None},   {"50.0", Overlay::None},
        {"100.1", Overlay::Hi},   {"-0.1", Overlay::Low},   {"+OL", Overlay::Hi},
        {"-OL", Overlay::Low},    {"???.?", Overlay::None}, {"", Overlay::None},
    };
    for (const Case& c : cases) {
        const LimitCheck beep = checkReading(c.reading, "100", "0", true);
        EXPECT_EQ(beep.overlay, c.overlay) << c.reading;
        EXPECT_EQ(beep.alarm, c.overlay != Overlay::None) << c.reading;
        // Without "Beep voice" the overlay still shows, the flag never rises.
        const LimitCheck quiet = checkReading(c.reading, "100", "0", false);
        EXPECT_EQ(quiet.overlay, c.overlay) << c.reading;
        EXPECT_FALSE(quiet.alarm) << c.reading;
    }
    // Overloads need no numbers in the limit boxes.
    EXPECT_EQ(checkReading("+OL", "", "", true).overlay, Overlay::Hi);
    // Low above Hi: both hold, the Low colour is the one left.
    EXPECT_EQ(checkReading("50.0", "10", "90", true).overlay, Overlay::Low);
}

// ---- typed limits ----

struct EntryCase {
    const char* typed;
    const char* other;
    float hi, lo;
    const char* text;
    bool complain;
};

TEST(TypedLimits, HiIsOrderedAndHeldToTheRange) {
    const EntryCase cases[] = {
        {"20", "20", 1372, -200, "21", false}, // equal to Low
        {"5", "20", 1372, -200, "21", false},  // below Low
        {"5000", "-200", 1372, -200, "1372", false},
        {"3000", "-328", 2501.6f, -328, "2501.6", false},
        {"1372.00001", "0", 1372, -200, "1372.00001", false}, // equal in single precision
        {"0050", "0", 1372, -200, "0050", false},             // kept character for character
        {"", "0", 1372, -200, "1372", true},
        {"-", "0", 1372, -200, "1372", true},
        {"1.2.3", "0", 1372, -200, "1372", true},
        {"12-", "0", 1372, -200, "1372", true}, // a trailing sign is no limit
        {"12.", "0", 1372, -200, "12.", false},
        {"50", "0", 0, 0, "0", false}, // an absent channel: no order, range 0..0
        {"-300", "-500", 1372, -200, "-200", false},
    };
    for (const EntryCase& c : cases) {
        const EntryCheck r = checkHiEntry(c.typed, c.other, c.hi, c.lo);
        EXPECT_EQ(r.text, QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(r.complain, c.complain) << c.typed;
        EXPECT_EQ(r.copy, !c.complain) << c.typed;
    }
}

TEST(TypedLimits, LowIsOrderedAndHeldToTheRange) {
    const EntryCase cases[] = {
        {"20", "20", 1372, -200, "19", false},
        {"30", "20", 1372, -200, "19", false},
        {"-500", "100", 1372, -200, "-200", false},
        {"-.5", "100", 1372, -200, "-.5", false},
        {"", "100", 1372, -200, "-200", true},
        {".", "100", 1372, -200, "-200", true},
        {"1-2", "100", 1372, -200, "-200", true},
        {"-5", "0", 0, 0, "0", false},
        // A Hi box that holds no number counts as the top of the range.
        {"30", "", 1372, -200, "30", false},
    };
    for (const EntryCase& c : cases) {
        const EntryCheck r = checkLowEntry(c.typed, c.other, c.hi, c.lo);
        EXPECT_EQ(r.text, QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(r.complain, c.complain) << c.typed;
        EXPECT_EQ(r.copy, !c.complain) << c.typed;
    }
}

TEST(TypedLimits, RelIsHeldToTheRangeAndNeverCopied) {
    EXPECT_EQ(checkRelEntry("2000", 1372, -200).text, "1372");
    EXPECT_EQ(checkRelEntry("-999", 1372, -200).text, "-200");
    EXPECT_EQ(checkRelEntry("20.5", 1372, -200).text, "20.5");
    EXPECT_FALSE(checkRelEntry("20.5", 1372, -200).copy);
    const EntryCheck lone = checkRelEntry("-", 1372, -200);
    EXPECT_EQ(lone.text, "0");
    EXPECT_TRUE(lone.complain);
    EXPECT_EQ(checkRelEntry("7", 0, 0).text, "0");
}

TEST(TypedLimits, KeyFilterLetsDigitsSignPointAndBackspaceThrough) {
    for (int key : std::initializer_list<int>{8, '-', '.', '0', '5', '9'})
        EXPECT_TRUE(boxKeyAllowed(key)) << key;
    for (int key : std::initializer_list<int>{'a', ' ', '+', ',', 13, 3, 22, 24, 27})
        EXPECT_FALSE(boxKeyAllowed(key)) << key;
}

// ---- arrow steps ----

TEST(ArrowSteps, UnitsCycleBothWays) {
    EXPECT_EQ(unitOfLabel(deg_label(0)), 0);
    EXPECT_EQ(unitOfLabel(deg_label(2)), 2);
    EXPECT_EQ(unitOfLabel("C"), -1);
    EXPECT_EQ(unitOfLabel(""), -1);
    EXPECT_EQ(nextUnit(0, false), 1);
    EXPECT_EQ(nextUnit(1, false), 2);
    EXPECT_EQ(nextUnit(2, false), 0);
    EXPECT_EQ(nextUnit(0, true), 2);
    EXPECT_EQ(nextUnit(2, true), 1);
    EXPECT_EQ(nextUnit(1, true), 0);
}

TEST(ArrowSteps, TypesWrapAtTypeMax) {
    struct Case {
        int16_t type, typeMax;
        bool up;
        int16_t next;
    } cases[] = {
        {6, 6, true, 0},
        {0, 6, false, 6},
        {3, 3, true, 0},
        {0, 3, false, 3},
        {2, 6, true, 3},
        {2, 6, false, 1},
        {0, 0, true, 0},
        {3, 0, true, 3},
        {3, 0, false, 2},
        {1, 0, false, 0},
        {0, 0, false, 0},
        {6, 3, true, 3}, // N with max 3: E
        {6, 3, false, 5},
        // Types beyond the letters (adopted from a frame) never step to another such type.
        {15, 0, true, 0},
        {9, 6, false, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepType(c.type, c.typeMax, c.up), c.next)
            << c.type << " max " << c.typeMax << (c.up ? " up" : " down");
}

TEST(ArrowSteps, HiAndLowStepInOrderAndWithinTheRange) {
    // Low 10, Hi 11: Hi down would meet Low, so the step is undone (written as a plain number).
    EXPECT_EQ(stepLimit("11.0", "10", true, false, 1372, -200), "11");
    EXPECT_EQ(stepLimit("1372.0", "-200.0", true, false, 1372, -200), "1371");
    EXPECT_EQ(stepLimit("2501.6", "-328.0", true, true, 2501.6f, -328), "2501.6");
    EXPECT_EQ(stepLimit("-200.0", "1372.0", false, false, 1372, -200), "-200");
    EXPECT_EQ(stepLimit("-200.0", "1372.0", false, true, 1372, -200), "-199");
    // Low up to Hi is undone.
    EXPECT_EQ(stepLimit("10", "11", false, true, 1372, -200), "10");
    EXPECT_EQ(stepLimit("25.3", "100", false, true, 1372, -200), "26.3");
    // A box without a number starts from 0.
    EXPECT_EQ(stepLimit("", "-50", true, true, 1372, -200), "1");
    EXPECT_EQ(stepRel("0", false), "-1");
    EXPECT_EQ(stepRel("-5000", false), "-5001");
    EXPECT_EQ(stepRel("abc", true), "1");
    EXPECT_EQ(stepRel("2.5", true), "3.5");
}

} // namespace

#pragma once

// The number rules of the channel panels, free of windows: conversion of a decoded reading,
// the running average, the limit check, the checks of typed limits and the arrow steps.
// Readings and limits travel as text, exactly as the panels show them.

#include <QString>
#include <cstdint>

namespace velmora::readouts {

// The reading a panel shows for a decoded one (degrees Celsius as text, or "+OL" / "-OL").
// A number becomes raw * scale + offset (minus the Rel box's leading number in Rel mode),
// rounded to a Single and formatted "###0.0". Outside Rel mode a result beyond rangeHi or
// rangeLo, compared after that rounding, becomes "+OL" or "-OL". Any other text passes as it is.
QString shownReading(const QString& raw, float scale, float offset, bool relMode,
                     const QString& relText, float rangeHi, float rangeLo);

// The average boxes of a panel: the shown average, the hidden sum and the hidden count.
struct Average {
    QString avg;
    QString sum;
    QString count;
};
// One recorded row into the average. `shown` is the channel's shown reading and `label` the
// reading label the row was recorded with; unit 0 is Celsius, 1 and 2 Fahrenheit and kelvin,
// whose sum is kept in Celsius-like steps so that the shown mean is the plain mean.
// A non-numeric reading shows in the average box and ends the average; the next number starts
// a new one.
Average addToAverage(const Average& before, const QString& shown, const QString& label, int unit);

// The limit check of a recorded reading against the Hi and Low boxes.
enum class Overlay { None, Hi, Low };
struct LimitCheck {
    Overlay overlay = Overlay::None;
    bool alarm = false;
};
LimitCheck checkReading(const QString& reading, const QString& hiText, const QString& lowText,
                        bool beepVoice);

// The outcome of leaving a Hi, Low or Rel box: the text it keeps or gets, whether the
// "not a number" message is due first, and whether the options window's copy takes the text.
struct EntryCheck {
    QString text;
    bool complain = false;
    bool copy = false;
};
// Limits follow the strict number rule: a trailing sign ("12-") is refused, since the ordering
// rule would read it as -12 while every other check reads it as 12.
EntryCheck checkHiEntry(const QString& hi, const QString& low, float rangeHi, float rangeLo);
EntryCheck checkLowEntry(const QString& low, const QString& hi, float rangeHi, float rangeLo);
EntryCheck checkRelEntry(const QString& rel, float rangeHi, float rangeLo);

// Keys a value box lets through: Backspace, "-", "." and the digits.
bool boxKeyAllowed(int key);

// The unit index of a Unit box's text (the exact degree labels), -1 for any other text.
int unitOfLabel(const QString& text);
// Down: C, F, K, C ...; up: C, K, F, C ...
int nextUnit(int unit, bool up);
// One step of a type index within 0..typeMax: down below 1 goes to typeMax, up beyond typeMax
// loses typeMax + 1. A step that would leave the type letters (0..6) starts over at K (up) or
// at typeMax (down).
int16_t stepType(int16_t type, int16_t typeMax, bool up);

// The Rel box one step down or up, without bound.
QString stepRel(const QString& text, bool up);
// The Hi box (hiBox) or the Low box one step down or up: undone when Low would no longer be
// below Hi, then held to the range on the side of the step.
QString stepLimit(const QString& box, const QString& otherBox, bool hiBox, bool up, float rangeHi,
                  float rangeLo);

} // namespace velmora::readouts

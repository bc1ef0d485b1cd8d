#include "velmora/readouts/readouts_logic.h"

#include "platform/vbfmt.h"
#include "velmora/shared/module1.h"

namespace velmora::readouts {

namespace {
const QString kReadingFormat = QStringLiteral("###0.0");
const QString kAverageFormat = QStringLiteral("####0.0");
constexpr int kTypeLetters = 7;

// The strict number rule of limits, in one place.
bool isLimitNumber(const QString& text) {
    return vb::IsNumericStrict(text);
}

// A box's text held to the range; a text within it (or on a bound) stays as typed.
QString clampToRange(const QString& text, float rangeHi, float rangeLo) {
    if (float(vb::Val(text)) < rangeLo) return vb::CStrSingle(rangeLo);
    if (float(vb::Val(text)) > rangeHi) return vb::CStrSingle(rangeHi);
    return text;
}
} // namespace

QString shownReading(const QString& raw, float scale, float offset, bool relMode,
                     const QString& relText, float rangeHi, float rangeLo) {
    double value = 0;
    if (!vb::IsNumeric(raw) || !vb::ToDouble(raw, value)) return raw;
    if (relMode) {
        const double rel = vb::Val(relText);
        return vb::FormatSingle(float(value * double(scale) + double(offset) - rel),
                                kReadingFormat);
    }
    const QString text =
        vb::FormatSingle(float(value * double(scale) + double(offset)), kReadingFormat);
    // The range check sees the rounded value that is shown, not the unrounded one.
    double shown = 0;
    vb::ToDouble(text, shown);
    if (float(shown) > rangeHi) return kOverHigh;
    if (float(shown) < rangeLo) return kOverLow;
    return text;
}

Average addToAverage(const Average& before, const QString& shown, const QString& label, int unit) {
    Average after = before;
    if (!vb::IsNumeric(shown)) {
        after.avg = shown;
        return after;
    }
    if (vb::IsNumeric(before.avg)) {
        after.count = vb::CStrDouble(vb::Val(before.count) + 1);
    } else {
        after.count = QStringLiteral("1");
        after.sum = QStringLiteral("0");
    }
    const double x = vb::Val(label);
    if (unit == 0) {
        after.sum = vb::CStrDouble(vb::Val(after.sum) + x);
        after.avg = vb::FormatDouble(vb::Val(after.sum) / vb::Val(after.count), kAverageFormat);
    } else {
        // The same affine step for F and K: undone after the division, so the mean is exact.
        after.sum = vb::CStrDouble(vb::Val(after.sum) + (x - 32) / 1.8);
        after.avg =
            vb::FormatDouble(vb::Val(after.sum) / vb::Val(after.count) * 1.8 + 32, kAverageFormat);
    }
    return after;
}

LimitCheck checkReading(const QString& reading, const QString& hiText, const QString& lowText,
                        bool beepVoice) {
    LimitCheck result;
    bool above = false;
    bool below = false;
    if (vb::IsNumeric(reading)) {
        const double value = vb::Val(reading);
        if (value > vb::Val(hiText)) {
            result.overlay = Overlay::Hi;
            above = beepVoice;
        }
        // With Low above Hi both can hold; the Low colour is then the one left showing.
        if (value < vb::Val(lowText)) {
            result.overlay = Overlay::Low;
            below = beepVoice;
        }
    } else if (reading == kOverHigh) {
        result.overlay = Overlay::Hi;
        above = beepVoice;
    } else if (reading == kOverLow) {
        result.overlay = Overlay::Low;
        below = beepVoice;
    }
    result.alarm = above || below;
    return result;
}

EntryCheck checkHiEntry(const QString& hi, const QString& low, float rangeHi, float rangeLo) {
    if (!isLimitNumber(hi)) return {vb::CStrSingle(rangeHi), true, false};
    QString text = hi;
    if (rangeHi > 0) {
        // A Low box that holds no number counts as the range end its own check would give it.
        const double lowValue = isLimitNumber(low) ? vb::Val(low) : double(rangeLo);
        if (!(lowValue < vb::Val(hi))) text = vb::CStrDouble(lowValue + 1);
    }
    return {clampToRange(text, rangeHi, rangeLo), false, true};
}

EntryCheck checkLowEntry(const QString& low, const QString& hi, float rangeHi, float rangeLo) {
    if (!isLimitNumber(low)) return {vb::CStrSingle(rangeLo), true, false};
    QString text = low;
    if (rangeHi > 0) {
        const double hiValue = isLimitNumber(hi) ? vb::Val(hi) : double(rangeHi);
        if (!(hiValue > vb::Val(low))) text = vb::CStrDouble(hiValue - 1);
    }
    return {clampToRange(text, rangeHi, rangeLo), false, true};
}

EntryCheck checkRelEntry(const QString& rel, float rangeHi, float rangeLo) {
    if (!isLimitNumber(rel)) return {QStringLiteral("0"), true, false};
    return {clampToRange(rel, rangeHi, rangeLo), false, false};
}

bool boxKeyAllowed(int key) {
    return key == 8 || key == '-' || key == '.' || (key >= '0' && key <= '9');
}

int unitOfLabel(const QString& text) {
    for (int unit = 0; unit < 3; ++unit)
        if (text == deg_label(unit)) return unit;
    return -1;
}

int nextUnit(int unit, bool up) {
    static constexpr int kDown[3] = {1, 2, 0};
    static constexpr int kUp[3] = {2, 0, 1};
    if (unit < 0 || unit > 2) return unit;
    return up ? kUp[unit] : kDown[unit];
}

int16_t stepType(int16_t type, int16_t typeMax, bool up) {
    int next = 0;
    if (up) {
        next = type + 1;
        if (next > typeMax) next -= typeMax + 1;
    } else {
        next = type < 1 ? typeMax : type - 1;
    }
    // A type adopted from a frame may lie beyond the letters; never step to another such type.
    if (next < 0 || next >= kTypeLetters) next = up ? 0 : typeMax;
    return int16_t(next);
}

QString stepRel(const QString& text, bool up) {
    return vb::CStrDouble(vb::Val(text) + (up ? 1 : -1));
}

QString stepLimit(const QString& box, const QString& otherBox, bool hiBox, bool up, float rangeHi,
                  float rangeLo) {
    const double delta = up ? 1 : -1;
    QString text = vb::CStrDouble(vb::Val(box) + delta);
    const double low = vb::Val(hiBox ? otherBox : text);
    const double high = vb::Val(hiBox ? text : otherBox);
    if (!(low < high)) text = vb::CStrDouble(vb::Val(text) - delta);
    if (up) {
        if (float(vb::Val(text)) > rangeHi) text = vb::CStrSingle(rangeHi);
    } else {
        if (float(vb::Val(text)) < rangeLo) text = vb::CStrSingle(rangeLo);
    }
    return text;
}

} // namespace velmora::readouts

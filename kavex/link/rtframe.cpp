/*
 * Turns the meter's bytes into panel data in a fixed order: takeFrame cuts 45-byte frames out of
 * the received bytes, and FrameDecoder::decode parses each one, derives the indicators when a
 * status byte changed and formats the four value texts. Between frames, FrameDecoder keeps the
 * previous status bytes and HOLD bit, and those decide what each frame updates. shownValues picks
 * the values for the display mode, and readingText and panelValueTexts format them.
 * correctedInterval is kept beside these so the poll tick's timing can be tested without a port.
 */
#include "kavex/link/rtframe.h"

#include "platform/vbfmt.h"

#include <algorithm>
#include <cmath>

namespace kavex {

namespace {

// Reads the byte as unsigned, so 0xFF compares equal to 0xFF rather than to -1 where char is
// signed.
uint8_t byteAt(const QByteArray& a, int i) {
    return uint8_t(a.at(i));
}

// Four values from the field that starts at `first`, high byte first, tenths of a degree.
std::array<float, 4> values(const QByteArray& f, int first) {
    // Pair n sits at first + 2n, so each field spans 8 bytes; for example, 0x01, 0x2C gives 300,
    // which becomes 30.0.
    std::array<float, 4> out{};
    for (int n = 0; n < 4; ++n)
        out[std::size_t(n)] = float(
            double(BytesToInt16(byteAt(f, first + 2 * n), byteAt(f, first + 2 * n + 1))) * 0.1);
    return out;
}

// Bit n belongs to channel n, counting T1 as bit 0.
bool bit(uint8_t byte, int n) {
    return (byte >> n) & 1;
}

} // namespace

// The OR is done in int, and the uint16_t then int16_t casts give two's complement: (0xFF, 0x38)
// gives 65336 and then -200.
int32_t BytesToInt16(uint8_t high, uint8_t low) {
    return int32_t(int16_t(uint16_t(high << 8 | low)));
}

int identifyModel(const QByteArray& reply) {
    // Only the first four bytes are searched, so "582" or "586" may start at byte 0 or byte 1.
    if (reply.size() < 4) return 0;
    const QByteArray head = reply.left(4);
    if (head.contains("582")) return 582;
    if (head.contains("586")) return 586;
    return 0;
}

std::optional<RealTimeFrame> parseRealTimeFrame(const QByteArray& b) {
    // Only the length and the two end bytes are checked; the fields in between are taken as they
    // come.
    if (b.size() != kFrameSize || byteAt(b, 0) != kFrameStart ||
        byteAt(b, kFrameSize - 1) != kFrameEnd)
        return std::nullopt;
    RealTimeFrame f;
    f.statusA = byteAt(b, 1);
    f.statusB = byteAt(b, 2);
    f.current = values(b, 7);
    f.reference = values(b, 15);
    f.minimum = values(b, 23);
    f.maximum = values(b, 31);
    f.overloadCurrent = byteAt(b, 39);
    f.overloadReference = byteAt(b, 40);
    f.overloadMaximum = byteAt(b, 41);
    f.overloadMinimum = byteAt(b, 42);
    f.wholeNumbers = byteAt(b, 43);
    return f;
}

ShownValues shownValues(const RealTimeFrame& f) {
    ShownValues s;
    // Mode 6 (MAX/MIN) has no case of its own and shows what mode 0 shows.
    switch (f.displayMode()) {
    case 2:
        s.values = f.maximum;
        s.overload = f.overloadMaximum;
        break;
    case 4:
        s.values = f.minimum;
        s.overload = f.overloadMinimum;
        break;
    default:
        if (f.relative()) {
            for (std::size_t n = 0; n < 4; ++n)
                s.values[n] = f.current[n] - f.reference[n];
            // With REL on, a channel counts as overloaded when either its reading or its reference
            // is.
            s.overload = f.overloadCurrent | f.overloadReference;
        } else {
            s.values = f.current;
            s.overload = f.overloadCurrent;
        }
        break;
    }
    return s;
}

QString readingText(float value, bool overload, bool whole) {
    if (overload) return QString::fromLatin1(kOverloadText);
    if (whole) {
        // A value from two 16-bit readings always fits; the text of the truncated number.
        return QString::number(static_cast<long long>(std::trunc(double(value))));
    }
    return vb::FormatFixed(double(value), 7, 1);
}

std::array<QString, 4> panelValueTexts(const RealTimeFrame& f) {
    const ShownValues s = shownValues(f);
    std::array<QString, 4> out;
    for (int n = 0; n < 4; ++n)
        out[std::size_t(n)] =
            readingText(s.values[std::size_t(n)], bit(s.overload, n), bit(f.wholeNumbers, n));
    // These texts replace the third and fourth from the loop. The difference uses the shown
    // values, so in MAX mode it is max T1 minus max T2; mask 0x03 covers T1 and T2.
    if (f.t1t2Mode()) {
        out[2] = QString::fromLatin1(kT1T2Text);
        const float difference = s.values[0] - s.values[1];
        out[3] = readingText(difference, (s.overload & 0x03) != 0, (f.wholeNumbers & 0x03) != 0);
    }
    return out;
}

PanelIndicators panelIndicators(const RealTimeFrame& f) {
    PanelIndicators p;
    p.recBlink = f.recBlinks();
    p.recSteady = f.meterRecording();
    p.hold = f.hold();
    p.rel = f.relative();
    p.displayMode = f.displayMode();
    p.autoOff = f.autoPowerOff();
    p.celsius = f.celsius();
    p.batteryLow = f.batteryLow();
    p.t1t2Mode = f.t1t2Mode();
    return p;
}

std::optional<FrameDecoder::Result> FrameDecoder::decode(const QByteArray& bytes) {
    const auto frame = parseRealTimeFrame(bytes);
    if (!frame) return std::nullopt;
    Result r;
    r.frame = *frame;
    // prevA_ and prevB_ start at 0, so a first frame whose status bytes are both 0 yields no
    // indicators.
    if (frame->statusA != prevA_ || frame->statusB != prevB_) {
        prevA_ = frame->statusA;
        prevB_ = frame->statusB;
        r.indicators = panelIndicators(*frame);
    }
    // This uses the previous frame's HOLD. Traced over frames with HOLD 0, 1, 1, 0, 0, values are
    // written for frames one, two and five only, so the first frame after release is skipped.
    r.writeValues = !prevHold_;
    r.valueTexts = panelValueTexts(*frame);
    prevHold_ = frame->hold();
    return r;
}

std::optional<QByteArray> takeFrame(QByteArray& rx) {
    while (rx.size() >= kFrameSize) {
        // Trace: for "xx" followed by a 0x02 frame, the first pass drops the two bytes and the
        // second returns the frame, as long as 45 bytes remain.
        const qsizetype start = rx.indexOf(char(kFrameStart));
        if (start < 0) {
            rx.clear();
            return std::nullopt;
        }
        if (start > 0) {
            rx.remove(0, start);
            continue;
        }
        if (byteAt(rx, kFrameSize - 1) != kFrameEnd) {
            // Only the false start byte goes, so a real frame that begins inside the next 44 bytes
            // is still found.
            rx.remove(0, 1);
            continue;
        }
        QByteArray frame = rx.left(kFrameSize);
        rx.remove(0, kFrameSize);
        return frame;
    }
    return std::nullopt;
}

int correctedInterval(int interval, uint32_t elapsedMs) {
    // Worked in long long so a large elapsedMs cannot overflow. For example, interval 1000 with
    // 1040 elapsed gives 960, and with 960 elapsed gives 1040.
    const long long v = (long long)interval - ((long long)elapsedMs - 1000);
    return int(std::clamp<long long>(v, 500, 0x7FFFFFFF));
}

} // namespace kavex

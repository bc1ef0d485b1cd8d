#pragma once

// The meter's side of the real-time link as plain data: the identify reply, the 45-byte frame
// and what a frame means for the front panel. No widgets and no ports, so every rule is tested
// on its own.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kavex {

// Single-byte requests on the real-time port.
inline constexpr char kIdentifyByte = 'K';
inline constexpr char kPollByte = 'A';

// Command letters of the front-panel keys.
inline constexpr char kKeyHold = 'H';
inline constexpr char kKeyRec = 'E';
inline constexpr char kKeyUnit = 'C';
inline constexpr char kKeyT1T2 = 'T';
inline constexpr char kKeyMaxMin = 'M';
inline constexpr char kKeyMaxMinCancel = 'N';

inline constexpr int kFrameSize = 45;
inline constexpr uint8_t kFrameStart = 0x02;
inline constexpr uint8_t kFrameEnd = 0x03;

// The display shows this for an overloaded channel.
inline constexpr const char* kOverloadText = "-- -- -- --";
// The third reading's place in T1-T2 mode.
inline constexpr const char* kT1T2Text = "1 -- 2";

// The signed 16-bit number high * 256 + low: (0x00, 0xFA) 250, (0xFF, 0xFF) -1,
// (0x80, 0x00) -32768, (0x7F, 0xFF) 32767.
int32_t BytesToInt16(uint8_t high, uint8_t low);

// The model code in an identify reply: 582 or 586 when the first four bytes contain that text
// (582 wins when both would fit), 0 otherwise. A reply of fewer than four bytes is no meter.
int identifyModel(const QByteArray& reply);

// One frame, its values in degrees of the meter's unit (tenths times 0.1, in single precision).
struct RealTimeFrame {
    uint8_t statusA = 0;
    uint8_t statusB = 0;
    std::array<float, 4> current{};
    std::array<float, 4> reference{};
    std::array<float, 4> minimum{};
    std::array<float, 4> maximum{};
    uint8_t overloadCurrent = 0;   // byte 39
    uint8_t overloadReference = 0; // byte 40
    uint8_t overloadMaximum = 0;   // byte 41
    uint8_t overloadMinimum = 0;   // byte 42
    uint8_t wholeNumbers = 0;      // byte 43

    bool meterRecording() const { return statusA & 0x01; }
    int displayMode() const { return statusA & 0x06; } // 0 normal, 2 MAX, 4 MIN, 6 MAX/MIN
    bool t1t2Mode() const { return statusA & 0x08; }
    bool relative() const { return statusA & 0x10; }
    bool hold() const { return statusA & 0x20; }
    bool batteryLow() const { return statusA & 0x40; }
    bool celsius() const { return statusA & 0x80; }
    bool recBlinks() const { return statusB & 0x01; }
    bool autoPowerOff() const { return statusB & 0x80; }
};

// The fields of 45 bytes that start with 0x02 and end with 0x03; nothing for anything else.
std::optional<RealTimeFrame> parseRealTimeFrame(const QByteArray& bytes);

// What the display shows: the four values and the overload bits that apply to them.
struct ShownValues {
    std::array<float, 4> values{};
    uint8_t overload = 0;
};
// Modes 0 and 6: current readings, or current minus reference with REL on (overload byte 39,
// or 39 OR 40 with REL); mode 2 the maxima with byte 41; mode 4 the minima with byte 42.
ShownValues shownValues(const RealTimeFrame& f);

// One reading's text: the overload text, the whole part (toward zero) when the whole-number
// flag is set, else fixed point with one decimal; "." is the decimal separator.
QString readingText(float value, bool overload, bool whole);

// The four value texts of the panel (T1..T4). In T1-T2 mode the third is "1 -- 2" and the
// fourth the difference shown T1 minus shown T2, overloaded or whole when either side is.
std::array<QString, 4> panelValueTexts(const RealTimeFrame& f);

// Indicator states of the panel after a change of status A or B.
struct PanelIndicators {
    bool recBlink = false;   // RECTimer runs
    bool recSteady = false;  // lblREC when it does not blink
    bool hold = false;       // lblHold
    bool rel = false;        // lblRel
    int displayMode = 0;     // MAX / MIN marks and the MAX/MIN blink (mode 6)
    bool autoOff = false;    // imgAutoOff
    bool celsius = false;    // C marks, else F marks
    bool batteryLow = false; // imgBAT
    bool t1t2Mode = false;   // hides T3's marks and the names T3, T4
};
PanelIndicators panelIndicators(const RealTimeFrame& f);

// The decoder's memory across frames: the previous status bytes and HOLD bit. They live for the
// whole run, whatever happens to the panel window.
class FrameDecoder {
public:
    struct Result {
        RealTimeFrame frame;
        // Set when status A or B differs from the previous frame's: the indicators and the blink
        // timers are brought up to date.
        std::optional<PanelIndicators> indicators;
        // False while the previous frame had HOLD set: the value labels keep their texts.
        bool writeValues = true;
        std::array<QString, 4> valueTexts;
    };
    // Nothing for bytes that are not a frame (the state is left alone then).
    std::optional<Result> decode(const QByteArray& bytes);

    uint8_t previousStatusA() const { return prevA_; }
    uint8_t previousStatusB() const { return prevB_; }
    bool previousHold() const { return prevHold_; }

private:
    uint8_t prevA_ = 0;
    uint8_t prevB_ = 0;
    bool prevHold_ = false;
};

// Takes the next frame out of the received bytes. Bytes before the first 0x02 are dropped; a
// 0x02 whose byte 44 is not 0x03 loses that one byte and the search goes on. Fewer than 45
// bytes stay for the next call; a text without any 0x02 is emptied.
std::optional<QByteArray> takeFrame(QByteArray& rxText);

// The poll timer's next interval: it holds one tick start to the next at about 1000 ms. e is the
// time since the previous tick started, interval the current one; the result is
// interval - (e - 1000) but never below 500.
int correctedInterval(int interval, uint32_t elapsedMs);

} // namespace kavex

#include "velmora/link/frames.h"

#include "platform/vbfmt.h"

namespace velmora::frames {

namespace {

constexpr uint8_t kCmdConfig = 0xB3;
constexpr uint8_t kCmdRequest = 0xB4;
constexpr uint8_t kCmdAnswer = 0xBA;
constexpr uint8_t kCmdLogger = 0xC5;

// Overload flag and sign of a channel record, both in its third byte.
constexpr uint8_t kOverloadBit = 0x20;
constexpr uint8_t kSignBit = 0x10;

// Ranges of the thermocouple types K, J, T, E, R, S, N in degrees Celsius ({low, high}), and the
// conversion to C, F, K. Kept here rather than read from the shared tables so that the ranges
// are right before (and independent of) the main window's start-up.
constexpr std::array<std::array<float, 2>, 7> kTypeRange{{{-200.0f, 1372.0f},
                                                          {-210.0f, 1200.0f},
                                                          {-250.0f, 400.0f},
                                                          {-210.0f, 1000.0f},
                                                          {0.0f, 1767.0f},
                                                          {0.0f, 1767.0f},
                                                          {-150.0f, 1300.0f}}};
constexpr std::array<float, 3> kConvScale{1.0f, 1.8f, 1.0f};
constexpr std::array<float, 3> kConvOffset{0.0f, 32.0f, 273.15f};

QByteArray bytes(std::initializer_list<uint8_t> list) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const uint8_t b : list)
        out.append(static_cast<char>(b));
    return out;
}

// The range limit as the meter's panels show it: the single-precision result is rounded to one
// decimal on its 7-digit text (so 73.149994 becomes 73.1), then read back.
float rangeLimit(float celsius, int unit) {
    // Two statements so that the product is rounded to single precision before the sum.
    const float scaled = celsius * kConvScale[static_cast<size_t>(unit)];
    const float value = scaled + kConvOffset[static_cast<size_t>(unit)];
    return static_cast<float>(vb::Val(vb::FormatSingle(value, QStringLiteral("####0.0"))));
}

} // namespace

QByteArray requestFrame() {
    return bytes({kStart, kCmdRequest, 0x01, 0x10, kEnd});
}

QByteArray answerFrame() {
    return bytes({kStart, kCmdAnswer, 0x01, 0x31, kEnd});
}

QByteArray loggerRequestFrame() {
    return bytes({kStart, kCmdLogger, 0x10, kEnd});
}

uint8_t typeByte(int16_t low, int16_t high) {
    return static_cast<uint8_t>(((high & 0x0F) << 4) | (low & 0x0F));
}

QByteArray configFrameFixed(const std::array<int16_t, 4>& types) {
    // A recording interval of 0 min 1 s, the one the acquisition expects.
    return bytes({kStart, kCmdConfig, 0x01, typeByte(types[0], types[1]),
                  typeByte(types[2], types[3]), 0x00, 0x01, 0x00, kEnd});
}

QByteArray configFrameRate(const std::array<int16_t, 4>& types, uint8_t statusByte, int16_t rateMin,
                           int16_t rateSec) {
    return bytes({kStart, kCmdConfig, 0x01, typeByte(types[0], types[1]),
                  typeByte(types[2], types[3]), statusByte, bcdByte(rateSec), bcdByte(rateMin),
                  kEnd});
}

uint8_t bcdByte(int n) {
    if (n < 0 || n > 99) return 0;
    return static_cast<uint8_t>(((n / 10) << 4) | (n % 10));
}

std::optional<QString> recordText(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    const QChar sign = (c2 & kSignBit) ? QLatin1Char('-') : QLatin1Char('+');
    if (c2 & kOverloadBit) return QString(sign) + QStringLiteral("OL");

    // Thousands, hundreds, tens, units, tenths, hundredths, thousandths.
    const std::array<int, 7> digits{c2 & 0x0F, c1 >> 4, c1 & 0x0F, c0 >> 4,
                                    c0 & 0x0F, c3 >> 4, c3 & 0x0F};
    QString text(sign);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] > 9) return std::nullopt;
        if (i == 4) text += QLatin1Char('.');
        text += QLatin1Char(static_cast<char>('0' + digits[i]));
    }
    const float value = static_cast<float>(vb::Val(text));
    // "-0000.000" is a zero reading, not a negative one.
    return vb::CStrSingle(value == 0.0f ? 0.0f : value);
}

std::optional<QString> frameRecordText(const QByteArray& frame, int channel) {
    if (channel < 0 || channel > 3 || frame.size() < kReadingLength) return std::nullopt;
    const auto at = [&](int i) { return static_cast<uint8_t>(frame[8 + 4 * channel + i]); };
    return recordText(at(0), at(1), at(2), at(3));
}

MeterConfig decodeConfig(uint8_t byte3, uint8_t byte4, uint8_t byte5) {
    MeterConfig c;
    c.types = {static_cast<int16_t>(byte3 & 0x0F), static_cast<int16_t>(byte3 >> 4),
               static_cast<int16_t>(byte4 & 0x0F), static_cast<int16_t>(byte4 >> 4)};
    c.status = byte5;
    c.typeMax = static_cast<int16_t>(byte5 & 0x0F);
    const auto bit = [&](int n) { return (byte5 >> n) & 1 ? QLatin1Char('1') : QLatin1Char('0'); };
    c.commonType = QString(bit(6));
    c.chCode = QString(bit(5)) + bit(4);
    return c;
}

bool isChannelCode(const QString& chCode) {
    return chCode == QLatin1String("00") || chCode == QLatin1String("01") ||
           chCode == QLatin1String("10") || chCode == QLatin1String("11");
}

int channelsOf(const QString& chCode) {
    if (!isChannelCode(chCode)) return 1;
    return 1 + (chCode[0] == QLatin1Char('1') ? 2 : 0) + (chCode[1] == QLatin1Char('1') ? 1 : 0);
}

ChannelPresence presenceOf(const QString& chCode) {
    ChannelPresence p;
    const int n = channelsOf(chCode);
    for (int i = 0; i < 4; ++i)
        p.chOn[static_cast<size_t>(i)] = i < n ? -1 : 0;
    p.diff12 = n >= 2 ? -1 : 0;
    p.diff34 = n == 4 ? -1 : 0;
    return p;
}

std::optional<Range> rangeOf(int type, int unit) {
    if (type < 0 || type > 6 || unit < 0 || unit > 2) return std::nullopt;
    const auto& celsius = kTypeRange[static_cast<size_t>(type)];
    return Range{rangeLimit(celsius[1], unit), rangeLimit(celsius[0], unit)};
}

int tailLength(uint8_t command) {
    switch (command) {
    case kCmdReading:
        return kReadingTail;
    case kCmdStatus:
        return kStatusTail;
    case kCmdAck:
        return kAckTail;
    default:
        return 0;
    }
}

std::optional<uint8_t> readCommand(ByteSource& in, const BeforeEachByte& beforeEachByte) {
    for (;;) {
        if (beforeEachByte && !beforeEachByte()) return std::nullopt;
        const QByteArray b = in.take(1);
        if (b.isEmpty()) return std::nullopt;
        if (uint8_t(b[0]) == kStart) break;
        if (in.waiting() == 0) return std::nullopt;
    }
    // The start byte was the last one: nothing follows to read.
    if (in.waiting() == 0) return std::nullopt;
    const QByteArray head = in.take(2);
    if (head.isEmpty()) return std::nullopt;
    return uint8_t(head[0]);
}

QByteArray readTail(ByteSource& in, uint8_t command) {
    const int n = tailLength(command);
    return n > 0 ? in.take(n) : QByteArray();
}

bool tailEndsWell(uint8_t command, const QByteArray& tail) {
    const int n = tailLength(command);
    if (n == 0 || tail.size() != n) return false;
    return command == kCmdAck || uint8_t(tail.back()) == kEnd;
}

ReceivedFrame readFrame(ByteSource& in, const BeforeEachByte& beforeEachByte) {
    ReceivedFrame f;
    const std::optional<uint8_t> command = readCommand(in, beforeEachByte);
    if (!command) return f;
    f.found = true;
    f.command = *command;
    f.tail = readTail(in, *command);
    f.wellEnded = tailEndsWell(*command, f.tail);
    return f;
}

uint8_t rateStatusByte(int16_t meterStatus) {
    // A negative status has a hexadecimal text full of F's: no decimal number.
    if (meterStatus < 0) return 0;
    const QString hex = QString::number(meterStatus, 16);
    bool ok = false;
    const int value = hex.toInt(&ok, 10);
    if (!ok || value > 0xFF) return 0;
    return static_cast<uint8_t>(value);
}

} // namespace velmora::frames

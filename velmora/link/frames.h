#pragma once

// The meter's serial frames, byte by byte, and the measuring ranges of the thermocouple types.
// Everything here is pure: no port, no widgets, no shared state, so the link routines of the
// main window build and read their frames through these functions and tests call them directly.
//
// Every frame starts with kStart and ends with kEnd. Byte positions count from 0 at the start
// byte; byte 2 of a received frame is never examined.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace velmora::frames {

constexpr uint8_t kStart = 0xAA, kEnd = 0xAB;
constexpr uint8_t kCmdReading = 0xB1, kCmdStatus = 0xB2, kCmdAck = 0xBB;
constexpr int kReadingTail = 22, kStatusTail = 6,
              kAckTail = 2; // bytes after start, command, byte 2

// Whole lengths of the meter's frames (start, command and byte 2 included).
constexpr int kReadingLength = 3 + kReadingTail; // 25
constexpr int kStatusLength = 3 + kStatusTail;   // 9

QByteArray requestFrame();       // AA B4 01 10 AB
QByteArray answerFrame();        // AA BA 01 31 AB
QByteArray loggerRequestFrame(); // AA C5 10 AB

// (T2 type * 16 + T1 type) and (T4 * 16 + T3); only the low nibble of each type enters.
uint8_t typeByte(int16_t low, int16_t high);

// Fixed filling: AA B3 01 t12 t34 00 01 00 AB.
QByteArray configFrameFixed(const std::array<int16_t, 4>& types);

// Rate filling: byte 5 = statusByte, bytes 6/7 = BCD of seconds / minutes (decimal digits read
// as hex).
QByteArray configFrameRate(const std::array<int16_t, 4>& types, uint8_t statusByte, int16_t rateMin,
                           int16_t rateSec);

// The decimal text of n read as a hexadecimal number (30 -> 0x30); n outside 0..99 -> 0.
uint8_t bcdByte(int n);

// A channel record c0..c3 as the reading text: "+OL"/"-OL" for the overload flag, else the
// number in the general format (at most 7 significant digits, single precision, no trailing
// zeros: "1234.5", "25.5", "-200", "0"). std::nullopt when a digit nibble that is read is above
// 9 (invalid record).
std::optional<QString> recordText(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3);

// The reading text of channel 0..3 (T1..T4) of a whole reading frame (kReadingLength bytes,
// start byte first); std::nullopt for a channel outside 0..3, a frame too short or an invalid
// record.
std::optional<QString> frameRecordText(const QByteArray& frame, int channel);

// What bytes 3..5 of a status reply or reading frame carry.
struct MeterConfig {
    std::array<int16_t, 4> types{}; // nibbles 0..15 as received, T1..T4
    uint8_t status = 0;             // the whole status byte -> meter_status
    int16_t typeMax = 0;            // low nibble of status
    QString commonType;             // "1" when bit 6 is set, else "0"
    QString chCode;                 // bit 5 then bit 4 as "0"/"1": "00".."11"
};
MeterConfig decodeConfig(uint8_t byte3, uint8_t byte4, uint8_t byte5);

// Present channels and differences of a channel code: ch_on T1..T4, diff12_on, diff34_on (-1/0).
// An unknown code gives T1 alone, like channelsOf; callers that must not act on such a code test
// isChannelCode first.
struct ChannelPresence {
    std::array<int16_t, 4> chOn{};
    int16_t diff12 = 0;
    int16_t diff34 = 0;
};
ChannelPresence presenceOf(const QString& chCode);

// True for the four codes the meter sends: "00", "01", "10", "11".
bool isChannelCode(const QString& chCode);

// How many of T1..T4 a channel code includes (1..4; 1 for an unknown code).
int channelsOf(const QString& chCode);

// The measuring range of a type (0..6) in a unit (0 C, 1 F, 2 K): computed in single precision
// from the type table and the conversion factors (1.8f and 273.15f), formatted "####0.0" (7
// significant digits first, then one decimal, halves away from zero) and read back. nullopt for
// a type outside 0..6 or unit outside 0..2.
struct Range {
    float hi;
    float lo;
};
std::optional<Range> rangeOf(int type, int unit);

// ---- Received frames ----

// Where received bytes come from: the serial port, or a plain buffer.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int waiting() = 0;          // bytes waiting now
    virtual QByteArray take(int n) = 0; // up to n waiting bytes, fewer when fewer wait
};

// Bytes after start, command and byte 2 of the meter's frame with this command: 22, 6 or 2;
// 0 for a command the program does not know.
int tailLength(uint8_t command);

// Synchronisation and command. Takes one byte at a time until the start byte 0xAA or until no
// byte waits. beforeEachByte runs before every byte (the link lets window messages run there);
// when it returns false the search stops as if no start byte had come. When nothing waits after
// the 0xAA, or there was none, the bytes taken are lost and the result is nullopt. Otherwise it
// takes two more bytes and returns the first, the command; byte 2 is dropped. A lone byte after
// the start byte is still the command.
using BeforeEachByte = std::function<bool()>;
std::optional<uint8_t> readCommand(ByteSource& in, const BeforeEachByte& beforeEachByte = {});

// The rest of the frame of a command, taken in one read: tailLength(command) bytes, fewer when
// fewer wait; nothing for an unknown command.
QByteArray readTail(ByteSource& in, uint8_t command);

// A tail of the command's whole length whose last byte is the end byte; the acknowledge
// frame's tail is not examined beyond its length. False for unknown commands.
bool tailEndsWell(uint8_t command, const QByteArray& tail);

// One frame by the reading rules: readCommand, then readTail. An unknown command costs only its
// start byte, command and byte 2; the next read synchronises again.
struct ReceivedFrame {
    bool found = false;     // a start byte with at least one byte after it
    uint8_t command = 0;    // when found
    QByteArray tail;        // bytes 3.. as taken
    bool wellEnded = false; // tailEndsWell
};
ReceivedFrame readFrame(ByteSource& in, const BeforeEachByte& beforeEachByte = {});

// Byte 5 of the rate filling from meter_status: the hexadecimal text of the status read back as a
// decimal number (0x36 -> 36 = 0x24, 0x05 -> 5); a text holding a letter (0x5F) gives 0x00.
uint8_t rateStatusByte(int16_t meterStatus);

} // namespace velmora::frames

#pragma once

// The meter's logger memory as bytes (LoggerImage) and what the program reads from it: the
// header, the chain of data sets, their start times, rates, units and readings, and the texts of
// the data-set list. Everything here is plain data and functions, free of windows and ports.
//
// Layout (numbers big-endian):
//   header, bytes 0..255: 8..9 number of sets, 10..12 end pointer (offset of the last used
//   byte), 13 and 14 the recording interval's minutes and seconds in packed BCD.
//   sets from offset 256, each right after the one before:
//     A5 5A | ? | YY MO DA HH MI SE (BCD) | rate in s (int16) | unit (bit 0: Celsius) |
//     n (uint16) | n records of T1..T4 (int16, tenths) | 5A A5

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavex {

inline constexpr int kLoggerHeaderSize = 256;
inline constexpr int kLoggerMaxSets = 4000;
// What a download accepts as the memory size (end pointer + 1).
inline constexpr int kLoggerMinMemory = 256;
inline constexpr int kLoggerMaxMemory = 0x20000;
inline constexpr uint8_t kSetMarkerA5 = 0xA5;
inline constexpr uint8_t kSetMarker5A = 0x5A;
// Bytes of a set around its records: 14 before, 2 after.
inline constexpr int kSetOverhead = 16;
inline constexpr int kRecordSize = 8;

// Results of parsing an image; the download shows them, the open command does not.
enum LoggerParseResult : int {
    LoggerParsed = 0,
    LoggerBadSet = 1,      // a set fails its check (markers, or beyond the end pointer)
    LoggerTooManySets = 2, // the header counts more than 4000 sets
    LoggerNoSets = 6,      // the header counts no set
};

// Header fields; 0 for bytes the image does not hold.
int loggerSetCount(const QByteArray& image);
uint32_t loggerEndPointer(const QByteArray& image);

// One data set: where it lies in the image and what its head says.
struct DataSetInfo {
    double start = 0; // date-time of the first record (days since 1899-12-30)
    int rate = 0;     // recording interval in seconds, as stored (signed)
    int count = 0;    // records
    uint8_t unit = 0; // bit 0 set: degrees Celsius
    int offset = 0;   // first byte (the A5 marker)
    bool operator==(const DataSetInfo&) const = default;
};

// The sets of one image with all their readings. values and times hold four entries per record
// (T1..T4), set after set; the four readings of a record share one time.
struct LoggerSets {
    std::vector<DataSetInfo> sets;
    std::vector<float> values;      // raw x 0.1
    std::vector<double> times;      // start + record x rate / 86400
    std::vector<std::size_t> first; // entry of each set's first value

    int size() const { return int(sets.size()); }
    bool operator==(const LoggerSets&) const = default;
};

struct LoggerParse {
    int result = LoggerNoSets;
    LoggerSets data; // filled when result is LoggerParsed
    // LoggerBadSet: the set that failed, and the offset of the byte before it (the last byte of
    // the sets that passed; 255 when the first set fails).
    int failedSet = -1;
    int lastGoodByte = -1;
};

// Parses the image against imageEnd (the end pointer the sets must not pass). A byte outside
// the image fails its check like a byte beyond imageEnd; an image shorter than its header counts
// as a data error (1) unless its set count says 0 or above 4000. now is read once by the caller
// and stands in for date fields that are no date.
LoggerParse parseLoggerImage(const QByteArray& image, int64_t imageEnd, const QDateTime& now);

// A byte of packed BCD read as its two hexadecimal digits taken as a decimal number (0x19 is 19);
// nothing when a digit is above 9. For the year byte only, 0x1A..0x1F read as 10..15.
std::optional<int> bcdValue(uint8_t byte, bool yearByte = false);

// The start of a set from its six date bytes (year within the century, month, day, hour,
// minute, second). A field that is no decimal number takes the matching part of now (the year
// as it is, not within the century); a date or time that does not exist gives now itself.
QDateTime decodeSetStart(const std::array<uint8_t, 6>& bytes, const QDateTime& now);

// "mm:ss" of an interval in seconds: 330 gives "05:30". Each part gets a "0" in front when it
// has one character.
QString dataSetRateText(int seconds);

// The data-set list's row of set k: "Set", "DATE", "TIME", "Rate", "Nums", "Unit".
std::array<QString, 6> dataSetRow(int k, const DataSetInfo& set);

// How many leading bytes of the image the working copy and a collection keep: end pointer + 257,
// never more than the image holds.
qsizetype workingCopyLength(const QByteArray& image);

// The image cut back to its sets before set `keep` (the sets that passed before a data error):
// the header counts `keep` sets and ends at lastGoodByte. Empty when keep is 0 or the offsets do
// not fit the image.
QByteArray truncatedLoggerImage(const QByteArray& image, int keep, int lastGoodByte);

} // namespace kavex

#pragma once

// A simulated meter for Kavex: it serves the meter's side of Kavex's real-time and logger
// protocols on a pseudo-terminal, so the program (in-process tests) and people (the kavex-sim
// command) can run without hardware.
//
// The frame encoder here is written apart from the program's decoder, so tests that talk to the
// simulator cross-check the program instead of repeating it.
//
// Wire summary (single bytes from the host, no framing):
//   'K'  identify: answered with the model code as text, "586\r\n"
//   'A'  poll: answered with one 45-byte frame
//        02 | A | B | 00 00 00 00 | current T1..T4 | reference | minimum | maximum |
//        overload current | overload reference | overload maximum | overload minimum |
//        whole-number flags | 03
//        values: signed 16 bits, high byte first, tenths of a degree of the shown unit
//        A: bit 0 logging, bits 1-2 display mode, bit 3 T1-T2, bit 4 REL, bit 5 HOLD,
//           bit 6 battery low, bit 7 Celsius;  B: bit 0 REC blinks, bit 7 automatic power-off
//   'H' HOLD, 'E' REC, 'C' unit, 'T' T1-T2, 'M' next MAX/MIN mode, 'N' leave MAX/MIN mode:
//        the keys of the meter; they change what the next frames report.
//
// Logger memory (LoggerMeter): a header of 256 bytes (8..9 set count, 10..12 end pointer, 13 and
// 14 the recording interval in BCD) and the data sets after it, each
//   A5 5A | 00 | YY MO DA HH MI SE (BCD) | interval s (int16) | unit (bit 0 C) | n (uint16) |
//   n records of T1..T4 (int16 tenths) | 5A A5
//   'P'  dump the memory from offset 0: one 65-byte block (64 bytes and their sum modulo 256)
//   'y'  next block; 'n' the same block again; 'Q' stop. The dump runs on past the end pointer
//        to the end of the physical memory (128 KiB), as the meter's flash does. Unpaced
//        (LoggerFaults::unpaced), the first 'y' brings every further block at once.
//   'r' 't' 'e' 'i' 'b'  set-up handshakes: answered with 'r', then 10 block bytes follow
//        (taken as data, whatever their value):
//        'r' "tc" 00 YY WD MO DA HH MI SE  sets the clock;  't' "i..."  answers the clock (8
//        bytes: 00 YY WD MO DA HH MI SE);  'e' "ra"...  erases the memory;  'i' "nt" MM SS ...
//        then 'b' "oot" SS ...  set the recording interval.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace kavexsim {

inline constexpr uint8_t kFrameStart = 0x02;
inline constexpr uint8_t kFrameEnd = 0x03;
inline constexpr int kFrameSize = 45;
// What the BadEnd fault puts where 0x03 belongs.
inline constexpr uint8_t kBadEnd = 0x04;

// One channel in degrees Celsius, or out of range.
struct Channel {
    double celsius = 25.0;
    bool overload = false;

    static Channel value(double c) { return {c, false}; }
    static Channel ol() { return {0.0, true}; }
    bool operator==(const Channel&) const = default;
};
using Channels = std::array<Channel, 4>;

// What the meter shows and keeps.
struct MeterState {
    int model = 586;
    bool celsius = true;
    int displayMode = 0; // 0 normal, 2 MAX, 4 MIN, 6 MAX and MIN in turn
    bool t1t2 = false;
    bool rel = false;
    bool hold = false;
    bool batteryLow = false;
    bool autoOff = true;
    bool logging = false; // the REC key: the meter records into its memory, REC blinks
    Channels current{};
    Channels reference{};
    Channels minimum{};
    Channels maximum{};
    bool operator==(const MeterState&) const = default;
};

// ---- encoding (pure) ----

// Degrees in the given unit as tenths, high byte first; nothing when it does not fit 16 bits.
std::optional<std::array<uint8_t, 2>> tenthsBytes(double degrees);
double toUnit(double celsius, bool celsiusUnit);
// The frame the meter sends for this state.
QByteArray realTimeFrame(const MeterState& s);
// The answer to 'K'.
QByteArray identifyReply(int model);
// New current readings: the minimum and maximum follow them (overloads aside).
void takeReadings(MeterState& s, const Channels& readings);
// A key letter changes the state; false for letters that are not keys.
bool applyKey(MeterState& s, char letter);

// "25.0,30.5,OL,-12.3": one to four readings in degrees Celsius ("OL" out of range); missing
// entries repeat the last.
std::optional<Channels> parseReadings(const QString& text, QString* error = nullptr);

enum class Fault {
    None,
    Silent,        // answers nothing
    Garbage,       // a few bytes of noise (never 0x02) before every frame
    BadEnd,        // every frame ends with kBadEnd
    NoModel,       // 'K' gets five bytes without a model code
    ShortIdentify, // 'K' gets two bytes
};
// none | silent | garbage | bad-end | no-model | short-id
std::optional<Fault> parseFault(const QString& text, QString* error = nullptr);

// ---- the logger memory (pure) ----

inline constexpr int kLoggerHeaderSize = 256;
inline constexpr int kLoggerBlockData = 64;
inline constexpr int kLoggerBlockSize = 65;
// The flash the dump walks through.
inline constexpr int kLoggerPhysicalMemory = 0x20000;
// Where the records must end: the meter counts its free memory up to here.
inline constexpr int kLoggerMemoryEnd = 0x1F500;

// One recording run: T1..T4 in tenths of a degree of the set's unit.
struct LoggerSet {
    QDateTime start;
    int intervalSeconds = 2;
    bool celsius = true;
    std::vector<std::array<int16_t, 4>> records;
    bool operator==(const LoggerSet&) const = default;
};

// Packed BCD of 0..99.
uint8_t toBcd(int value);
// The bytes a set takes in the memory.
QByteArray encodeLoggerSet(const LoggerSet& set);
// A whole memory: header and sets; the end pointer is the last used byte (255 when empty).
// The interval bytes are BCD minutes and seconds.
QByteArray loggerMemoryImage(const std::vector<LoggerSet>& sets, uint8_t intervalMm = 0x00,
                             uint8_t intervalSs = 0x02);
// Block `index` of a dump: 64 bytes of the memory from index x 64 (0xFF beyond what it holds,
// like erased flash) and their sum.
QByteArray loggerBlock(const QByteArray& memory, int index);
// Sets that look like bench recordings, ending before `end`: varied intervals, lengths and
// units, four channels wandering around room temperature. They fit the memory together.
std::vector<LoggerSet> generatedLoggerSets(int count, uint32_t seed, const QDateTime& end);

// Misbehaviour of the logger side, for tests.
struct LoggerFaults {
    bool silentDump = false;         // 'P' gets nothing
    int badSumBlock = -1;            // this block goes out with a wrong check byte...
    int badSumTimes = 1;             // ...this many times (per dump)
    int partialBlock = -1;           // this block goes out cut to 30 bytes, once per dump
    int stopAfterBlocks = -1;        // a dump goes silent after this many blocks (a cut dump)
    QByteArray handshakeReply = "r"; // what a set-up letter gets...
    char handshakeLetter = 0;        // ...this letter only (0: every letter)
    int clockReplySize = 8;          // bytes of the clock reply that go out
    // After the first 'y' the dump runs on to its end without waiting for more: a meter that
    // sends faster than the host reads.
    bool unpaced = false;
    bool operator==(const LoggerFaults&) const = default;
};

// The meter's logger side, byte by byte. Times are milliseconds of a steady clock.
class LoggerMeter {
public:
    LoggerMeter();

    // Whether the next byte belongs to a set-up block (so it is no command, whatever its value).
    bool inBlock() const { return blockLetter_ != 0; }
    // Takes one byte of the host; nothing when it is not a logger letter and no block is open
    // (the real-time side handles it then). The answer may be empty.
    std::optional<QByteArray> receive(char byte, int64_t nowMs);

    QByteArray memory;
    LoggerFaults faults;
    // The meter's clock: base at baseMs, running on unless frozen.
    void setClock(const QDateTime& t, int64_t nowMs, bool running = true);
    QDateTime clock(int64_t nowMs) const;
    QByteArray clockReply(int64_t nowMs) const;

    int blocksSent = 0; // over all dumps
    bool dumping() const { return dumping_; }

private:
    QByteArray sendBlock();
    void finishBlock(int64_t nowMs);

    QDateTime clockBase_;
    int64_t clockBaseMs_ = 0;
    bool clockRunning_ = true;
    bool dumping_ = false;
    int blockIndex_ = 0;
    int dumpBlocks_ = 0;
    int badSumLeft_ = 0;
    bool partialLeft_ = false;
    char blockLetter_ = 0;
    QByteArray block_;
    int64_t lastBlockByteMs_ = 0;
    std::optional<std::pair<uint8_t, uint8_t>> pendingInterval_;
};

// ---- the simulated meter ----

// Serves the meter's side on a pseudo-terminal from its own thread. Every received byte is
// logged; all setters are thread-safe and apply to the next answer.
class KavexSim {
public:
    KavexSim();
    ~KavexSim(); // stops
    KavexSim(const KavexSim&) = delete;
    KavexSim& operator=(const KavexSim&) = delete;

    // Opens a fresh raw pty and serves it. False with errorString() when that fails.
    bool start();
    void stop(); // idempotent
    bool isRunning() const;
    QString devicePath() const; // "" before start
    QString errorString() const;

    void setState(const MeterState& s);
    MeterState state() const;
    void setReadings(const Channels& readings); // through takeReadings
    void setModel(int model);
    void setFault(Fault f);
    void setSeed(uint32_t seed);

    // Everything the host sent since start() or the last clear.
    QByteArray received() const;
    void clearReceived();
    // True once at least count bytes were received, false after timeoutMs.
    bool waitForBytes(int count, int timeoutMs) const;
    int framesSent() const;

    // The logger side: its memory (a header and sets, see loggerMemoryImage), faults and clock.
    void setLoggerMemory(const QByteArray& memory);
    void setLoggerSets(const std::vector<LoggerSet>& sets);
    QByteArray loggerMemory() const;
    void setLoggerFaults(const LoggerFaults& faults);
    void setMeterClock(const QDateTime& t, bool running = true);
    QDateTime meterClock() const;
    int loggerBlocksSent() const;

private:
    void serve();
    void wake();
    QByteArray answer(char byte); // with mutex_ held
    bool writeAll(const QByteArray& bytes);
    void closeMaster();

    mutable std::mutex mutex_;
    mutable std::condition_variable receivedChanged_;
    MeterState state_;
    Fault fault_ = Fault::None;
    std::mt19937 random_{1};
    LoggerMeter logger_;
    QByteArray received_;
    int framesSent_ = 0;
    QString devicePath_;
    QString error_;

    std::mutex writeMutex_;
    int masterFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> serving_{false};
    std::thread thread_;
};

} // namespace kavexsim

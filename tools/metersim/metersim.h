#pragma once

// A simulated four-channel thermocouple meter: it serves the meter's side of the real-time
// serial protocol on a pseudo-terminal, so the program (in-process tests) and people (the
// meter-sim command) can run without hardware.
//
// Frame code here is written independently of the program's own link code, so tests that talk
// to the simulator cross-check the program's framing instead of repeating it.
//
// Wire summary (bytes counted from 0 at the start byte 0xAA, every frame ends with 0xAB):
//   from the host: request        AA B4 01 10 AB
//                  answer         AA BA 01 31 AB
//                  configuration  AA B3 01 t12 t34 st ss mm AB
//                  logger request AA C5 10 AB
//   from the meter: status reply  AA B2 01 t12 t34 status ss mm AB
//                   reading frame AA B1 01 t12 t34 status ss mm r1 r2 r3 r4 AB (4 bytes each)
//                   acknowledge   AA BB 01 00 AB
//                   logger dump   AA, then the logger memory in 12-byte records (see below)
// t12 holds T1's type index in bits 3-0 and T2's in bits 7-4 (t34 likewise for T3/T4); ss and
// mm are the meter's recording interval (seconds, minutes) as two BCD digits each.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace metersim {

inline constexpr uint8_t kStartByte = 0xAA;
inline constexpr uint8_t kEndByte = 0xAB;
// What the BadEndByte fault puts where 0xAB belongs.
inline constexpr uint8_t kBadEndByte = 0xAC;

inline constexpr uint8_t kCmdReading = 0xB1;
inline constexpr uint8_t kCmdStatus = 0xB2;
inline constexpr uint8_t kCmdConfig = 0xB3;
inline constexpr uint8_t kCmdRequest = 0xB4;
inline constexpr uint8_t kCmdAnswer = 0xBA;
inline constexpr uint8_t kCmdAcknowledge = 0xBB;
inline constexpr uint8_t kCmdLoggerRequest = 0xC5;

inline constexpr int kReadingFrameSize = 25;
inline constexpr int kStatusReplySize = 9;
inline constexpr int kAcknowledgeSize = 5;
inline constexpr int kRequestFrameSize = 5;
inline constexpr int kAnswerFrameSize = 5;
inline constexpr int kConfigFrameSize = 9;
inline constexpr int kLoggerRequestSize = 4;

// Type indexes as the meter numbers them; nibbles 7..15 have no letter but may be sent.
enum TypeIndex : uint8_t { TypeK = 0, TypeJ, TypeT, TypeE, TypeR, TypeS, TypeN };

enum class Overload { None, Positive, Negative };

// One channel's reading: degrees Celsius, or an overload (+OL / -OL).
struct Reading {
    double celsius = 0.0;
    Overload overload = Overload::None;

    static Reading value(double c) { return {c, Overload::None}; }
    static Reading plusOL() { return {0.0, Overload::Positive}; }
    static Reading minusOL() { return {0.0, Overload::Negative}; }
    bool operator==(const Reading&) const = default;
};

using Readings = std::array<Reading, 4>;
using Types = std::array<uint8_t, 4>; // T1..T4; only the low nibble goes on the wire

// What the meter reports about itself in every status reply and reading frame.
struct MeterConfig {
    Types types{TypeK, TypeK, TypeK, TypeK};
    // Bit 6: all channels use T1's type; bits 5-4: channels - 1; bits 3-0: highest type index.
    uint8_t status = 0x36;
    int intervalMin = 0; // the meter's recording interval
    int intervalSec = 1;
    bool operator==(const MeterConfig&) const = default;
};

// ---- Encoding (pure functions) ----

// Two decimal digits as two BCD nibbles: 59 -> 0x59. Values outside 0..99 are clamped.
uint8_t toBcd(int value);
// 0x59 -> 59; -1 when a nibble is not a decimal digit.
int fromBcd(uint8_t byte);
// (high & 15) << 4 | (low & 15): typeByte(T1, T2) gives byte 3, typeByte(T3, T4) byte 4.
uint8_t typeByte(uint8_t low, uint8_t high);
// channels 1..4 and typeMax 0..15 are clamped into range.
uint8_t statusByte(int channels, bool commonType, int typeMax);
int channelsOf(uint8_t status); // 1..4

// The four-byte channel record c0 c1 c2 c3: BCD digits thousands (c2 low) hundreds (c1 high)
// tens (c1 low) units (c0 high) . tenths (c0 low) hundredths (c3 high) thousandths (c3 low);
// sign in bit 4 of c2, overload in bit 5 of c2. The value is rounded to the nearest
// thousandth; a value that rounds to zero has no sign. Magnitudes of 9999.9995 and above, and
// infinities, are overloads of their sign; NaN is +OL (the meter cannot show it either).
QByteArray encodeRecord(double celsius);
QByteArray encodeRecord(const Reading& reading);
// 00 00 20 00 (+OL) or 00 00 30 00 (-OL).
QByteArray overloadRecord(bool negative);

QByteArray readingFrame(const MeterConfig& config, const Readings& readings); // 25 bytes
QByteArray statusReply(const MeterConfig& config);                            // 9 bytes
QByteArray acknowledgeFrame();                                                // 5 bytes

// Host frames, for tests that play the program's part against the simulator.
QByteArray requestFrame();
QByteArray answerFrame();
QByteArray configurationFrame(const Types& types, uint8_t statusFill, int sec, int min);
QByteArray loggerRequestFrame();

// ---- Logger memory (pure) ----
//
// What the meter has recorded on its own, sent whole in answer to a logger request: one byte
// 0xAA, then records of 12 bytes (bytes counted from 0). Byte 5 tells a record's kind.
//   set header, first record:  t12 t34 status ss mm C1 u12 u34 sec min hour day
//   set header, second record: month year, then ten 00 bytes
//   reading record:            T1lo T1hi T1x T2x T2lo T2hi T3lo T3hi T3x T4x T4lo T4hi
//   end of the memory:         twelve AB bytes
// t12/t34 and status as in the frames; ss mm the recording interval and sec..year the start
// (two BCD digits each, year within 2000..2099); u12 holds T1's unit index in bits 3-0 and
// T2's in bits 7-4 (u34 likewise), 0 C, 1 F, 2 K. A channel value is sign (bit 7 of the high
// byte) and magnitude in tenths of the channel's unit, up to 3276.7; low FF, high 7F, extra FF
// is +OL and all three FF is -OL; the extra byte is 00 otherwise. Byte 5 of a reading record is
// T2's high byte: a T2 value from -1126.3 to -1100.8 or from -1689.5 to -1664.0 would put AB or
// C1 there and end or split the memory; no thermocouple reads that cold.
inline constexpr int kLoggerRecordSize = 12;
inline constexpr uint8_t kLoggerHeaderMark = 0xC1;
inline constexpr uint8_t kLoggerEndByte = 0xAB;

enum UnitIndex : uint8_t { UnitC = 0, UnitF, UnitK };
using Units = std::array<uint8_t, 4>; // T1..T4; only the low nibble goes into the memory

// One recorded set. Reading values are in the unit of their channel, not always Celsius.
struct LoggerSet {
    Types types{TypeK, TypeK, TypeK, TypeK};
    uint8_t status = 0x36; // bits 5-4: channels - 1, as in MeterConfig
    Units units{UnitC, UnitC, UnitC, UnitC};
    int intervalMin = 0; // clamped to 0..99 when encoded
    int intervalSec = 1;
    // The start; seconds are whole, the year is written as its last two digits.
    QDateTime start = QDateTime(QDate(2024, 6, 7), QTime(15, 30, 12));
    QList<Readings> records;
    bool operator==(const LoggerSet&) const = default;
};

// The three bytes low, high, extra of one channel value. Rounded to tenths; magnitudes beyond
// 3276.7 and infinities are overloads of their sign, NaN is +OL.
std::array<uint8_t, 3> loggerValue(const Reading& reading);
QByteArray loggerHeader(const LoggerSet& set);            // 24 bytes
QByteArray loggerReadingRecord(const Readings& readings); // 12 bytes
QByteArray loggerEndRecord();                             // twelve AB bytes
// Every set (header and readings) followed by the end record: the memory a meter with these
// sets sends after its 0xAA.
QByteArray loggerMemory(const QList<LoggerSet>& sets);

// ---- Host frame reader (pure) ----

// Splits the byte stream from the host into frames. Bytes before a 0xAA are skipped; a 0xAA
// followed by a command the meter does not know, or a frame of the command's length whose
// last byte is not 0xAB, loses only its 0xAA and the search for the next start byte goes on
// from the byte after it (so a real frame hidden behind a broken one is still found).
class HostFrameParser {
public:
    void feed(const QByteArray& bytes);
    // The next complete, well-ended frame, or nothing while more bytes are needed.
    std::optional<QByteArray> next();
    // Forgets an incomplete frame (the host went quiet in the middle of one).
    void dropPending();
    int pendingBytes() const { return int(buffer_.size()); }
    int skippedBytes() const { return skipped_; }
    // Length of the host frame with this command byte, 0 for an unknown command.
    static int frameLength(uint8_t command);

private:
    QByteArray buffer_;
    int skipped_ = 0;
};

// ---- The simulated meter ----

// Misbehaviour on request. Faults shape only what the meter sends on its own; sendRaw()
// always goes out unchanged. A logger dump counts as one frame: Garbage puts noise before its
// 0xAA, BadEndByte spoils its last byte, CutFrame sends only its first cutLength() bytes.
enum class Fault {
    None,
    Silent,      // sends nothing at all (host frames are still read and logged)
    Garbage,     // 1..8 random bytes, never 0xAA, before every frame; the frame itself is sound
    BadEndByte,  // every frame ends with kBadEndByte instead of 0xAB
    CutFrame,    // only the first cutLength() bytes of every frame go out
    ShortAnswer, // the answer to a request frame is cut to its first 5 bytes; the rest is sound
    Disconnect,  // after disconnectAfterFrames() more frames the meter sends nothing more, and
                 // about 100 ms after the last one (so the host can read it; closing throws
                 // away unread bytes) the pty master is closed: the host sees a hang-up, the
                 // device node disappears, serving ends
};

// How the meter answers a request frame.
enum class RequestAnswer { StatusReply, ReadingFrame };

// The meter's side of the protocol on a pseudo-terminal, served from its own thread.
//
// - Request frame: answered at once with a status reply (or a reading frame, see
//   setRequestAnswer). It does not start or stop streaming.
// - Answer frame: starts streaming.
// - Configuration frame: adopts the types from bytes 3/4 and the interval from bytes 6/7
//   (BCD; a byte that is not BCD or a value above 59 leaves the interval as it was), unless
//   told to ignore them; answers with an acknowledge frame and starts streaming. Byte 5 is
//   ignored: the status byte describes the meter's hardware and the host cannot change it.
//   Type nibbles are taken as sent, also above the highest type index.
// - Logger request frame: answered with 0xAA and the logger memory, all of it in one go (paced
//   by setDumpRate). While it goes out no reading frame is sent; the cycle goes on afterwards.
// - Streaming: one reading frame every frameIntervalMs(), the first one interval after
//   streaming starts. A new answer or configuration frame keeps the running cycle.
// - While no host has the device open (after a host closed it) frames are not sent: they would
//   pile up in the pty for the next opener. The cycle keeps running.
// All setters are thread-safe and take effect from the next frame.
class MeterSim {
public:
    MeterSim();
    ~MeterSim(); // stops
    MeterSim(const MeterSim&) = delete;
    MeterSim& operator=(const MeterSim&) = delete;

    // Opens a fresh pty (raw: no echo, no line discipline) and starts serving. False with
    // errorString() when the pty cannot be made or the meter already runs. Streaming, the
    // received-frame log and the sent-frame count start afresh; the meter state is kept.
    bool start();
    // Joins the thread and closes the pty; idempotent. start() and stop() belong to the thread
    // that owns the meter; everything else may be called from any thread.
    void stop();
    bool isRunning() const; // serving; false again after a Disconnect fault
    // False once the Disconnect fault has closed the pty (or before start / after stop).
    bool isConnected() const;
    QString devicePath() const; // slave path such as /dev/pts/7; "" before start
    QString errorString() const;

    // Meter state.
    void setConfig(const MeterConfig& config);
    MeterConfig config() const;
    void setTypes(const Types& types);
    void setType(int channel, uint8_t type); // channel 0..3; others are ignored
    Types types() const;
    void setStatus(uint8_t status);
    uint8_t status() const;
    void setMeterInterval(int min, int sec);              // clamped to 0..99 each
    void setReading(int channel, const Reading& reading); // channel 0..3; others are ignored
    void setReadings(const Readings& readings);
    Readings readings() const;
    // The reading frame the meter would send now (without faults).
    QByteArray currentReadingFrame() const;

    // The logger memory: the bytes sent after the 0xAA of a logger dump, exactly as given (a
    // memory without its end record makes a cut dump). Default: no sets, only the end record.
    void setLoggerMemory(const QByteArray& memory);
    void setLoggerSets(const QList<LoggerSet>& sets); // setLoggerMemory(loggerMemory(sets))
    QByteArray loggerMemory() const;
    // The whole answer to a logger request: 0xAA and the memory (without faults).
    QByteArray loggerDump() const;
    // How fast a dump goes out, in bytes per second; 0 (the default) as fast as the line takes
    // it. A real meter's 9600-baud line carries 960.
    void setDumpRate(int bytesPerSecond);
    int dumpRate() const;
    int dumpsSent() const; // logger dumps sent completely since start()

    // Behaviour.
    void setFrameIntervalMs(int ms); // at least 1; default 1000
    int frameIntervalMs() const;
    void setRequestAnswer(RequestAnswer answer);
    void setIgnoreConfigTypes(bool ignore);    // keep reporting its own types
    void setIgnoreConfigInterval(bool ignore); // keep reporting its own interval
    void setStreaming(bool on);                // as if an answer frame came (or stop sending)
    bool isStreaming() const;

    // Faults. setFault restarts the frame count for Disconnect.
    void setFault(Fault fault);
    Fault fault() const;
    void setCutLength(int bytes); // CutFrame; at least 0, default 4
    int cutLength() const;
    void setDisconnectAfterFrames(int frames); // Disconnect; 0 = at once, default 0
    void setSeed(uint32_t seed);               // the Garbage bytes; default 1

    // Writes bytes unchanged, whatever the fault. False when not connected or the pty does
    // not take them within about 200 ms.
    bool sendRaw(const QByteArray& bytes);

    // Every complete host frame received since start() (or the last clear), in order.
    QList<QByteArray> receivedFrames() const;
    void clearReceivedFrames();
    // True as soon as at least count frames are in the log; false after timeoutMs.
    bool waitForFrames(int count, int timeoutMs) const;
    // Frames the meter has written (with faults applied) since start(); a logger dump is one.
    int framesSent() const;

private:
    using SteadyClock = std::chrono::steady_clock;

    void serve();
    void wake();
    void handleHostFrame(const QByteArray& frame);
    // Applies the fault; false when nothing is to go out.
    bool shapeFrame(QByteArray& out, bool isRequestAnswer);
    void countSent();
    void sendFrame(const QByteArray& frame, bool isRequestAnswer = false);
    void sendDump(const QByteArray& dump);
    bool writeAll(const QByteArray& bytes);
    void closeMaster();
    bool disconnectDue() const; // with mutex_ held

    mutable std::mutex mutex_; // everything below but the fds
    mutable std::condition_variable framesChanged_;
    MeterConfig config_;
    Readings readings_{Reading::value(25.0), Reading::value(25.0), Reading::value(25.0),
                       Reading::value(25.0)};
    int frameIntervalMs_ = 1000;
    RequestAnswer requestAnswer_ = RequestAnswer::StatusReply;
    bool ignoreConfigTypes_ = false;
    bool ignoreConfigInterval_ = false;
    bool streaming_ = false;
    SteadyClock::time_point nextFrameAt_;
    Fault fault_ = Fault::None;
    int cutLength_ = 4;
    int disconnectAfter_ = 0;
    int framesSinceFault_ = 0;
    SteadyClock::time_point lastSentAt_;
    std::mt19937 random_{1};
    QList<QByteArray> received_;
    int framesSent_ = 0;
    QByteArray loggerMemory_ = loggerEndRecord();
    int dumpRate_ = 0;
    int dumpsSent_ = 0;
    QString devicePath_;
    QString error_;

    std::mutex writeMutex_; // the master fd for writing and closing
    int masterFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> serving_{false};
    std::thread thread_;
};

} // namespace metersim

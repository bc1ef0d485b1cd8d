#pragma once

// The logger side of the serial protocol, free of windows: the memory download (header probe and
// block transfer) and the set-up commands (clock, interval, erase, read), run over a LoggerLine.
//
// Download: 'P' starts the memory from offset 0 in 65-byte blocks (64 data bytes and their sum
// modulo 256); 'y' acknowledges a block and asks for the next, 'n' rejects it (the same range
// comes again), 'Q' stops.
// Set-up: a letter is answered by exactly one 'r'; a block is 10 bytes sent one at a time, 50 ms
// apart; some commands end with an 8-byte clock reply.
//
// Waits for bytes poll the line without processing window messages; the acknowledge and block
// pauses go through plat::waitMs, so windows stay alive there and a FakeClock runs them in no
// real time. Every time limit is measured on plat::GetTickCount.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace plat {
class SerialPort;
}

namespace kavex {

// The port as the logger commands use it. A write to a line that is gone fails.
class LoggerLine {
public:
    virtual ~LoggerLine() = default;
    virtual std::size_t waiting() = 0;
    virtual QByteArray read(std::size_t max) = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    // Drops what has arrived and not been read (and anything not yet sent).
    virtual void discardInput() = 0;
    // Received bytes were lost (see plat::SerialPort::inputLost): what waits came before the
    // loss, and nothing after it arrives until the input is discarded.
    virtual bool inputLost() { return false; }
};

class PortLine : public LoggerLine {
public:
    explicit PortLine(plat::SerialPort& port)
        : m_port(port) {}
    std::size_t waiting() override;
    QByteArray read(std::size_t max) override;
    bool write(const QByteArray& bytes) override;
    void discardInput() override;
    bool inputLost() override;

private:
    plat::SerialPort& m_port;
};

// ---- download ----

inline constexpr int kLoggerBlockData = 64;
inline constexpr int kLoggerBlockSize = 65;
inline constexpr char kDumpStart = 'P';
inline constexpr char kDumpAck = 'y';
inline constexpr char kDumpNak = 'n';
inline constexpr char kDumpStop = 'Q';

inline constexpr int kHeaderProbeMs = 2000;
inline constexpr int kHeaderProbeTries = 3;
inline constexpr int kTransferSilenceMs = 3000;
inline constexpr int kPartialBlockMs = 1500;
inline constexpr int kTransferMaxErrors = 20;
inline constexpr int kAckWaitMs = 100;
inline constexpr int kAckTries = 10;

// Sum of the bytes modulo 256.
uint8_t blockSum(const QByteArray& bytes);
// The size rounded up to a whole number of 64-byte blocks.
int transferSizeFor(int memorySize);

// The header probe: 'P', then up to 2 s (counted once from the first 'P') for exactly 65
// bytes, at most three requests. Found: 'Q', input discarded, a 100 ms pause, and the memory
// size (end pointer + 1) returned. Not found: 0.
int readLoggerHeader(LoggerLine& line);

struct TransferResult {
    int received = 0; // data bytes kept
    int errors = 0;   // blocks rejected or dropped incomplete
    bool stoppedByQ = false;
    bool cancelled = false; // the program is ending
};

// The block transfer into image (appended): 'P', then blocks until one beyond transferSize has
// come (answered with 'Q'), 3 s pass without a block, or more than 20 blocks were bad. progress
// gets the received count after every good block. A write that fails (the line is gone) ends the
// transfer at once, and so does lost input once the blocks before the loss are taken.
TransferResult transferLoggerMemory(LoggerLine& line, int transferSize, QByteArray& image,
                                    const std::function<void(int received)>& progress = {});

struct MemoryRead {
    int result = 4;       // 0 all bytes in, 3 fewer than the transfer size, 4 no header or size
    int memorySize = 0;   // from the header probe: end pointer + 1, 0 without a header
    int transferSize = 0; // whole blocks
    TransferResult transfer;
};
// The header probe and, for a memory size of 256..131072, the transfer into image. starting is
// called with the transfer size just before the transfer (the progress window opens there).
MemoryRead readLoggerMemory(LoggerLine& line, QByteArray& image,
                            const std::function<void(int transferSize)>& starting = {},
                            const std::function<void(int received)>& progress = {});

// ---- set-up ----

inline constexpr char kSetupReady = 'r';
inline constexpr int kSetupWaitMs = 2500;
inline constexpr int kSetupBlockSize = 10;
inline constexpr int kSetupBytePauseMs = 50;
inline constexpr int kClockReplySize = 8;
// The memory's end as the free-memory figure counts it.
inline constexpr int kLoggerMemoryEnd = 0x1F500;

// Blocks of the set-up commands.
// "tc", 0, then year within the century, weekday (1 Sunday .. 7 Saturday), month, day, hour,
// minute, second, all packed BCD.
QByteArray clockBlock(const QDateTime& t);
QByteArray clockQueryBlock();                     // "i" and nine 0
QByteArray eraseBlock();                          // "ra" and eight 0
QByteArray readInfoBlock();                       // "ic" 00 02 01 04 28 16 54 08
QByteArray intervalBlock(uint8_t mm, uint8_t ss); // "nt" MM SS and six 0
QByteArray intervalConfirmBlock(uint8_t ss);      // "oot" SS and six 0

// The interval as typed: minutes and seconds of one or two digits each, neither above 60, not
// both 0. The bytes are the typed digits as packed BCD ("5" -> 0x05, "30" -> 0x30).
struct IntervalBytes {
    uint8_t mm = 0;
    uint8_t ss = 0;
    bool operator==(const IntervalBytes&) const = default;
};
std::optional<IntervalBytes> parseInterval(const QString& minutes, const QString& seconds);

// A byte as two upper-case hexadecimal digits: packed BCD shows as its decimal digits.
QString hexByte(uint8_t b);
// The clock reply (byte 1 year, 3 month, 4 day, 5 hour, 6 minute, 7 second): the meter's clock,
// or nothing when the digits form no date and time.
std::optional<QDateTime> decodeMeterClock(const QByteArray& reply);
// The set-clock command's success message from its clock reply.
QString setClockMessage(const QByteArray& reply);
// Free memory in 8-byte records: (0x1F500 - end pointer) div 8, at least 0.
int freeMemoryRecords(uint32_t endPointer);
// "mm:ss(mm:ss)" of header bytes 13 and 14.
QString intervalLabelText(uint8_t minutes, uint8_t seconds);

// Exactly k bytes waiting within 2.5 s of polling (more, fewer or none fail).
bool waitForExactly(LoggerLine& line, std::size_t k, int limitMs = kSetupWaitMs);
enum class Handshake { Ok, NoAnswer, WrongAnswer };
// Sends the letter and expects exactly one 'r'.
Handshake handshake(LoggerLine& line, char letter);
// Sends the block a byte at a time, pausing 50 ms before each. False when a write fails.
bool sendSetupBlock(LoggerLine& line, const QByteArray& block);

// The commands' own steps, after the port hand-over.
// Set clock: 0, or its error code 2..6; the 8-byte clock reply is stored on 0.
int runSetClock(LoggerLine& line, const QDateTime& now, QByteArray* reply = nullptr);
bool runErase(LoggerLine& line);
bool runSetInterval(LoggerLine& line, IntervalBytes interval);
// The read command's first part: 't', its block, and the 8-byte clock reply.
std::optional<QByteArray> runReadClock(LoggerLine& line);
// The read command's header probe: input discarded, 'P' up to three times within 2.5 s of the
// first, exactly 65 bytes; then 'Q' and the input discarded again.
std::optional<QByteArray> probeHeaderForInfo(LoggerLine& line);

} // namespace kavex

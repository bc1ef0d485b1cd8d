/*
 * Runs the logger protocol over a LoggerLine, which PortLine forwards to a plat::SerialPort.
 * readLoggerMemory joins the download's two phases. First, readLoggerHeader requests a dump, keeps
 * only the first 65-byte block for its end pointer, stops the meter with 'Q' and clears the input.
 * Then transferLoggerMemory requests the dump again from offset 0 and collects checked blocks into
 * the image. The set-up commands build 10-byte blocks and chain handshake, sendSetupBlock and
 * waitForExactly in a fixed order; a reply of the wrong length counts as no reply. Waits poll the
 * line with 1 ms sleeps and measure their limits in ticks from a start taken before the wait.
 */
#include "kavex/logger/loggerprotocol.h"

#include "kavex/logger/loggerimage.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include <QCoreApplication>
#include <algorithm>

namespace kavex {

namespace {

// Waiting for bytes gives the reader thread a moment instead of spinning; no byte is lost, as
// the port buffers whatever arrives.
void pollPause() {
    plat::Sleep(1);
}

// Polls until at least k bytes wait or limitMs passed since start.
std::size_t pollFor(LoggerLine& line, std::size_t k, uint32_t start, int limitMs) {
    // Returns whatever is waiting when it stops, which may be more than k. Callers that need an
    // exact count compare for equality.
    std::size_t n = line.waiting();
    while (n < k && plat::ticksSince(start) < uint32_t(limitMs)) {
        pollPause();
        n = line.waiting();
    }
    return n;
}

bool sendByte(LoggerLine& line, char b) {
    return line.write(QByteArray(1, b));
}

// Packs two decimal digits as BCD: 59 gives 0x59. Meaningful for 0..99 only.
uint8_t toBcd(int v) {
    return uint8_t(((v / 10) << 4) | (v % 10));
}

} // namespace

// ---- the port ----

std::size_t PortLine::waiting() {
    return m_port.waiting();
}

QByteArray PortLine::read(std::size_t max) {
    // A request for 0 bytes returns empty without touching the port.
    return max == 0 ? QByteArray() : m_port.read(max);
}

bool PortLine::write(const QByteArray& bytes) {
    return m_port.write(bytes);
}

void PortLine::discardInput() {
    m_port.discardInput();
}

bool PortLine::inputLost() {
    return m_port.inputLost();
}

// ---- download ----

uint8_t blockSum(const QByteArray& bytes) {
    // Example: bytes FF and 02 add to 0x101, giving 0x01.
    unsigned sum = 0;
    for (const char c : bytes)
        sum += uint8_t(c);
    return uint8_t(sum & 0xFF);
}

int transferSizeFor(int memorySize) {
    if (memorySize <= 0) return 0;
    // Example: 1000 gives 1024, 1024 stays 1024, and 1025 gives 1088.
    return (memorySize + kLoggerBlockData - 1) / kLoggerBlockData * kLoggerBlockData;
}

int readLoggerHeader(LoggerLine& line) {
    const uint32_t start = plat::GetTickCount();
    if (!sendByte(line, kDumpStart)) return 0;
    // Three requests in all: after the third silent wait, tries reaches 3 and the probe gives 0.
    int tries = 0;
    for (;;) {
        // The 2 s count once from the first request: after a silent first try the further
        // requests go out back to back.
        const std::size_t n = pollFor(line, kLoggerBlockSize, start, kHeaderProbeMs);
        if (n == std::size_t(kLoggerBlockSize)) break;
        ++tries;
        line.discardInput();
        if (tries >= kHeaderProbeTries) return 0;
        if (!sendByte(line, kDumpStart)) return 0;
    }
    const QByteArray block = line.read(kLoggerBlockSize);
    const uint32_t end = loggerEndPointer(block);
    // 'Q' and the discard stop the dump and drop bytes already sent, so the transfer's own 'P'
    // starts from offset 0 on an empty input.
    sendByte(line, kDumpStop);
    line.discardInput();
    plat::waitMs(100);
    // Example: end pointer 0x1FFFF gives 131072, the largest size readLoggerMemory accepts.
    return int(end) + 1;
}

TransferResult transferLoggerMemory(LoggerLine& line, int transferSize, QByteArray& image,
                                    const std::function<void(int)>& progress) {
    TransferResult r;
    if (!sendByte(line, kDumpStart)) return r;
    uint32_t last = plat::GetTickCount();
    for (;;) {
        // last is reset after every block handled and every partial block dropped, so this fires
        // only after 3 s with neither.
        if (plat::ticksSince(last) >= uint32_t(kTransferSilenceMs)) break;
        // Tested at the top of each pass. With a transfer size of 1024, the 16th block brings
        // received to 1024 and the loop goes on; the 17th makes it 1088, and the next pass sends
        // 'Q'. Errors end the transfer after the 21st bad block.
        if (r.received > transferSize || r.errors > kTransferMaxErrors) {
            sendByte(line, kDumpStop);
            r.stoppedByQ = true;
            break;
        }
        const std::size_t n = line.waiting();
        if (n >= std::size_t(kLoggerBlockSize)) {
            const QByteArray block = line.read(kLoggerBlockSize);
            const QByteArray data = block.left(kLoggerBlockData);
            // Byte 64 carries the sum of bytes 0..63.
            if (blockSum(data) == uint8_t(block[kLoggerBlockData])) {
                image.append(data);
                r.received += kLoggerBlockData;
                bool written = true;
                // 'y' goes out again every 100 ms, up to 10 times, until the meter's next bytes
                // arrive. A lost acknowledge is thus repeated for about 1 s.
                for (int i = 0; i < kAckTries; ++i) {
                    written = sendByte(line, kDumpAck);
                    if (!written) break;
                    if (plat::waitMs(kAckWaitMs) == plat::WaitResult::Cancelled) {
                        r.cancelled = true;
                        break;
                    }
                    if (line.waiting() > 0) break;
                }
                if (!written || r.cancelled) break;
                if (progress) progress(r.received);
                // Lets windows repaint between blocks, since this loop does not return to the
                // event loop.
                QCoreApplication::processEvents();
            } else {
                // The block is not appended, and 'n' makes the meter send the same range again.
                ++r.errors;
                QCoreApplication::processEvents();
                if (!sendByte(line, kDumpNak)) break;
            }
            last = plat::GetTickCount();
        } else if (line.inputLost()) {
            // The rest of the memory can never come whole; a block asked for again would be
            // put together from both sides of the gap.
            break;
        } else if (n > 0 && plat::ticksSince(last) > uint32_t(kPartialBlockMs)) {
            // Bytes that have not made up a full block within 1.5 s are dropped, and the range is
            // asked for again with 'n'.
            line.read(n);
            ++r.errors;
            QCoreApplication::processEvents();
            if (!sendByte(line, kDumpNak)) break;
            last = plat::GetTickCount();
        } else {
            if (plat::terminationRequested()) {
                r.cancelled = true;
                break;
            }
            pollPause();
        }
    }
    return r;
}

MemoryRead readLoggerMemory(LoggerLine& line, QByteArray& image,
                            const std::function<void(int)>& starting,
                            const std::function<void(int)>& progress) {
    MemoryRead r;
    r.memorySize = readLoggerHeader(line);
    // A failed probe gives memorySize 0, which is below 256, so result stays 4 and no transfer
    // starts.
    if (r.memorySize > kLoggerMaxMemory || r.memorySize < kLoggerMinMemory) return r;
    r.transferSize = transferSizeFor(r.memorySize);
    if (starting) starting(r.transferSize);
    r.transfer = transferLoggerMemory(line, r.transferSize, image, progress);
    // received may exceed transferSize by one block; only fewer bytes count as 3.
    r.result = r.transfer.received < r.transferSize ? 3 : 0;
    return r;
}

// ---- set-up ----

QByteArray clockBlock(const QDateTime& t) {
    const QDate d = t.date();
    const QTime c = t.time();
    // Sunday is day 1 of the meter's week.
    const int weekday = d.dayOfWeek() % 7 + 1;
    QByteArray b;
    b.append('t');
    b.append('c');
    b.append('\0');
    // Three lead bytes and seven fields make up the 10-byte set-up block.
    for (const int v :
         {d.year() % 100, weekday, d.month(), d.day(), c.hour(), c.minute(), c.second()})
        b.append(char(toBcd(v)));
    return b;
}

QByteArray clockQueryBlock() {
    return QByteArray("i") + QByteArray(9, '\0');
}

QByteArray eraseBlock() {
    return QByteArray("ra") + QByteArray(8, '\0');
}

QByteArray readInfoBlock() {
    return QByteArray("\x69\x63\x00\x02\x01\x04\x28\x16\x54\x08", 10);
}

QByteArray intervalBlock(uint8_t mm, uint8_t ss) {
    QByteArray b("nt");
    b.append(char(mm));
    b.append(char(ss));
    b.append(QByteArray(6, '\0'));
    return b;
}

QByteArray intervalConfirmBlock(uint8_t ss) {
    QByteArray b("oot");
    b.append(char(ss));
    b.append(QByteArray(6, '\0'));
    return b;
}

// Example: "5" gives 5 and 0x05, and "30" gives 30 and 0x30. "60" passes as 0x60, while "61",
// "5a", "" and "123" fail. "0" with "00" fails because both are 0.
std::optional<IntervalBytes> parseInterval(const QString& minutes, const QString& seconds) {
    // One or two digits each; the digits go to the meter as they were typed.
    auto field = [](const QString& t) -> std::optional<std::pair<int, uint8_t>> {
        if (t.isEmpty() || t.size() > 2) return std::nullopt;
        int value = 0;
        int packed = 0;
        for (const QChar ch : t) {
            if (ch < u'0' || ch > u'9') return std::nullopt;
            const int d = ch.unicode() - u'0';
            value = value * 10 + d;
            packed = packed * 16 + d;
        }
        if (value > 60) return std::nullopt;
        return std::make_pair(value, uint8_t(packed));
    };
    const auto m = field(minutes);
    const auto s = field(seconds);
    if (!m || !s || (m->first == 0 && s->first == 0)) return std::nullopt;
    return IntervalBytes{m->second, s->second};
}

// 0x05 gives "05", and 0x3A gives "3A".
QString hexByte(uint8_t b) {
    return QStringLiteral("%1").arg(unsigned(b), 2, 16, QLatin1Char('0')).toUpper();
}

// Bytes 0 and 2 of the reply are not read. A year byte 0x1A passes as 2010 through bcdValue's year
// rule.
std::optional<QDateTime> decodeMeterClock(const QByteArray& reply) {
    if (reply.size() < kClockReplySize) return std::nullopt;
    auto at = [&](int i) { return uint8_t(reply[i]); };
    const auto y = bcdValue(at(1), true);
    const auto mo = bcdValue(at(3));
    const auto d = bcdValue(at(4));
    const auto h = bcdValue(at(5));
    const auto mi = bcdValue(at(6));
    const auto s = bcdValue(at(7));
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    const QDate date(2000 + *y, *mo, *d);
    const QTime time(*h, *mi, *s);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

// The fields show the raw BCD bytes through hexByte, so 0x25 reads as "25".
QString setClockMessage(const QByteArray& reply) {
    if (reply.size() < kClockReplySize) return {};
    auto hx = [&](int i) { return hexByte(uint8_t(reply[i])); };
    return QStringLiteral("Meter time updated successfully \n") + QStringLiteral("Today is Day ") +
           hx(4) + QStringLiteral(" of Month ") + hx(3) + QStringLiteral(" of Year 20") + hx(1) +
           QStringLiteral("\n") + QStringLiteral("The time is Second") + hx(7) +
           QStringLiteral(" of Minute ") + hx(6) + QStringLiteral(" of Hour ") + hx(5);
}

int freeMemoryRecords(uint32_t endPointer) {
    // Example: end pointer 0x1F4F0 gives 16 / 8 = 2. An end pointer beyond 0x1F500 gives 0 rather
    // than a negative count.
    const int64_t free = (int64_t(kLoggerMemoryEnd) - int64_t(endPointer)) / kRecordSize;
    return int(std::max<int64_t>(free, 0));
}

QString intervalLabelText(uint8_t minutes, uint8_t seconds) {
    // 0x05 and 0x30 give "05:30(mm:ss)".
    return hexByte(minutes) + u':' + hexByte(seconds) + QStringLiteral("(mm:ss)");
}

bool waitForExactly(LoggerLine& line, std::size_t k, int limitMs) {
    // More bytes than k fail as well as fewer, since pollFor may report extras that arrived
    // together.
    return pollFor(line, k, plat::GetTickCount(), limitMs) == k;
}

Handshake handshake(LoggerLine& line, char letter) {
    if (!sendByte(line, letter)) return Handshake::NoAnswer;
    if (!waitForExactly(line, 1)) return Handshake::NoAnswer;
    const QByteArray b = line.read(1);
    // Exactly one byte was waiting, so reading one takes all of it.
    return b.size() == 1 && b[0] == kSetupReady ? Handshake::Ok : Handshake::WrongAnswer;
}

bool sendSetupBlock(LoggerLine& line, const QByteArray& block) {
    for (const char b : block) {
        // The pause comes before each byte, so a 10-byte block takes at least 500 ms. A cancelled
        // wait aborts with the block partly sent.
        if (plat::waitMs(kSetupBytePauseMs) == plat::WaitResult::Cancelled) return false;
        if (!sendByte(line, b)) return false;
    }
    return true;
}

// Codes: 2 no answer to 'r', 3 a wrong one; 4 the clock block not sent or no answer to 't'; 5 a
// wrong answer to 't'; 6 the query block not sent or the reply not exactly 8 bytes.
int runSetClock(LoggerLine& line, const QDateTime& now, QByteArray* reply) {
    const QByteArray first = clockBlock(now);
    switch (handshake(line, 'r')) {
    case Handshake::NoAnswer:
        return 2;
    case Handshake::WrongAnswer:
        return 3;
    case Handshake::Ok:
        break;
    }
    // A block that cannot be sent leaves the meter without its question: the next answer
    // is the one that cannot come.
    if (!sendSetupBlock(line, first)) return 4;
    plat::waitMs(100);
    // Drops any bytes the meter sent after the clock block. handshake needs exactly one waiting
    // byte, so leftovers would make the 't' step fail.
    line.discardInput();
    plat::waitMs(100);
    switch (handshake(line, 't')) {
    case Handshake::NoAnswer:
        return 4;
    case Handshake::WrongAnswer:
        return 5;
    case Handshake::Ok:
        break;
    }
    if (!sendSetupBlock(line, clockQueryBlock())) return 6;
    if (!waitForExactly(line, kClockReplySize)) return 6;
    const QByteArray r = line.read(kClockReplySize);
    // The reply is kept only when a pointer was given; the result is 0 either way.
    if (reply) *reply = r;
    return 0;
}

bool runErase(LoggerLine& line) {
    // The erase block goes out only after an 'r' answers 'e'.
    return handshake(line, 'e') == Handshake::Ok && sendSetupBlock(line, eraseBlock());
}

bool runSetInterval(LoggerLine& line, IntervalBytes interval) {
    // Two handshakes, 'i' then 'b', each followed by its block. A false result does not tell which
    // step failed.
    if (handshake(line, 'i') != Handshake::Ok) return false;
    if (!sendSetupBlock(line, intervalBlock(interval.mm, interval.ss))) return false;
    if (handshake(line, 'b') != Handshake::Ok) return false;
    return sendSetupBlock(line, intervalConfirmBlock(interval.ss));
}

std::optional<QByteArray> runReadClock(LoggerLine& line) {
    // Same 't' handshake as the second step of setting the clock, but followed by the read-info
    // block instead of the clock query.
    if (handshake(line, 't') != Handshake::Ok) return std::nullopt;
    if (!sendSetupBlock(line, readInfoBlock())) return std::nullopt;
    if (!waitForExactly(line, kClockReplySize)) return std::nullopt;
    return line.read(kClockReplySize);
}

std::optional<QByteArray> probeHeaderForInfo(LoggerLine& line) {
    // Unlike readLoggerHeader, this clears the input first, waits up to 2.5 s from the first 'P',
    // hands back the whole block and skips the 100 ms pause.
    line.discardInput();
    const uint32_t start = plat::GetTickCount();
    if (!sendByte(line, kDumpStart)) return std::nullopt;
    // tries starts at 1, so the loop sends at most three requests.
    for (int tries = 1;; ++tries) {
        const std::size_t n = pollFor(line, kLoggerBlockSize, start, kSetupWaitMs);
        if (n == std::size_t(kLoggerBlockSize)) break;
        if (tries >= kHeaderProbeTries) return std::nullopt;
        line.discardInput();
        if (!sendByte(line, kDumpStart)) return std::nullopt;
    }
    const QByteArray block = line.read(kLoggerBlockSize);
    sendByte(line, kDumpStop);
    line.discardInput();
    return block;
}

} // namespace kavex

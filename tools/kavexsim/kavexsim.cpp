/*
 * Simulates a thermometer meter on a pseudo-terminal. Pure helpers build real-time frames,
 * identify replies, logger memory images and 65-byte dump blocks, while LoggerMeter and KavexSim
 * hold the mutable state. KavexSim::start opens the master, a wake pipe and a thread running
 * serve. serve reads host bytes one at a time, logs each one and passes it to answer while holding
 * mutex_. answer offers every byte to LoggerMeter::receive first, so dump letters and set-up block
 * bytes never reach the real-time switch. Replies go out through writeAll under writeMutex_,
 * outside mutex_, and stop wakes and joins the thread before closing the descriptors.
 */
#include "tools/kavexsim/kavexsim.h"

#include "tools/ptymaster.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kavexsim {

namespace {

using SteadyClock = std::chrono::steady_clock;

// While no host has the device open the master reports a hang-up on every poll; look again at
// this pace instead of spinning.
constexpr int kHostAbsentPollMs = 20;
// Each writeAll call gets this budget in total, counted across all of its partial writes. When it
// runs out, the rest of that piece is dropped.
constexpr int kWriteTimeoutMs = 200;

// Error reporting is optional: callers may pass a null pointer and still get the nullopt result.
void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// Appends one value of every channel, in the shown unit.
void appendValues(QByteArray& out, uint8_t& overloadBits, const Channels& channels, bool celsius) {
    // A channel that is overloaded or does not fit 16 bits sets bit n in overloadBits and writes
    // two zero bytes. For example, OL on the third channel sets 0x04.
    for (int n = 0; n < 4; ++n) {
        const Channel& c = channels[std::size_t(n)];
        const auto bytes = c.overload ? std::nullopt : tenthsBytes(toUnit(c.celsius, celsius));
        if (!bytes) overloadBits |= uint8_t(1 << n);
        out.append(char(bytes ? (*bytes)[0] : 0));
        out.append(char(bytes ? (*bytes)[1] : 0));
    }
}

// The leading '+' is removed because std::from_chars rejects it. Text after the number, and
// infinities or NaN, are refused. For example, " +12.5 " gives 12.5, while "12.5x" and "" give
// nothing.
std::optional<double> parseNumber(QString text) {
    text = text.trimmed();
    if (text.startsWith(u'+')) text.remove(0, 1);
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty()) return std::nullopt;
    double v = 0;
    const char* end = utf8.constData() + utf8.size();
    const auto [ptr, ec] = std::from_chars(utf8.constData(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

// ---- encoding ----

std::optional<std::array<uint8_t, 2>> tenthsBytes(double degrees) {
    // Rounds to whole tenths and stores them as a two's-complement 16-bit word. For example, -12.3
    // becomes -123, which is 0xFF85 and so the bytes {0xFF, 0x85}. Magnitudes above about 3276.7
    // do not fit and give nothing.
    if (!std::isfinite(degrees)) return std::nullopt;
    const double tenths = std::round(degrees * 10.0);
    if (tenths < -32768.0 || tenths > 32767.0) return std::nullopt;
    const auto word = uint16_t(int16_t(tenths));
    return std::array<uint8_t, 2>{uint8_t(word >> 8), uint8_t(word & 0xFF)};
}

// Converts to Fahrenheit unless celsiusUnit is set. For example, 25 becomes 77.
double toUnit(double celsius, bool celsiusUnit) {
    return celsiusUnit ? celsius : celsius * 9.0 / 5.0 + 32.0;
}

// Layout: 1 start byte, 2 status bytes, 4 zeros, 4 groups of 4 two-byte values, 5 flag bytes and 1
// end byte, 45 in all (kFrameSize). Values are in the unit the state currently shows.
QByteArray realTimeFrame(const MeterState& s) {
    QByteArray f;
    f.reserve(kFrameSize);
    // Masking displayMode with 0x06 places the modes 0, 2, 4 and 6 straight into bits 1-2.
    const uint8_t a = uint8_t((s.logging ? 0x01 : 0) | (s.displayMode & 0x06) |
                              (s.t1t2 ? 0x08 : 0) | (s.rel ? 0x10 : 0) | (s.hold ? 0x20 : 0) |
                              (s.batteryLow ? 0x40 : 0) | (s.celsius ? 0x80 : 0));
    const uint8_t b = uint8_t((s.logging ? 0x01 : 0) | (s.autoOff ? 0x80 : 0));
    f.append(char(kFrameStart));
    f.append(char(a));
    f.append(char(b));
    f.append(QByteArray(4, '\0'));
    uint8_t olCurrent = 0, olReference = 0, olMinimum = 0, olMaximum = 0;
    appendValues(f, olCurrent, s.current, s.celsius);
    appendValues(f, olReference, s.reference, s.celsius);
    appendValues(f, olMinimum, s.minimum, s.celsius);
    appendValues(f, olMaximum, s.maximum, s.celsius);
    // Four digits cannot show a tenth above 999.9: such readings go without their decimal.
    uint8_t whole = 0;
    for (int n = 0; n < 4; ++n) {
        const Channel& c = s.current[std::size_t(n)];
        if (!c.overload && std::fabs(toUnit(c.celsius, s.celsius)) >= 999.95)
            whole |= uint8_t(1 << n);
    }
    // The overload bytes go in the order current, reference, maximum, minimum, while the value
    // groups above go current, reference, minimum, maximum.
    f.append(char(olCurrent));
    f.append(char(olReference));
    f.append(char(olMaximum));
    f.append(char(olMinimum));
    f.append(char(whole));
    f.append(char(kFrameEnd));
    return f;
}

QByteArray identifyReply(int model) {
    // For example, 586 becomes "586\r\n".
    return QByteArray::number(model) + "\r\n";
}

// current always takes the reading. An overload reading leaves minimum and maximum alone. An
// overloaded minimum or maximum slot is replaced by the next valid reading, whatever its value.
void takeReadings(MeterState& s, const Channels& readings) {
    for (std::size_t n = 0; n < 4; ++n) {
        const Channel& r = readings[n];
        s.current[n] = r;
        if (r.overload) continue;
        if (s.minimum[n].overload || r.celsius < s.minimum[n].celsius) s.minimum[n] = r;
        if (s.maximum[n].overload || r.celsius > s.maximum[n].celsius) s.maximum[n] = r;
    }
}

// 'M' steps 0→2→4→6 and then back to 2, and any other mode goes to 2. 'N' returns to mode 0 and
// restarts minimum and maximum from current. Other letters, including 'K' and 'A', leave the state
// unchanged.
bool applyKey(MeterState& s, char letter) {
    switch (letter) {
    case 'H':
        s.hold = !s.hold;
        return true;
    case 'E':
        s.logging = !s.logging;
        return true;
    case 'C':
        s.celsius = !s.celsius;
        return true;
    case 'T':
        s.t1t2 = !s.t1t2;
        return true;
    case 'M':
        s.displayMode = s.displayMode == 0   ? 2
                        : s.displayMode == 2 ? 4
                        : s.displayMode == 4 ? 6
                                             : 2;
        return true;
    case 'N':
        s.displayMode = 0;
        s.minimum = s.current;
        s.maximum = s.current;
        return true;
    default:
        return false;
    }
}

// An empty entry such as the middle one of "20,,30" fails as a number. Whitespace-only input and
// more than four entries are rejected before any entry is parsed.
std::optional<Channels> parseReadings(const QString& text, QString* error) {
    const QStringList parts = text.split(u',');
    if (text.trimmed().isEmpty() || parts.size() > 4) {
        setError(error, QStringLiteral("give one to four readings separated by commas"));
        return std::nullopt;
    }
    Channels out{};
    for (int i = 0; i < 4; ++i) {
        // Indices past the last entry reuse that entry. For example, "20,OL" yields 20, OL, OL,
        // OL.
        const QString part = parts.at(std::min<qsizetype>(i, parts.size() - 1)).trimmed();
        if (part.compare(QLatin1String("OL"), Qt::CaseInsensitive) == 0) {
            out[std::size_t(i)] = Channel::ol();
            continue;
        }
        const auto v = parseNumber(part);
        if (!v) {
            setError(error, QStringLiteral("\"%1\" is not a reading (a number or OL)").arg(part));
            return std::nullopt;
        }
        out[std::size_t(i)] = Channel::value(*v);
    }
    return out;
}

std::optional<Fault> parseFault(const QString& raw, QString* error) {
    // Matching ignores case and surrounding space. The error message quotes the untrimmed input.
    const QString t = raw.trimmed().toLower();
    if (t == u"none") return Fault::None;
    if (t == u"silent") return Fault::Silent;
    if (t == u"garbage") return Fault::Garbage;
    if (t == u"bad-end") return Fault::BadEnd;
    if (t == u"no-model") return Fault::NoModel;
    if (t == u"short-id") return Fault::ShortIdentify;
    setError(error, QStringLiteral("unknown fault \"%1\"; use none, silent, garbage, bad-end, "
                                   "no-model or short-id")
                        .arg(raw));
    return std::nullopt;
}

// ---- logger memory ----

namespace {

// A set-up block whose next byte comes later than this is dropped by receive, so the following
// byte is read as a command again.
constexpr int kBlockByteTimeoutMs = 1000;
constexpr int kPartialBlockBytes = 30;

// High byte first. A negative int16 must be cast to uint16 before the call so its two's-complement
// bits survive.
void putWord(QByteArray& out, int v) {
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

// Refuses any nibble above 9. For example, 0x59 gives 59, while 0x5A gives nothing.
std::optional<int> fromBcd(uint8_t b) {
    if ((b >> 4) > 9 || (b & 0x0F) > 9) return std::nullopt;
    return (b >> 4) * 10 + (b & 0x0F);
}

// Every time LoggerMeter receives comes from here, so clock bases and block timeouts share one
// origin.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               SteadyClock::now().time_since_epoch())
        .count();
}

} // namespace

uint8_t toBcd(int value) {
    // Out-of-range input is clamped first. For example, 42 gives 0x42, 123 gives 0x99 and -5 gives
    // 0x00.
    value = std::clamp(value, 0, 99);
    return uint8_t(((value / 10) << 4) | (value % 10));
}

// A set takes 16 + 8n bytes for n records. The record count is written as its low 16 bits.
QByteArray encodeLoggerSet(const LoggerSet& set) {
    QByteArray out;
    out.append(char(0xA5));
    out.append(char(0x5A));
    out.append('\0');
    const QDate d = set.start.date();
    const QTime t = set.start.time();
    for (const int v : {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()})
        out.append(char(toBcd(v)));
    putWord(out, set.intervalSeconds);
    out.append(char(set.celsius ? 0x01 : 0x00));
    putWord(out, int(set.records.size()));
    for (const auto& r : set.records)
        for (const int16_t v : r)
            putWord(out, uint16_t(v));
    out.append(char(0x5A));
    out.append(char(0xA5));
    return out;
}

// Example: one set of 10 records takes 256 + 96 = 352 bytes, so the end pointer is 351. With no
// sets it is 255. The set count is capped at 0xFFFF, while the image itself holds every set.
QByteArray loggerMemoryImage(const std::vector<LoggerSet>& sets, uint8_t intervalMm,
                             uint8_t intervalSs) {
    QByteArray out(kLoggerHeaderSize, '\0');
    for (const LoggerSet& s : sets)
        out.append(encodeLoggerSet(s));
    const int end = int(out.size()) - 1;
    const int count = int(std::min<std::size_t>(sets.size(), 0xFFFF));
    out[8] = char(count >> 8);
    out[9] = char(count & 0xFF);
    out[10] = char((end >> 16) & 0xFF);
    out[11] = char((end >> 8) & 0xFF);
    out[12] = char(end & 0xFF);
    out[13] = char(intervalMm);
    out[14] = char(intervalSs);
    return out;
}

// The check byte is the sum of the 64 data bytes modulo 256. A fully erased block gives 64 × 255 =
// 16320, which is 0xC0. A negative or past-the-end index yields all 0xFF.
QByteArray loggerBlock(const QByteArray& memory, int index) {
    QByteArray block(kLoggerBlockData, char(0xFF));
    const qsizetype from = qsizetype(index) * kLoggerBlockData;
    for (int i = 0; i < kLoggerBlockData; ++i)
        if (from + i >= 0 && from + i < memory.size()) block[i] = memory[from + i];
    unsigned sum = 0;
    for (const char c : block)
        sum += uint8_t(c);
    block.append(char(sum & 0xFF));
    return block;
}

std::vector<LoggerSet> generatedLoggerSets(int count, uint32_t seed, const QDateTime& end) {
    std::vector<LoggerSet> out;
    if (count <= 0) return out;
    std::mt19937 random(seed);
    static constexpr int kIntervals[] = {1, 2, 2, 5, 10, 30, 60, 330};
    // Records of all sets together must fit the memory.
    const int64_t budget = int64_t(kLoggerMemoryEnd) - kLoggerHeaderSize - 16 * int64_t(count);
    const int perSet = int(std::clamp<int64_t>(budget / 8 / count, 0, 400));
    // When fewer than 20 records fit per set, the lower bound falls to perSet and every set has
    // exactly that length.
    std::uniform_int_distribution<int> length(std::min(perSet, 20), perSet);
    std::uniform_int_distribution<int> interval(0, int(std::size(kIntervals)) - 1);
    std::uniform_int_distribution<int> gapMinutes(5, 600);
    std::uniform_real_distribution<double> base(18.0, 30.0);
    std::normal_distribution<double> noise(0.0, 0.15);
    QDateTime start = end;
    std::vector<LoggerSet> reversed;
    // Sets are built backwards from end. Each one starts its own duration plus a 5-600 minute gap
    // before the start of the set after it, so it ends that gap earlier. Reversing at the end
    // orders the result oldest first.
    for (int k = 0; k < count; ++k) {
        LoggerSet set;
        set.intervalSeconds = kIntervals[interval(random)];
        // k counts back from the newest set, so in the returned order the Fahrenheit sets are one
        // in five counted from the end.
        set.celsius = k % 5 != 3;
        const int n = length(random);
        start = start.addSecs(-qint64(n) * set.intervalSeconds - gapMinutes(random) * 60);
        // Rebuilding the time from hours, minutes and seconds drops the milliseconds, which the
        // BCD header cannot hold.
        set.start = QDateTime(
            start.date(), QTime(start.time().hour(), start.time().minute(), start.time().second()));
        std::array<double, 4> level{};
        for (double& l : level)
            l = base(random);
        for (int r = 0; r < n; ++r) {
            std::array<int16_t, 4> rec{};
            for (std::size_t c = 0; c < 4; ++c) {
                // Each channel has its own phase and period: a sine of amplitude 4 around a level
                // between 18 and 30 °C, plus noise with a standard deviation of 0.15. Fahrenheit
                // sets are converted before storing tenths.
                const double wave = 4.0 * std::sin((r + 7.0 * double(c)) / (12.0 + 3.0 * c));
                double v = level[c] + wave + noise(random);
                if (!set.celsius) v = v * 9.0 / 5.0 + 32.0;
                rec[c] = int16_t(std::lround(v * 10.0));
            }
            set.records.push_back(rec);
        }
        reversed.push_back(std::move(set));
    }
    out.assign(reversed.rbegin(), reversed.rend());
    return out;
}

// The memory starts as an empty image with the default interval bytes, and the clock base is the
// wall time at construction.
LoggerMeter::LoggerMeter()
    : memory(loggerMemoryImage({}))
    , clockBase_(QDateTime::currentDateTime()) {}

void LoggerMeter::setClock(const QDateTime& t, int64_t nowMs, bool running) {
    clockBase_ = t;
    clockBaseMs_ = nowMs;
    clockRunning_ = running;
}

// When running, the clock adds the steady time elapsed since setClock. For example, a base of
// 12:00:00 set at 5000 ms reads 12:00:03.5 at 8500 ms. When frozen, it returns the base.
QDateTime LoggerMeter::clock(int64_t nowMs) const {
    if (!clockRunning_) return clockBase_;
    return clockBase_.addMSecs(nowMs - clockBaseMs_);
}

QByteArray LoggerMeter::clockReply(int64_t nowMs) const {
    const QDateTime c = clock(nowMs);
    QByteArray out;
    out.append('\0');
    out.append(char(toBcd(c.date().year() % 100)));
    // Qt numbers weekdays 1 (Monday) to 7 (Sunday), so this gives Sunday 1, Monday 2 and Saturday
    // 7.
    out.append(char(toBcd(c.date().dayOfWeek() % 7 + 1)));
    for (const int v :
         {c.date().month(), c.date().day(), c.time().hour(), c.time().minute(), c.time().second()})
        out.append(char(toBcd(v)));
    return out;
}

QByteArray LoggerMeter::sendBlock() {
    // 0x20000 / 64 gives 2048 blocks. Reaching index 2048 ends the dump, and later 'y' or 'n'
    // bytes get nothing.
    if (qsizetype(blockIndex_) * kLoggerBlockData >= kLoggerPhysicalMemory) {
        dumping_ = false;
        return {};
    }
    // A cut dump keeps dumping_ set, so 'y' and 'n' keep getting empty replies until 'P', 'Q' or a
    // set-up letter. dumpBlocks_ also counts blocks resent through 'n'.
    if (faults.stopAfterBlocks >= 0 && dumpBlocks_ >= faults.stopAfterBlocks) return {};
    ++dumpBlocks_;
    ++blocksSent;
    QByteArray b = loggerBlock(memory, blockIndex_);
    // Resends of the same block through 'n' also go out with a wrong check byte until badSumLeft_
    // runs out.
    if (blockIndex_ == faults.badSumBlock && badSumLeft_ > 0) {
        --badSumLeft_;
        b[kLoggerBlockData] = char(uint8_t(b[kLoggerBlockData]) ^ 0x5A);
    }
    if (blockIndex_ == faults.partialBlock && partialLeft_) {
        partialLeft_ = false;
        b.truncate(kPartialBlockBytes);
    }
    return b;
}

void LoggerMeter::finishBlock(int64_t nowMs) {
    // The letter and bytes are copied and the block state is cleared first, so receive can go
    // straight back to command mode whichever case runs.
    const char letter = blockLetter_;
    const QByteArray b = block_;
    blockLetter_ = 0;
    block_.clear();
    auto at = [&](int i) { return uint8_t(b[i]); };
    switch (letter) {
    case 'r':
        if (b.startsWith("tc")) {
            // Byte layout: "tc", 00, year, weekday (ignored), month, day, hour, minute, second,
            // all BCD. A bad nibble or an impossible date, such as month 13, leaves the clock as
            // it was. Whether the clock runs is kept.
            const auto y = fromBcd(at(3));
            const auto mo = fromBcd(at(5));
            const auto d = fromBcd(at(6));
            const auto h = fromBcd(at(7));
            const auto mi = fromBcd(at(8));
            const auto s = fromBcd(at(9));
            if (y && mo && d && h && mi && s) {
                const QDateTime t(QDate(2000 + *y, *mo, *d), QTime(*h, *mi, *s));
                if (t.isValid()) setClock(t, nowMs, clockRunning_);
            }
        }
        break;
    case 'e':
        if (b.startsWith("ra")) {
            // Erasing keeps the recording-interval bytes. A memory too short to hold them falls
            // back to the loggerMemoryImage defaults.
            const uint8_t mm = memory.size() > 14 ? uint8_t(memory[13]) : 0;
            const uint8_t ss = memory.size() > 14 ? uint8_t(memory[14]) : 2;
            memory = loggerMemoryImage({}, mm, ss);
        }
        break;
    case 'i':
        if (b.startsWith("nt")) pendingInterval_ = std::make_pair(at(2), at(3));
        break;
    case 'b':
        // The minutes come from the earlier 'i' block, while the seconds come from byte 3 of this
        // 'b' block. The 'i' block's own seconds byte is not used.
        if (b.startsWith("oot") && pendingInterval_ && memory.size() > 14) {
            memory[13] = char(pendingInterval_->first);
            memory[14] = char(at(3));
        }
        // Any 'b' block consumes the pending interval, so a 'b' without an 'i' before it changes
        // nothing.
        pendingInterval_.reset();
        break;
    default:
        break;
    }
}

std::optional<QByteArray> LoggerMeter::receive(char byte, int64_t nowMs) {
    if (blockLetter_ != 0 && nowMs - lastBlockByteMs_ > kBlockByteTimeoutMs) {
        // The host gave up in the middle of a block.
        blockLetter_ = 0;
        block_.clear();
    }
    // Inside a block every byte counts as data, even 'K' or 'A'. The empty reply rather than
    // nullopt keeps the real-time side from seeing it.
    if (blockLetter_ != 0) {
        block_.append(byte);
        lastBlockByteMs_ = nowMs;
        if (block_.size() < 10) return QByteArray();
        const char letter = blockLetter_;
        const bool query = letter == 't' && block_.startsWith('i');
        finishBlock(nowMs);
        // A 't' block beginning with 'i' is the clock query. Its reply is cut to clockReplySize
        // bytes, and a negative size sends nothing.
        if (query) return clockReply(nowMs).left(std::max(faults.clockReplySize, 0));
        return QByteArray();
    }
    switch (byte) {
    case 'P':
        // Each 'P' restarts from block 0 and re-arms the per-dump fault counters.
        dumping_ = !faults.silentDump;
        blockIndex_ = 0;
        dumpBlocks_ = 0;
        badSumLeft_ = faults.badSumTimes;
        partialLeft_ = true;
        return dumping_ ? sendBlock() : QByteArray();
    case 'y': {
        if (!dumping_) return QByteArray();
        ++blockIndex_;
        // Unpaced, every remaining block is sent in one reply until sendBlock returns empty,
        // either at the end of memory or at stopAfterBlocks.
        if (!faults.unpaced) return sendBlock();
        QByteArray rest;
        for (QByteArray b = sendBlock(); !b.isEmpty(); b = sendBlock()) {
            rest += b;
            ++blockIndex_;
        }
        return rest;
    }
    case 'n':
        return dumping_ ? sendBlock() : QByteArray();
    case 'Q':
        dumping_ = false;
        return QByteArray();
    case 'r':
    case 't':
    case 'e':
    case 'i':
    case 'b':
        // A set-up letter ends any dump. Letters other than handshakeLetter get a plain 'r' even
        // when a special reply is configured.
        dumping_ = false;
        blockLetter_ = byte;
        block_.clear();
        lastBlockByteMs_ = nowMs;
        if (faults.handshakeLetter == 0 || faults.handshakeLetter == byte)
            return faults.handshakeReply;
        return QByteArray(1, 'r');
    default:
        // nullopt means the byte is not a logger letter, and answer then treats it as a real-time
        // command.
        return std::nullopt;
    }
}

// ---- KavexSim ----

KavexSim::KavexSim() = default;

KavexSim::~KavexSim() {
    stop();
}

bool KavexSim::start() {
    // Checked before stop() so that a running meter is not torn down by a second start.
    if (serving_) {
        std::lock_guard lock(mutex_);
        error_ = QStringLiteral("the meter is already running");
        return false;
    }
    // Clears anything left from an earlier run, such as a thread whose serve loop ended on its
    // own.
    stop();
    auto fail = [this](const char* what) {
        // errno is read first because closeMaster's close call may overwrite it.
        const int err = errno;
        closeMaster();
        std::lock_guard lock(mutex_);
        error_ = QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                              QString::fromLocal8Bit(std::strerror(err)));
        return false;
    };
    QString slavePath;
    QString ptyError;
    const int fd = simpty::openRawMaster(slavePath, ptyError);
    if (fd < 0) {
        std::lock_guard lock(mutex_);
        error_ = ptyError;
        return false;
    }
    {
        // masterFd_ is guarded by writeMutex_ because writeAll and closeMaster use it.
        std::lock_guard lock(writeMutex_);
        masterFd_ = fd;
    }
    int pipeFds[2];
    // Non-blocking, so that wake never blocks and serve's drain loop stops when the pipe is empty.
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return fail("pipe");
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    {
        // Only the log, counters, path and error are reset. state_, fault_ and logger_ keep their
        // settings across restarts.
        std::lock_guard lock(mutex_);
        devicePath_ = slavePath;
        error_.clear();
        received_.clear();
        framesSent_ = 0;
    }
    stopRequested_ = false;
    // Set before the thread exists, so isRunning is true as soon as start returns.
    serving_ = true;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void KavexSim::stop() {
    if (thread_.joinable()) {
        // The wake byte breaks serve out of its poll, which may otherwise wait forever while a
        // host is present.
        stopRequested_ = true;
        wake();
        thread_.join();
    }
    // Closing happens after the join, so serve never uses a closed descriptor. The -1 checks let
    // stop be called repeatedly.
    closeMaster();
    for (int* fd : {&wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    serving_ = false;
}

bool KavexSim::isRunning() const {
    return serving_;
}

QString KavexSim::devicePath() const {
    std::lock_guard lock(mutex_);
    return devicePath_;
}

QString KavexSim::errorString() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void KavexSim::setState(const MeterState& s) {
    std::lock_guard lock(mutex_);
    state_ = s;
}

MeterState KavexSim::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void KavexSim::setReadings(const Channels& readings) {
    std::lock_guard lock(mutex_);
    takeReadings(state_, readings);
}

void KavexSim::setModel(int model) {
    std::lock_guard lock(mutex_);
    state_.model = model;
}

void KavexSim::setFault(Fault f) {
    std::lock_guard lock(mutex_);
    fault_ = f;
}

void KavexSim::setSeed(uint32_t seed) {
    std::lock_guard lock(mutex_);
    random_.seed(seed);
}

QByteArray KavexSim::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void KavexSim::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool KavexSim::waitForBytes(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // serve notifies under mutex_ after each byte. The predicate guards against spurious wake-ups,
    // and a negative timeout only checks once.
    return receivedChanged_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                     [&] { return received_.size() >= count; });
}

int KavexSim::framesSent() const {
    std::lock_guard lock(mutex_);
    return framesSent_;
}

void KavexSim::setLoggerMemory(const QByteArray& memory) {
    std::lock_guard lock(mutex_);
    logger_.memory = memory;
}

void KavexSim::setLoggerSets(const std::vector<LoggerSet>& sets) {
    // The image is built before the lock is taken, and setLoggerMemory takes that lock itself.
    setLoggerMemory(loggerMemoryImage(sets));
}

QByteArray KavexSim::loggerMemory() const {
    std::lock_guard lock(mutex_);
    return logger_.memory;
}

void KavexSim::setLoggerFaults(const LoggerFaults& faults) {
    std::lock_guard lock(mutex_);
    logger_.faults = faults;
}

void KavexSim::setMeterClock(const QDateTime& t, bool running) {
    std::lock_guard lock(mutex_);
    // The same steadyMs origin as serve's calls to receive, so the clock advances consistently
    // between the two threads.
    logger_.setClock(t, steadyMs(), running);
}

QDateTime KavexSim::meterClock() const {
    std::lock_guard lock(mutex_);
    return logger_.clock(steadyMs());
}

int KavexSim::loggerBlocksSent() const {
    std::lock_guard lock(mutex_);
    return logger_.blocksSent;
}

void KavexSim::closeMaster() {
    std::lock_guard lock(writeMutex_);
    if (masterFd_ >= 0) ::close(masterFd_);
    masterFd_ = -1;
}

void KavexSim::wake() {
    if (wakeWrite_ < 0) return;
    const char b = 1;
    // A failed write can only mean the pipe is already full, and then poll already sees it as
    // readable.
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &b, 1);
}

bool KavexSim::writeAll(const QByteArray& data) {
    std::lock_guard lock(writeMutex_);
    if (masterFd_ < 0) return false;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    qsizetype done = 0;
    // Partial writes continue from done. EAGAIN waits for POLLOUT within what is left of the
    // single deadline. Any other error, or the deadline passing, returns false and leaves the rest
    // unsent.
    while (done < data.size()) {
        const ssize_t n = ::write(masterFd_, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
                .count();
        if (left <= 0) return false;
        pollfd p{masterFd_, POLLOUT, 0};
        ::poll(&p, 1, int(left));
    }
    return true;
}

QByteArray KavexSim::answer(char byte) {
    // Silent still applies keys but skips the logger side entirely, so dumps and set-up blocks
    // never start.
    if (fault_ == Fault::Silent) {
        applyKey(state_, byte);
        return {};
    }
    // ---- Logger download and set-up ----
    // The logger's letters, and every byte of a set-up block, go to the logger side.
    if (auto reply = logger_.receive(byte, steadyMs())) return *reply;
    switch (byte) {
    case 'K':
        if (fault_ == Fault::NoModel) return QByteArray("KX-9\r", 5);
        if (fault_ == Fault::ShortIdentify) return identifyReply(state_.model).left(2);
        return identifyReply(state_.model);
    case 'A': {
        QByteArray frame = realTimeFrame(state_);
        if (fault_ == Fault::BadEnd) frame[kFrameSize - 1] = char(kBadEnd);
        if (fault_ == Fault::Garbage) {
            // Never 0x02: the noise must not look like the start of a frame.
            std::uniform_int_distribution<int> count(1, 8);
            // Starting at 3 also keeps 0x00 and 0x01 out of the noise. Each frame gets 1 to 8
            // noise bytes drawn from random_, which setSeed makes repeatable.
            std::uniform_int_distribution<int> value(3, 255);
            QByteArray noise;
            for (int i = count(random_); i > 0; --i)
                noise.append(char(value(random_)));
            frame.prepend(noise);
        }
        // Counted whatever fault alters the frame.
        ++framesSent_;
        return frame;
    }
    default:
        applyKey(state_, byte);
        return {};
    }
}

void KavexSim::serve() {
    bool hostPresent = true;
    // Copied once, since masterFd_ is closed only after this thread has been joined.
    const int master = masterFd_;
    while (!stopRequested_) {
        // When no host is present the master entry is -1, which poll ignores. The 20 ms timeout
        // then drives the probe below.
        pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {hostPresent ? master : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, hostPresent ? -1 : kHostAbsentPollMs);
        // Any poll error other than EINTR ends serving, and isRunning then turns false.
        if (ready < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        // POLLHUP and POLLERR also lead into the read, whose 0 or error result marks the host as
        // gone.
        if (hostPresent && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[256];
            for (;;) {
                // The loop ends on EAGAIN only when the master is non-blocking. Otherwise it would
                // sit in read here.
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    for (ssize_t i = 0; i < n; ++i) {
                        QByteArray reply;
                        {
                            // Logging and answering happen under one lock so setters apply between
                            // bytes. The write happens outside the lock so a slow host does not
                            // block the setters.
                            std::lock_guard lock(mutex_);
                            received_.append(buf[i]);
                            receivedChanged_.notify_all();
                            reply = answer(buf[i]);
                        }
                        // Block by block: an unpaced dump is long, and each piece gets the
                        // write time of its own.
                        for (qsizetype at = 0; at < reply.size(); at += kLoggerBlockSize)
                            if (!writeAll(reply.mid(at, kLoggerBlockSize))) break;
                    }
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // EIO: the last host closed the device.
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) hostPresent = false;
                break;
            }
        } else if (!hostPresent) {
            pollfd probe{master, POLLIN, 0};
            // A zero-timeout probe: once the master stops reporting a hang-up, a host has reopened
            // the device.
            if (::poll(&probe, 1, 0) >= 0 && !(probe.revents & POLLHUP)) hostPresent = true;
        }
    }
    // Also reached on a poll error, so a later start can tell the thread is finished.
    serving_ = false;
}

} // namespace kavexsim

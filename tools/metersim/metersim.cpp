/*
 * Simulates the meter's side of its serial protocol on a pseudo-terminal. Free functions encode
 * the parts of a frame: BCD fields, type nibbles, the status byte, four-byte reading records, and
 * a logger memory of header and reading records closed by an end record. HostFrameParser pulls
 * complete host frames out of a byte stream. MeterSim owns the pty master and one serve thread.
 * That thread polls a wake-up pipe and the master, passes each host frame to handleHostFrame, and
 * sends reading frames on a schedule while streaming. Setters called from other threads change
 * state under mutex_ and call wake() so the poll timeout is recomputed. Every outgoing frame
 * passes through shapeFrame, where the chosen Fault may change it or drop it, and then through
 * writeAll under writeMutex_.
 */
#include "tools/metersim/metersim.h"

#include "tools/ptymaster.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace metersim {

namespace {

QByteArray bytes(std::initializer_list<uint8_t> list) {
    QByteArray out;
    out.reserve(int(list.size()));
    for (uint8_t b : list)
        out.append(char(b));
    return out;
}

// QByteArray::at returns char, which may be signed. Converting to uint8_t lets the byte compare
// correctly with kEndByte and the command constants.
uint8_t at(const QByteArray& a, int i) {
    return uint8_t(a.at(i));
}

// The header shared by the status reply and the reading frame (bytes 0..7).
QByteArray header(uint8_t command, const MeterConfig& c) {
    // T1 and T2 share one byte and T3 and T4 the next, each with the lower channel in the low
    // nibble. Seconds come before minutes, both in BCD.
    return bytes({kStartByte, command, 0x01, typeByte(c.types[0], c.types[1]),
                  typeByte(c.types[2], c.types[3]), c.status, toBcd(c.intervalSec),
                  toBcd(c.intervalMin)});
}

// How long the reader keeps the start of a frame that is not completed: at 9600 baud a whole
// host frame takes about 10 ms, so anything older is a remnant.
constexpr int kPartialFrameMs = 250;
// While no host has the device open the master reports a hang-up on every poll; look again at
// this pace instead of spinning.
constexpr int kHostAbsentPollMs = 20;
constexpr int kWriteTimeoutMs = 200;
constexpr int kDisconnectLingerMs = 100;

} // namespace

// ---- Encoding ----

uint8_t toBcd(int value) {
    // Values are clamped first, so 47 gives 0x47, 120 gives 0x99 and -3 gives 0x00.
    value = std::clamp(value, 0, 99);
    return uint8_t((value / 10) << 4 | (value % 10));
}

// A nibble above 9 gives -1, so 0x4A yields -1. The config handler uses this to refuse a malformed
// interval.
int fromBcd(uint8_t byte) {
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    if (high > 9 || low > 9) return -1;
    return high * 10 + low;
}

// Only the low four bits of each type count, so typeByte(1, 2) is 0x21.
uint8_t typeByte(uint8_t low, uint8_t high) {
    return uint8_t((high & 0x0F) << 4 | (low & 0x0F));
}

// Worked example: 2 channels, common type and typeMax 6 give 0x40 | 0x10 | 0x06 = 0x56.
// Out-of-range arguments are clamped rather than refused.
uint8_t statusByte(int channels, bool commonType, int typeMax) {
    channels = std::clamp(channels, 1, 4);
    typeMax = std::clamp(typeMax, 0, 15);
    return uint8_t((commonType ? 0x40 : 0) | (channels - 1) << 4 | typeMax);
}

// This reverses statusByte for bits 4 and 5 only: 0x56 gives 2 and ignores bit 6 and the low
// nibble.
int channelsOf(uint8_t status) {
    return ((status >> 4) & 0x03) + 1;
}

QByteArray overloadRecord(bool negative) {
    return bytes({0x00, 0x00, uint8_t(negative ? 0x30 : 0x20), 0x00});
}

// NaN has no sign to keep, so it is sent as a positive overload.
QByteArray encodeRecord(double celsius) {
    if (std::isnan(celsius)) return overloadRecord(false);
    const bool negative = celsius < 0;
    const double magnitude = std::fabs(celsius);
    // 9999.999 is the largest the digits hold; std::llround of an infinity is undefined, so the
    // range test comes first.
    if (!(magnitude < 9999.9995)) return overloadRecord(negative);
    // Worked example: 23.456 gives milli 23456, whole 23 and frac 456. The bytes come out as 0x34
    // (units 3, tenths 4), 0x02 (hundreds 0, tens 2), 0x00, and 0x56 (hundredths 5, thousandths
    // 6).
    const long long milli = std::llround(magnitude * 1000.0);
    const int whole = int(milli / 1000);
    const int frac = int(milli % 1000);
    const int thousands = whole / 1000;
    const int hundreds = whole / 100 % 10;
    const int tens = whole / 10 % 10;
    const int units = whole % 10;
    const int tenths = frac / 100;
    const int hundredths = frac / 10 % 10;
    const int thousandths = frac % 10;
    // A value such as -0.0004 rounds to zero milli-degrees. It is then sent without the sign bit,
    // so it never reads as negative zero.
    const bool sign = negative && milli != 0;
    return bytes({uint8_t(units << 4 | tenths), uint8_t(hundreds << 4 | tens),
                  uint8_t((sign ? 0x10 : 0x00) | thousands),
                  uint8_t(hundredths << 4 | thousandths)});
}

QByteArray encodeRecord(const Reading& reading) {
    switch (reading.overload) {
    case Overload::Positive:
        return overloadRecord(false);
    case Overload::Negative:
        return overloadRecord(true);
    case Overload::None:
        break;
    }
    return encodeRecord(reading.celsius);
}

// All four records are always sent, whatever channel count the status declares.
QByteArray readingFrame(const MeterConfig& config, const Readings& readings) {
    QByteArray frame = header(kCmdReading, config);
    for (const Reading& r : readings)
        frame.append(encodeRecord(r));
    frame.append(char(kEndByte));
    return frame;
}

QByteArray statusReply(const MeterConfig& config) {
    QByteArray frame = header(kCmdStatus, config);
    frame.append(char(kEndByte));
    return frame;
}

// The program never looks past the command of an acknowledge frame; 0x00 is as good as any.
QByteArray acknowledgeFrame() {
    return bytes({kStartByte, kCmdAcknowledge, 0x01, 0x00, kEndByte});
}

QByteArray requestFrame() {
    return bytes({kStartByte, kCmdRequest, 0x01, 0x10, kEndByte});
}

QByteArray answerFrame() {
    return bytes({kStartByte, kCmdAnswer, 0x01, 0x31, kEndByte});
}

// statusFill goes in the slot where the meter's own frames carry the status byte. The interval is
// clamped to 0..99 by toBcd.
QByteArray configurationFrame(const Types& t, uint8_t statusFill, int sec, int min) {
    return bytes({kStartByte, kCmdConfig, 0x01, typeByte(t[0], t[1]), typeByte(t[2], t[3]),
                  statusFill, toBcd(sec), toBcd(min), kEndByte});
}

QByteArray loggerRequestFrame() {
    return bytes({kStartByte, kCmdLoggerRequest, 0x10, kEndByte});
}

// ---- Logger memory ----

std::array<uint8_t, 3> loggerValue(const Reading& reading) {
    constexpr std::array<uint8_t, 3> plusOL{0xFF, 0x7F, 0xFF};
    constexpr std::array<uint8_t, 3> minusOL{0xFF, 0xFF, 0xFF};
    switch (reading.overload) {
    case Overload::Positive:
        return plusOL;
    case Overload::Negative:
        return minusOL;
    case Overload::None:
        break;
    }
    // The value is stored in tenths of a degree. Worked example: -12.3 gives t = -123, magnitude
    // 0x7B, so the bytes are {0x7B, 0x80, 0x00}, with the sign in the top bit of the second byte.
    const double tenths = reading.celsius * 10.0;
    if (std::isnan(tenths)) return plusOL;
    // 32767 tenths is the largest magnitude; std::llround of an infinity is undefined, so the
    // range test comes first.
    if (!(std::fabs(tenths) < 32767.5)) return tenths < 0 ? minusOL : plusOL;
    const long long t = std::llround(tenths);
    const int magnitude = int(t < 0 ? -t : t);
    const bool negative = t < 0;
    return {uint8_t(magnitude & 0xFF), uint8_t((negative ? 0x80 : 0x00) | (magnitude >> 8)), 0x00};
}

// The start time goes in as seconds, minutes and hours, then day, month and the two-digit year,
// all in BCD. kLoggerRecordSize - 2 zero bytes follow.
QByteArray loggerHeader(const LoggerSet& set) {
    const QDate d = set.start.date();
    const QTime t = set.start.time();
    QByteArray out =
        bytes({typeByte(set.types[0], set.types[1]), typeByte(set.types[2], set.types[3]),
               set.status, toBcd(set.intervalSec), toBcd(set.intervalMin), kLoggerHeaderMark,
               typeByte(set.units[0], set.units[1]), typeByte(set.units[2], set.units[3]),
               toBcd(t.second()), toBcd(t.minute()), toBcd(t.hour()), toBcd(d.day())});
    out += bytes({toBcd(d.month()), toBcd(d.year() % 100)});
    out += QByteArray(kLoggerRecordSize - 2, '\0');
    return out;
}

QByteArray loggerReadingRecord(const Readings& r) {
    const auto t1 = loggerValue(r[0]);
    const auto t2 = loggerValue(r[1]);
    const auto t3 = loggerValue(r[2]);
    const auto t4 = loggerValue(r[3]);
    // The extra byte sits after the value for T1 and T3, before it for T2 and T4.
    return bytes(
        {t1[0], t1[1], t1[2], t2[2], t2[0], t2[1], t3[0], t3[1], t3[2], t4[2], t4[0], t4[1]});
}

QByteArray loggerEndRecord() {
    return QByteArray(kLoggerRecordSize, char(kLoggerEndByte));
}

// Each set contributes its header followed by its records. One end record closes the whole memory,
// so an empty list yields the end record alone.
QByteArray loggerMemory(const QList<LoggerSet>& sets) {
    QByteArray out;
    for (const LoggerSet& set : sets) {
        out += loggerHeader(set);
        for (const Readings& r : set.records)
            out += loggerReadingRecord(r);
    }
    out += loggerEndRecord();
    return out;
}

// ---- Host frame reader ----

int HostFrameParser::frameLength(uint8_t command) {
    // Returning 0 for any other command makes next() drop that start byte and search again.
    switch (command) {
    case kCmdRequest:
        return kRequestFrameSize;
    case kCmdAnswer:
        return kAnswerFrameSize;
    case kCmdConfig:
        return kConfigFrameSize;
    case kCmdLoggerRequest:
        return kLoggerRequestSize;
    default:
        return 0;
    }
}

void HostFrameParser::feed(const QByteArray& bytes) {
    buffer_.append(bytes);
}

// Bytes before a start byte are discarded and counted in skipped_. A lone start byte is kept until
// its command byte arrives. A candidate with the wrong end byte loses only its start byte, so a
// real frame that begins inside it is still found. Example: junk, then a request with a bad end
// byte, then a good request gives only the good one.
std::optional<QByteArray> HostFrameParser::next() {
    for (;;) {
        const int start = buffer_.indexOf(char(kStartByte));
        if (start < 0) {
            skipped_ += int(buffer_.size());
            buffer_.clear();
            return std::nullopt;
        }
        skipped_ += start;
        buffer_.remove(0, start);
        if (buffer_.size() < 2) return std::nullopt;
        const int length = frameLength(at(buffer_, 1));
        if (length == 0) {
            ++skipped_;
            buffer_.remove(0, 1);
            continue;
        }
        if (buffer_.size() < length) return std::nullopt;
        if (at(buffer_, length - 1) != kEndByte) {
            ++skipped_;
            buffer_.remove(0, 1);
            continue;
        }
        QByteArray frame = buffer_.left(length);
        buffer_.remove(0, length);
        return frame;
    }
}

// serve calls this when a partial frame has sat unfinished for too long; its bytes count as
// skipped.
void HostFrameParser::dropPending() {
    skipped_ += int(buffer_.size());
    buffer_.clear();
}

// ---- MeterSim ----

MeterSim::MeterSim() = default;

MeterSim::~MeterSim() {
    stop();
}

// The lambda reads errno first, because closeMaster may change it before the message is built.
bool MeterSim::start() {
    if (serving_) {
        std::lock_guard lock(mutex_);
        error_ = QStringLiteral("the meter is already running");
        return false;
    }
    stop(); // what a Disconnect fault left behind
    auto fail = [this](const char* what) {
        const int err = errno;
        closeMaster();
        std::lock_guard lock(mutex_);
        error_ = QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                              QString::fromLocal8Bit(std::strerror(err)));
        return false;
    };

    QString slavePath;
    QString ptyError;
    // On failure ptyError carries the reason, and nothing has been opened that needs closing.
    const int fd = simpty::openRawMaster(slavePath, ptyError);
    if (fd < 0) {
        std::lock_guard lock(mutex_);
        error_ = ptyError;
        return false;
    }
    {
        // writeAll reads masterFd_ under writeMutex_, so it is published under that lock.
        std::lock_guard lock(writeMutex_);
        masterFd_ = fd;
    }

    int pipeFds[2];
    // The pipe is non-blocking, so wake() never stalls a setter and serve can read it until it is
    // empty.
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return fail("pipe");
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];

    {
        // Each start begins with an empty frame log, zero counters and streaming off; the host
        // must ask again.
        std::lock_guard lock(mutex_);
        devicePath_ = slavePath;
        error_.clear();
        streaming_ = false;
        received_.clear();
        framesSent_ = 0;
        dumpsSent_ = 0;
        framesSinceFault_ = 0;
    }
    // The flags are set before the thread exists, so serve never sees a stale stop request, and
    // isRunning is true as soon as start returns.
    stopRequested_ = false;
    connected_ = true;
    serving_ = true;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void MeterSim::stop() {
    // The wake-up makes poll return at once instead of waiting out its timeout. Joining before
    // anything is closed keeps serve from polling or writing to a closed descriptor.
    if (thread_.joinable()) {
        stopRequested_ = true;
        wake();
        thread_.join();
    }
    closeMaster();
    for (int* fd : {&wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    std::lock_guard lock(mutex_);
    streaming_ = false;
}

bool MeterSim::isRunning() const {
    return serving_;
}

bool MeterSim::isConnected() const {
    return connected_;
}

QString MeterSim::devicePath() const {
    std::lock_guard lock(mutex_);
    return devicePath_;
}

QString MeterSim::errorString() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Holding writeMutex_ keeps any writeAll from using the descriptor while it closes. connected_
// drops in the same step, and main's watch timer reads it.
void MeterSim::closeMaster() {
    std::lock_guard lock(writeMutex_);
    connected_ = false;
    if (masterFd_ >= 0) ::close(masterFd_);
    masterFd_ = -1;
}

void MeterSim::wake() {
    // If the pipe is already closed (wakeWrite_ is -1), nothing is written.
    if (wakeWrite_ < 0) return;
    const char b = 1;
    // A full pipe already holds a wake-up; nothing is lost when this write fails.
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &b, 1);
}

// -- state --

void MeterSim::setConfig(const MeterConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
    // Both interval fields are clamped to 0..99, the range toBcd can encode.
    config_.intervalMin = std::clamp(config_.intervalMin, 0, 99);
    config_.intervalSec = std::clamp(config_.intervalSec, 0, 99);
}

MeterConfig MeterSim::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void MeterSim::setTypes(const Types& types) {
    std::lock_guard lock(mutex_);
    config_.types = types;
}

void MeterSim::setType(int channel, uint8_t type) {
    if (channel < 0 || channel > 3) return;
    std::lock_guard lock(mutex_);
    config_.types[std::size_t(channel)] = type;
}

Types MeterSim::types() const {
    std::lock_guard lock(mutex_);
    return config_.types;
}

void MeterSim::setStatus(uint8_t status) {
    std::lock_guard lock(mutex_);
    config_.status = status;
}

uint8_t MeterSim::status() const {
    std::lock_guard lock(mutex_);
    return config_.status;
}

void MeterSim::setMeterInterval(int min, int sec) {
    std::lock_guard lock(mutex_);
    config_.intervalMin = std::clamp(min, 0, 99);
    config_.intervalSec = std::clamp(sec, 0, 99);
}

void MeterSim::setReading(int channel, const Reading& reading) {
    if (channel < 0 || channel > 3) return;
    std::lock_guard lock(mutex_);
    readings_[std::size_t(channel)] = reading;
}

void MeterSim::setReadings(const Readings& readings) {
    std::lock_guard lock(mutex_);
    readings_ = readings;
}

Readings MeterSim::readings() const {
    std::lock_guard lock(mutex_);
    return readings_;
}

// This is the same frame serve would stream at this moment.
QByteArray MeterSim::currentReadingFrame() const {
    std::lock_guard lock(mutex_);
    return readingFrame(config_, readings_);
}

// -- logger memory --

void MeterSim::setLoggerMemory(const QByteArray& memory) {
    std::lock_guard lock(mutex_);
    loggerMemory_ = memory;
}

void MeterSim::setLoggerSets(const QList<LoggerSet>& sets) {
    setLoggerMemory(metersim::loggerMemory(sets));
}

QByteArray MeterSim::loggerMemory() const {
    std::lock_guard lock(mutex_);
    return loggerMemory_;
}

// The dump is the start byte followed by the logger memory, the same as the reply to a logger
// request.
QByteArray MeterSim::loggerDump() const {
    std::lock_guard lock(mutex_);
    return char(kStartByte) + loggerMemory_;
}

void MeterSim::setDumpRate(int bytesPerSecond) {
    std::lock_guard lock(mutex_);
    // A negative rate counts as 0, which sends the dump unpaced.
    dumpRate_ = std::max(bytesPerSecond, 0);
}

int MeterSim::dumpRate() const {
    std::lock_guard lock(mutex_);
    return dumpRate_;
}

int MeterSim::dumpsSent() const {
    std::lock_guard lock(mutex_);
    return dumpsSent_;
}

// -- behaviour --

void MeterSim::setFrameIntervalMs(int ms) {
    {
        std::lock_guard lock(mutex_);
        const int old = frameIntervalMs_;
        frameIntervalMs_ = std::max(ms, 1);
        // Keep the phase of a running cycle but let a shorter interval take effect now rather
        // than after the old, longer wait.
        if (streaming_) nextFrameAt_ += std::chrono::milliseconds(frameIntervalMs_ - old);
    }
    // The wake-up lets serve recompute its poll timeout with the new schedule.
    wake();
}

int MeterSim::frameIntervalMs() const {
    std::lock_guard lock(mutex_);
    return frameIntervalMs_;
}

void MeterSim::setRequestAnswer(RequestAnswer answer) {
    std::lock_guard lock(mutex_);
    requestAnswer_ = answer;
}

void MeterSim::setIgnoreConfigTypes(bool ignore) {
    std::lock_guard lock(mutex_);
    ignoreConfigTypes_ = ignore;
}

void MeterSim::setIgnoreConfigInterval(bool ignore) {
    std::lock_guard lock(mutex_);
    ignoreConfigInterval_ = ignore;
}

void MeterSim::setStreaming(bool on) {
    {
        std::lock_guard lock(mutex_);
        // The phase restarts only when streaming goes from off to on, so calling this again while
        // on keeps the current cycle.
        if (on && !streaming_)
            nextFrameAt_ = SteadyClock::now() + std::chrono::milliseconds(frameIntervalMs_);
        streaming_ = on;
    }
    wake();
}

bool MeterSim::isStreaming() const {
    std::lock_guard lock(mutex_);
    return streaming_;
}

void MeterSim::setFault(Fault fault) {
    {
        std::lock_guard lock(mutex_);
        fault_ = fault;
        // The count for disconnect-after restarts whenever a fault is chosen.
        framesSinceFault_ = 0;
    }
    wake();
}

Fault MeterSim::fault() const {
    std::lock_guard lock(mutex_);
    return fault_;
}

void MeterSim::setCutLength(int bytes) {
    std::lock_guard lock(mutex_);
    cutLength_ = std::max(bytes, 0);
}

int MeterSim::cutLength() const {
    std::lock_guard lock(mutex_);
    return cutLength_;
}

void MeterSim::setDisconnectAfterFrames(int frames) {
    {
        std::lock_guard lock(mutex_);
        disconnectAfter_ = std::max(frames, 0);
    }
    wake();
}

void MeterSim::setSeed(uint32_t seed) {
    std::lock_guard lock(mutex_);
    random_.seed(seed);
}

// Callers must hold mutex_. With disconnectAfter 0, this is true before any frame has been sent.
bool MeterSim::disconnectDue() const {
    return fault_ == Fault::Disconnect && framesSinceFault_ >= disconnectAfter_;
}

// -- log --

QList<QByteArray> MeterSim::receivedFrames() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void MeterSim::clearReceivedFrames() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool MeterSim::waitForFrames(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // handleHostFrame notifies framesChanged_. The predicate is checked again after every wake-up,
    // and a negative timeout means no wait at all.
    return framesChanged_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                   [&] { return received_.size() >= count; });
}

int MeterSim::framesSent() const {
    std::lock_guard lock(mutex_);
    return framesSent_;
}

// -- I/O --

bool MeterSim::sendRaw(const QByteArray& bytes) {
    // Raw bytes skip shapeFrame and countSent, so faults and counters do not touch them.
    return writeAll(bytes);
}

// All of data must go out within kWriteTimeoutMs in total. On a full pty the loop polls for
// POLLOUT until the deadline, so false can mean part of the data was written.
bool MeterSim::writeAll(const QByteArray& data) {
    std::lock_guard lock(writeMutex_);
    if (masterFd_ < 0) return false;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    qsizetype done = 0;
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

bool MeterSim::shapeFrame(QByteArray& out, bool isRequestAnswer) {
    {
        std::lock_guard lock(mutex_);
        // mutex_ stays held for the whole switch because random_, cutLength_ and fault_ are shared
        // with the setters.
        switch (fault_) {
        case Fault::None:
            break;
        case Fault::Disconnect:
            if (disconnectDue()) return false; // the line is about to go: nothing more goes out
            break;
        case Fault::Silent:
            return false;
        case Fault::Garbage: {
            // Never 0xAA: the noise must not look like the start of a frame.
            std::uniform_int_distribution<int> count(1, 8);
            std::uniform_int_distribution<int> value(0, 254);
            QByteArray noise;
            // Take 1 to 8 bytes from 0..254 and bump values at or above kStartByte by one. The
            // noise then covers every byte value except kStartByte.
            for (int i = count(random_); i > 0; --i) {
                int v = value(random_);
                if (v >= kStartByte) ++v;
                noise.append(char(v));
            }
            out.prepend(noise);
            break;
        }
        case Fault::BadEndByte:
            // Only the last byte is replaced; the rest of the frame is untouched.
            out[out.size() - 1] = char(kBadEndByte);
            break;
        case Fault::CutFrame:
            // A cut longer than the frame leaves it whole, and 0 sends nothing.
            out.truncate(cutLength_);
            break;
        case Fault::ShortAnswer:
            // Only answers to a request frame are shortened; reading frames and acknowledgements
            // keep their length.
            if (isRequestAnswer) out.truncate(5);
            break;
        }
    }
    return true;
}

void MeterSim::countSent() {
    std::lock_guard lock(mutex_);
    ++framesSent_;
    ++framesSinceFault_;
    // lastSentAt_ sets when a due disconnect closes the line.
    lastSentAt_ = SteadyClock::now();
}

void MeterSim::sendFrame(const QByteArray& frame, bool isRequestAnswer) {
    QByteArray out = frame;
    if (!shapeFrame(out, isRequestAnswer)) return;
    // countSent runs whatever writeAll returns, so a frame that did not get out still counts
    // toward disconnect-after.
    writeAll(out);
    countSent();
}

void MeterSim::sendDump(const QByteArray& dump) {
    QByteArray out = dump;
    // The whole dump is shaped as one frame. Garbage goes in front once, a cut keeps only its
    // first bytes, and a bad end byte replaces its last byte.
    if (!shapeFrame(out, false)) return;
    const int rate = dumpRate();
    // Paced in slices of about 20 ms; unpaced in pieces the pty takes without a long block, so
    // a stop is noticed between them.
    const qsizetype slice = rate > 0 ? std::max(1, rate / 50) : 1024;
    auto due = SteadyClock::now();
    for (qsizetype done = 0; done < out.size(); done += slice) {
        if (rate > 0 && done > 0) {
            due += std::chrono::microseconds(slice * 1000000 / rate);
            // Sleeping at most 20 ms at a time keeps a stop request from waiting on a long slice.
            while (!stopRequested_ && SteadyClock::now() < due)
                std::this_thread::sleep_for(std::min<SteadyClock::duration>(
                    due - SteadyClock::now(), std::chrono::milliseconds(20)));
        }
        // A host that stopped reading (or went away) ends the dump where it stands.
        if (stopRequested_ || !writeAll(out.mid(done, slice))) {
            // A dump that ends early still counts as a sent frame, but it does not count in
            // dumpsSent_.
            countSent();
            return;
        }
    }
    countSent();
    std::lock_guard lock(mutex_);
    ++dumpsSent_;
}

void MeterSim::handleHostFrame(const QByteArray& frame) {
    // The parser only passes on frames whose command frameLength knows, so the byte offsets below
    // exist for each case.
    const uint8_t command = at(frame, 1);
    QByteArray reply;
    QByteArray dump;
    bool isRequestAnswer = false;
    {
        std::lock_guard lock(mutex_);
        received_.append(frame);
        framesChanged_.notify_all();
        // A frame that arrives while already streaming does not move the phase of the running
        // cycle.
        auto startStreaming = [this] {
            if (streaming_) return;
            streaming_ = true;
            nextFrameAt_ = SteadyClock::now() + std::chrono::milliseconds(frameIntervalMs_);
        };
        switch (command) {
        case kCmdRequest:
            reply = requestAnswer_ == RequestAnswer::StatusReply ? statusReply(config_)
                                                                 : readingFrame(config_, readings_);
            isRequestAnswer = true;
            break;
        case kCmdAnswer:
            startStreaming();
            break;
        case kCmdConfig: {
            if (!ignoreConfigTypes_) {
                const uint8_t t12 = at(frame, 3);
                const uint8_t t34 = at(frame, 4);
                // The low nibble holds the lower channel, so a byte 0x21 gives T1 = 1 and T2 = 2.
                config_.types = {uint8_t(t12 & 0x0F), uint8_t(t12 >> 4), uint8_t(t34 & 0x0F),
                                 uint8_t(t34 >> 4)};
            }
            const int sec = fromBcd(at(frame, 6));
            const int min = fromBcd(at(frame, 7));
            // An interval that is not valid BCD or is above 59 is left as it was. The frame is
            // still acknowledged and streaming still starts.
            if (!ignoreConfigInterval_ && sec >= 0 && sec <= 59 && min >= 0 && min <= 59) {
                config_.intervalSec = sec;
                config_.intervalMin = min;
            }
            reply = acknowledgeFrame();
            startStreaming();
            break;
        }
        case kCmdLoggerRequest:
            // Only the copy is made under the lock; sending it can take seconds and happens after
            // the lock is released.
            dump = char(kStartByte) + loggerMemory_;
            break;
        default:
            break;
        }
    }
    if (!reply.isEmpty()) sendFrame(reply, isRequestAnswer);
    if (!dump.isEmpty()) sendDump(dump);
}

void MeterSim::serve() {
    HostFrameParser parser;
    auto lastArrival = SteadyClock::now();
    bool hostPresent = true;
    const int master = masterFd_; // only this thread closes it while serving

    while (!stopRequested_) {
        const auto now = SteadyClock::now();
        int timeout = -1;
        // timeout ends up as the nearest of all pending deadlines. Left at -1, poll waits until a
        // wake-up or host data.
        auto shorten = [&](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
        {
            std::lock_guard lock(mutex_);
            if (disconnectDue()) {
                // Closing the master makes the kernel throw away what the host has not read
                // yet, so the line goes a moment after the last frame, as a cable pulled
                // between two frames would.
                const auto at = framesSinceFault_ > 0
                                    ? lastSentAt_ + std::chrono::milliseconds(kDisconnectLingerMs)
                                    : now;
                if (now >= at) break;
                shorten(int(std::chrono::ceil<std::chrono::milliseconds>(at - now).count()));
            }
            if (streaming_) {
                // An overdue frame gives a wait of 0, so poll returns at once and the frame goes
                // out below.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextFrameAt_ - now);
                shorten(int(std::max<long long>(wait.count(), 0)));
            }
        }
        if (parser.pendingBytes() > 0) {
            const auto age =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - lastArrival).count();
            // Worked example: 100 ms after the last byte of a partial frame, poll waits at most
            // 150 ms more before the partial frame is dropped.
            shorten(int(std::max<long long>(kPartialFrameMs - age, 0)));
        }
        if (!hostPresent) shorten(kHostAbsentPollMs);

        // poll ignores a negative descriptor. While no host is present only the pipe is watched,
        // and the timeout re-checks every kHostAbsentPollMs.
        pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {hostPresent ? master : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        // An EINTR falls through, so the rest of the loop still runs before the next poll.
        if (ready < 0 && errno != EINTR) break;

        if (fds[0].revents & POLLIN) {
            char drain[64];
            // The pipe is read until it is empty, so many wake-ups cost a single loop pass.
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }

        // A hang-up or error also leads to a read, so the read reports it and marks the host as
        // gone.
        if (hostPresent && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[256];
            for (;;) {
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    parser.feed(QByteArray(buf, int(n)));
                    lastArrival = SteadyClock::now();
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // EIO: the last host closed the device.
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) hostPresent = false;
                break;
            }
            // Frames are handled in the order they arrived. A reply is written from this thread
            // before the next frame is parsed.
            while (auto frame = parser.next())
                handleHostFrame(*frame);
        } else if (!hostPresent) {
            pollfd probe{master, POLLIN, 0};
            // The master stops reporting POLLHUP once a host opens the slave again, and only then
            // is the host treated as present.
            if (::poll(&probe, 1, 0) >= 0 && !(probe.revents & POLLHUP)) hostPresent = true;
        }

        if (parser.pendingBytes() > 0 &&
            SteadyClock::now() - lastArrival >= std::chrono::milliseconds(kPartialFrameMs))
            parser.dropPending();

        // Reading frames that are due. After a long stall (a suspended process) the cycle
        // restarts from now instead of sending a burst of frames.
        QByteArray frame;
        {
            std::lock_guard lock(mutex_);
            const auto t = SteadyClock::now();
            if (streaming_ && t >= nextFrameAt_) {
                const auto interval = std::chrono::milliseconds(frameIntervalMs_);
                nextFrameAt_ += interval;
                // Worked example: with a 1000 ms interval and a frame 10 s overdue, adding one
                // interval still lies in the past. The next frame is then set for now + 1000 ms,
                // so one frame goes out instead of ten.
                if (nextFrameAt_ <= t) nextFrameAt_ = t + interval;
                // With no host the schedule still advances, but nothing is written.
                if (hostPresent) frame = readingFrame(config_, readings_);
            }
        }
        if (!frame.isEmpty()) sendFrame(frame);
    }

    std::lock_guard lock(mutex_);
    // A stop request or a poll error leaves the master open for stop() to close. Only a due
    // Disconnect closes it from this thread.
    if (disconnectDue()) {
        streaming_ = false;
        // Closing the master hangs the slave up; the host's reads then fail and its device node
        // disappears. The lock order (mutex_, then writeMutex_) is the same everywhere. The
        // flags drop first so a host that sees the hang-up finds the meter gone.
        serving_ = false;
        closeMaster();
    }
    serving_ = false;
}

} // namespace metersim

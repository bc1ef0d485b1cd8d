#include "platform/clock.h"
#include "platform/mscomm.h"
#include "platform/serialport.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using plat::MSComm;
using plat::OpenResult;
using plat::SerialPort;

// The far end of a pseudo-terminal: what the meter (or its cable) would be.
class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slave_ = QString::fromLocal8Bit(::ptsname(master_));
    }
    ~Pty() { closeMaster(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.isEmpty(); }
    const QString& slave() const { return slave_; }
    // Pulls the cable.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    void send(const QByteArray& bytes) {
        ASSERT_EQ(::write(master_, bytes.constData(), bytes.size()), bytes.size());
    }
    // What the port sent, until n bytes came or the time ran out.
    QByteArray receive(qsizetype n, std::chrono::milliseconds limit = 1000ms) {
        QByteArray got;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (got.size() < n && std::chrono::steady_clock::now() < until) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
            char buf[4096];
            const ssize_t r = ::read(master_, buf, sizeof buf);
            if (r > 0) got.append(buf, r);
        }
        return got;
    }
    // Bytes the port sent, without waiting.
    QByteArray pending() { return receive(1 << 20, 30ms); }

private:
    int master_ = -1;
    QString slave_;
};

// Waits in real time without processing events (the reader thread is what must act).
bool within(std::chrono::milliseconds limit, const std::function<bool()>& cond) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Descriptors of this process open on the device at path.
int descriptorsOn(const QString& path) {
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        if (target == path || target.startsWith(path + QStringLiteral(" "))) ++n;
    }
    return n;
}

QByteArray allByteValues() {
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    return b;
}

// Sets or unsets METER_PORTS for one test and restores it afterwards.
class PortsEnv {
public:
    PortsEnv()
        : had_(qEnvironmentVariableIsSet("METER_PORTS"))
        , old_(qgetenv("METER_PORTS")) {}
    ~PortsEnv() {
        if (had_)
            qputenv("METER_PORTS", old_);
        else
            qunsetenv("METER_PORTS");
    }
    void set(const QString& v) { qputenv("METER_PORTS", v.toUtf8()); }
    void unset() { qunsetenv("METER_PORTS"); }

private:
    bool had_;
    QByteArray old_;
};

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }
    void openPort() { ASSERT_EQ(port.open(pty.slave()), OpenResult::Ok); }
    Pty pty;
    SerialPort port;
};

TEST_F(SerialPortTest, CarriesEveryByteValueBothWays) {
    openPort();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.devicePath(), pty.slave());
    const QByteArray all = allByteValues();

    pty.send(all);
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 256; })) << port.waiting();
    EXPECT_EQ(port.read(0), all);
    EXPECT_EQ(port.waiting(), 0u);

    EXPECT_TRUE(port.write(all));
    EXPECT_EQ(pty.receive(256), all);
}

TEST_F(SerialPortTest, BuffersWhileTheOwnerSleepsAndReadsInPieces) {
    openPort();
    QByteArray data;
    for (int i = 0; i < 100; ++i)
        data.append(static_cast<char>(0xAA ^ i));
    pty.send(data.left(60));
    std::this_thread::sleep_for(60ms); // no event loop runs: only the reader thread can count
    pty.send(data.mid(60));
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 100; })) << port.waiting();

    EXPECT_EQ(port.read(30), data.left(30));
    EXPECT_EQ(port.waiting(), 70u);
    EXPECT_EQ(port.read(1000), data.mid(30)); // more asked than waits: what waits
    EXPECT_EQ(port.read(5), QByteArray());    // never blocks
    EXPECT_EQ(port.droppedBytes(), 0u);
}

// Nobody reads for a while, and far more arrives than any buffer size a program asks for: every
// byte waits, in order.
TEST_F(SerialPortTest, KeepsEveryByteWhileNobodyReads) {
    openPort();
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data.append(static_cast<char>(i * 7 + i / 256));
    std::thread far([&] { pty.send(data); });
    const bool all = within(5000ms, [&] { return port.waiting() == std::size_t(data.size()); });
    far.join();
    ASSERT_TRUE(all) << port.waiting() << " of " << data.size();
    EXPECT_EQ(port.read(0), data);
    EXPECT_EQ(port.droppedBytes(), 0u);
    EXPECT_FALSE(port.inputLost());
}

// Only a flood beyond the input limit loses bytes, and then it says so: what waits is the
// unbroken start, nothing after the loss is kept (not even once reading made room) until a
// discard, and a new open starts afresh.
TEST_F(SerialPortTest, AFloodBeyondTheLimitLosesTheInputUntilADiscard) {
    EXPECT_EQ(port.inputLimit(), SerialPort::kDefaultInputLimit);
    port.setInputLimit(10);
    openPort();
    EXPECT_EQ(port.inputLimit(), 10u); // kept over the open
    const QByteArray data = allByteValues().left(25);
    pty.send(data);
    ASSERT_TRUE(within(1000ms, [&] { return port.droppedBytes() == 15; }));
    EXPECT_TRUE(port.inputLost());
    EXPECT_EQ(port.waiting(), 10u);
    EXPECT_EQ(port.read(4), data.left(4));

    pty.send("XYZ");
    ASSERT_TRUE(within(1000ms, [&] { return port.droppedBytes() == 18; }));
    EXPECT_EQ(port.read(0), data.mid(4, 6));
    EXPECT_TRUE(port.inputLost());

    port.discardInput();
    EXPECT_FALSE(port.inputLost());
    pty.send("fresh");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 5; }));
    EXPECT_EQ(port.read(0), "fresh");

    // Lowering the limit below what waits keeps the oldest and loses the input too.
    port.setInputLimit(100);
    pty.send("0123456789");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 10; }));
    port.setInputLimit(4);
    EXPECT_EQ(port.droppedBytes(), 24u);
    EXPECT_TRUE(port.inputLost());
    EXPECT_EQ(port.read(0), "0123");

    openPort();
    EXPECT_EQ(port.droppedBytes(), 0u);
    EXPECT_FALSE(port.inputLost());
}

// Each byte keeps the tick count of its chunk's arrival, through reads, a lowered limit and
// discards, so a reader that fell behind can tell old bytes from new.
TEST_F(SerialPortTest, EveryWaitingByteKnowsWhenItArrived) {
    plat::FakeClock clock(1000);
    plat::ScopedClock scoped(clock);
    openPort();
    EXPECT_EQ(port.nextByteArrival(), std::nullopt);
    pty.send("abc");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 3; }));
    clock.advance(500);
    pty.send("defg");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 7; }));
    clock.advance(500);

    EXPECT_EQ(port.nextByteArrival(), 1000u);
    EXPECT_EQ(port.read(2), "ab");
    EXPECT_EQ(port.nextByteArrival(), 1000u); // "c" came with "ab"
    EXPECT_EQ(port.read(1), "c");
    EXPECT_EQ(port.nextByteArrival(), 1500u);
    port.setInputLimit(2); // keeps "de" and their time
    EXPECT_EQ(port.nextByteArrival(), 1500u);
    EXPECT_EQ(port.read(0), "de");
    EXPECT_EQ(port.nextByteArrival(), std::nullopt);

    port.setInputLimit(100);
    port.discardInput(); // takes input again after the loss
    pty.send("hi");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 2; }));
    port.discardInput();
    EXPECT_EQ(port.nextByteArrival(), std::nullopt);
    pty.send("jk");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 2; }));
    EXPECT_EQ(port.nextByteArrival(), 2000u);
}

TEST_F(SerialPortTest, DiscardDropsWhatWaitsAndLaterBytesArrive) {
    openPort();
    pty.send("stale bytes");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 11; }));
    port.discardInput();
    EXPECT_EQ(port.waiting(), 0u);
    pty.send("fresh");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 5; }));
    EXPECT_EQ(port.read(0), "fresh");
}

// A discard can empty the driver between the reader's poll and its read. That empty read must
// not pass for a pulled cable.
TEST_F(SerialPortTest, DiscardsDuringASteadyStreamNeverLookLikeADisconnect) {
    openPort();
    std::atomic<bool> stop{false};
    Pty* far = &pty;
    std::thread feeder([&] {
        while (!stop) {
            far->send(QByteArray(7, 'x'));
            std::this_thread::sleep_for(200us);
        }
    });
    for (int i = 0; i < 300 && port.isOpen(); ++i) {
        port.discardInput();
        std::this_thread::sleep_for(300us);
    }
    stop = true;
    feeder.join();
    EXPECT_TRUE(port.isOpen());
}

TEST_F(SerialPortTest, OpenTellsAMissingPortFromOneThatFails) {
    const QString dir = testing_support::freshDir("serial-open");
    const QString plainFile = dir + "/plain";
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a terminal");
    }
    SerialPort holder;
    ASSERT_EQ(holder.open(pty.slave()), OpenResult::Ok);

    struct Case {
        const char* what;
        QString path;
        int baud;
        OpenResult expected;
    };
    const Case cases[] = {
        {"empty path", "", 9600, OpenResult::NoSuchPort},
        {"nothing there", dir + "/ttyUSB99", 9600, OpenResult::NoSuchPort},
        {"below a file", plainFile + "/tty", 9600, OpenResult::NoSuchPort},
        {"regular file", plainFile, 9600, OpenResult::Failed},
        {"directory", dir, 9600, OpenResult::Failed},
        {"device that is no terminal", "/dev/null", 9600, OpenResult::Failed},
        {"terminal held by another port", pty.slave(), 9600, OpenResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SerialPort p;
        EXPECT_EQ(p.open(c.path, c.baud), c.expected);
        EXPECT_FALSE(p.isOpen());
        EXPECT_FALSE(p.write("x"));
    }

    // The refused second open left the holder working.
    EXPECT_TRUE(holder.isOpen());
    EXPECT_TRUE(holder.write("ok"));
    EXPECT_EQ(pty.receive(2), "ok");

    // Two ports take turns on one device.
    holder.close();
    SerialPort next;
    EXPECT_EQ(next.open(pty.slave()), OpenResult::Ok);
    next.close();

    // A speed termios cannot express fails and leaves the device free.
    EXPECT_EQ(next.open(pty.slave(), 12345), OpenResult::Failed);
    EXPECT_EQ(next.open(pty.slave(), 115200), OpenResult::Ok);
}

TEST_F(SerialPortTest, PulledCableClosesThePortWithoutLosingWhatArrived) {
    openPort();
    QObject receiver;
    int calls = 0;
    port.setArrivalCallback(&receiver, [&] { ++calls; });
    pty.send("last");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 4; }));

    EXPECT_EQ(descriptorsOn(pty.slave()), 1);
    pty.closeMaster();
    ASSERT_TRUE(within(500ms, [&] { return !port.isOpen(); }));
    EXPECT_FALSE(port.write("after"));
    EXPECT_EQ(port.read(0), "last");
    // The receiver hears about the drop too (the call is queued just after the port closes).
    EXPECT_TRUE(within(1000ms, [&] {
        QCoreApplication::processEvents();
        return calls >= 1;
    }));

    port.close(); // idempotent after a drop
    port.close();
    EXPECT_FALSE(port.isOpen());
    // The descriptor went with the drop, so the device can go and come back under its name.
    // (Opening the name again here could take a pseudo-terminal that a test running beside this
    // one was given under the freed number.)
    EXPECT_EQ(descriptorsOn(pty.slave()), 0);
}

TEST_F(SerialPortTest, ReopeningAPtyWithItsFarEndOpenSeesNoHangUp) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        openPort();
        std::this_thread::sleep_for(30ms);
        ASSERT_TRUE(port.isOpen());
        EXPECT_TRUE(port.write("ping"));
        EXPECT_EQ(pty.receive(4), "ping");
        pty.send("pong");
        ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 4; }));
        EXPECT_EQ(port.read(0), "pong");
        port.close();
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.waiting(), 0u);
    }
}

// The link sends a frame and may close the port at once (a search that gives up, Stop). The
// frame must still reach the far end, also through a pseudo-terminal, whose output queue reads
// empty while the bytes are still on their way.
TEST_F(SerialPortTest, AFrameWrittenJustBeforeACloseStillArrives) {
    const QByteArray frame = QByteArray::fromHex("AAB40110AB");
    constexpr int kRounds = 200;
    for (int i = 0; i < kRounds; ++i) {
        openPort();
        ASSERT_TRUE(port.write(frame));
        port.close();
    }
    EXPECT_EQ(pty.receive(kRounds * frame.size()), frame.repeated(kRounds));
}

TEST_F(SerialPortTest, WriteGivesUpAfterItsTimeoutWhenNobodyReads) {
    openPort();
    port.setWriteTimeout(100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.write(QByteArray(1 << 20, 'z'))); // far more than the pty holds
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 90ms);
    EXPECT_LT(took, 600ms);
    EXPECT_TRUE(port.isOpen()); // a slow line is no disconnect
}

TEST_F(SerialPortTest, ModemLinesAreHarmlessOnAPtyAndMayBeSetBeforeOpen) {
    port.setDtr(false);
    port.setRts(true);
    openPort();
    port.setDtr(true);
    port.setRts(false);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.write("k"));
    EXPECT_EQ(pty.receive(1), "k");
}

TEST_F(SerialPortTest, ArrivalCallbackIsQueuedCoalescedAndDetachable) {
    openPort();
    int calls = 0;
    std::size_t seen = 0;
    {
        QObject receiver;
        port.setArrivalCallback(&receiver, [&] {
            ++calls;
            seen = port.waiting();
        });
        for (const char* burst : {"ab", "cd", "ef"}) {
            pty.send(burst);
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 6; }));
        EXPECT_EQ(calls, 0); // nothing runs behind the owner's back
        EXPECT_TRUE(within(1000ms, [&] {
            QCoreApplication::processEvents();
            return calls > 0;
        }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, 6u);

        // Bytes after the call bring another call.
        pty.send("g");
        // The call is queued just after the byte is stored.
        EXPECT_TRUE(within(1000ms, [&] {
            QCoreApplication::processEvents();
            return calls == 2;
        }));
        EXPECT_EQ(port.waiting(), 7u);

        // A receiver destroyed with a call pending gets nothing.
        pty.send("h");
        ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 8; }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);

    QObject other;
    port.setArrivalCallback(&other, [&] { ++calls; });
    pty.send("i");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 9; }));
    port.setArrivalCallback(nullptr, {}); // detached with a call pending
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
    pty.send("j");
    ASSERT_TRUE(within(1000ms, [&] { return port.waiting() == 10; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
}

TEST(SerialPortList, ComNumbersFollowMeterPorts) {
    PortsEnv env;
    env.set(",,/dev/pts/5");
    EXPECT_EQ(plat::comDevice(1), "");
    EXPECT_EQ(plat::comDevice(2), "");
    EXPECT_EQ(plat::comDevice(3), "/dev/pts/5");
    EXPECT_EQ(plat::comDevice(4), "");
    EXPECT_EQ(plat::comDevice(0), "");
    EXPECT_EQ(plat::comDevice(-1), "");
    EXPECT_EQ(plat::comDevices(), QStringList({"", "", "/dev/pts/5"}));

    env.set("/dev/a, /dev/b ,,");
    EXPECT_EQ(plat::comDevices(), QStringList({"/dev/a", "/dev/b"}));
    EXPECT_EQ(plat::comDevice(2), "/dev/b");

    env.set(""); // set but empty: no ports at all, not the machine's ports
    EXPECT_TRUE(plat::comDevices().isEmpty());
    EXPECT_EQ(plat::comDevice(1), "");

    env.unset();
    EXPECT_EQ(plat::comDevices(), plat::listSerialDevices());
}

TEST(SerialPortList, DevicesComeInFamilyThenNaturalOrder) {
    const QStringList names = {"ttyS1",    "ttyUSB10", "ttyACM0",  "ttyUSB2",  "tty0",
                               "ttyUSB",   "ttyS0",    "ttyUSB0",  "ttyACM11", "ttyACM2",
                               "ttyUSB1x", "pts",      "ttyprintk"};
    EXPECT_EQ(plat::orderSerialDevices(names),
              QStringList({"ttyUSB0", "ttyUSB2", "ttyUSB10", "ttyACM0", "ttyACM2", "ttyACM11",
                           "ttyS0", "ttyS1"}));
    EXPECT_TRUE(plat::orderSerialDevices({}).isEmpty());
}

TEST(SerialPortList, OnlyUartsThatExistCount) {
    const QString root = testing_support::freshDir("serial-list");
    const QString dev = root + "/dev";
    const QString sys = root + "/sys";
    QDir().mkpath(dev);
    for (const char* n : {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyUSB1", "ttyACM0", "null"}) {
        QFile f(dev + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // ttyS0 a real 16550A, ttyS1 a placeholder, ttyS2 without sysfs entry, ttyS3 unreadable.
    const std::pair<const char*, const char*> types[] = {
        {"ttyS0", "4\n"}, {"ttyS1", "0\n"}, {"ttyS3", "junk\n"}};
    for (const auto& [name, type] : types) {
        QDir().mkpath(sys + "/" + name);
        QFile f(sys + "/" + name + "/type");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(type);
    }
    EXPECT_EQ(plat::listSerialDevices(dev, sys),
              QStringList({dev + "/ttyUSB1", dev + "/ttyACM0", dev + "/ttyS0"}));
}

class MSCommTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        env.set(",," + pty.slave());
        comm.CommPort = 3;
    }
    PortsEnv env;
    Pty pty;
    MSComm comm;
};

TEST_F(MSCommTest, ClosedPortIgnoresOutputAndHasNothingWaiting) {
    comm.Output("never"); // never opened
    EXPECT_EQ(pty.pending(), QByteArray());

    ASSERT_EQ(comm.setPortOpen(true), OpenResult::Ok);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.setPortOpen(true), OpenResult::Ok); // already open
    pty.send("abc");
    ASSERT_TRUE(within(1000ms, [&] { return comm.InBufferCount() == 3; }));
    EXPECT_EQ(comm.setPortOpen(false), OpenResult::Ok);
    EXPECT_EQ(comm.setPortOpen(false), OpenResult::Ok);
    EXPECT_FALSE(comm.PortOpen());
    comm.Output("gone");
    EXPECT_EQ(pty.pending(), QByteArray());
    EXPECT_EQ(comm.InBufferCount(), 0);
    EXPECT_EQ(comm.Input(), QByteArray());
}

TEST_F(MSCommTest, InputTakesInputLenBytesOrAllThatWait) {
    ASSERT_EQ(comm.setPortOpen(true), OpenResult::Ok);
    pty.send("0123456789");
    ASSERT_TRUE(within(1000ms, [&] { return comm.InBufferCount() == 10; }));
    comm.InputLen = 4;
    EXPECT_EQ(comm.Input(), "0123");
    EXPECT_EQ(comm.InBufferCount(), 6);
    comm.InputLen = 1;
    EXPECT_EQ(comm.Input(), "4");
    comm.InputLen = 22;
    EXPECT_EQ(comm.Input(), "56789"); // fewer wait than asked
    EXPECT_EQ(comm.Input(), QByteArray());

    pty.send("abc");
    ASSERT_TRUE(within(1000ms, [&] { return comm.InBufferCount() == 3; }));
    comm.InputLen = 0;
    EXPECT_EQ(comm.Input(), "abc");

    comm.Output(QByteArray::fromHex("AAB40110AB"));
    EXPECT_EQ(pty.receive(5), QByteArray::fromHex("AAB40110AB"));
}

TEST_F(MSCommTest, SettingInBufferCountToZeroDiscards) {
    ASSERT_EQ(comm.setPortOpen(true), OpenResult::Ok);
    pty.send("abcdef");
    ASSERT_TRUE(within(1000ms, [&] { return comm.InBufferCount() == 6; }));
    comm.setInBufferCount(3); // only 0 means anything
    EXPECT_EQ(comm.InBufferCount(), 6);
    comm.setInBufferCount(0);
    EXPECT_EQ(comm.InBufferCount(), 0);
}

// InBufferSize is what the program asks for, not a cap; lost input shows until a discard.
TEST_F(MSCommTest, InBufferSizeIsNoCapAndLostInputShows) {
    comm.InBufferSize = 9;
    ASSERT_EQ(comm.setPortOpen(true), OpenResult::Ok);
    pty.send(QByteArray(25, 'r'));
    ASSERT_TRUE(within(1000ms, [&] { return comm.InBufferCount() == 25; }));
    EXPECT_FALSE(comm.InputLost());
    EXPECT_EQ(comm.InBufferSize, 9);

    comm.port().setInputLimit(30);
    pty.send(QByteArray(10, 's'));
    ASSERT_TRUE(within(1000ms, [&] { return comm.port().droppedBytes() == 5; }));
    EXPECT_TRUE(comm.InputLost());
    EXPECT_EQ(comm.InBufferCount(), 30);
    comm.setInBufferCount(0);
    EXPECT_FALSE(comm.InputLost());
}

TEST_F(MSCommTest, OpenResultsTellMissingFromFailed) {
    const QString plainFile = testing_support::freshDir("mscomm-open") + "/plain";
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    env.set(plainFile + ",," + pty.slave());
    struct Case {
        const char* what;
        int port;
        QString settings;
        int handshaking;
        OpenResult expected;
    };
    const Case cases[] = {
        {"no entry", 2, "9600,n,8,1", 0, OpenResult::NoSuchPort},
        {"beyond the list", 16, "9600,n,8,1", 0, OpenResult::NoSuchPort},
        {"not a terminal", 1, "9600,n,8,1", 0, OpenResult::Failed},
        {"no baud", 3, "fast,n,8,1", 0, OpenResult::Failed},
        {"flow control asked", 3, "9600,n,8,1", 2, OpenResult::Failed},
        {"present", 3, "9600,n,8,1", 0, OpenResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MSComm m;
        m.CommPort = c.port;
        m.Settings = c.settings;
        m.Handshaking = c.handshaking;
        EXPECT_EQ(m.setPortOpen(true), c.expected);
        EXPECT_EQ(m.PortOpen(), c.expected == OpenResult::Ok);
        m.Output("x"); // a failed port takes the write quietly
        EXPECT_EQ(m.InBufferCount(), 0);
    }
    EXPECT_EQ(MSComm::baudOf(" 19200 ,e,7,2"), 19200);
    EXPECT_EQ(MSComm::baudOf(""), 0);
}

TEST_F(MSCommTest, APortClosedByAPulledCableOpensAgain) {
    ASSERT_EQ(comm.setPortOpen(true), OpenResult::Ok);
    pty.closeMaster();
    ASSERT_TRUE(within(500ms, [&] { return !comm.PortOpen(); }));
    comm.Output("lost"); // quietly nothing

    Pty replugged;
    ASSERT_TRUE(replugged.ok());
    env.set(",," + replugged.slave());
    ASSERT_EQ(comm.setPortOpen(true), OpenResult::Ok);
    EXPECT_TRUE(comm.PortOpen());
    comm.Output("back");
    EXPECT_EQ(replugged.receive(4), "back");
}

} // namespace

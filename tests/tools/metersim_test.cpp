// The simulated meter on a real pseudo-terminal, with the test playing the program's part.

#include "tools/metersim/metersim.h"

#include "host_port.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace metersim;
using metersim_test::HostPort;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

constexpr int kInterval = 60; // ms between reading frames in these tests

class MeterSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeterConfig config;
        config.types = {TypeK, TypeJ, TypeT, TypeE};
        meter.setConfig(config);
        meter.setReadings({Reading::value(1234.5), Reading::value(25.5), Reading::value(-200),
                           Reading::minusOL()});
        meter.setFrameIntervalMs(kInterval);
        ASSERT_TRUE(meter.start()) << meter.errorString().toStdString();
        host = std::make_unique<HostPort>(meter.devicePath());
        ASSERT_TRUE(host->isOpen());
    }

    // Sends a host frame and waits until the meter has logged it.
    void send(const QByteArray& frame) {
        const int before = int(meter.receivedFrames().size());
        ASSERT_TRUE(host->write(frame));
        ASSERT_TRUE(meter.waitForFrames(before + 1, 1000)) << frame.toHex(' ').toStdString();
    }

    MeterSim meter;
    std::unique_ptr<HostPort> host;
};

const QByteArray kStatusKJTE = hex("AA B2 01 10 32 36 01 00 AB");
const QByteArray kFrameKJTE =
    hex("AA B1 01 10 32 36 01 00 45 23 01 00 55 02 00 00 00 20 10 00 00 00 30 00 AB");

double processCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

} // namespace

TEST_F(MeterSimTest, RequestGetsStatusReplyAndNoStream) {
    EXPECT_FALSE(meter.devicePath().isEmpty());
    EXPECT_TRUE(meter.isRunning());
    EXPECT_TRUE(meter.isConnected());
    send(requestFrame());
    EXPECT_EQ(host->read(9, 500).toHex(' '), kStatusKJTE.toHex(' '));
    // A request alone does not start the stream.
    EXPECT_EQ(host->readFor(3 * kInterval), QByteArray());
    EXPECT_FALSE(meter.isStreaming());
    EXPECT_EQ(meter.framesSent(), 1);
}

TEST_F(MeterSimTest, RequestCanBeAnsweredWithAReadingFrame) {
    meter.setRequestAnswer(RequestAnswer::ReadingFrame);
    send(requestFrame());
    EXPECT_EQ(host->read(25, 500).toHex(' '), kFrameKJTE.toHex(' '));
    EXPECT_EQ(meter.currentReadingFrame(), kFrameKJTE);
}

TEST_F(MeterSimTest, AnswerFrameStartsStreamingAtTheInterval) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    send(answerFrame());
    EXPECT_TRUE(meter.isStreaming());
    // The first frame comes one interval after the answer, not at once.
    EXPECT_EQ(host->readFor(kInterval / 2), QByteArray());
    const QByteArray five = host->read(5 * 25, 5 * kInterval + 1000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ASSERT_EQ(five.size(), 5 * 25);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five.mid(i * 25, 25), kFrameKJTE) << i;
    // Five frames take five intervals; generous upper bound for a loaded machine.
    EXPECT_GE(ms, 5 * kInterval * 0.9);
    EXPECT_LE(ms, 5 * kInterval + 400);
}

TEST_F(MeterSimTest, ReadingsChangedWhileStreamingShowInTheNextFrames) {
    meter.setStreaming(true);
    ASSERT_EQ(host->read(25, 1000).size(), 25);
    meter.setReading(0, Reading::value(0.0));
    meter.setReading(3, Reading::plusOL());
    meter.setReading(7, Reading::value(99)); // no such channel: ignored
    // The frame after the one possibly already on its way carries the new readings.
    const QByteArray two = host->read(50, 1000);
    ASSERT_EQ(two.size(), 50);
    EXPECT_EQ(two.mid(25, 25).toHex(' '),
              hex("AA B1 01 10 32 36 01 00 00 00 00 00 55 02 00 00 00 20 10 00 00 00 20 00 AB")
                  .toHex(' '));
    meter.setStreaming(false);
    host->readFor(kInterval); // a frame may have been under way
    EXPECT_EQ(host->readFor(3 * kInterval), QByteArray());
}

TEST_F(MeterSimTest, ConfigurationFrameIsAdoptedAcknowledgedAndStartsTheStream) {
    // Types N, S, R, K and an interval of 2 min 30 s, with the rate filling's status byte.
    send(configurationFrame({TypeN, TypeS, TypeR, TypeK}, 0x24, 30, 2));
    EXPECT_EQ(host->read(5, 500), acknowledgeFrame());
    const QByteArray frame = host->read(25, 1000);
    ASSERT_EQ(frame.size(), 25);
    // Byte 5 of the configuration does not change the meter's status byte.
    EXPECT_EQ(frame.left(8), hex("AA B1 01 56 04 36 30 02"));
    const MeterConfig c = meter.config();
    EXPECT_EQ(c.types, (Types{TypeN, TypeS, TypeR, TypeK}));
    EXPECT_EQ(c.intervalMin, 2);
    EXPECT_EQ(c.intervalSec, 30);
    EXPECT_EQ(c.status, 0x36);

    // The fixed filling brings it back to 0 min 1 s; nibbles above 6 are taken as sent.
    send(configurationFrame({0x0F, TypeK, 9, TypeJ}, 0x00, 1, 0));
    EXPECT_EQ(host->read(5, 500), acknowledgeFrame());
    EXPECT_EQ(meter.config().types, (Types{0x0F, TypeK, 9, TypeJ}));
    EXPECT_EQ(meter.config().intervalSec, 1);
    EXPECT_EQ(meter.config().intervalMin, 0);
}

TEST_F(MeterSimTest, ConfigurationCanBeIgnoredOrRejectedInPart) {
    struct Case {
        const char* name;
        bool ignoreTypes;
        bool ignoreInterval;
        QByteArray frame;
        Types types;
        int min;
        int sec;
    };
    const Types kjte{TypeK, TypeJ, TypeT, TypeE};
    const Types kkkk{TypeK, TypeK, TypeK, TypeK};
    const Case cases[] = {
        {"types ignored", true, false, configurationFrame(kkkk, 0, 5, 1), kjte, 1, 5},
        {"interval ignored", false, true, configurationFrame(kkkk, 0, 5, 1), kkkk, 0, 2},
        {"both ignored", true, true, configurationFrame(kkkk, 0, 5, 1), kjte, 0, 2},
        {"interval not BCD", false, false, hex("AA B3 01 00 00 00 5F 00 AB"), kkkk, 0, 2},
        {"seconds above 59", false, false, hex("AA B3 01 00 00 00 60 00 AB"), kkkk, 0, 2},
    };
    for (const Case& c : cases) {
        meter.setTypes(kjte);
        meter.setMeterInterval(0, 2);
        meter.setIgnoreConfigTypes(c.ignoreTypes);
        meter.setIgnoreConfigInterval(c.ignoreInterval);
        send(c.frame);
        EXPECT_EQ(host->read(5, 500), acknowledgeFrame()) << c.name;
        const MeterConfig got = meter.config();
        EXPECT_EQ(got.types, c.types) << c.name;
        EXPECT_EQ(got.intervalMin, c.min) << c.name;
        EXPECT_EQ(got.intervalSec, c.sec) << c.name;
        meter.setStreaming(false);
        host->readFor(kInterval + 20);
    }
    // A meter that keeps another interval reports it in every frame (the program's interval
    // check reacts to that).
    meter.setStreaming(true);
    const QByteArray frame = host->read(25, 1000);
    EXPECT_EQ(frame.mid(6, 2), hex("02 00"));
}

TEST_F(MeterSimTest, ReceivedFramesAreLoggedInOrderAndNoiseIsSkipped) {
    ASSERT_TRUE(host->write(hex("12 34") + requestFrame() + hex("00 AA") + answerFrame() +
                            hex("AA B4 01 10 AC") + loggerRequestFrame()));
    ASSERT_TRUE(meter.waitForFrames(3, 1000));
    EXPECT_EQ(meter.receivedFrames(),
              (QList<QByteArray>{requestFrame(), answerFrame(), loggerRequestFrame()}));
    // The status reply, then the logger dump (of an empty memory).
    EXPECT_EQ(host->read(9 + 13, 500), statusReply(meter.config()) + meter.loggerDump());

    // A frame split over two writes is still one frame.
    meter.clearReceivedFrames();
    EXPECT_TRUE(meter.receivedFrames().isEmpty());
    ASSERT_TRUE(host->write(requestFrame().left(2)));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(host->write(requestFrame().mid(2)));
    ASSERT_TRUE(meter.waitForFrames(1, 1000));
    EXPECT_EQ(meter.receivedFrames(), QList<QByteArray>{requestFrame()});

    // Waiting for more than ever comes gives up after the timeout.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(meter.waitForFrames(5, 100));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(90));
}

TEST_F(MeterSimTest, StaleFrameStartDoesNotSwallowTheNextRequest) {
    // The host gave up in the middle of a configuration frame; without dropping the remnant
    // the request would complete it and be lost.
    ASSERT_TRUE(host->write(hex("AA B3 01")));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    send(requestFrame());
    EXPECT_EQ(meter.receivedFrames(), QList<QByteArray>{requestFrame()});
    EXPECT_EQ(host->read(9, 500), kStatusKJTE);
}

TEST_F(MeterSimTest, FaultSilentSendsNothingButStillListens) {
    meter.setFault(Fault::Silent);
    send(requestFrame());
    send(answerFrame());
    EXPECT_EQ(host->readFor(4 * kInterval), QByteArray());
    EXPECT_EQ(meter.receivedFrames().size(), 2);
    // Injected bytes go out whatever the fault.
    EXPECT_TRUE(meter.sendRaw(hex("AA B2")));
    EXPECT_EQ(host->read(2, 500), hex("AA B2"));
    // Back to normal: the stream that the answer frame started shows up.
    meter.setFault(Fault::None);
    EXPECT_EQ(host->read(25, 1000), kFrameKJTE);
}

TEST_F(MeterSimTest, FaultGarbagePrecedesEveryFrameWithNoiseWithoutStartByte) {
    for (uint32_t seed : {1u, 2u, 3u, 77u, 1000u}) {
        meter.setSeed(seed);
        meter.setFault(Fault::Garbage);
        send(requestFrame());
        const QByteArray got = host->readFor(150);
        const int start = int(got.indexOf(char(kStartByte)));
        ASSERT_GE(start, 1) << seed;
        EXPECT_LE(start, 8) << seed;
        EXPECT_EQ(got.mid(start), kStatusKJTE) << seed;
    }
    meter.setStreaming(true);
    const QByteArray stream = host->read(3 * 33, 10 * kInterval);
    // Every reading frame is whole behind its noise.
    int whole = 0;
    for (qsizetype i = stream.indexOf(char(kStartByte)); i >= 0 && i + 25 <= stream.size();
         i = stream.indexOf(char(kStartByte), i + 1)) {
        EXPECT_EQ(stream.mid(i, 25), kFrameKJTE) << i;
        ++whole;
    }
    EXPECT_GE(whole, 2);
}

TEST_F(MeterSimTest, FaultBadEndByteSpoilsEveryFrame) {
    meter.setFault(Fault::BadEndByte);
    send(requestFrame());
    QByteArray expected = kStatusKJTE;
    expected[8] = char(kBadEndByte);
    EXPECT_EQ(host->read(9, 500), expected);
    send(configurationFrame({TypeK, TypeJ, TypeT, TypeE}, 0, 1, 0));
    QByteArray ack = acknowledgeFrame();
    ack[4] = char(kBadEndByte);
    EXPECT_EQ(host->read(5, 500), ack);
    QByteArray frame = kFrameKJTE;
    frame[24] = char(kBadEndByte);
    EXPECT_EQ(host->read(25, 1000), frame);
}

TEST_F(MeterSimTest, FaultCutFrameSendsOnlyTheFirstBytes) {
    meter.setFault(Fault::CutFrame);
    EXPECT_EQ(meter.cutLength(), 4);
    send(requestFrame());
    EXPECT_EQ(host->readFor(150), kStatusKJTE.left(4));
    meter.setCutLength(12);
    meter.setStreaming(true);
    const QByteArray stream = host->read(24, 10 * kInterval);
    EXPECT_EQ(stream, kFrameKJTE.left(12) + kFrameKJTE.left(12));
    meter.setCutLength(0);
    host->readFor(kInterval);
    EXPECT_EQ(host->readFor(3 * kInterval), QByteArray());
}

TEST_F(MeterSimTest, FaultShortAnswerCutsOnlyTheRequestAnswer) {
    meter.setFault(Fault::ShortAnswer);
    send(requestFrame());
    EXPECT_EQ(host->readFor(200), kStatusKJTE.left(5));
    meter.setRequestAnswer(RequestAnswer::ReadingFrame);
    send(requestFrame());
    EXPECT_EQ(host->readFor(200), kFrameKJTE.left(5));
    // Acknowledge and stream stay whole.
    send(answerFrame());
    send(configurationFrame({TypeK, TypeJ, TypeT, TypeE}, 0, 1, 0));
    EXPECT_EQ(host->read(5, 500), acknowledgeFrame());
    EXPECT_EQ(host->read(25, 1000), kFrameKJTE);
}

TEST_F(MeterSimTest, FaultDisconnectHangsUpAfterTheGivenFrames) {
    const QString path = meter.devicePath();
    meter.setDisconnectAfterFrames(2);
    meter.setFault(Fault::Disconnect);
    send(answerFrame());
    EXPECT_EQ(host->read(50, 2000), kFrameKJTE + kFrameKJTE);
    EXPECT_TRUE(host->waitForHangUp(1000));
    EXPECT_FALSE(meter.isConnected());
    EXPECT_FALSE(meter.isRunning());
    // (Whether the device node is gone is not asked here: a pseudo-terminal made meanwhile by
    // a test running beside this one may take the freed number at once.)
    EXPECT_FALSE(meter.sendRaw(hex("AA")));
    meter.stop();

    // A fresh start gives a new line that works.
    meter.setFault(Fault::None);
    ASSERT_TRUE(meter.start());
    HostPort again(meter.devicePath());
    ASSERT_TRUE(again.write(requestFrame()));
    EXPECT_EQ(again.read(9, 500), kStatusKJTE);
}

TEST_F(MeterSimTest, FaultDisconnectAtOnce) {
    send(requestFrame());
    EXPECT_EQ(host->read(9, 500), kStatusKJTE);
    meter.setFault(Fault::Disconnect); // after 0 frames: now
    EXPECT_TRUE(host->waitForHangUp(1000));
    EXPECT_FALSE(meter.isConnected());
}

TEST_F(MeterSimTest, HostClosingTheLineNeitherSpinsNorPilesUpFrames) {
    send(answerFrame());
    ASSERT_EQ(host->read(25, 1000), kFrameKJTE);
    host->close();
    // While nobody holds the line the master reports a hang-up on every poll; the meter must
    // not spin on it.
    const double cpu0 = processCpuMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(8 * kInterval));
    EXPECT_LT(processCpuMs() - cpu0, 0.5 * 8 * kInterval);

    // Reopened without a flush: at most a frame sent just before the close was noticed waits,
    // not the eight the cycle produced meanwhile.
    HostPort again(meter.devicePath(), /*flush=*/false);
    ASSERT_TRUE(again.isOpen());
    EXPECT_LE(again.readFor(15).size(), 25);
    EXPECT_TRUE(meter.isStreaming());
    ASSERT_TRUE(again.write(requestFrame()));
    const QByteArray got = again.read(9 + 50, 5 * kInterval);
    EXPECT_TRUE(got.contains(kStatusKJTE));
    EXPECT_TRUE(got.contains(kFrameKJTE));
}

TEST(MeterSimLifecycle, StartStopAndRestart) {
    MeterSim meter;
    EXPECT_FALSE(meter.isRunning());
    EXPECT_FALSE(meter.isConnected());
    EXPECT_TRUE(meter.devicePath().isEmpty());
    meter.stop(); // nothing to stop

    ASSERT_TRUE(meter.start());
    EXPECT_FALSE(meter.start());
    EXPECT_FALSE(meter.errorString().isEmpty());
    const QString first = meter.devicePath();
    EXPECT_TRUE(QFileInfo::exists(first));
    meter.setStreaming(true);
    meter.stop();
    meter.stop();
    EXPECT_FALSE(meter.isRunning());
    EXPECT_FALSE(meter.isStreaming());
    EXPECT_FALSE(meter.sendRaw(QByteArray("x")));

    // State set before a start is kept by it.
    meter.setTypes({TypeE, TypeE, TypeE, TypeE});
    ASSERT_TRUE(meter.start());
    EXPECT_TRUE(meter.errorString().isEmpty());
    HostPort host(meter.devicePath());
    ASSERT_TRUE(host.write(requestFrame()));
    EXPECT_EQ(host.read(9, 500).mid(3, 2), hex("33 33"));
    // The destructor stops a running meter.
}

TEST(MeterSimLifecycle, SettersClampTheirInput) {
    MeterSim meter;
    meter.setFrameIntervalMs(0);
    EXPECT_EQ(meter.frameIntervalMs(), 1);
    meter.setCutLength(-5);
    EXPECT_EQ(meter.cutLength(), 0);
    meter.setMeterInterval(120, -1);
    EXPECT_EQ(meter.config().intervalMin, 99);
    EXPECT_EQ(meter.config().intervalSec, 0);
    meter.setType(4, TypeN);
    meter.setType(-1, TypeN);
    EXPECT_EQ(meter.types(), (Types{TypeK, TypeK, TypeK, TypeK}));
    meter.setType(2, TypeN);
    EXPECT_EQ(meter.types(), (Types{TypeK, TypeK, TypeN, TypeK}));
    meter.setStatus(0x46);
    EXPECT_EQ(meter.status(), 0x46);
}

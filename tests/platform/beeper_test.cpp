/*
 * Tests the beepers. A recording beeper logs each tone with its frequency, length and the clock
 * tick when it began, and can advance a fake clock by the tone's length. An ALSA beeper whose
 * device will not open goes silent after one logged message and stops waiting out tones. Tones it
 * cannot play are skipped before any device is opened. MessageCapture counts the logged messages
 * while it is alive.
 */
#include "platform/beeper.h"
#include "platform/clock.h"

#include "support/test_support.h"

#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// Collects qInfo and above while alive.
class MessageCapture {
public:
    MessageCapture() {
        messages().clear();
        // The handler is a captureless lambda, so it reaches the list through the static
        // messages() rather than through the object.
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& msg) {
                if (type != QtDebugMsg) messages() << msg;
            });
    }
    // Puts back whatever handler was installed before, so captures do not leak into later tests.
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_;
};

int64_t msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

TEST(Beeper, RecordingBeeperKeepsToneAndTickAndCanTakeTheTime) {
    // The start tick sits 16 below the 32-bit limit, so advancing by 40 wraps to 0x18.
    plat::FakeClock fake(0xFFFFFFF0u);
    plat::ScopedClock scope(fake);
    plat::RecordingBeeper rec;
    plat::setBeeper(&rec);

    plat::beeper().tone(2200, 125);
    fake.advance(40);
    plat::beeper().tone(880, 60);
    // From here each tone advances the fake clock by its length, but its tick is the one read
    // before the advance.
    rec.consumeTime = true;
    plat::beeper().tone(440, 300);
    plat::beeper().systemBeep();
    plat::setBeeper(nullptr);

    ASSERT_EQ(rec.tones.size(), 3u);
    const uint32_t ticks[] = {0xFFFFFFF0u, 0x18u, 0x18u};
    const int hz[] = {2200, 880, 440}, ms[] = {125, 60, 300};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rec.tones[i].hz, hz[i]) << i;
        EXPECT_EQ(rec.tones[i].ms, ms[i]) << i;
        EXPECT_EQ(rec.tones[i].tick, ticks[i]) << i;
    }
    EXPECT_EQ(fake.ticks(), 0x18u + 300) << "a blocking tone takes its length";
    EXPECT_EQ(rec.systemBeeps, 1);
    // Once the recorder is cleared, beeper() no longer returns it.
    EXPECT_EQ(dynamic_cast<plat::RecordingBeeper*>(&plat::beeper()), nullptr);
}

TEST(Beeper, AlsaBeeperWithoutADeviceGoesSilentOnceAndReturnsAtOnce) {
    MessageCapture capture;
    plat::AlsaBeeper b("velmora_no_such_pcm_device");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        b.tone(2200, 200);
    // Five 200 ms tones would take 1000 ms if they were waited out.
    EXPECT_LT(msSince(start), 500) << "a silent beeper must not wait out the tone";
    EXPECT_TRUE(b.silent());
    // Five failed tones produce exactly one message.
    EXPECT_EQ(capture.messages().size(), 1) << capture.messages().join(" | ").toStdString();
}

TEST(Beeper, AlsaBeeperDoesNotOpenTheDeviceForToneItCannotPlay) {
    MessageCapture capture;
    plat::AlsaBeeper b("velmora_no_such_pcm_device");
    // These are zero and negative lengths and frequencies this test expects to be rejected before
    // the device is opened.
    for (auto [hz, ms] : {std::pair{2200, 0},
                          {2200, -10},
                          {36, 100},
                          {0, 100},
                          {-440, 100},
                          {32768, 100},
                          {24000, 100}})
        b.tone(hz, ms);
    EXPECT_FALSE(b.silent()) << "no device was needed yet";
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST(Beeper, AlsaBeeperOnTheDefaultDeviceReturnsPromptly) {
    // No sound card on the build machines: opening fails and the tones are skipped. Where there
    // is one, the two tones play; either way this stays well under the bound.
    plat::AlsaBeeper b;
    const auto start = std::chrono::steady_clock::now();
    b.tone(2200, 125);
    b.tone(2200, 125);
    EXPECT_LT(msSince(start), 2000);
}

} // namespace

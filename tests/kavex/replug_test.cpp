// Pulling the meter's adapter and plugging it in again, on pseudo-terminals. A replugged adapter
// comes back under its old name as a new device; here the chosen port is a symbolic link that a
// pull removes and a replug points at a new simulated meter. Polling runs on its own timer, with
// time ten times faster than real time.

#include "kavex/files/graphscope.h"
#include "logger_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <unistd.h>

using namespace kavex;
using logger_testing::threeSets;

class ReplugTest : public LoggerTest {
protected:
    void SetUp() override {
        LoggerTest::SetUp();
        port = root + "/ttyMeter";
        plug();
        setPorts({port});
    }
    void TearDown() override {
        scoped.reset();
        LoggerTest::TearDown();
        meter.reset();
    }

    // A new meter behind the port's name; the link is swapped in one step, as a device node
    // appears whole.
    void plug() {
        meter = startMeter();
        meter->setLoggerSets(threeSets());
        // Each meter reads its own temperature, so its frames are told from the last one's.
        reading = 20.0 + 1.5 * ++plugs;
        meter->setReadings({kavexsim::Channel::value(reading)});
        const QByteArray link = QFile::encodeName(port);
        const QByteArray fresh = link + ".new";
        ::unlink(fresh.constData());
        ASSERT_EQ(::symlink(QFile::encodeName(meter->devicePath()).constData(), fresh.constData()),
                  0);
        ASSERT_EQ(::rename(fresh.constData(), link.constData()), 0);
    }

    // The adapter goes: the meter hangs up and its device node disappears.
    void pull() {
        meter->stop();
        ASSERT_EQ(::unlink(QFile::encodeName(port).constData()), 0);
    }

    // Starts the program with its poll timer running; the meter has answered a poll.
    void start() {
        startProgram(false);
        ASSERT_TRUE(frm->Connected);
        ASSERT_TRUE(waitUntil([&] { return meter->framesSent() > 0; }, 5000));
        scoped = std::make_unique<plat::ScopedClock>(fast);
    }

    // Pulls the adapter from inside the running command, once it holds the line and cond says the
    // command is under way.
    void pullWhen(std::function<bool()> cond) {
        pulled = false;
        auto* timer = new QTimer(frm);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, frm, [this, timer, cond] {
            if (!cond()) return;
            timer->stop();
            timer->deleteLater();
            pull();
            pulled = true;
        });
        timer->start();
    }

    // After a replug the real-time link polls the new meter and comes up on its frames.
    void expectLinkBack() {
        EXPECT_TRUE(waitUntil([&] { return meter->received().contains(kPollByte); }, 20000));
        EXPECT_TRUE(waitUntil(
            [&] {
                return std::abs(frm->LiveReadings[0] - reading) < 0.05 && frm->Connected &&
                       frm->statusPanel(1) == "On Connection";
            },
            20000));
        EXPECT_TRUE(frm->Comm1.isOpen());
        EXPECT_EQ(frm->Comm1.devicePath(), port);
        EXPECT_FALSE(frm->Comm2.isOpen());
        EXPECT_TRUE(frm->MainTimer->Enabled());
    }

    QString port;
    int plugs = 0;
    double reading = 0;
    bool pulled = false;
    std::unique_ptr<kavexsim::KavexSim> meter;
    logger_testing::ScaledClock fast{QDateTime(QDate(2026, 4, 1), QTime(9, 30, 0))};
    std::unique_ptr<plat::ScopedClock> scoped;
};

TEST_F(ReplugTest, IdleLinkFindsTheMeterAfterEachReplug) {
    start();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pull();
        ASSERT_TRUE(waitUntil([&] { return !frm->Connected; }, 20000));
        EXPECT_EQ(frm->statusPanel(1), "Off Connection");
        EXPECT_FALSE(frm->btnDataLogger->isEnabled());
        EXPECT_FALSE(frm->btnRun->isEnabled());
        EXPECT_FALSE(frm->PanelForm->lblNoConnection->isHidden());

        plug();
        expectLinkBack();
        EXPECT_TRUE(frm->btnDataLogger->isEnabled());
        EXPECT_TRUE(frm->btnRun->isEnabled());
        EXPECT_TRUE(frm->PanelForm->lblNoConnection->isHidden());
    }
}

TEST_F(ReplugTest, PullDuringDownloadEndsItAndKeepsTheSets) {
    start();
    frm->LoadData1Click();
    const QStringList rows = gridRows();
    const QByteArray copy = workingCopy();
    ASSERT_EQ(rows.size(), 3);
    ASSERT_FALSE(copy.isEmpty());
    frm->LoggerUnsaved = false;

    // The header probe's block and two blocks of the transfer came.
    const int blocks = meter->loggerBlocksSent();
    pullWhen([&] { return meter->loggerBlocksSent() >= blocks + 3; });
    dialogs.answer(plat::vbOK);
    frm->LoadData1Click();
    ASSERT_TRUE(pulled);
    // A message instead of the offer to try again, which could not succeed.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "There was error when reading data from meter");
    EXPECT_EQ(formsShown, 0);
    EXPECT_EQ(gridRows(), rows);
    EXPECT_EQ(workingCopy(), copy);
    EXPECT_FALSE(frm->LoggerUnsaved);
    EXPECT_TRUE(frm->MainTimer->Enabled());
    EXPECT_TRUE(frm->findChildren<TfrmScope*>().isEmpty());

    plug();
    expectLinkBack();
    // And the meter's memory comes over again.
    frm->LoadData1Click();
    EXPECT_EQ(gridRows(), rows);
    EXPECT_TRUE(frm->LoggerUnsaved);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(ReplugTest, PullDuringASetupCommandEndsItWithAMessage) {
    start();
    frm->Setup1Click();
    ASSERT_TRUE(frmSetup);
    TfrmSetup* w = frmSetup;
    struct Case {
        QPushButton* button;
        char letter; // the command's handshake letter
        QString message;
    };
    const std::vector<Case> cases = {
        {w->Button1, 'r', "Meter time updated fail, Error Code is "},
        {w->Button3, 'e', "Memory erased fail"},
        {w->Button4, 't', "There was error when reading data from meter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        meter->clearReceived();
        const QString meterTime = w->lblMeterTime->text();
        // Pulled once the meter took the command's letter: the program then sends the block a
        // byte at a time with pauses.
        pullWhen([&] { return meter->received().contains(c.letter); });
        const std::size_t shown = dialogs.shown.size();
        dialogs.answer(plat::vbOK);
        c.button->click();
        ASSERT_TRUE(pulled);
        ASSERT_EQ(dialogs.shown.size(), shown + 1);
        EXPECT_TRUE(dialogs.shown.back().text.startsWith(c.message))
            << dialogs.shown.back().text.toStdString();
        EXPECT_EQ(w->lblMeterTime->text(), meterTime);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        plug();
        expectLinkBack();
    }
    // Nothing of the logger side was touched in the program.
    EXPECT_FALSE(frm->DataLoggerWindow);
    EXPECT_TRUE(workingCopy().isEmpty());
}

// Three replugs spread over a run on the real clock, as the adapter would be pulled by hand:
// after each replug the link polls the new meter and is up again within seconds.
// REPLUG_RUN_SECONDS sets the run's length (default 24).
TEST_F(ReplugTest, ThreeReplugsOnTheRealClockPollAgainEachTime) {
    const int seconds = qEnvironmentVariableIsSet("REPLUG_RUN_SECONDS")
                            ? qEnvironmentVariableIntValue("REPLUG_RUN_SECONDS")
                            : 24;
    startProgram(false);
    ASSERT_TRUE(frm->Connected);
    QElapsedTimer run;
    run.start();
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        waitUntil([] { return false; }, int(qint64(seconds) * 1000 * cycle / 4 - run.elapsed()));
        pull();
        ASSERT_TRUE(waitUntil([&] { return !frm->Connected; }, 20000));
        plug();
        QElapsedTimer sincePlug;
        sincePlug.start();
        ASSERT_TRUE(waitUntil(
            [&] { return frm->Connected && std::abs(frm->LiveReadings[0] - reading) < 0.05; },
            20000));
        std::printf("replug %d: polling again %lld ms after the replug\n", cycle,
                    static_cast<long long>(sincePlug.elapsed()));
        RecordProperty(("polling_ms_" + std::to_string(cycle)).c_str(), int(sincePlug.elapsed()));
    }
    waitUntil([] { return false; }, int(qint64(seconds) * 1000 - run.elapsed()));
    EXPECT_TRUE(frm->Connected);
}

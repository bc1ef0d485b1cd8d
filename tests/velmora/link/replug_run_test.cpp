// A real-time run on the real clock during which the adapter is pulled and plugged back three
// times, answered as a user would: the simulated meter on a pseudo-terminal reached through a
// symbolic link, so that a new pseudo-terminal stands in for the replugged adapter under the
// same path. REPLUG_RUN_SECONDS sets the run's length (default 24).

#include "platform/clock.h"
#include "platform/flexgrid.h"
#include "platform/mscomm.h"
#include "support/meter_run_fixture.h"
#include "velmora/table/fmgrid.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>

using namespace velmora;

namespace {

const char* kTexts = "1400;No meter found.;\r\n1406;No window.;\r\n1416;Silent. Go on?;\r\n"
                     "1056;Real Time Graph;\r\n1423; Save it now?;\r\n";

class ReplugRun : public MeterRunTest {
protected:
    void SetUp() override {
        MeterRunTest::SetUp();
        device = root + "/meter";
        ASSERT_TRUE(plugIn());
        startProgram(kTexts, device);
    }
    // A fresh pseudo-terminal for the meter under the same path.
    bool plugIn() {
        if (!meter.start()) return false;
        QFile::remove(device);
        return QFile::link(meter.devicePath(), device);
    }
    static int recordedRows() { return forms::FmGrid->MSFlexGrid1->Rows() - 2; }
    static QStringList rowTexts(int rows) {
        QStringList texts;
        for (int r = 1; r <= rows; ++r) {
            QStringList cells;
            for (int c = 0; c < 10; ++c)
                cells << forms::FmGrid->MSFlexGrid1->TextMatrix(r, c);
            texts << cells.join('|');
        }
        return texts;
    }

    QString device;
};

TEST_F(ReplugRun, ThreeReplugsDuringARunLoseNothingAndRecordingGoesOn) {
    const int seconds = qEnvironmentVariableIsSet("REPLUG_RUN_SECONDS")
                            ? qEnvironmentVariableIntValue("REPLUG_RUN_SECONDS")
                            : 24;
    main->toolButton("start")->trigger();
    ASSERT_TRUE(main->mnrun->Checked());
    ASSERT_TRUE(testing_support::runUntil([] { return recordedRows() >= 1; }, 10000));
    const int sets = forms::FmGrid->List1->ListCount();

    QElapsedTimer run;
    run.start();
    for (int cycle = 1; cycle <= 3; ++cycle) {
        testing_support::runUntil([&] { return false; },
                                  int(qint64(seconds) * 1000 * cycle / 4 - run.elapsed()));
        // The pull, noticed by the port layer before the program runs again.
        meter.stop();
        QElapsedTimer noticed;
        noticed.start();
        while (main->MSComm1->PortOpen() && noticed.elapsed() < 2000)
            QThread::msleep(2);
        ASSERT_FALSE(main->MSComm1->PortOpen());
        const int rowsAtPull = recordedRows();
        const QStringList before = rowTexts(rowsAtPull);

        int rowsWhenAsked = -1;
        QElapsedTimer sinceYes;
        dialogs.whileUp = [&](const QString& text) {
            EXPECT_EQ(text, "Silent. Go on?");
            rowsWhenAsked = recordedRows();
            QThread::msleep(1500); // the user finds the cable
            ASSERT_TRUE(plugIn());
            sinceYes.start();
        };
        dialogs.answer(plat::vbYes);
        ASSERT_TRUE(testing_support::runUntil([&] { return recordedRows() > rowsAtPull; }, 20000))
            << "cycle " << cycle;
        const qint64 resumedAfter = sinceYes.elapsed();
        dialogs.whileUp = nullptr;

        EXPECT_EQ(rowsWhenAsked, rowsAtPull) << "no row while the meter was away";
        EXPECT_EQ(rowTexts(rowsAtPull), before) << "rows before the pull stay as they were";
        EXPECT_EQ(forms::FmGrid->MSFlexGrid1->TextMatrix(rowsAtPull + 1, 0),
                  QString::asprintf("%04d", rowsAtPull + 1));
        EXPECT_EQ(forms::FmGrid->List1->ListCount(), sets) << "the same set goes on";
        RecordProperty(("resumed_ms_" + std::to_string(cycle)).c_str(), int(resumedAfter));
        std::printf("replug %d: recording again %lld ms after Yes\n", cycle,
                    static_cast<long long>(resumedAfter));
    }
    testing_support::runUntil([&] { return false; }, int(qint64(seconds) * 1000 - run.elapsed()));
    EXPECT_EQ(dialogs.shown.size(), 3u);

    // Everything shown is in the set's log: reloading the set gives the same rows.
    main->toolButton("stop")->trigger();
    const int rows = recordedRows();
    const QStringList shown = rowTexts(rows);
    forms::FmGrid->List1->setListIndex(sets - 1);
    EXPECT_EQ(recordedRows(), rows);
    EXPECT_EQ(rowTexts(rows), shown);
}

} // namespace

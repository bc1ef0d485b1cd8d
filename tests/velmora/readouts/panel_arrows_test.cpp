// The arrow buttons of the channel panels: the unit of all four channels, a channel's type, and
// its Rel, Hi and Low values.
#include "platform/mscomm.h"
#include "support/velmora_fixture.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

#include <QElapsedTimer>
#include <QEvent>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Records every change of a widget's own enabled state.
class EnabledLog : public QObject {
public:
    explicit EnabledLog(QWidget* w)
        : m_widget(w) {
        w->installEventFilter(this);
    }
    std::vector<bool> changes;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_widget && e->type() == QEvent::EnabledChange)
            changes.push_back(m_widget->isEnabled());
        return false;
    }

private:
    QWidget* m_widget;
};

// The meter's end of a pseudo-terminal: what the program sends arrives here.
class PtyMeter {
public:
    PtyMeter() {
        m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) return;
        if (grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        termios t{};
        if (tcgetattr(m_fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
        m_slave = QString::fromLocal8Bit(ptsname(m_fd));
    }
    ~PtyMeter() {
        if (m_fd >= 0) ::close(m_fd);
    }
    PtyMeter(const PtyMeter&) = delete;
    PtyMeter& operator=(const PtyMeter&) = delete;

    bool ok() const { return m_fd >= 0; }
    QString slave() const { return m_slave; }
    // What has arrived within ms (less when `atLeast` bytes came earlier).
    QByteArray received(int atLeast, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (m_got.size() < atLeast && timer.elapsed() < ms) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
            char buf[64];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) m_got.append(buf, n);
        }
        return m_got;
    }

private:
    int m_fd = -1;
    QString m_slave;
    QByteArray m_got;
};

class PanelArrows : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        main_proc();
        main = &*forms::MainFm;
        Module1.type_max = 6;
        for (int n = 0; n < 4; ++n)
            panel(n).settype();
    }

    static FrmD& panel(int n) { return *forms::FrmD_n(n); }
    static std::array<QString, 4> unitBoxes() {
        std::array<QString, 4> out;
        for (int n = 0; n < 4; ++n)
            out[size_t(n)] = panel(n).Text1[2]->Text();
        return out;
    }
    static std::array<QString, 4> allOf(const QString& s) { return {s, s, s, s}; }
    static std::array<QString, 4> typeBoxes() {
        std::array<QString, 4> out;
        for (int n = 0; n < 4; ++n)
            out[size_t(n)] = panel(n).Text1[1]->Text();
        return out;
    }
    void mark(plat::VbMenu* checked) {
        for (plat::VbMenu* m : {main->mnrun, main->mnpause, main->mnstop})
            m->setChecked(m == checked);
    }

    MainFm* main = nullptr;
};

// ---- unit ----

TEST_F(PanelArrows, UnitStepsAllFourChannelsFromAnyPanel) {
    struct Case {
        int panel;
        bool up;
        int unit;
    } cases[] = {{0, false, 1}, {3, false, 2}, {1, false, 0},
                 {2, true, 2},  {0, true, 1},  {3, true, 0}};
    for (const Case& c : cases) {
        if (c.up)
            panel(c.panel).Command1[0]->click();
        else
            panel(c.panel).Command2[0]->click();
        EXPECT_EQ(unitBoxes(), allOf(deg_label(c.unit))) << c.panel;
        EXPECT_EQ(Module1.ch_unit, (std::array<int16_t, 4>{int16_t(c.unit), int16_t(c.unit),
                                                           int16_t(c.unit), int16_t(c.unit)}));
    }
    // Every panel's limits are reset to its range in the new unit, with the options' copies.
    panel(1).Command2_Click(0); // F
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(panel(n).Text1[5]->Text(), "2501.6") << n;
        EXPECT_EQ(panel(n).Text1[3]->Text(), "-328.0") << n;
        EXPECT_EQ(forms::fmOption->limitBox(n, 0)->Text(), "2501.6") << n;
    }
}

TEST_F(PanelArrows, UnitBoxWithOtherTextChangesNoUnitButStillResetsLimits) {
    panel(0).Text1[2]->setText_("");
    panel(2).Text1[5]->setText_("50");
    panel(0).Command1_Click(0);
    EXPECT_EQ(panel(0).Text1[2]->Text(), "");
    EXPECT_EQ(panel(1).Text1[2]->Text(), deg_label(0));
    EXPECT_EQ(Module1.ch_unit, (std::array<int16_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(panel(2).Text1[5]->Text(), "1372.0");
}

TEST_F(PanelArrows, UnitClickWhilePausedEndsStopped) {
    mark(main->mnpause);
    panel(1).Command2_Click(0);
    EXPECT_TRUE(main->mnstop->Checked());
    EXPECT_FALSE(main->mnpause->Checked());
    EXPECT_FALSE(main->mnrun->Checked());
    EXPECT_EQ(unitBoxes(), allOf(deg_label(1)));
}

TEST_F(PanelArrows, UnitClickWhileRunningRestartsWithItsUnitButtonsHeld) {
    // No meter anywhere: the new run gives up with its own message.
    qputenv("METER_PORTS", "");
    dialogs.onUnscripted = [](const QString&) {};
    EnabledLog clickedUp(panel(2).Command1[0]);
    EnabledLog clickedDown(panel(2).Command2[0]);
    EnabledLog other(panel(0).Command1[0]);
    mark(main->mnrun);
    panel(2).Command2_Click(0);
    qunsetenv("METER_PORTS");
    EXPECT_EQ(clickedUp.changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(clickedDown.changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(other.changes.empty());
    EXPECT_TRUE(panel(2).Command2[0]->isEnabled());
    EXPECT_EQ(unitBoxes(), allOf(deg_label(1)));
}

// ---- type ----

TEST_F(PanelArrows, TypeWrapsAtTheMetersHighestType) {
    FrmD& p = panel(1);
    Module1.ch_type[1] = 6;
    p.Command1_Click(1);
    EXPECT_EQ(Module1.ch_type[1], 0);
    EXPECT_EQ(p.Text1[1]->Text(), "K");
    p.Command2_Click(1);
    EXPECT_EQ(Module1.ch_type[1], 6);
    EXPECT_EQ(p.Text1[1]->Text(), "N");
    EXPECT_EQ(p.Text1[5]->Text(), "1300.0");
    EXPECT_EQ(p.Text1[3]->Text(), "-150.0");
    EXPECT_EQ(forms::fmOption->limitBox(1, 0)->Text(), "1300.0");

    Module1.type_max = 3;
    p.Command1_Click(1); // N, beyond type_max 3: up gives E
    EXPECT_EQ(p.Text1[1]->Text(), "E");

    // A meter whose highest type is beyond the letters refuses every step.
    Module1.type_max = 7;
    p.Command1_Click(1);
    p.Command2_Click(1);
    EXPECT_EQ(Module1.ch_type[1], 3);
    EXPECT_EQ(p.Text1[1]->Text(), "E");
}

TEST_F(PanelArrows, CommonTypeFollowsT1ToThePresentChannels) {
    Module1.common_type = "1";
    Module1.ch_code = "10";
    panel(0).Command1_Click(1);
    EXPECT_EQ(Module1.ch_type, (std::array<int16_t, 4>{1, 1, 1, 0}));
    EXPECT_EQ(typeBoxes(), (std::array<QString, 4>{"J", "J", "J", "K"}));
    EXPECT_EQ(panel(2).Text1[5]->Text(), "1200.0");
    EXPECT_EQ(panel(3).Text1[5]->Text(), "1372.0");
    // The other panels refuse their own type steps under the common type.
    for (int n = 1; n < 4; ++n) {
        panel(n).Command1_Click(1);
        panel(n).Command2_Click(1);
    }
    EXPECT_EQ(Module1.ch_type, (std::array<int16_t, 4>{1, 1, 1, 0}));
}

TEST_F(PanelArrows, TypeChangeReachesTheMeterOnlyWhileTheLinkStands) {
    PtyMeter meter;
    ASSERT_TRUE(meter.ok());
    qputenv("METER_PORTS", meter.slave().toLocal8Bit());
    main->MSComm1->CommPort = 1;
    const plat::OpenResult opened = main->MSComm1->setPortOpen(true);
    qunsetenv("METER_PORTS");
    ASSERT_EQ(opened, plat::OpenResult::Ok);

    // Open port but no link: nothing is sent, the mismatch count stays.
    Module1.work_mode = kModeRealTime;
    Module1.linked = kFalse;
    Module1.type_mismatch = 3;
    panel(0).Command1_Click(1);
    EXPECT_TRUE(meter.received(1, 200).isEmpty());
    EXPECT_EQ(Module1.type_mismatch, 3);

    // Linked in real time: the configuration frame carries the new types.
    Module1.linked = kTrue;
    Module1.ch_type[1] = 2;
    panel(0).Command1_Click(1); // T1: J to T
    const QByteArray frame = meter.received(9, 2000);
    ASSERT_EQ(frame.size(), 9);
    EXPECT_EQ(uint8_t(frame[0]), 0xAA);
    EXPECT_EQ(uint8_t(frame[3]), 0x22); // T2 * 16 + T1
    EXPECT_EQ(Module1.type_mismatch, 0);

    // Logger and file modes never send.
    Module1.work_mode = kModeLogger;
    Module1.type_mismatch = 3;
    panel(0).Command1_Click(1);
    EXPECT_EQ(meter.received(10, 200).size(), 9);
    EXPECT_EQ(Module1.type_mismatch, 3);
    main->MSComm1->setPortOpen(false);
}

// ---- Rel, Hi and Low ----

TEST_F(PanelArrows, HiAndLowStayOrderedAndWithinTheRange) {
    FrmD& p = panel(0);
    p.Text1[3]->setText_("10");
    p.Text1[5]->setText_("11.0");
    p.Command2_Click(3); // Hi down would meet Low
    EXPECT_EQ(p.Text1[5]->Text(), "11");
    p.Command1_Click(4); // Low up likewise
    EXPECT_EQ(p.Text1[3]->Text(), "10");
    p.Command2_Click(4);
    EXPECT_EQ(p.Text1[3]->Text(), "9");

    p.settype();
    p.Command2_Click(4); // -200.0 is the bottom of type K in C
    EXPECT_EQ(p.Text1[3]->Text(), "-200");
    p.Command1_Click(3); // 1372.0 is the top
    EXPECT_EQ(p.Text1[5]->Text(), "1372");
    p.Command2_Click(3);
    EXPECT_EQ(p.Text1[5]->Text(), "1371");
    // The options window keeps the limits of the last settype; no check runs.
    EXPECT_EQ(forms::fmOption->limitBox(0, 0)->Text(), "1372.0");
    EXPECT_EQ(forms::fmOption->limitBox(0, 1)->Text(), "-200.0");

    for (int i = 0; i < 3; ++i)
        p.Command2_Click(2);
    EXPECT_EQ(p.Text1[4]->Text(), "-3");
    p.Command1_Click(2);
    EXPECT_EQ(p.Text1[4]->Text(), "-2");
}

TEST_F(PanelArrows, HiStopsAtTheTopOfTheRangeInFahrenheit) {
    FrmD& p = panel(3);
    p.Command2_Click(0); // F: 2501.6 .. -328
    p.Command1_Click(3);
    EXPECT_EQ(p.Text1[5]->Text(), "2501.6");
}

} // namespace

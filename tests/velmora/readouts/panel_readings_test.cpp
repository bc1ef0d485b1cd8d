// The channel panels at work: conversion of decoded readings, the running average, the limit
// check with its overlay and alarm flag, the Limit and Rel modes, typed limits, the key filter
// and the right button of the value boxes.
#include "platform/beeper.h"
#include "support/velmora_fixture.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/colour_box.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QTest>
#include <QTimer>

using namespace velmora;

namespace {

constexpr uint32_t kGrey = 0x00C0C0C0;
constexpr uint32_t kLightGreen = 0x00C0FFC0;

class PanelReadings : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        writeFile(root + "/program/1033.txt", "1001;&File;\r\n1052;Tabular;\r\n"
                                              "1419;Not a number;\r\n");
        main_proc();
        options = &*forms::fmOption;
        for (int n = 0; n < 4; ++n)
            panel(n).settype(); // type K in degrees C: -200 .. 1372
    }

    static FrmD& panel(int n) { return *forms::FrmD_n(n); }

    // What the recording step does for one present channel.
    static void record(int n, const QString& shown) {
        Module1.shown_reading[size_t(n)] = shown;
        panel(n).Label1->setCaption(shown);
        panel(n).Beep_T();
        panel(n).avg();
    }

    // Types into a value box and leaves it, as a user does.
    static void typeAndLeave(plat::VbTextBox* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }

    QStringList messages() const {
        QStringList out;
        for (const auto& s : dialogs.shown)
            if (s.kind == plat::ScriptedDialogs::Shown::Message) out << s.text;
        return out;
    }

    fmOption* options = nullptr;
};

// ---- start values and conversion ----

TEST_F(PanelReadings, StartValuesBeforeAnyRun) {
    forms::destroyAll();
    Module1 = Module1State{};
    main_proc();
    for (int n = 0; n < 4; ++n) {
        const FrmD& p = panel(n);
        EXPECT_EQ(p.Label1->Caption(), kNoReading);
        EXPECT_EQ(p.Text1[0]->Text(), kNoAverage);
        EXPECT_EQ(p.Text1[1]->Text(), "");
        EXPECT_EQ(p.Text1[2]->Text(), deg_label(0));
        for (int box : {3, 4, 5})
            EXPECT_EQ(p.Text1[size_t(box)]->Text(), "0") << box;
        EXPECT_FALSE(p.limitMode());
        EXPECT_FALSE(p.relMode());
        EXPECT_FALSE(p.Label7->Visible());
        EXPECT_EQ(p.Command11_BackColor(), kGrey);
        EXPECT_EQ(p.Command12_BackColor(), kGrey);
        EXPECT_EQ(p.Text8->Text(), "0");
        EXPECT_EQ(p.Text3->Text(), kNoAverage);
        EXPECT_EQ(Module1.alarm[size_t(n)], kFalse);
        EXPECT_EQ(Module1.ch_unit[size_t(n)], 0);
    }
}

TEST_F(PanelReadings, EachPanelConvertsItsOwnChannelIntoTheCommonUnit) {
    EXPECT_EQ(panel(0).Text1[5]->Text(), "1372.0");
    EXPECT_EQ(options->limitBox(0, 1)->Text(), "-200.0");
    Module1.raw_reading = {"25.3", "25", "1372.1", "-OL"};
    panel(0).T1_VIEW();
    panel(1).T2_VIEW();
    panel(2).T3_VIEW();
    panel(3).T4_VIEW();
    EXPECT_EQ(Module1.shown_reading, (std::array<QString, 4>{"25.3", "25.0", "+OL", "-OL"}));
    // The big reading waits for the next recorded row.
    EXPECT_EQ(panel(0).Label1->Caption(), kNoReading);

    // One click on any panel's Unit arrow moves all four channels to Fahrenheit.
    panel(2).Command2_Click(0);
    EXPECT_EQ(panel(0).Text1[5]->Text(), "2501.6");
    EXPECT_EQ(panel(0).Text1[3]->Text(), "-328.0");
    Module1.raw_reading = {"25.3", "-50.3", "1372", "1372.1"};
    for (int n = 0; n < 4; ++n)
        panel(n).VIEW();
    EXPECT_EQ(Module1.shown_reading, (std::array<QString, 4>{"77.5", "-58.5", "2501.6", "+OL"}));

    panel(0).Command2_Click(0); // kelvin
    Module1.raw_reading[0] = "25.3";
    panel(0).VIEW();
    EXPECT_EQ(Module1.shown_reading[0], "298.5");
}

TEST_F(PanelReadings, RelModeUsesTheRelBoxFromTheNextFrameOn) {
    FrmD& p = panel(0);
    p.Command12_Click();
    ASSERT_TRUE(p.relMode());
    p.Text1[4]->setText_("20");
    Module1.raw_reading[0] = "25.3";
    p.VIEW();
    EXPECT_EQ(Module1.shown_reading[0], "5.3");
    p.Text1[4]->setText_("-5000");
    p.VIEW();
    EXPECT_EQ(Module1.shown_reading[0], "5025.3"); // no overload in Rel mode
    Module1.raw_reading[0] = "+OL";
    p.VIEW();
    EXPECT_EQ(Module1.shown_reading[0], "+OL");
    p.Command12_Click();
    Module1.raw_reading[0] = "25.3";
    p.VIEW();
    EXPECT_EQ(Module1.shown_reading[0], "25.3");
}

// ---- average ----

TEST_F(PanelReadings, AverageFollowsTheRecordedRows) {
    FrmD& p = panel(1);
    record(1, "25.3");
    record(1, "25.4");
    EXPECT_EQ(p.Text1[0]->Text(), "25.4");
    EXPECT_EQ(p.Text3->Text(), "2");
    record(1, "+OL");
    EXPECT_EQ(p.Text1[0]->Text(), "+OL");
    EXPECT_EQ(p.Text3->Text(), "2");
    record(1, "25.0");
    EXPECT_EQ(p.Text1[0]->Text(), "25.0");
    EXPECT_EQ(p.Text3->Text(), "1");

    // In Fahrenheit the mean is still the plain mean of what was shown.
    FrmD& q = panel(3);
    q.Command2_Click(0);
    record(3, "77.5");
    record(3, "77.7");
    EXPECT_EQ(q.Text1[0]->Text(), "77.6");
}

// ---- limit check and modes ----

TEST_F(PanelReadings, LimitCheckColoursTheOverlayAndSetsTheFlag) {
    FrmD& p = panel(0);
    p.Text1[5]->setText_("100");
    p.Text1[3]->setText_("0");
    p.Command11_Click();
    ASSERT_TRUE(p.limitMode());
    EXPECT_EQ(p.Command11_BackColor(), kLightGreen);
    EXPECT_EQ(p.Label4->BackColor(), options->Picture13->BackColor());
    options->Picture10->setBackColor(0x000000FF);
    options->Picture11->setBackColor(0x00FF0000);

    struct Case {
        const char* reading;
        int overlay; // 0 none, 1 Hi colour, 2 Low colour
    } cases[] = {{"100.0", 0}, {"0.0", 0}, {"100.1", 1}, {"-0.1", 2},
                 {"+OL", 1},   {"-OL", 2}, {"50.0", 0}};
    for (bool beep : {true, false}) {
        options->Check1->setValue(beep ? 1 : 0);
        for (const Case& c : cases) {
            record(0, c.reading);
            EXPECT_EQ(p.Label7->Visible(), c.overlay != 0) << c.reading;
            if (c.overlay != 0) {
                EXPECT_EQ(p.Label7->Caption(), c.reading);
                EXPECT_EQ(p.Label7->BackStyle(), 1);
                EXPECT_EQ(p.Label7->ForeColor(), 0x00FFFFFFu);
                EXPECT_EQ(p.Label7->BackColor(), c.overlay == 1 ? 0x000000FFu : 0x00FF0000u)
                    << c.reading;
            }
            EXPECT_EQ(Module1.alarm[0], beep && c.overlay != 0 ? kTrue : kFalse)
                << c.reading << (beep ? " beep" : " quiet");
        }
    }
}

TEST_F(PanelReadings, LimitAndRelModesExcludeEachOther) {
    FrmD& p = panel(2);
    options->Check1->setValue(1);
    p.Text1[5]->setText_("100");
    p.Text1[3]->setText_("0");

    // Switched on while nothing was recorded: no overlay, flag clear.
    p.Command11_Click();
    EXPECT_FALSE(p.Label7->Visible());
    EXPECT_EQ(Module1.alarm[2], kFalse);
    record(2, "150.0");
    EXPECT_EQ(Module1.alarm[2], kTrue);

    // Rel on: Limit goes first, taking the overlay and the flag with it.
    p.Command12_Click();
    EXPECT_TRUE(p.relMode());
    EXPECT_FALSE(p.limitMode());
    EXPECT_FALSE(p.Label7->Visible());
    EXPECT_EQ(Module1.alarm[2], kFalse);
    EXPECT_EQ(p.Command11_BackColor(), kGrey);
    EXPECT_EQ(p.Command12_BackColor(), kLightGreen);
    EXPECT_EQ(p.Label6->BackColor(), options->Picture13->BackColor());

    // Limit on again: Rel goes, and the label's present text is checked at once.
    p.Command11_Click();
    EXPECT_FALSE(p.relMode());
    EXPECT_TRUE(p.limitMode());
    EXPECT_TRUE(p.Label7->Visible());
    EXPECT_EQ(Module1.alarm[2], kTrue);

    // Limit off while alarming: overlay and flag go at once.
    p.Command11_Click();
    EXPECT_FALSE(p.Label7->Visible());
    EXPECT_EQ(Module1.alarm[2], kFalse);
    EXPECT_EQ(p.Command11_BackColor(), kGrey);
}

TEST_F(PanelReadings, WithoutLimitModeTheCheckOnlyClearsTheFlag) {
    FrmD& p = panel(1);
    options->Check1->setValue(1);
    p.Text1[5]->setText_("10");
    p.Command11_Click();
    record(1, "50.0");
    ASSERT_TRUE(p.Label7->Visible());
    ASSERT_EQ(Module1.alarm[1], kTrue);
    p.Label4->setVisible_(false); // Limit mode off without the button
    p.Beep_T2();
    EXPECT_EQ(Module1.alarm[1], kFalse);
    EXPECT_TRUE(p.Label7->Visible());
}

TEST_F(PanelReadings, AlarmToneIsOneShortHighBeep) {
    plat::RecordingBeeper beeper;
    plat::setBeeper(&beeper);
    forms::FmMo->Beep_h();
    plat::setBeeper(nullptr);
    ASSERT_EQ(beeper.tones.size(), 1u);
    EXPECT_EQ(beeper.tones[0].hz, 2200);
    EXPECT_EQ(beeper.tones[0].ms, 125);
}

// ---- typed values ----

TEST_F(PanelReadings, TypedLimitsAreCheckedWhenTheBoxIsLeft) {
    FrmD& p = panel(0);
    typeAndLeave(p.Text1[5], "5000");
    EXPECT_EQ(p.Text1[5]->Text(), "1372");
    EXPECT_EQ(options->limitBox(0, 0)->Text(), "1372");

    typeAndLeave(p.Text1[5], "20");
    typeAndLeave(p.Text1[3], "30");
    EXPECT_EQ(p.Text1[3]->Text(), "19");
    EXPECT_EQ(options->limitBox(0, 1)->Text(), "19");
    typeAndLeave(p.Text1[5], "19");
    EXPECT_EQ(p.Text1[5]->Text(), "20");

    typeAndLeave(p.Text1[4], "2000");
    EXPECT_EQ(p.Text1[4]->Text(), "1372");
    EXPECT_TRUE(messages().isEmpty());

    // Not a number: the message, then the range end; the options window keeps its copy.
    dialogs.answer(plat::vbOK);
    typeAndLeave(p.Text1[5], "");
    EXPECT_EQ(messages(), QStringList{"Not a number"});
    EXPECT_EQ(p.Text1[5]->Text(), "1372");
    EXPECT_EQ(options->limitBox(0, 0)->Text(), "20");

    dialogs.answer(plat::vbOK);
    typeAndLeave(p.Text1[4], "-");
    EXPECT_EQ(p.Text1[4]->Text(), "0");
    // A trailing minus is refused as a limit rather than read two ways.
    dialogs.answer(plat::vbOK);
    typeAndLeave(p.Text1[3], "12-");
    EXPECT_EQ(p.Text1[3]->Text(), "-200");
    EXPECT_EQ(messages().size(), 3);
    EXPECT_EQ(dialogs.shown.back().title, kAppTitle);
}

// Freeing a panel at the program's end, alone or with the reading window around it, takes the
// focus off a box being edited. That is no leave by the user: the panel, half gone, checks
// nothing and says nothing.
TEST_F(PanelReadings, FreeingAPanelChecksNoBoxBeingEdited) {
    for (const bool withReadingWindow : {false, true}) {
        SCOPED_TRACE(withReadingWindow ? "reading window freed" : "panel freed");
        MainFm& main = *forms::MainFm;
        main.Show();
        forms::FmMo->Show();
        FrmD& p = panel(1);
        p.Show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        plat::VbTextBox* hi = p.Text1[5];
        hi->setFocus();
        ASSERT_TRUE(hi->hasFocus());
        hi->clear(); // not a number, were it checked
        const QString copy = options->limitBox(1, 0)->Text();
        if (withReadingWindow)
            forms::FmMo.destroy();
        else
            forms::FrmD_2.destroy();
        EXPECT_EQ(forms::FrmD_2.peek(), nullptr);
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(options->limitBox(1, 0)->Text(), copy);
    }
}

TEST_F(PanelReadings, LimitsOfAChannelWithoutRangeBecomeZero) {
    FrmD& p = panel(3);
    Module1.range_hi[3] = 0;
    Module1.range_lo[3] = 0;
    for (int box : {3, 4, 5}) {
        typeAndLeave(p.Text1[size_t(box)], "250");
        EXPECT_EQ(p.Text1[size_t(box)]->Text(), "0") << box;
    }
    EXPECT_EQ(options->limitBox(3, 0)->Text(), "0");
}

TEST_F(PanelReadings, ValueBoxesTakeOnlyDigitsSignAndPoint) {
    plat::VbTextBox* hi = panel(1).Text1[5];
    hi->clear();
    QTest::keyClicks(hi, "1a2+, 3-.x");
    EXPECT_EQ(hi->Text(), "123-.");
    QTest::keyClick(hi, Qt::Key_Return);
    QTest::keyClick(hi, Qt::Key_Backspace);
    EXPECT_EQ(hi->Text(), "123-");
    QApplication::clipboard()->setText("999");
    QTest::keyClick(hi, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(hi->Text(), "123-");
}

TEST_F(PanelReadings, RightButtonShowsTheBlankMenuOnEveryValueBox) {
    std::vector<plat::VbTextBox*> boxes;
    for (int n = 0; n < 4; ++n)
        for (plat::VbTextBox* box : panel(n).Text1)
            boxes.push_back(box);
    for (frmB* d : {&*forms::frmB, &*forms::FrmB_2})
        for (plat::VbTextBox* box : d->Text1)
            boxes.push_back(box);
    for (plat::VbTextBox* box : boxes) {
        const QString before = box->Text();
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = popup->objectName();
                popup->close();
            }
        });
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(3, 3),
                                box->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(box, &right);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, "Mblank") << box->objectName().toStdString();
        EXPECT_TRUE(box->Enabled());
        EXPECT_EQ(box->Text(), before);
    }
    // Any other button shows nothing.
    bool popped = false;
    QTimer::singleShot(0, [&popped] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = true;
            popup->close();
        }
    });
    panel(0).Text1_MouseDown(5, 1, 0, 0, 0);
    forms::frmB->Text1_MouseDown(0, 4, 0, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popped);
}

} // namespace

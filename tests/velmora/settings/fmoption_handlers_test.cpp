// The options window at work: default buttons, colour swatches and the colour dialog, the port
// choice, the port and limit boxes, the readout font, and OK's effects on the other windows.
#include "options_fixture.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>

using namespace velmora;

namespace {

// Fixes the fixture's clock before start, so the date that the sub-title box takes is known in
// advance.
class Handlers : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        clock.setNow(QDateTime(QDate(2026, 2, 14), QTime(9, 30)));
        start();
    }

    // Channel T1 present as type K in degrees Celsius.
    static void channelOneIsTypeK() {
        // Marks channel T1 as on with the type K Celsius range; channels whose ch_on stays unset
        // keep counting as absent.
        Module1.ch_on[0] = kTrue;
        Module1.range_hi[0] = 1372;
        Module1.range_lo[0] = -200;
    }

    // Returns the custom colours offered to the colour dialog with the given zero-based index,
    // counting only colour dialogs and skipping message boxes. If there are too few colour
    // dialogs, it fails the test and returns a default set.
    plat::CustomColours offeredIn(size_t dialog) const {
        size_t n = 0;
        for (const auto& s : dialogs.shown)
            if (s.kind == plat::ScriptedDialogs::Shown::Colour && n++ == dialog)
                return s.customColours;
        ADD_FAILURE() << "no colour dialog " << dialog;
        return {};
    }
    // Counts only the colour dialogs among the recorded ones, so queued message boxes do not
    // change the number.
    size_t colourDialogs() const {
        size_t n = 0;
        for (const auto& s : dialogs.shown)
            n += s.kind == plat::ScriptedDialogs::Shown::Colour;
        return n;
    }
};

// ---- default buttons ----

TEST_F(Handlers, ReadoutDefaultsUsePlainBlackBehindTheReadings) {
    options->Combo1[1]->setText_("9");
    options->Check7[0]->setValue(0);
    options->Check7[3]->setValue(1);
    options->Picture12->setBackColor(0x123456);
    options->Check1->setValue(0);
    forms::FrmD_1->Label1->setForeColor(0x123456); // as the last OK left it
    // Command5 resets the readout font, size, style boxes and the four swatches; the panels are
    // left alone until OK.
    options->Command5_Click();
    EXPECT_EQ(options->Combo1[0]->Text(), "Times New Roman");
    EXPECT_EQ(options->Combo1[1]->Text(), "28");
    EXPECT_EQ(options->Check7[0]->Value(), 1);
    EXPECT_EQ(options->Check7[3]->Value(), 0);
    // Colours are 0xBBGGRR values: 0xFF is red, 0xFFFF yellow, 0xFF00 green and 0 black.
    EXPECT_EQ(options->Picture10->BackColor(), 0xFFu);
    EXPECT_EQ(options->Picture11->BackColor(), 0xFFFFu);
    EXPECT_EQ(options->Picture12->BackColor(), 0xFF00u);
    EXPECT_EQ(options->Picture13->BackColor(), 0u);
    EXPECT_EQ(options->Check1->Value(), 1);
    // Nothing reaches the panels before OK; OK stores the black as black.
    EXPECT_NE(forms::FrmD_1->Label1->ForeColor(), 0xFF00u);
    // OK stores the black background as "0" and gives the panels the green readout colour.
    options->Command1_Click();
    EXPECT_EQ(stored("Moni_BackColor"), "0");
    EXPECT_EQ(forms::FrmD_1->Label1->ForeColor(), 0xFF00u);
}

// Command4 resets the graph tab: switch 1 and switches 10 to 17 end up unticked, every other one
// ticked, and every swatch gets its default colour.
TEST_F(Handlers, GraphDefaultsUntickGridAndLimitLinesAndWhitenTheGrid) {
    options->Check2[1]->setValue(1);
    for (int i = 10; i <= 17; ++i)
        options->Check2[size_t(i)]->setValue(1);
    options->Check2[4]->setValue(0);
    options->Check8[2]->setValue(0);
    options->Text6[1]->setText_("old");
    options->Text6[0]->setText_("Kiln");
    options->Combo3[2]->setText_("5");
    options->Check9->setValue(0);
    options->Command4_Click();
    EXPECT_EQ(options->Check2[1]->Value(), 0);
    EXPECT_EQ(options->Picture2[1]->BackColor(), 0xFFFFFFu) << "not the design pale cyan";
    // The entry at index 9 is not checked, because the loop below skips that index.
    const uint32_t expected[18] = {0xFFFF,   0xFFFFFF, 0xFF,     0xFF0000, 0x80FF,   0x8000,
                                   0xFF00,   0xFFFF00, 0,        0,        0xFF00FF, 0x800080,
                                   0xFFC0FF, 0xC000C0, 0xFFFF00, 0xFFFF80, 0x808000, 0x404000};
    for (int i = 0; i < 18; ++i) {
        if (i == 9) continue;
        EXPECT_EQ(options->Picture2[size_t(i)]->BackColor(), expected[i]) << i;
        EXPECT_EQ(options->Check2[size_t(i)]->Value(), (i == 1 || i >= 10) ? 0 : 1) << i;
    }
    EXPECT_EQ(options->Check8[0]->Value(), 0);
    EXPECT_EQ(options->Check8[2]->Value(), 1);
    EXPECT_TRUE(options->Text6[1]->Enabled());
    // The sub-title box is enabled and takes the fixed clock's date, and the title box goes back
    // to "Nyr", whatever was typed before.
    EXPECT_EQ(options->Text6[1]->Text(), "2026/02/14");
    EXPECT_EQ(options->Text6[0]->Text(), "Nyr");
    EXPECT_EQ(options->Combo3[0]->Text(), "MS Sans Serif");
    EXPECT_EQ(options->Combo3[1]->Text(), "8");
    EXPECT_EQ(options->Combo3[2]->Text(), "1");
    EXPECT_EQ(options->Check9->Value(), 1);
    // Nothing was recorded, so Command4 opened neither a message box nor a dialog.
    EXPECT_TRUE(dialogs.shown.empty());
}

// Command6 ticks scanning, unticks the chosen-port check and resets Text1 to "8". The chosen
// option stays selected but disabled, and OK stores its index, 2, as setup_comp.
TEST_F(Handlers, PortDefaultsTurnScanningOnAndKeepTheChosenPort) {
    options->Check10[0]->setValue(0);
    options->Option1[2]->setValue(true);
    options->Text1->setText_("14");
    options->Command6_Click();
    EXPECT_EQ(options->Check10[0]->Value(), 1);
    EXPECT_EQ(options->Check10[1]->Value(), 0);
    EXPECT_TRUE(options->Option1[2]->Value());
    EXPECT_FALSE(options->Option1[2]->Enabled());
    EXPECT_EQ(options->Text1->Text(), "8");
    options->Command1_Click();
    EXPECT_EQ(stored("setup_comp"), "2");
    EXPECT_EQ(stored("setup_autoScan"), "1");
}

// Command7 writes each channel's range into its Hi and Low boxes and into its panel's Text1[5]
// (Hi) and Text1[3] (Low). Channels that are not on get 0 in both.
TEST_F(Handlers, LimitDefaultsGiveTheRangesOfPresentChannels) {
    options->Text3[0]->setText_("77");
    options->Command7_Click();
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(options->limitBox(n, 0)->Text(), "0") << n;
        EXPECT_EQ(options->limitBox(n, 1)->Text(), "0") << n;
        EXPECT_EQ(forms::FrmD_n(n)->Text1[5]->Text(), "0") << n;
        EXPECT_EQ(forms::FrmD_n(n)->Text1[3]->Text(), "0") << n;
    }
    channelOneIsTypeK();
    // ch_on[1] stays unset, so T2 still gets 0 in spite of this range.
    Module1.range_hi[1] = 500; // absent: its range does not count
    options->Command7_Click();
    EXPECT_EQ(options->Text2[0]->Text(), "1372");
    EXPECT_EQ(options->Text2[1]->Text(), "-200");
    EXPECT_EQ(forms::FrmD_1->Text1[5]->Text(), "1372");
    EXPECT_EQ(forms::FrmD_1->Text1[3]->Text(), "-200");
    EXPECT_EQ(options->Text3[0]->Text(), "0");
    EXPECT_EQ(forms::FrmD_2->Text1[5]->Text(), "0");
    options->Command1_Click();
    EXPECT_EQ(stored("Moni_Beep"), "1");
    EXPECT_TRUE(storeFile().indexOf("1372") < 0) << "limits are never stored";
}

// ---- check boxes ----

TEST_F(Handlers, ScanAndChosenPortStayAnExclusivePair) {
    // Returns true when every Option1 button has the given enabled state.
    auto allOptions = [&](bool enabled) {
        for (auto* o : options->Option1)
            if (o->Enabled() != enabled) return false;
        return true;
    };
    options->Option1[2]->setValue(true);
    // Unticking scanning ticks the chosen-port check and enables the port options. Text1 is
    // enabled only while Option1[7], COM 8 and above, is chosen.
    options->Check10[0]->setValue(0);
    EXPECT_EQ(options->Check10[1]->Value(), 1);
    EXPECT_TRUE(allOptions(true));
    EXPECT_FALSE(options->Text1->Enabled()) << "COM 3 chosen";
    options->Option1[7]->setValue(true);
    EXPECT_TRUE(options->Text1->Enabled());
    options->Option1[0]->setValue(true);
    EXPECT_FALSE(options->Text1->Enabled());
    options->Option1[7]->setValue(true);
    // Unticking the chosen-port check ticks scanning again and disables every port option; ticking
    // it again unticks scanning.
    options->Check10[1]->setValue(0);
    EXPECT_EQ(options->Check10[0]->Value(), 1);
    EXPECT_TRUE(allOptions(false));
    EXPECT_FALSE(options->Text1->Enabled());
    options->Check10[1]->setValue(1);
    EXPECT_EQ(options->Check10[0]->Value(), 0);
    EXPECT_TRUE(options->Text1->Enabled()) << "COM 8 and above chosen";
}

// Check8[1] enables and disables Text6[0] but keeps its text. Unticking Check8[2] disables
// Text6[1] and keeps what was typed; ticking it again overwrites the box with the clock's date.
TEST_F(Handlers, TitleBoxesEnableTheirTextsAndTheSubTitleTakesToday) {
    options->Check8[1]->setValue(0);
    EXPECT_FALSE(options->Text6[0]->Enabled());
    EXPECT_EQ(options->Text6[0]->Text(), "Nyr");
    options->Check8[1]->setValue(1);
    EXPECT_TRUE(options->Text6[0]->Enabled());
    options->Text6[1]->setText_("typed");
    options->Check8[2]->setValue(0);
    EXPECT_FALSE(options->Text6[1]->Enabled());
    EXPECT_EQ(options->Text6[1]->Text(), "typed");
    options->Check8[2]->setValue(1);
    EXPECT_EQ(options->Text6[1]->Text(), "2026/02/14");
    EXPECT_TRUE(options->Text6[1]->Enabled());
}

// Unticking switch 1 turns its swatch white, and ticking it again does not bring back 0xFFFFC0.
TEST_F(Handlers, UntickingGridLinesWhitensTheirColourForGood) {
    options->Check2[1]->setValue(1);
    EXPECT_EQ(options->Picture2[1]->BackColor(), 0xFFFFC0u);
    options->Check2[1]->setValue(0);
    EXPECT_EQ(options->Picture2[1]->BackColor(), 0xFFFFFFu);
    options->Check2[1]->setValue(1);
    EXPECT_EQ(options->Picture2[1]->BackColor(), 0xFFFFFFu);
    // Other switches leave their colours alone.
    options->Check2[2]->setValue(0);
    EXPECT_EQ(options->Picture2[2]->BackColor(), 0xC0u);
}

// ---- colour swatches ----

TEST_F(Handlers, SwatchOfAnUntickedSwitchOpensNoDialog) {
    // Each swatch is clicked while its own switch is unticked: Picture2[10] with Check2[10],
    // Picture8 with Check4, Picture1 with Check5 and Picture3 with Check6.
    options->Check2[10]->setValue(0);
    options->Picture2_Click(10);
    options->Check4->setValue(0);
    options->Picture8_Click();
    options->Check5->setValue(0);
    options->Picture1_Click();
    options->Check6->setValue(0);
    options->Picture3_Click();
    EXPECT_EQ(colourDialogs(), 0u);
    EXPECT_EQ(options->Picture2[10]->BackColor(), 0xFF00FFu);
}

// Unlike the default buttons, these swatches reach the panels as soon as a colour is chosen.
// Picture12 sets the foreground of every FrmD and both frmB panels. Picture13 sets the background
// of each FrmD's Label1, Picture2, Label4 and Label6, and of each frmB's Label1 and Picture2.
TEST_F(Handlers, ReadoutColoursReachEveryPanelAtOnce) {
    dialogs.answerColour(0x0000FF);
    options->Picture12_Click();
    EXPECT_EQ(options->Picture12->BackColor(), 0xFFu);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(forms::FrmD_n(n)->Label1->ForeColor(), 0xFFu) << n;
    EXPECT_EQ(forms::frmB->Label1->ForeColor(), 0xFFu);
    EXPECT_EQ(forms::FrmB_2->Label1->ForeColor(), 0xFFu);

    dialogs.answerColour(0x402010);
    options->Picture13_Click();
    for (int n = 0; n < 4; ++n) {
        FrmD& p = *forms::FrmD_n(n);
        EXPECT_EQ(p.Label1->BackColor(), 0x402010u);
        EXPECT_EQ(p.Picture2->BackColor(), 0x402010u);
        EXPECT_EQ(p.Label4->BackColor(), 0x402010u);
        EXPECT_EQ(p.Label6->BackColor(), 0x402010u);
    }
    for (frmB* p : {&*forms::frmB, &*forms::FrmB_2}) {
        EXPECT_EQ(p->Label1->BackColor(), 0x402010u);
        EXPECT_EQ(p->Picture2->BackColor(), 0x402010u);
    }
    // The dialog opens at black, modal to the options window.
    EXPECT_EQ(dialogs.shown.back().initialColour, 0u);
}

TEST_F(Handlers, CancelledDialogLeavesEveryColour) {
    // On Cancel the panels are given the swatch's current colour again, so this foreground is
    // overwritten with the swatch's green.
    forms::FrmD_2->Label1->setForeColor(0x111111); // the panels get the present colour again
    dialogs.answerColour(std::nullopt);
    options->Picture12_Click();
    EXPECT_EQ(options->Picture12->BackColor(), 0x00FF00u);
    EXPECT_EQ(forms::FrmD_2->Label1->ForeColor(), 0x00FF00u);
    dialogs.answerColour(std::nullopt);
    options->Picture2_Click(3);
    EXPECT_EQ(options->Picture2[3]->BackColor(), 0xFF0000u);
}

// options->custom_colours changes only when the dialog returns a colour. offeredIn(0) belongs to
// Picture10, offeredIn(1) to Picture11 and offeredIn(2) to Picture2[0]. The last answer edits
// nothing, so the kept set stays mine.
TEST_F(Handlers, CustomColoursAreKeptOnlyAfterAnAcceptedChoice) {
    plat::CustomColours mine{};
    mine[0] = 0x0A0B0C;
    mine[15] = 0x123456;
    // Defined, then cancelled: dropped.
    dialogs.answerColour(std::nullopt, mine);
    options->Picture10_Click();
    EXPECT_EQ(options->custom_colours, plat::CustomColours{});
    // Defined and accepted in one swatch: offered in the next dialog of another.
    dialogs.answerColour(0x00AA00, mine);
    options->Picture11_Click();
    EXPECT_EQ(options->custom_colours, mine);
    dialogs.answerColour(0x00BB00);
    options->Picture2_Click(0);
    EXPECT_EQ(offeredIn(0), plat::CustomColours{});
    EXPECT_EQ(offeredIn(2), mine);
    EXPECT_EQ(options->Picture2[0]->BackColor(), 0x00BB00u);
    EXPECT_EQ(options->custom_colours, mine);
}

// With Check4 ticked, picking the Picture1 or Picture3 colour for the row swatch shows an OK-only
// "Row colour refused" box titled "Velmora". The swatch and the grid keep their colour, and the
// edited custom colours are dropped. Each refusal needs its own queued vbOK.
TEST_F(Handlers, RowColourEqualToAHighlightColourIsRefused) {
    plat::VbFlexGrid& grid = *forms::FmGrid->MSFlexGrid1;
    options->Check4->setValue(1);
    options->Picture8->setBackColor(0xEEEEEE);
    grid.setBackColor(0xEEEEEE);
    plat::CustomColours changed{};
    changed[3] = 0x445566;
    for (uint32_t refused : {options->Picture1->BackColor(), options->Picture3->BackColor()}) {
        dialogs.answer(plat::vbOK);
        dialogs.answerColour(refused, changed);
        options->Picture8_Click();
        EXPECT_EQ(options->Picture8->BackColor(), 0xEEEEEEu);
        EXPECT_EQ(grid.BackColor(), 0xEEEEEEu);
        EXPECT_EQ(options->custom_colours, plat::CustomColours{});
    }
    EXPECT_EQ(messages(), QStringList({"Row colour refused", "Row colour refused"}));
    EXPECT_EQ(dialogs.shown.back().style, plat::vbOKOnly);
    EXPECT_EQ(dialogs.shown.back().title, "Velmora");

    // A colour that differs from both reaches the swatch and the grid background, and the edited
    // custom colours are kept.
    dialogs.answerColour(0xC0FFC0, changed);
    options->Picture8_Click();
    EXPECT_EQ(options->Picture8->BackColor(), 0xC0FFC0u);
    EXPECT_EQ(grid.BackColor(), 0xC0FFC0u);
    EXPECT_EQ(options->custom_colours, changed);

    // Cancel gives the grid the row colour again and repaints the channel cells.
    grid.setBackColor(0x101010);
    dialogs.answerColour(std::nullopt);
    options->Picture8_Click();
    EXPECT_EQ(options->Picture8->BackColor(), 0xC0FFC0u);
    EXPECT_EQ(grid.BackColor(), 0xC0FFC0u);
    // Cell (1, 3) is among the repainted channel cells and takes the row colour.
    EXPECT_EQ(grid.store().cellBack(1, 3), 0xC0FFC0u);
}

// The max swatch, Picture1, may take the row colour. The min swatch, Picture3, refuses it without
// a message and keeps 0xC000.
TEST_F(Handlers, MaxColourMayEqualTheRowColourButTheMinColourMayNot) {
    options->Picture8->setBackColor(0xABCDEF);
    dialogs.answerColour(0xABCDEF);
    options->Picture1_Click();
    EXPECT_EQ(options->Picture1->BackColor(), 0xABCDEFu);
    dialogs.answerColour(0xABCDEF);
    options->Picture3_Click();
    EXPECT_EQ(options->Picture3->BackColor(), 0xC000u);
    EXPECT_TRUE(messages().isEmpty()) << "refused without a message";
    // Its own colour again: nothing changes.
    plat::CustomColours changed{};
    // Picking the swatch's present colour counts as no change, so these edited custom colours are
    // not kept.
    changed[1] = 0x010101;
    dialogs.answerColour(0xABCDEF, changed);
    options->Picture1_Click();
    EXPECT_EQ(options->custom_colours, plat::CustomColours{});
}

// ---- the port box and the limit boxes ----

TEST_F(Handlers, PortBoxTakesDigitsOnlyAndAtMostThree) {
    // Ticking the chosen-port check and Option1[7] enables Text1. Only digits pass, at most three:
    // "a1-.2x" becomes "12", Backspace leaves "1", and "4567" then adds only "45".
    options->Check10[1]->setValue(1);
    options->Option1[7]->setValue(true);
    options->Text1->clear();
    QTest::keyClicks(options->Text1, "a1-.2x");
    EXPECT_EQ(options->Text1->Text(), "12");
    QTest::keyClick(options->Text1, Qt::Key_Backspace);
    QTest::keyClicks(options->Text1, "4567");
    EXPECT_EQ(options->Text1->Text(), "145");
    EXPECT_TRUE(dialogs.shown.empty());
}

// Leaving the box turns an empty box or 5 into "8", and 17 or 999 into "16", each with one message
// that needs a queued vbOK. "012" lies in range and is kept as typed, with no message.
TEST_F(Handlers, LeavingThePortBoxCorrectsItWithOneMessageAtMost) {
    struct Case {
        const char* typed;
        const char* result;
        int messages;
    } cases[] = {{"", "8", 1}, {"5", "8", 1}, {"17", "16", 1}, {"999", "16", 1}, {"012", "012", 0}};
    for (const Case& c : cases) {
        dialogs.shown.clear();
        for (int i = 0; i < c.messages; ++i)
            dialogs.answer(plat::vbOK);
        options->Text1->setText_(c.typed);
        options->Text1_LostFocus();
        EXPECT_EQ(options->Text1->Text(), c.result) << c.typed;
        EXPECT_EQ(messages().size(), c.messages) << c.typed;
    }
    dialogs.shown.clear();
    dialogs.answer(plat::vbOK);
    options->Text1->setText_("3");
    options->Text1_LostFocus();
    // The message shown for "3" has this text.
    EXPECT_EQ(messages(), QStringList{"Not a number"});
}

// Keys pass only as digits, '-' and '.', so "a-1,5.0e" becomes "-15.0". limit_LostFocus(n, k)
// checks box k of channel n, where 0 is Hi and 1 is Low, and copies an accepted value to the
// panel.
TEST_F(Handlers, LimitBoxesFilterKeysAndCopyTheirValueToThePanel) {
    channelOneIsTypeK();
    options->Text2[0]->setText_("1372");
    options->Text2[1]->clear();
    QTest::keyClicks(options->Text2[1], "a-1,5.0e");
    EXPECT_EQ(options->Text2[1]->Text(), "-15.0");
    options->limit_LostFocus(0, 1);
    EXPECT_EQ(options->Text2[1]->Text(), "-15.0");
    EXPECT_EQ(forms::FrmD_1->Text1[3]->Text(), "-15.0");

    // Hi 2000 is cut to the range top, 1372. Low 1500 is then placed one below Hi, at 1371, and
    // neither step shows a message.
    options->Text2[0]->setText_("2000");
    options->limit_LostFocus(0, 0);
    EXPECT_EQ(options->Text2[0]->Text(), "1372");
    EXPECT_EQ(forms::FrmD_1->Text1[5]->Text(), "1372");
    options->Text2[1]->setText_("1500");
    options->limit_LostFocus(0, 1);
    EXPECT_EQ(options->Text2[1]->Text(), "1371");
    EXPECT_EQ(forms::FrmD_1->Text1[3]->Text(), "1371");
    EXPECT_TRUE(dialogs.shown.empty());
}

// "-" is no number: one message, the box gets the range bottom -200, and this value is not copied,
// so the panel keeps -50.
TEST_F(Handlers, LimitThatIsNoNumberGetsTheRangeAndThePanelKeepsItsLimit) {
    channelOneIsTypeK();
    forms::FrmD_1->Text1[3]->setText_("-50");
    options->Text2[1]->setText_("-");
    dialogs.answer(plat::vbOK);
    options->limit_LostFocus(0, 1);
    EXPECT_EQ(options->Text2[1]->Text(), "-200");
    EXPECT_EQ(forms::FrmD_1->Text1[3]->Text(), "-50");
    EXPECT_EQ(messages(), QStringList{"Not a number"});
}

// Channel 3 has no known range, 0..0, so Hi 250 becomes 0 both in the box and on FrmD_3.
TEST_F(Handlers, LimitsBeforeAnyRangeIsKnownBecomeZero) {
    options->Text4[0]->setText_("250");
    options->limit_LostFocus(2, 0);
    EXPECT_EQ(options->Text4[0]->Text(), "0");
    EXPECT_EQ(forms::FrmD_3->Text1[5]->Text(), "0");
}

TEST_F(Handlers, RightClickOnANumberBoxShowsTheBlankMenu) {
    QString shown;
    // The zero-delay timer records the object name of the popup opened by the context-menu event
    // and closes it, so the test can go on.
    QTimer::singleShot(0, [&shown] {
        if (auto* popup = QApplication::activePopupWidget()) {
            shown = popup->objectName();
            popup->close();
        }
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QApplication::sendEvent(options->Text3[1], &e);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, "Mblank");
    EXPECT_TRUE(options->Text3[1]->Enabled());
}

// ---- OK ----

TEST_F(Handlers, ReadoutFontReachesThePanelsOnlyWhileTheReadingWindowIsShown) {
    // Takes the first family from the combo's own list, so that family is one the box offers.
    const QString family = options->Combo1[0]->List(0);
    options->Combo1[0]->setText_(family);
    options->Combo1[1]->setText_("36");
    options->Check7[1]->setValue(1);
    options->Check7[2]->setValue(1);
    const QFont before = forms::FrmD_1->Label1->font();
    options->Command1_Click();
    // OK while FmMo is hidden leaves the panel font unchanged.
    EXPECT_EQ(forms::FrmD_1->Label1->font(), before) << "reading window hidden";

    // Once FmMo is shown, OK gives every FrmD's Label1 the family, size and style. It also gives
    // each FrmD's Label7 and FrmB_2's Label1 the size.
    forms::MainFm->mnVieAll_Click();
    ASSERT_TRUE(forms::FmMo->Visible());
    options->Command1_Click();
    for (int n = 0; n < 4; ++n) {
        const QFont f = forms::FrmD_n(n)->Label1->font();
        EXPECT_EQ(f.family(), family);
        EXPECT_EQ(f.pointSizeF(), 36.0);
        EXPECT_TRUE(f.bold());
        EXPECT_TRUE(f.italic());
        EXPECT_TRUE(f.underline());
        EXPECT_FALSE(f.strikeOut());
        EXPECT_EQ(forms::FrmD_n(n)->Label7->font().pointSizeF(), 36.0);
    }
    EXPECT_EQ(forms::FrmB_2->Label1->font().pointSizeF(), 36.0);
    EXPECT_TRUE(forms::FrmB_2->Label1->font().italic());
}

// OK gives the table grid the font name and size chosen in the Combo2 boxes.
TEST_F(Handlers, OkGivesTheTableItsChosenFont) {
    options->Combo2[0]->setText_("DejaVu Sans Mono");
    options->Combo2[1]->setText_("14");
    options->Command1_Click();
    EXPECT_EQ(forms::FmGrid->MSFlexGrid1->FontName(), "DejaVu Sans Mono");
    EXPECT_EQ(forms::FmGrid->MSFlexGrid1->FontSize(), 14.0);
}

// Closing only hides the options window, so on reopening the tab, the box text and the switch are
// as they were left.
TEST_F(Handlers, TheCloseBoxHidesAndEveryControlStaysAsLeft) {
    forms::MainFm->mnoption_Click();
    ASSERT_TRUE(options->Visible());
    options->SSTab1->setCurrentIndex(1);
    options->Text2[0]->setText_("12");
    options->Check2[5]->setValue(0);
    options->close();
    EXPECT_FALSE(options->Visible());
    forms::MainFm->mnoption_Click();
    EXPECT_TRUE(options->Visible());
    EXPECT_EQ(options->SSTab1->currentIndex(), 1);
    EXPECT_EQ(options->Text2[0]->Text(), "12");
    EXPECT_EQ(options->Check2[5]->Value(), 0);
}

} // namespace

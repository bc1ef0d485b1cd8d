// Reading the stored settings into the options window at start-up, and storing them on OK.
#include "options_fixture.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QRegularExpression>

using namespace velmora;

namespace {

using Store = OptionsTest;

// With nothing stored, each key's control shows its design value. The port index 0 means COM 1,
// and because scanning (Check10[0]) is ticked, all eight port options and the port box are
// disabled.
TEST_F(Store, EmptyStoreGivesTheDesignValues) {
    start();
    for (const SettingKey& key : settingKeys())
        EXPECT_EQ(options->storedText(key), QLatin1String(key.design)) << key.readName;
    // A colour with the top bit set is a system colour. As a signed 32-bit number this one is
    // written as -2147483641, as the fresh-store test checks.
    EXPECT_EQ(options->Picture13->BackColor(), 0x80000007u);
    EXPECT_EQ(options->Combo1[0]->Text(), "Times New Roman") << "kept although not installed";
    // COM 1 with scanning on: the fixed-port choice is not usable.
    EXPECT_TRUE(options->Option1[0]->Value());
    EXPECT_EQ(Module1.port_index, 0);
    EXPECT_EQ(options->Check10[0]->Value(), 1);
    EXPECT_EQ(options->Check10[1]->Value(), 0);
    for (auto* o : options->Option1)
        EXPECT_FALSE(o->Enabled());
    EXPECT_FALSE(options->Text1->Enabled());
    EXPECT_EQ(options->Text1->Text(), "8");
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(options->limitBox(n, i)->Text(), "0");
    EXPECT_EQ(options->table_defaults_pending, 0);
    for (uint32_t c : options->custom_colours)
        EXPECT_EQ(c, 0u);
    EXPECT_EQ(options->SSTab1->currentIndex(), 3) << "first shown on the COM port tab";
    EXPECT_EQ(options->Left(), 4500);
    EXPECT_EQ(options->Top(), 1000);
    EXPECT_FALSE(QFile::exists(root + "/config/regtest.ini")) << "the load writes nothing";
}

// Gives every stored control a value other than its present one.
void changeEverything(fmOption& o) {
    o.Picture12->setBackColor(0x102030);
    o.Picture13->setBackColor(0x80000012); // a system colour again
    o.Picture10->setBackColor(0x405060);
    o.Picture11->setBackColor(0x708090);
    o.Check1->setValue(0);
    // Flipping the list index between 0 and 1 changes the choice whatever it was at start-up.
    o.Combo1[0]->setListIndex(o.Combo1[0]->ListIndex() == 0 ? 1 : 0);
    o.Combo1[1]->setText_("72");
    o.Check7[0]->setValue(0);
    o.Check7[2]->setValue(1);
    o.Check7[3]->setValue(1);
    o.Combo3[0]->setListIndex(o.Combo3[0]->ListIndex() == 0 ? 1 : 0);
    o.Combo3[1]->setText_("16");
    o.Combo3[2]->setText_("4");
    // A null slot in Check2 is skipped. Each present slot gets its own colour, so no two channels
    // share one: slot 0 gets 0x000107 and slot 1 gets 0x000207.
    for (int i = 0; i < 18; ++i) {
        if (!o.Check2[size_t(i)]) continue;
        o.Check2[size_t(i)]->setValue(o.Check2[size_t(i)]->Value() ? 0 : 1);
        o.Picture2[size_t(i)]->setBackColor(0x000100u * uint32_t(i + 1) + 7);
    }
    o.Check8[0]->setValue(1);
    o.Check8[1]->setValue(0);
    o.Check8[2]->setValue(0);
    o.Check9->setValue(0);
    o.Text6[0]->setText_("Kiln 4");
    o.Text6[1]->setText_(" second run ");
    o.Combo2[0]->setListIndex(o.Combo2[0]->ListIndex() == 0 ? 1 : 0);
    o.Combo2[1]->setText_("12");
    o.Picture1->setBackColor(0x111111);
    o.Picture3->setBackColor(0x222222);
    o.Picture8->setBackColor(0x333333);
    o.Check4->setValue(1);
    o.Check5->setValue(0);
    o.Check6->setValue(0);
    o.Check3[3]->setValue(1);
    o.Check3[0]->setValue(0);
    o.Check10[1]->setValue(1);
    // With the fixed-port box ticked, option 7 plus the box text 13 selects COM 13. OK turns this
    // into port index 12.
    o.Option1[7]->setValue(true);
    o.Text1->setText_("13");
}

// OK writes every key, and a restart must show exactly what was in the controls just before OK.
// The only exception is setup_comp, which OK itself derives.
TEST_F(Store, OkStoresEveryKeyAndTheNextStartReadsThemBack) {
    start();
    changeEverything(*options);
    std::map<std::string, QString> before;
    int changed = 0;
    for (const SettingKey& key : settingKeys()) {
        before[key.readName] = options->storedText(key);
        if (before[key.readName] != QLatin1String(key.design)) ++changed;
    }
    // All but italic, "GridInset" and the port (derived by OK).
    EXPECT_EQ(changed, 66);
    // Limits are typed but never stored.
    options->Text2[0]->setText_("55");
    // OK hides the window, derives the port index from option and box (13 − 1 = 12), and stores
    // all keys.
    options->Command1_Click();
    EXPECT_FALSE(options->Visible());
    EXPECT_EQ(Module1.port_index, 12);
    EXPECT_EQ(stored("setup_comp"), "12");
    // setup_comp only takes its new value during OK, so the snapshot is patched before the reload
    // compares against it.
    before["setup_comp"] = "12";

    // 69 values, one line each.
    const QStringList lines = storeFile().split('\n', Qt::SkipEmptyParts);
    // Empty parts are dropped by the split, so a trailing newline does not change the count.
    EXPECT_EQ(lines.size(), 1 + 69) << storeFile().toStdString(); // the section line

    // The reload shows Text2[0] as "0" again, because limits are never written. Text1 is enabled
    // because a fixed port, not scanning, was stored.
    restart();
    for (const SettingKey& key : settingKeys())
        EXPECT_EQ(options->storedText(key), before[key.readName]) << key.readName;
    EXPECT_EQ(options->Text2[0]->Text(), "0");
    EXPECT_TRUE(options->Option1[7]->Value());
    EXPECT_EQ(options->Text1->Text(), "13");
    EXPECT_TRUE(options->Text1->Enabled()) << "chosen port, not scanning";
    // Ticking Check10[1] before OK leaves scanning unticked after the reload, so the pair stays
    // exclusive.
    EXPECT_EQ(options->Check10[0]->Value(), 0);
    EXPECT_EQ(options->Picture13->BackColor(), 0x80000012u);
}

// Keys in any letter case are read. On OK, an existing key keeps its spelling and only its value
// is replaced.
TEST_F(Store, KeysAreMatchedWithoutRegardToCase) {
    store("GRAPH_TFONTNAME", "Nimbus Sans");
    store("Graph_Ticksize", "3");
    store("graph_tfontsize", "12");
    store("moni_forecolor", "255");
    start();
    EXPECT_EQ(options->Combo3[0]->Text(), "Nimbus Sans");
    EXPECT_EQ(options->Combo3[2]->Text(), "3");
    EXPECT_EQ(options->Combo3[1]->Text(), "12");
    EXPECT_EQ(options->Picture12->BackColor(), 0xFFu);
    options->Combo3[2]->setText_("5");
    options->Command1_Click();
    // An existing key keeps its spelling; the value is replaced, not added twice.
    const QString file = storeFile();
    EXPECT_TRUE(file.contains("\nGraph_Ticksize=5")) << file.toStdString();
    // The case-insensitive count shows that no second Ticksize key with another spelling was
    // appended.
    EXPECT_EQ(file.count("icksize=", Qt::CaseInsensitive), 1);
    EXPECT_TRUE(file.contains("\nGRAPH_TFONTNAME=Nimbus Sans"));
}

// With no file yet, OK writes the graph keys in their capitalised spellings. 0x80000007 is
// 2147483655, and minus 2^32 this gives the -2147483641 expected below.
TEST_F(Store, FreshStoreGetsTheCapitalGraphSpellings) {
    start();
    options->Command1_Click();
    const QString file = storeFile();
    for (const char* key : {"Graph_TFontName=", "Graph_TFontSize=8", "Graph_Ticksize=1"})
        EXPECT_TRUE(file.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(file.contains("graph_TFont"));
    EXPECT_FALSE(file.contains("graph_Ticksize="));
    EXPECT_TRUE(file.contains("Moni_BackColor=-2147483641\n")) << "system colour 7, negative";
    // The design subtitle is empty, so its line ends right after the equals sign.
    EXPECT_TRUE(file.contains("Graph_SubTitle=\n"));
    EXPECT_TRUE(file.contains("Moni_FontName=Times New Roman\n"));
}

// A subtitle equal to the clock's day, ignoring surrounding spaces, is stored as the word True.
// The next start then replaces it with that start's day.
TEST_F(Store, SubTitleShowingTodayComesBackAsTheDayOfTheNextStart) {
    clock.setNow(QDateTime(QDate(2026, 5, 31), QTime(23, 0)));
    start();
    // The spaces around the date do not stop it matching the clock's day.
    options->Text6[1]->setText_("  2026/05/31 ");
    options->Command1_Click();
    EXPECT_EQ(stored("Graph_SubTitle"), "True");

    clock.setNow(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    restart();
    EXPECT_EQ(options->Text6[1]->Text(), "2026/06/01");

    // "True" typed by the user means the date as well.
    options->Text6[1]->setText_("True");
    options->Command1_Click();
    EXPECT_EQ(stored("Graph_SubTitle"), "True");
    restart();
    EXPECT_EQ(options->Text6[1]->Text(), "2026/06/01");
}

// A loaded main title is cut to 19 characters: the 26 letters keep A through S.
TEST_F(Store, MainTitleKeepsItsFirstNineteenCharacters) {
    store("Graph_MainTitle", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    start();
    EXPECT_EQ(options->Text6[0]->Text(), "ABCDEFGHIJKLMNOPQRS");
}

// Each line break becomes one space, because the store holds one line per value. A \r\n pair
// counts as a single break, which gives "run 2 batch 7".
TEST_F(Store, PastedTwoLineTitlesAreStoredAsOneLine) {
    start();
    // Pasting into a title box keeps the line break; the store holds one line per value.
    options->Text6[0]->setText_("Kiln\nnorth");
    options->Text6[1]->setText_("run 2\r\nbatch 7");
    options->Command1_Click();
    EXPECT_EQ(stored("Graph_MainTitle"), "Kiln north");
    EXPECT_EQ(stored("Graph_SubTitle"), "run 2 batch 7");
    restart();
    EXPECT_EQ(options->Text6[0]->Text(), "Kiln north");
    EXPECT_EQ(options->Text6[1]->Text(), "run 2 batch 7");
}

// A value that fails to convert falls back to that key's design value, and only that key is
// affected. The key after it is still read.
TEST_F(Store, ValueThatDoesNotConvertKeepsTheDesignValue) {
    store("Moni_ForeColor", "green");
    store("Moni_BackColor", "-2147483600"); // no such system colour
    store("Moni_Beep", "7");
    store("Moni_FontSize", "13");
    store("Moni_FontName", "");
    store("graph_Ticksize", "9");
    store("Graph_T1Color", "12.5.1");
    store("graph_XY", "");
    store("setup_comp", "-1");
    // Keys after the bad ones are still read.
    store("Graph_T2Color", "255");
    store("Tabular_MinColor", "-2147483634"); // system colour 14
    start();
    // "green" is not a number, so the design colour stays. -2147483600 is 0x80000030, which is
    // rejected, so 0x80000007 remains.
    EXPECT_EQ(options->Picture12->BackColor(), 0x00FF00u);
    EXPECT_EQ(options->Picture13->BackColor(), 0x80000007u);
    // A beep value of 7 is refused, so the design value 1 stays. Size 13 is refused, so 28 stays.
    // An empty font name keeps Times New Roman.
    EXPECT_EQ(options->Check1->Value(), 1);
    EXPECT_EQ(options->Combo1[1]->Text(), "28");
    EXPECT_EQ(options->Combo1[0]->Text(), "Times New Roman");
    // Tick size 9, the colour "12.5.1" and port -1 all fall back: to 1, to 0xC0 and to index 0
    // respectively.
    EXPECT_EQ(options->Combo3[2]->Text(), "1");
    EXPECT_EQ(options->Picture2[2]->BackColor(), 0xC0u);
    EXPECT_EQ(options->Check2[0]->Value(), 1);
    EXPECT_EQ(Module1.port_index, 0);
    EXPECT_TRUE(options->Option1[0]->Value());
    EXPECT_EQ(options->Picture2[3]->BackColor(), 0xFFu);
    // -2147483634 is 0x8000000E, system colour 14, so it is accepted as a system colour.
    EXPECT_EQ(options->Picture3->BackColor(), 0x8000000Eu);
}

// A font name this machine lacks is still shown and added to its list. It is also written back on
// OK and passed to the grid as it stands.
TEST_F(Store, FontThisMachineLacksIsKeptAndWrittenBack) {
    store("Moni_FontName", "Imaginary Sans 7");
    store("Tabular_FontName", "Another Missing Face");
    start();
    EXPECT_EQ(options->Combo1[0]->Text(), "Imaginary Sans 7");
    EXPECT_GE(options->Combo1[0]->findText("Imaginary Sans 7"), 0) << "selectable in its list";
    EXPECT_EQ(options->Combo2[0]->Text(), "Another Missing Face");
    options->Command1_Click();
    EXPECT_EQ(stored("Moni_FontName"), "Imaginary Sans 7");
    EXPECT_EQ(stored("Tabular_FontName"), "Another Missing Face");
    // The grid keeps the name and shows a substitute.
    EXPECT_EQ(forms::FmGrid->MSFlexGrid1->FontName(), "Another Missing Face");
}

// Gives the stored setup_comp text, the option index expected to be selected, and the expected
// port box text.
struct PortCase {
    const char* stored;
    int option;
    const char* box;
};

class StoredPort : public OptionsTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(StoredPort, SelectsItsOption) {
    store("setup_comp", GetParam().stored);
    start();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(options->Option1[size_t(i)]->Value(), i == GetParam().option) << i;
    EXPECT_EQ(options->Text1->Text(), GetParam().box);
    EXPECT_EQ(options->chosenPortIndex(), Module1.port_index);
}

// Indexes 0 to 7 select options 0 to 7 with the box at 8. Index 15 selects option 7 with box 16
// (index + 1). Index 16 is out of range and falls back to option 0.
INSTANTIATE_TEST_SUITE_P(Ports, StoredPort,
                         ::testing::Values(PortCase{"0", 0, "8"}, PortCase{"6", 6, "8"},
                                           PortCase{"7", 7, "8"}, PortCase{"15", 7, "16"},
                                           PortCase{"16", 0, "8"}));

// COM 12 on option 7 is stored as index 11, with scanning stored as 0 and the fixed-port flag as
// 1.
TEST_F(Store, ChosenPortEightToSixteenIsStoredAsItsIndex) {
    start();
    options->Check10[1]->setValue(1);
    options->Option1[7]->setValue(true);
    options->Text1->setText_("12");
    options->Command1_Click();
    EXPECT_EQ(stored("setup_comp"), "11");
    EXPECT_EQ(stored("setup_autoScan"), "0");
    EXPECT_EQ(stored("setup_seleport"), "1");
}

// Both boxes stored unticked brings scanning back ticked. Index 8 still shows COM 9 in the box,
// but the box and all options are disabled.
TEST_F(Store, ScanPairNeverEndsWithBothUnticked) {
    store("setup_autoScan", "0");
    store("setup_seleport", "0");
    store("setup_comp", "8");
    start();
    EXPECT_EQ(options->Check10[0]->Value(), 1);
    EXPECT_EQ(options->Check10[1]->Value(), 0);
    for (auto* o : options->Option1)
        EXPECT_FALSE(o->Enabled());
    EXPECT_FALSE(options->Text1->Enabled()) << "COM 9 chosen, but scanning";
    EXPECT_EQ(options->Text1->Text(), "9");
}

// In fixed-port mode all eight options are enabled. Here option 2 is selected, and the box stays
// disabled.
TEST_F(Store, StoredChosenPortEnablesTheChoice) {
    store("setup_autoScan", "0");
    store("setup_seleport", "1");
    store("setup_comp", "2");
    start();
    EXPECT_EQ(options->Check10[0]->Value(), 0);
    EXPECT_EQ(options->Check10[1]->Value(), 1);
    EXPECT_TRUE(options->Option1[2]->Value());
    for (auto* o : options->Option1)
        EXPECT_TRUE(o->Enabled());
    EXPECT_FALSE(options->Text1->Enabled());
}

// Stored table values reach the grid at start-up, before any OK. Flat 0 with raised 1 gives
// GridLines 3, and Check3[1] shows the stored 0.
TEST_F(Store, StoredTableChoicesReachTheGridAtStartUp) {
    store("Tabular_BackColor", "255");
    store("Tabular_RowColor", "1");
    store("Tabular_GridFlat", "0");
    store("Tabular_GridRaised", "1");
    start();
    plat::VbFlexGrid& grid = *forms::FmGrid->MSFlexGrid1;
    EXPECT_EQ(grid.GridLines(), 3);
    EXPECT_EQ(grid.BackColor(), 0xFFu);
    EXPECT_EQ(options->Check3[1]->Value(), 0);
}

// When grid lines are off, no lines are drawn even with the inset box ticked. The inset box stays
// ticked but disabled, and ticking Check3[0] brings the inset style (2) back.
TEST_F(Store, StoredStyleWithoutGridLinesShowsNoLines) {
    // Left so by unticking "Grid Lines" while "GridInset" stayed ticked.
    store("Tabular_GridLine", "0");
    store("Tabular_GridFlat", "0");
    store("Tabular_GridInset", "1");
    start();
    EXPECT_EQ(forms::FmGrid->MSFlexGrid1->GridLines(), 0);
    EXPECT_EQ(options->Check3[2]->Value(), 1);
    EXPECT_FALSE(options->Check3[2]->Enabled());
    options->Check3[0]->setValue(1);
    EXPECT_EQ(forms::FmGrid->MSFlexGrid1->GridLines(), 2);
}

// Unticked title boxes disable their texts. The unstored main title keeps its design text, and the
// stored subtitle text is shown.
TEST_F(Store, UntickedTitleBoxesDisableTheirTexts) {
    store("graph_mainTitleCheck", "0");
    store("graph_subTitleCheck", "0");
    store("Graph_SubTitle", "Line 2");
    start();
    EXPECT_FALSE(options->Text6[0]->Enabled());
    EXPECT_FALSE(options->Text6[1]->Enabled());
    EXPECT_EQ(options->Text6[0]->Text(), "Nyr");
    EXPECT_EQ(options->Text6[1]->Text(), "Line 2");
}

// Cancel and the close box only hide the window. The unticked Check1 stays in force for this run,
// but no file is written, so a restart shows 1 again.
TEST_F(Store, CancelAndTheCloseBoxStoreNothing) {
    start();
    forms::MainFm->mnoption_Click();
    options->Check1->setValue(0);
    options->Command2_Click();
    EXPECT_FALSE(options->Visible());
    forms::MainFm->mnoption_Click();
    options->close(); // the close box
    EXPECT_FALSE(options->Visible());
    EXPECT_EQ(&*forms::fmOption, options) << "hidden, never destroyed";
    EXPECT_EQ(options->Check1->Value(), 0) << "still in force for this run";
    EXPECT_FALSE(QFile::exists(root + "/config/regtest.ini"));
    restart();
    EXPECT_EQ(options->Check1->Value(), 1);
}

} // namespace

namespace {

// When the path is a folder, save_settings fails and OK shows one message naming the path. The
// window still hides, and the changes remain in force.
TEST_F(Store, StoreThatCannotBeWrittenLeavesTheSettingsInForceAndSaysSo) {
    start();
    // A folder where the file should be: nothing can be read from or written to it.
    QDir().mkpath(root + "/config/regtest.ini");
    options->Check1->setValue(0);
    EXPECT_FALSE(options->save_settings());
    options->Show();
    // The answer is queued before OK so that the message box returns at once.
    dialogs.answer(plat::vbOK);
    options->Command1_Click();
    // One message for all the keys, naming the file.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "The settings could not be saved. They stay in force until the program ends, but "
              "the next start will not have them.\n"
              "This name is not a regular file (it is a device, a folder or a link to one), so "
              "nothing was written to it:\n" +
                  root + "/config/regtest.ini");
    EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly | plat::vbExclamation);
    EXPECT_FALSE(options->Visible());
    EXPECT_EQ(options->Check1->Value(), 0);
}

} // namespace

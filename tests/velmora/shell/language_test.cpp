/*
 * Covers how the program finds, loads and uses its language files. Before `main_proc` runs, each
 * test writes text files into the user Language folder or the program folder. It then checks the
 * language menu, the `Module1` text table and the captions that `apply_language` sets. Further
 * tests check the line rules of `load_language`, the decoding of files in legacy code pages and
 * how `leadingTextId` turns a tag into a number. The Yes/No flow of `mnLan_Click` is exercised
 * once through the stub dialogs and once through real Qt message boxes.
 */
#include "platform/inistore.h"
#include "platform/qt_translations.h"
#include "support/velmora_fixture.h"
#include "velmora/shell/form1.h"
#include "velmora/shell/language.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>

using namespace velmora;

namespace {

// `langDir` is the user folder the program reads after seeding; `writeLang` places files there
// before `main_proc` runs.
class Language : public VelmoraTest {
protected:
    QString langDir() { return root + "/data/Language"; }
    void writeLang(const QString& name, const QByteArray& bytes) {
        writeFile(langDir() + "/" + name, bytes);
    }
};

// After start both 1033.txt and 1028.txt exist in the user folder. The first three menu slots hold
// 1033, 1028 and 2052. The others follow the order rule: 1031 from sub/ comes before 1036 and
// 9999. notes.txt gets no slot, and a 0 ends the list at slot 6.
TEST_F(Language, SeedsTheFolderAndBuildsTheMenuInFileOrder) {
    writeFile(root + "/program/Language/1028.txt", "1052;表格;\r\n");
    writeLang("1036.txt", "1052;Tableau;\r\n");
    writeLang("sub/1031.txt", "1052;Tabelle;\r\n");
    writeLang("9999.txt", "1052;Nine;\r\n");
    writeLang("notes.txt", "1052;x;\r\n");
    main_proc();
    EXPECT_TRUE(QFileInfo::exists(langDir() + "/1033.txt"));
    EXPECT_TRUE(QFileInfo::exists(langDir() + "/1028.txt"));
    // Sub-folders first, then the folder's own files, alphabetical.
    EXPECT_EQ(Module1.lang_menu_lcid[0], 1033);
    EXPECT_EQ(Module1.lang_menu_lcid[1], 1028);
    EXPECT_EQ(Module1.lang_menu_lcid[2], 2052);
    EXPECT_EQ(Module1.lang_menu_lcid[3], 1031);
    EXPECT_EQ(Module1.lang_menu_lcid[4], 1036);
    EXPECT_EQ(Module1.lang_menu_lcid[5], 9999);
    EXPECT_EQ(Module1.lang_menu_lcid[6], 0);
    EXPECT_EQ(form1::lcid_names(1031), "German_Standard");
    EXPECT_EQ(form1::lcid_names(1036), "French_Standard");
    EXPECT_EQ(form1::lcid_names(9999), "");
    // 9999 has no name, so its item is visible with an empty caption, and slot 6 is hidden.
    if (plat::VbMenu* item = forms::MainFm->menu("mnLan", 3)) {
        EXPECT_EQ(item->Caption(), "German_Standard");
        EXPECT_TRUE(item->Visible());
        EXPECT_EQ(forms::MainFm->menu("mnLan", 5)->Caption(), "");
        EXPECT_TRUE(forms::MainFm->menu("mnLan", 5)->Visible());
        EXPECT_FALSE(forms::MainFm->menu("mnLan", 6)->Visible());
    }
}

// Seeding skips a file the user already has, so the caption is "mine", not the shipped text.
TEST_F(Language, AUserFileIsNeverReplacedBySeeding) {
    writeFile(root + "/program/Language/1028.txt", "1052;shipped;\r\n");
    writeLang("1028.txt", "1052;mine;\r\n");
    plat::SaveSetting("regtest", "Velmora", "Lang_English", "1028");
    main_proc();
    EXPECT_EQ(forms::FmGrid->Caption(), "mine");
}

// A stored 1028 loads 1028.txt. Text 1052 becomes the table's caption, item 1 of the language menu
// is checked and item 0 is not.
TEST_F(Language, StoredChoiceIsLoadedAndApplied) {
    writeLang("1028.txt", QString::fromUtf8("1052;表格;\r\n1001;檔案(&F);\r\n").toUtf8());
    plat::SaveSetting("regtest", "Velmora", "Lang_English", "1028");
    main_proc();
    EXPECT_EQ(Module1.lang_id, 1028);
    EXPECT_EQ(Module1.lang_text(1052), QString::fromUtf8("表格"));
    EXPECT_EQ(forms::FmGrid->Caption(), QString::fromUtf8("表格"));
    if (plat::VbMenu* item = forms::MainFm->menu("mnLan", 1)) {
        EXPECT_TRUE(item->Checked());
        EXPECT_FALSE(forms::MainFm->menu("mnLan", 0)->Checked());
    }
}

// When 1041.txt is missing, the texts are English (1052 gives "Tabular") and the English item is
// checked. `lang_id` stays 1041, and exit writes 1041 back, so the user's choice survives.
TEST_F(Language, MissingChosenFileFallsBackToEnglishButKeepsTheId) {
    plat::SaveSetting("regtest", "Velmora", "Lang_English", "1041");
    main_proc();
    EXPECT_EQ(Module1.lang_id, 1041);
    EXPECT_EQ(Module1.lang_text(1052), "Tabular");
    if (plat::VbMenu* item = forms::MainFm->menu("mnLan", 0)) {
        EXPECT_TRUE(item->Checked());
    }
    forms::MainFm->mnexit_Click();
    EXPECT_EQ(plat::GetSetting("regtest", "Velmora", "Lang_English"), "1041");
}

// A stored value that is not a number takes the system language id, and `sys_lcid` holds it as
// decimal text.
TEST_F(Language, StoredTextThatIsNoNumberTakesTheSystemLanguage) {
    plat::SaveSetting("regtest", "Velmora", "Lang_English", "english");
    main_proc();
    EXPECT_EQ(Module1.lang_id, Module1.system_lang_id());
    EXPECT_EQ(Module1.sys_lcid, QString::number(Module1.system_lang_id()));
}

// Traced through the rules: a third field is ignored, and "1402;;" gives an empty text. The
// malformed lines are not taken, and ids are trimmed of blanks. For a repeated id the later line
// wins, and a last line without CR LF is still read. 1000 and `kLastTextId`+1 lie outside the id
// range and are dropped.
TEST_F(Language, LineRules) {
    writeLang("1033.txt", "1401;word;comment\r\n"
                          "1402;;\r\n"
                          "\r\n"
                          "1403 only one;\r\n"
                          "no separator\r\n"
                          "abc;text;\r\n"
                          "1000;below;\r\n" +
                              QByteArray::number(kLastTextId + 1) + ";above;\r\n" +
                              " 1404 ;blanks around the id;\r\n"
                              "1405;first;\r\n"
                              "1405;later wins;\r\n"
                              "1406;last line without a break;");
    ASSERT_TRUE(load_language(langDir(), "1033", ".txt"));
    EXPECT_EQ(Module1.lang_text(1401), "word");
    EXPECT_EQ(Module1.lang_text(1402), "");
    EXPECT_EQ(Module1.lang_text(1403), "");
    EXPECT_EQ(Module1.lang_text(1404), "blanks around the id");
    EXPECT_EQ(Module1.lang_text(1405), "later wins");
    EXPECT_EQ(Module1.lang_text(1406), "last line without a break");
    EXPECT_EQ(Module1.lang_text(1000), "");
    EXPECT_EQ(Module1.lang_text(kLastTextId + 1), "");
    // Loading a file that is not there returns false and leaves the table as it was.
    EXPECT_FALSE(load_language(langDir(), "4242", ".txt"));
    EXPECT_EQ(Module1.lang_text(1401), "word"); // a failed load keeps the table
}

// The blank line at the end must not stop the loaded texts from reaching the forms.
TEST_F(Language, ATrailingEmptyLineStillAppliesTheTexts) {
    writeLang("1033.txt", "1052;Table window;\r\n\r\n");
    main_proc();
    EXPECT_EQ(forms::FmGrid->Caption(), "Table window");
}

// Each file is written in its language's code page: Big5 for 1028, GBK for 2052 and single-byte
// text for 1031. Each must decode to the expected text. The encoder's error check makes sure the
// Big5 bytes really are Big5.
TEST_F(Language, LegacyFilesDecodeWithTheirLanguagesCodePage) {
    QStringEncoder big5("Big5");
    QByteArray bytes = big5.encode(QString::fromUtf8("1052;表格;\r\n"));
    ASSERT_FALSE(big5.hasError());
    writeLang("1028.txt", bytes);
    ASSERT_TRUE(load_language(langDir(), "1028", ".txt"));
    EXPECT_EQ(Module1.lang_text(1052), QString::fromUtf8("表格"));

    QStringEncoder gbk("GBK");
    writeLang("2052.txt", gbk.encode(QString::fromUtf8("1052;表格数据;\r\n")));
    ASSERT_TRUE(load_language(langDir(), "2052", ".txt"));
    EXPECT_EQ(Module1.lang_text(1052), QString::fromUtf8("表格数据"));

    writeLang("1031.txt", QByteArray("1052;Gr\xf6\xdf"
                                     "e;\r\n"));
    ASSERT_TRUE(load_language(langDir(), "1031", ".txt"));
    EXPECT_EQ(Module1.lang_text(1052), QString::fromUtf8("Größe"));
}

// Labels take a text only when their whole tag is a number. Buttons take the leading number of
// their tag, so "1160 Limit" gives text 1160. Tooltips that hold an id are replaced. Tags outside
// the id range (999) or overflowing numbers leave the control as it was.
TEST_F(Language, ApplyRules) {
    main_proc();
    Module1.lang_entry(1160) = "AVG";
    Module1.lang_entry(1161) = "Unit tip";
    auto* form = &*forms::FmGrid;
    // The controls are children of the form's client, so `apply_language` on the form reaches
    // them.
    auto* label = new plat::VbLabel(form->client(), "design");
    label->setTag("1160");
    auto* notWhole = new plat::VbLabel(form->client(), "keep");
    notWhole->setTag("1160x"); // labels need the whole tag to be a number
    auto* button = new plat::VbCommandButton(form->client(), "design");
    button->setTag("1160 Limit");
    button->setToolTip("1161");
    auto* outOfRange = new plat::VbCommandButton(form->client(), "keep");
    outOfRange->setTag("999");
    // Texts that merely start with a long number are no text ids.
    auto* longNumber = new plat::VbCommandButton(form->client(), "keep");
    longNumber->setTag("1e50 volts");
    longNumber->setToolTip("123456789012345678901234567890 readings");
    apply_language(form);
    EXPECT_EQ(label->Caption(), "AVG");
    EXPECT_EQ(notWhole->Caption(), "keep");
    EXPECT_EQ(button->Caption(), "AVG");
    EXPECT_EQ(button->toolTip(), "Unit tip");
    EXPECT_EQ(outOfRange->Caption(), "keep");
    EXPECT_EQ(longNumber->Caption(), "keep");
    EXPECT_EQ(longNumber->toolTip(), "123456789012345678901234567890 readings");
}

// Leading blanks are skipped and the leading number is rounded to the nearest int, so "  1160.4x"
// gives 1160. The result is 0 when there is no number or when the rounded value leaves int range:
// 2147483647.5 rounds to 2147483648. It is also 0 for exponents and long digit strings.
TEST(LeadingTextId, RoundsTheLeadingNumberAndRefusesWhatNoIntHolds) {
    const struct {
        const char* text;
        int id;
    } cases[] = {
        {"1160 Limit", 1160},
        {"  1160.4x", 1160},
        {"-5", -5},
        {"Limit", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"2147483647.5", 0}, // rounds to one past the largest int
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", 0},
        {"1e50 volts", 0},
        {"-1e50", 0},
        {"123456789012345678901234567890", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingTextId(QString::fromLatin1(c.text)), c.id) << c.text;
}

} // namespace

namespace {

// `mnLan_Click(1)` finds no 1028 file, shows text 1407 and changes nothing. With a No, the Yes/No
// question 1408 leaves `lang_id` as it was. With a Yes, 2052 is stored and termination is
// requested.
TEST_F(Language, ChoosingALanguageAsksAndExits) {
    writeLang("1033.txt", "1407;No such language file.;\r\n1408;Restart in the new language?;\r\n");
    writeLang("2052.txt", "1052;x;\r\n");
    main_proc();
    // A missing file: message 1407, nothing changes.
    dialogs.answer(plat::vbOK);
    forms::MainFm->mnLan_Click(1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "No such language file.");
    EXPECT_FALSE(plat::terminationRequested());
    // No: nothing changes.
    const int32_t before = Module1.lang_id;
    // The stub returns this reply for the dialogs that follow.
    dialogs.answer(plat::vbNo);
    forms::MainFm->mnLan_Click(2);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, "Restart in the new language?");
    EXPECT_EQ(dialogs.shown[1].title, "Save File!");
    EXPECT_EQ(dialogs.shown[1].style, plat::vbYesNo | plat::vbQuestion);
    EXPECT_EQ(Module1.lang_id, before);
    // Yes: stored and the program ends.
    dialogs.answer(plat::vbYes);
    forms::MainFm->mnLan_Click(2);
    EXPECT_EQ(Module1.lang_id, 2052);
    EXPECT_TRUE(plat::terminationRequested());
    EXPECT_EQ(plat::GetSetting("regtest", "Velmora", "Lang_English"), "2052");
}

// Qt's own buttons speak the language of the texts: the language question as Qt shows it,
// through the program's real message boxes. Qt's Chinese comes from the declared dependency
// qt6-translations-l10n.
TEST_F(Language, QtsOwnButtonsSpeakTheLanguageOfTheTexts) {
    // Each case pairs a stored language with the Yes/No captions Qt must show. The missing-file
    // case shows that the buttons follow the texts actually loaded, not the stored id.
    struct Case {
        const char* stored;
        bool fileThere;
        const char* yes;
        const char* no;
    };
    const Case cases[] = {
        {"1028", true, "\xE6\x98\xAF(&Y)", "\xE5\x90\xA6(&N)"},
        {"2052", true, "\xE6\x98\xAF(&Y)", "\xE5\x90\xA6(&N)"},
        {"1033", true, "&Yes", "&No"},
        // The chosen file is missing: English texts, so English buttons too.
        {"1028", false, "&Yes", "&No"},
    };
    // Without Qt's Chinese translation files the Chinese cases cannot pass, so their absence stops
    // the test with the path named.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* f : {"/qtbase_zh_TW.qm", "/qtbase_zh_CN.qm"})
        ASSERT_TRUE(QFileInfo::exists(qtFolder + f))
            << qtFolder.toStdString() << f << " missing: scripts/deps.sh installs it";

    plat::QtDialogs qt;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.fileThere ? "" : " without its file"));
        // Each case starts over: the forms are destroyed and the Language folder is removed, so
        // seeding and loading repeat with only the question files.
        forms::destroyAll();
        QDir(langDir()).removeRecursively();
        const QByteArray question = "1408;?;\r\n";
        writeLang("1033.txt", question);
        if (c.fileThere) {
            writeLang("1028.txt", question);
            writeLang("2052.txt", question);
        }
        plat::SaveSetting("regtest", "Velmora", "Lang_English", c.stored);
        main_proc();

        // The box as it comes up inside its own event loop: its buttons, then No.
        QStringList buttons;
        // The real message box runs its own modal loop, so `mnLan_Click` does not return until the
        // box closes. A 10 ms timer finds the box, records its captions and answers No, which
        // keeps the program running.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll.stop();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->reject();
        });
        poll.start();
        // The real Qt dialogs are used only around this click. The stub comes back straight after,
        // so later dialogs do not block.
        plat::setDialogs(&qt);
        forms::MainFm->mnLan_Click(0); // "restart in English?", asked Yes / No
        plat::setDialogs(&dialogs);
        // Both lists are sorted so only the captions are compared, not the order of the buttons in
        // the box.
        buttons.sort();
        QStringList expected{QString::fromUtf8(c.yes), QString::fromUtf8(c.no)};
        expected.sort();
        EXPECT_EQ(buttons, expected);
        EXPECT_FALSE(plat::terminationRequested());
    }
}

} // namespace

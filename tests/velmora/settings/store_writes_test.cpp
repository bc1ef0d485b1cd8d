// Writing the store from the options window's OK and from the exit, and what long stored
// values do to the window.
#include "options_fixture.h"
#include "platform/safefile.h"
#include "velmora/shell/mainfm.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace velmora;

namespace {

class StoreWrites : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        writeFile(root + "/program/1033.txt",
                  "1001;&File;\r\n1052;Tabular;\r\n1452;Settings not saved.;\r\n");
    }
    void TearDown() override {
        plat::setSafeFileSpaceForTests(-1);
        QFile::setPermissions(root + "/config/regtest.ini",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        OptionsTest::TearDown();
    }
    QString storePath() const { return root + "/config/regtest.ini"; }
    QByteArray storeBytes() const {
        QFile f(storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(StoreWrites, OkRewritesALargeStoreOnce) {
    // Room on the "disk" for one rewrite of the store, not for a second one.
    QByteArray other = "[Other]\n";
    for (int i = 0; i < 5000; ++i)
        other += "entry" + QByteArray::number(i) + "=" + QByteArray(50, 'x') + "\n";
    writeFile(storePath(), other);
    start();
    options->Check1->setValue(0);
    options->Text6[0]->setText_("Kiln 3");
    options->Show();
    plat::setSafeFileSpaceForTests(qint64(other.size()) * 3 / 2);
    options->Command1_Click();
    plat::setSafeFileSpaceForTests(-1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_FALSE(options->Visible());
    const QByteArray written = storeBytes();
    EXPECT_TRUE(written.startsWith(other));
    EXPECT_EQ(stored("Moni_Beep"), "0");
    EXPECT_EQ(stored("Graph_MainTitle"), "Kiln 3");
    EXPECT_EQ(stored("setup_comp"), "0") << "the last key is in as well";
}

TEST_F(StoreWrites, OkAndTheExitReportAStoreThatCannotBeWritten) {
    struct Case {
        const char* name;
        bool folder; // a folder in the file's place, else a read-only file
        const char* reason;
    };
    const Case cases[] = {
        {"folder", true, "This name is not a regular file"},
        {"read-only file", false, "This file could not be created or opened for writing:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::setPermissions(storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(storePath());
        QDir(storePath()).removeRecursively();
        const QByteArray old = "[Velmora]\nMoni_Beep=1\nLang_English=1033\n";
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(storePath()));
        } else {
            writeFile(storePath(), old);
            ASSERT_TRUE(QFile::setPermissions(storePath(),
                                              QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        restart();
        dialogs.shown.clear();
        options->Check1->setValue(0);
        options->Show();
        dialogs.answer(plat::vbOK);
        options->Command1_Click();
        ASSERT_EQ(messages().size(), 1) << "one message for all the keys";
        EXPECT_TRUE(messages()[0].startsWith("Settings not saved.\n" + QLatin1String(c.reason)))
            << messages()[0].toStdString();
        EXPECT_TRUE(messages()[0].endsWith("\n" + storePath()));
        EXPECT_EQ(dialogs.shown[0].style, plat::vbOKOnly | plat::vbExclamation);
        EXPECT_EQ(options->Check1->Value(), 0) << "in force for this run";

        // The exit tries again and says so too, then ends all the same.
        dialogs.answer(plat::vbOK);
        forms::MainFm->mnexit_Click();
        ASSERT_EQ(messages().size(), 2);
        EXPECT_TRUE(messages()[1].startsWith("Settings not saved.\n" + QLatin1String(c.reason)));
        EXPECT_TRUE(plat::terminationRequested());
        plat::resetTermination();
        if (!c.folder) {
            EXPECT_EQ(storeBytes(), old);
        }
    }
}

// The exit as a user gives it, inside the running program: Qt closes every window as the
// program quits, and that must not ask the main window a second time.
TEST_F(StoreWrites, FileExitAndCtrlXSayOnceThatTheStoreCannotBeWritten) {
    ASSERT_TRUE(QDir().mkpath(storePath())); // a folder in the file's place
    struct Case {
        const char* name;
        std::function<void(velmora::MainFm&)> exit;
    };
    const Case cases[] = {
        {"File > Exit", [](velmora::MainFm& main) { main.mnexit->action()->trigger(); }},
        {"Ctrl+X",
         [](velmora::MainFm& main) { QTest::keyClick(&main, Qt::Key_X, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        velmora::MainFm& main = *forms::MainFm;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        dialogs.shown.clear();
        dialogs.answer(plat::vbOK);
        QTimer::singleShot(0, &main, [&main, &c] { c.exit(main); });
        // Ends the loop should the exit not end the program.
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the exit did not end the program";
        stuck.stop();
        ASSERT_EQ(messages().size(), 1) << messages().join('\n').toStdString();
        EXPECT_TRUE(messages()[0].startsWith("Settings not saved.\n"));
        EXPECT_TRUE(plat::terminationRequested());
        plat::resetTermination();
    }
}

TEST_F(StoreWrites, LongStoredFontNamesDoNotWidenTheWindow) {
    start();
    options->Show();
    QCoreApplication::processEvents();
    const QSize design = options->size();
    const int designTwips = options->Width();

    for (int length : {216, 5000}) {
        SCOPED_TRACE(length);
        const QString name = QString(length, QLatin1Char('W'));
        store("Moni_FontName", name);
        store("graph_TFontName", name);
        store("Tabular_FontName", name);
        store("Graph_SubTitle", name);
        restart();
        options->Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(options->size(), design);
        EXPECT_EQ(options->Width(), designTwips);
        // Nor does it ask for more room than its design size, whatever lays it out.
        EXPECT_LE(options->sizeHint().width(), design.width());
        // What the window takes is capped; a name within the cap comes back whole.
        const int kept = std::min(length, kStoredTextMax);
        EXPECT_EQ(options->Combo1[0]->Text(), name.left(kept));
        EXPECT_EQ(options->Text6[1]->Text(), name.left(kept));

        // The open list shows the entry shortened, inside the screen.
        plat::VbComboBox* list = options->Combo2[0];
        list->showPopup();
        QCoreApplication::processEvents();
        QWidget* popup = list->view()->window();
        const QRect item = list->view()->visualRect(list->view()->currentIndex());
        EXPECT_LT(item.width(), list->fontMetrics().horizontalAdvance(list->Text()));
        EXPECT_LE(popup->width(), options->width());
        list->hidePopup();

        options->Command1_Click();
        EXPECT_EQ(stored("Tabular_FontName"), name.left(kept)) << "written back as shown";
    }
}

} // namespace

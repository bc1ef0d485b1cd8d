// The shipped language files: complete in all three languages, and used straight from the
// program folder when the user's Language folder cannot be made.
#include "platform/inistore.h"
#include "support/velmora_fixture.h"
#include "velmora/shell/language.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QLabel>
#include <QRegularExpression>
#include <set>

using namespace velmora;

namespace {

// The shipped files, as the build puts them beside the test programs.
QString shippedDir() {
    return QCoreApplication::applicationDirPath();
}

std::set<int> idsOf(const QString& path, QString* problems) {
    std::set<int> ids;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *problems += path + " cannot be read\n";
        return ids;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.count('\n') != bytes.count("\r\n")) *problems += path + ": a line without CR LF\n";
    for (const QString& line : QString::fromUtf8(bytes).split("\r\n", Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(';');
        bool ok = false;
        const int id = parts.value(0).toInt(&ok);
        if (!ok || parts.size() < 3 || id < kFirstTextId || id > kLastTextId)
            *problems += path + ": " + line + "\n";
        else
            ids.insert(id);
    }
    return ids;
}

TEST(ShippedLanguages, AllThreeFilesHoldTheSameIdsIncludingTheNewTexts) {
    if (!QFileInfo::exists(shippedDir() + "/Language/1028.txt")) GTEST_SKIP() << "not shipped";
    QString problems;
    const std::set<int> english = idsOf(shippedDir() + "/Language/1033.txt", &problems);
    for (int id : {1427, 1428, 1445, 1446, 1447, 1448, 1449, 1450, 1451, 1452})
        EXPECT_TRUE(english.count(id)) << id;
    for (const char* name : {"1028.txt", "2052.txt"})
        EXPECT_EQ(idsOf(shippedDir() + "/Language/" + name, &problems), english) << name;
    EXPECT_EQ(idsOf(shippedDir() + "/1033.txt", &problems), english);
    EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
}

struct FallbackCase {
    const char* language;
    bool xdgIsAFile; // else the data folder itself is a file
    const char* minutes;
    const char* seconds;
};

class LanguageFallback : public VelmoraTest, public ::testing::WithParamInterface<FallbackCase> {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        oldXdg = qgetenv("XDG_DATA_HOME");
        hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    }
    void TearDown() override {
        if (hadXdg)
            qputenv("XDG_DATA_HOME", oldXdg);
        else
            qunsetenv("XDG_DATA_HOME");
        VelmoraTest::TearDown();
    }
    QByteArray oldXdg;
    bool hadXdg = false;
};

TEST_P(LanguageFallback, ShippedFilesServeWhenTheUserFolderCannotBeMade) {
    const FallbackCase& c = GetParam();
    if (!useShippedLanguageFiles()) GTEST_SKIP() << "not shipped";
    writeFile(root + "/blocker", "not a folder");
    if (c.xdgIsAFile) {
        plat::Paths::setDataDir("velmora", QString());
        qputenv("XDG_DATA_HOME", (root + "/blocker").toUtf8());
    } else {
        plat::Paths::setDataDir("velmora", root + "/blocker");
    }
    plat::SaveSetting("regtest", "Velmora", "Lang_English", c.language);

    main_proc();
    MainFm& main = *forms::MainFm;
    EXPECT_FALSE(QFileInfo(userLanguageFolder()).exists());
    // Every translated menu has its text and its Alt letter; nothing shows a bare id.
    const QRegularExpression id("^\\d{4}$");
    for (const char* name : {"mnfile", "mnedit", "mnview", "mnrealtime", "mnwindow", "mnhelp"}) {
        const QString caption = main.menu(QLatin1String(name))->Caption();
        EXPECT_FALSE(id.match(caption).hasMatch()) << name;
        EXPECT_TRUE(caption.contains('&')) << name << ": " << caption.toStdString();
    }
    EXPECT_FALSE(id.match(forms::FmGrid->Caption()).hasMatch());
    const int item = QString(c.language) == "1033" ? 0 : QString(c.language) == "1028" ? 1 : 2;
    EXPECT_TRUE(main.menu("mnLan", item)->Checked());
    // The units of the sampling rate come from the file too.
    auto* minutes = main.findChild<QLabel*>(QStringLiteral("Label2"));
    auto* seconds = main.findChild<QLabel*>(QStringLiteral("Label3"));
    ASSERT_TRUE(minutes && seconds);
    EXPECT_EQ(minutes->text(), QString::fromUtf8(c.minutes));
    EXPECT_EQ(seconds->text(), QString::fromUtf8(c.seconds));
    // The reasons of a file that cannot be opened and of an unsaved store are translated.
    for (int text = 1445; text <= 1452; ++text)
        EXPECT_FALSE(Module1.lang_text(text).isEmpty()) << text;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFallback,
                         ::testing::Values(FallbackCase{"1033", true, "min", "sec"},
                                           FallbackCase{"1028", true, "分", "秒"},
                                           FallbackCase{"2052", false, "分", "秒"}));

} // namespace

namespace {

// A user's Language folder seeded by an older version lacks the texts added since: they come
// from the file shipped with this version, while the user's own texts stay.
class OlderUserFile : public VelmoraTest {};

TEST_F(OlderUserFile, TextsMissingFromItComeFromTheShippedOne) {
    if (!useShippedLanguageFiles()) GTEST_SKIP() << "not shipped";
    const QString user = root + "/data/Language";
    writeFile(user + "/1033.txt", "1001;&File;\r\n");
    writeFile(user + "/2052.txt", QByteArray("1001;") + "文件(&W)" + ";\r\n1052;;\r\n");
    for (const char* lang : {"1033", "2052"}) {
        SCOPED_TRACE(lang);
        plat::SaveSetting("regtest", "Velmora", "Lang_English", lang);
        main_proc();
        MainFm& main = *forms::MainFm;
        const bool chinese = QString(lang) == "2052";
        EXPECT_EQ(main.menu("mnfile")->Caption(), chinese ? "文件(&W)" : "&File");
        EXPECT_EQ(main.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
                  chinese ? "分" : "min");
        EXPECT_EQ(Module1.lang_text(1445).isEmpty(), false);
        if (chinese) {
            EXPECT_EQ(Module1.lang_text(1052), ""); // the user's own empty text stays
        }
        forms::destroyAll();
    }
}

} // namespace

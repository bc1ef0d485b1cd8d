// The six machine settings: defaults, range clamps on load, the write order, and the values the
// main window stores when it closes.

#include "kavex/main/module.h"
#include "platform/inistore.h"

#include "kavex_fixture.h"

#include <QDateTime>

using namespace kavex;

namespace {

// Each call overwrites kavex.ini in dir, so the cases of one test can share a folder without
// earlier text leaking in.
KavexSettings loadFrom(const QString& dir, const QByteArray& text) {
    QFile f(dir + "/kavex.ini");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    return loadSettings(plat::IniStore(dir + "/kavex.ini"));
}

} // namespace

TEST(KavexSettings, MissingFileGivesTheDefaults) {
    const QString dir = testing_support::freshDir("kavex-settings");
    const KavexSettings s = loadSettings(plat::IniStore(dir + "/kavex.ini"));
    // Defaults when no file exists: port 0, model 582, rate 2, Data_No 2000, colour 0, CF_Degree
    // 1.
    EXPECT_EQ(s.LastConnectedPort, 0);
    EXPECT_EQ(s.LastConnectedModel, 582);
    EXPECT_EQ(s.RealTimeRate, 2);
    EXPECT_EQ(s.Data_No, 2000);
    EXPECT_EQ(s.AnnoColor, 0);
    EXPECT_EQ(s.CF_Degree, 1);
}

TEST(KavexSettings, EachValueConvertsAndClampsOnItsOwn) {
    const QString dir = testing_support::freshDir("kavex-settings");
    struct Case {
        const char* text;
        KavexSettings expected;
    };
    // Starts from default settings and applies one change, so each case lists only the values that
    // differ from the defaults.
    auto with = [](auto change) {
        KavexSettings s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"[Kavex]\nLastConnectedPort=3\nLastConnectedModel=586\nRealTimeRate=125\nData_No=5\n"
         "AnnoColor=255\nCF_Degree=0\n",
         with([](KavexSettings& s) {
             s.LastConnectedPort = 3;
             s.LastConnectedModel = 586;
             s.RealTimeRate = 125;
             s.Data_No = 5;
             s.AnnoColor = 255;
             s.CF_Degree = 0;
         })},
        // Out of range: pulled to the nearest allowed value.
        {"[Kavex]\nLastConnectedPort=-1\nRealTimeRate=99999\nData_No=0\nAnnoColor=-1\n"
         "CF_Degree=7\n",
         with([](KavexSettings& s) {
             // Clamps seen here: port at least 0, rate at most 3660, Data_No at least 1, CF_Degree
             // at most 1. AnnoColor -1 gives 0xFFFFFF.
             s.LastConnectedPort = 0;
             s.RealTimeRate = 3660;
             s.Data_No = 1;
             s.AnnoColor = 0xFFFFFF;
             s.CF_Degree = 1;
         })},
        {"[Kavex]\nRealTimeRate=-5\nData_No=100000\nCF_Degree=-2\nAnnoColor=-2147483641\n",
         with([](KavexSettings& s) {
             s.RealTimeRate = 0;
             s.Data_No = 99999;
             s.CF_Degree = 0;
             // AnnoColor is not clamped but keeps the low 24 bits of its unsigned form.
             // -2147483641 is 0x80000007 as uint32, so it loads as 7; likewise -1 gave 0xFFFFFF
             // above.
             s.AnnoColor = int(uint32_t(-2147483641) & 0xFFFFFF);
         })},
        // Not an integer: that value alone takes its default; the others still load.
        {"[Kavex]\nRealTimeRate=2.5\nData_No=abc\nLastConnectedPort= 4 \nAnnoColor=\n"
         "CF_Degree=99999999999\n",
         with([](KavexSettings& s) { s.LastConnectedPort = 4; })},
        // Keys match whatever their case; another section does not count.
        {"[Other]\nData_No=9\n[kavex]\nrealtimerate=9\nDATA_NO=77\n", with([](KavexSettings& s) {
             s.RealTimeRate = 9;
             s.Data_No = 77;
         })},
        // A model that is neither 582 nor 586 loads as it is; the port search settles it.
        {"[Kavex]\nLastConnectedModel=123\n",
         with([](KavexSettings& s) { s.LastConnectedModel = 123; })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadFrom(dir, c.text), c.expected) << c.text;
}

TEST(KavexSettings, SaveWritesTheSixValuesInOrder) {
    const QString dir = testing_support::freshDir("kavex-settings");
    plat::IniStore store(dir + "/kavex.ini");
    KavexSettings s;
    s.RealTimeRate = 7;
    s.AnnoColor = 0x123456;
    // The return value counts the values written. The order is RealTimeRate, Data_No,
    // LastConnectedPort, LastConnectedModel, AnnoColor, CF_Degree, and AnnoColor is written in
    // decimal: 0x123456 is 1193046. Loading from the same store gives back equal settings.
    EXPECT_EQ(saveSettings(store, s), 6);
    QFile f(dir + "/kavex.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[Kavex]\nRealTimeRate=7\nData_No=2000\nLastConnectedPort=0\n"
              "LastConnectedModel=582\nAnnoColor=1193046\nCF_Degree=1\n");
    EXPECT_EQ(loadSettings(store), s);
}

TEST(KavexSettings, SaveThatCannotWriteReportsNothingWritten) {
    const QString dir = testing_support::freshDir("kavex-settings");
    // A regular file stands where the ini's folder must be, so nothing can be written and the
    // count is 0.
    QFile blocker(dir + "/notadir");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    plat::IniStore store(dir + "/notadir/kavex.ini");
    EXPECT_EQ(saveSettings(store, KavexSettings{}), 0);
}

TEST(KavexSettings, DocumentsFolderFallsBackStepByStep) {
    const QString docs = testing_support::freshDir("kavex-docs");
    // The Kavex sub-folder is created and returned with a trailing slash. A trailing slash on the
    // input is not doubled, and an empty input gives an empty result.
    EXPECT_EQ(documentsFolderFor(docs), docs + "/Kavex/");
    EXPECT_TRUE(QFileInfo(docs + "/Kavex").isDir());
    EXPECT_EQ(documentsFolderFor(docs + "/"), docs + "/Kavex/");
    EXPECT_EQ(documentsFolderFor({}), QString());

    // A file where the sub-folder belongs: the documents folder itself.
    const QString blocked = testing_support::freshDir("kavex-docs");
    QFile f(blocked + "/Kavex");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(documentsFolderFor(blocked), blocked + "/");
}

TEST(KavexSettings, DateTimesAreDaysSince1899) {
    // Days since 1899-12-30 00:00. Noon on 1900-01-01 is two days plus 0.5. For 06:00 on
    // 1899-12-29 the whole part counts the day back (-1) and the fraction is the time of day,
    // giving -1.25 rather than the linear -0.75. NaN converts to an invalid QDateTime.
    EXPECT_DOUBLE_EQ(toTDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(toTDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_DOUBLE_EQ(toTDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    const QDateTime t(QDate(2026, 3, 29), QTime(2, 30, 15, 250));
    EXPECT_EQ(fromTDateTime(toTDateTime(t)), t);
    EXPECT_EQ(fromTDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_FALSE(fromTDateTime(std::nan("")).isValid());
}

// ---- with the main window ----

TEST_F(KavexTest, FirstRunUsesDefaultsAndStoresThemAtClose) {
    startProgram();
    EXPECT_EQ(frm->settings(), KavexSettings{});
    // No settings file exists until the window closes. Closing writes all six values, the changed
    // rate among them.
    EXPECT_TRUE(readSettings().isEmpty());
    frm->RealTimeRate = 7;
    EXPECT_TRUE(frm->close());
    EXPECT_EQ(readSettings(), "[Kavex]\nRealTimeRate=7\nData_No=2000\nLastConnectedPort=0\n"
                              "LastConnectedModel=582\nAnnoColor=0\nCF_Degree=1\n");
}

TEST_F(KavexTest, ExitStoresTheSettingsLikeClosingTheWindow) {
    writeSettings("[Kavex]\nRealTimeRate=4\n");
    startProgram();
    EXPECT_EQ(frm->RealTimeRate, 4);
    frm->RealTimeRate = 11;
    // The Exit menu item hides the window and stores the settings just as closing it does.
    frm->menu("Exit1")->click();
    EXPECT_TRUE(frm->isHidden());
    EXPECT_TRUE(readSettings().contains("RealTimeRate=11\n"));
}

TEST_F(KavexTest, UnknownStoredModelBecomes582WhenNoMeterAnswers) {
    // No meter answers here, so the unknown stored model 123 is replaced by 582 and saved in its
    // place.
    writeSettings("[Kavex]\nLastConnectedModel=123\n");
    startProgram();
    EXPECT_EQ(frm->ModelCode, 582);
    EXPECT_TRUE(frm->close());
    EXPECT_TRUE(readSettings().contains("LastConnectedModel=582\n"));
}

TEST_F(KavexTest, StartSettlesTheDocumentsFolderAndTimeSpan) {
    startProgram();
    EXPECT_EQ(frm->DocumentsFolder, root + "/docs/Kavex/");
    // XSpan is in days: 10 seconds is 10/86400.
    EXPECT_DOUBLE_EQ(frm->XSpan, 10.0 / 86400.0);
}

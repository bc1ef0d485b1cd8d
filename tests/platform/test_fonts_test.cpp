// The fonts the tests see: fontconfig limited to the set VELMORA_TEST_FONTS names, whatever else
// the machine has installed, and a set that cannot be had stops the test program.
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

bool urwSet() {
    return testFontSet() == QLatin1String("urw");
}

// A family as Qt names it, less the foundry it adds when it knows the name from two.
QString family(const QString& qtName) {
    return qtName.section(QStringLiteral(" ["), 0, 0);
}

// The set's own families are there, and those of fonts outside it are not, even where the
// machine has them (Liberation comes with many desktops and office suites).
TEST(TestFonts, OnlyTheSetsFontsAreSeen) {
    QStringList families;
    for (const QString& f : QFontDatabase::families())
        families << family(f);
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("WenQuanYi Micro Hei")));
    EXPECT_EQ(families.contains(QStringLiteral("Nimbus Sans")), urwSet());
    EXPECT_FALSE(families.contains(QStringLiteral("Liberation Sans")));
    EXPECT_EQ(QString::fromLocal8Bit(qgetenv("FONTCONFIG_FILE")).startsWith(scratchRoot()), true);
}

// The desktop's aliases apply: a missing Arial is the set's sans-serif metric stand-in.
TEST(TestFonts, NamedFontsResolveThroughTheDesktopsAliases) {
    auto resolved = [](const char* name) {
        return family(QFontInfo(QFont(QString::fromLatin1(name))).family());
    };
    EXPECT_EQ(resolved("Arial"), urwSet() ? "Nimbus Sans" : "DejaVu Sans");
    EXPECT_EQ(resolved("MS Sans Serif"), "DejaVu Sans");
    EXPECT_EQ(resolved("DejaVu Sans"), "DejaVu Sans");
}

TEST(TestFonts, TheConfigurationHoldsTheSetsFoldersAndFixedRuleFilesOnly) {
    const std::optional<FontSet> base = fontSet(QStringLiteral("base"));
    const std::optional<FontSet> urw = fontSet(QStringLiteral("urw"));
    ASSERT_TRUE(base && urw);
    EXPECT_FALSE(fontSet(QStringLiteral("Base")));
    EXPECT_FALSE(fontSet(QString()));
    EXPECT_EQ(base->folders,
              (QStringList{"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/wqy"}));
    EXPECT_EQ(urw->folders, base->folders + QStringList{"/usr/share/fonts/opentype/urw-base35"});
    EXPECT_TRUE(urw->rules.contains("/usr/share/fontconfig/conf.avail/urw-nimbus-sans.conf"));
    for (const FontSet& set : {*base, *urw}) {
        SCOPED_TRACE(set.name.toStdString());
        EXPECT_TRUE(set.rules.contains("/usr/share/fontconfig/conf.avail/30-metric-aliases.conf"));
        const QString text = fontConfigText(set, QStringLiteral("/tmp/cache <&>"));
        EXPECT_TRUE(text.contains("<cachedir>/tmp/cache &lt;&amp;&gt;</cachedir>"));
        // Every folder is one of the set's: no rule file is the machine's conf.d or adds one.
        EXPECT_EQ(text.count(QStringLiteral("<dir>")), set.folders.size());
        EXPECT_FALSE(text.contains(QStringLiteral("conf.d")));
        for (const QString& rule : set.rules) {
            EXPECT_TRUE(text.contains(
                QStringLiteral("<include ignore_missing=\"yes\">%1</include>").arg(rule)));
            EXPECT_FALSE(rule.contains(QStringLiteral("user")) ||
                         rule.contains(QStringLiteral("local")))
                << rule.toStdString();
        }
    }
}

// The test program itself refuses to run under a set it cannot have, so a run never passes or
// fails under fonts nobody chose.
TEST(TestFonts, AnUnknownSetStopsTheTestProgram) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFontSetVariable), QStringLiteral("nosuchset"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_list_tests")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("nosuchset names no font set"));
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

} // namespace

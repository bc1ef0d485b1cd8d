/*
 * Checks how Paths finds the program, data and config folders from the XDG variables, from
 * per-application overrides and from the default folders under home. It also checks how Paths
 * turns backslash paths into slash paths and joins a folder with a name. EnvGuard sets or removes
 * one environment variable for a scope, so looped cases do not leak into each other. The fixture
 * clears the overrides before and after each test, so a value set in one test cannot carry into
 * the next.
 */
#include "platform/paths.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <optional>

using plat::Paths;

namespace {

// Sets (or unsets) an environment variable for one scope and restores the previous state.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<QByteArray> value)
        : name_(name) {
        // The old value is saved before any change so the destructor can tell an unset variable
        // from one set to an empty value; old_ stays empty when the variable was unset.
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // If the variable was unset at construction it is removed again; otherwise the saved bytes are
    // put back.
    ~EnvGuard() {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }
    // Copying is deleted so two guards never restore the same variable.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Only the pointer is kept, so the caller's string must outlive the guard; string literals do
    // here.
    const char* name_;
    std::optional<QByteArray> old_;
};

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override { Paths::resetOverrides(); }
    void TearDown() override { Paths::resetOverrides(); }
};

TEST_F(PathsTest, XdgVariablesAreHonoured) {
    const QString home = QDir::homePath();
    struct Case {
        std::optional<QByteArray> env;
        QString expectedBase; // with home replaced for unset/ignored values
    };
    // A trailing slash is stripped, and unset, empty and relative values all fall back to home
    // plus /.local/share.
    const QList<Case> dataCases = {
        {QByteArray("/srv/xdg-data"), "/srv/xdg-data"},
        {QByteArray("/srv/xdg-data/"), "/srv/xdg-data"},
        {std::nullopt, home + "/.local/share"},
        {QByteArray(""), home + "/.local/share"},
        // Relative values are ignored by the XDG rules.
        {QByteArray("relative/data"), home + "/.local/share"},
    };
    for (const Case& c : dataCases) {
        EnvGuard env("XDG_DATA_HOME", c.env);
        SCOPED_TRACE(c.env ? c.env->toStdString() : "<unset>");
        // Without an argument the name velmora is used, so /srv/xdg-data gives
        // /srv/xdg-data/velmora.
        EXPECT_EQ(Paths::dataDir(), c.expectedBase + "/velmora");
        EXPECT_EQ(Paths::dataDir("kavex"), c.expectedBase + "/kavex");
    }

    const QList<Case> configCases = {
        {QByteArray("/srv/xdg-config"), "/srv/xdg-config"},
        {std::nullopt, home + "/.config"},
        {QByteArray("relative/config"), home + "/.config"},
    };
    for (const Case& c : configCases) {
        EnvGuard env("XDG_CONFIG_HOME", c.env);
        SCOPED_TRACE(c.env ? c.env->toStdString() : "<unset>");
        EXPECT_EQ(Paths::configDir(), c.expectedBase);
    }
}

TEST_F(PathsTest, DataDirIsNotCreated) {
    const QString base = testing_support::freshDir("paths");
    EnvGuard env("XDG_DATA_HOME", (base + "/data").toUtf8());
    EXPECT_EQ(Paths::dataDir(), base + "/data/velmora");
    // dataDir only builds the path and does not create the folder.
    EXPECT_FALSE(QDir(base + "/data").exists());
}

TEST_F(PathsTest, OverridesWinAndEmptyRestoresDefault) {
    EnvGuard data("XDG_DATA_HOME", QByteArray("/srv/d"));
    EnvGuard config("XDG_CONFIG_HOME", QByteArray("/srv/c"));

    Paths::setProgramDir("/opt/prog");
    Paths::setDataDir("velmora", "/scratch/v");
    Paths::setConfigDir("/scratch/c");
    EXPECT_EQ(Paths::programDir(), "/opt/prog");
    EXPECT_EQ(Paths::dataDir(), "/scratch/v");
    // The velmora override leaves kavex on the XDG value, so /srv/d gives /srv/d/kavex.
    EXPECT_EQ(Paths::dataDir("kavex"), "/srv/d/kavex") << "overrides are per application";
    EXPECT_EQ(Paths::configDir(), "/scratch/c");

    // An empty value removes only that override; the config override set above stays until
    // resetOverrides.
    Paths::setProgramDir({});
    Paths::setDataDir("velmora", {});
    EXPECT_EQ(Paths::programDir(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(Paths::dataDir(), "/srv/d/velmora");
    EXPECT_EQ(Paths::configDir(), "/scratch/c");

    Paths::setDataDir("kavex", "/scratch/k");
    Paths::resetOverrides();
    EXPECT_EQ(Paths::dataDir("kavex"), "/srv/d/kavex");
    EXPECT_EQ(Paths::configDir(), "/srv/c");
}

TEST_F(PathsTest, FromWindowsAndJoin) {
    EXPECT_EQ(Paths::fromWindows("Language\\English.txt"), "Language/English.txt");
    EXPECT_EQ(Paths::fromWindows("\\\\server\\share\\"), "//server/share/");
    EXPECT_EQ(Paths::fromWindows("/already/posix"), "/already/posix");

    struct Case {
        QString dir, name, expected;
    };
    // join removes doubled separators where the two parts meet and turns backslashes in the name
    // into slashes, so "/a//" plus "/b.txt" gives "/a/b.txt"; an empty folder gives just the name
    // and an empty name gives just the folder.
    const QList<Case> cases = {
        {"/a", "b.txt", "/a/b.txt"},
        {"/a/", "b.txt", "/a/b.txt"},
        {"/a//", "/b.txt", "/a/b.txt"},
        {"/a", "\\Language\\English.txt", "/a/Language/English.txt"},
        {"/a", "sub\\b.txt", "/a/sub/b.txt"},
        {"/", "b.txt", "/b.txt"},
        {"", "b.txt", "b.txt"},
        {"/a", "", "/a"},
        {"rel", "b", "rel/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths::join(c.dir, c.name), c.expected)
            << c.dir.toStdString() << " + " << c.name.toStdString();
}

} // namespace

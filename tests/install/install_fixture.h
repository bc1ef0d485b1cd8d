/*
 * Gives each install test fresh scratch "medium" and "data" folders and makes "data" the velmora
 * data folder, so `dest` is its "Language" folder. It installs scripted dialogs, where an
 * unscripted box or an answer that is no button fails the test, and a FakeDesktop that records
 * every URL and returns `openSucceeds`. TearDown clears both hooks and the path overrides so no
 * later test reaches this fixture's destroyed members.
 */
#pragma once

// A scratch medium and data folder for each test, scripted dialogs and a desktop that records
// what it is asked to open.

#include "install/desktop.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

class FakeDesktop : public install::Desktop {
public:
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return openSucceeds;
    }

    bool openSucceeds = true;
    std::vector<QUrl> opened;
};

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        medium = testing_support::freshDir("medium");
        data = testing_support::freshDir("data");
        plat::Paths::setDataDir("velmora", data);
        dest = data + "/Language";
        dialogs.onUnscripted = [](const QString& text) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        };
        dialogs.onMismatch = [](const QString& text, int answer) {
            ADD_FAILURE() << "answer " << answer << " is no button of: " << text.toStdString();
        };
        plat::setDialogs(&dialogs);
        install::setDesktop(&desktop);
    }

    void TearDown() override {
        plat::setDialogs(nullptr);
        install::setDesktop(nullptr);
        plat::Paths::resetOverrides();
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on
        // after the failure is recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    static QByteArray readFile(const QString& path) {
        QFile f(path);
        // A file that cannot be opened reads as "<missing>" rather than empty, so an absent file
        // never equals expected empty content and shows plainly in the failure.
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll();
    }

    QString medium;
    QString data;
    QString dest;
    plat::ScriptedDialogs dialogs;
    FakeDesktop desktop;
};

#pragma once

// A fresh Velmora for each test: no windows, the shared state at its program-start values,
// private program/data/config folders, scripted message boxes and a fake clock.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_translations.h"
#include "support/test_support.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

// Scripted answers that also let a test act while a box is up, as a user would: replug the
// adapter, choose Exit, look at what is on disk before answering.
class ActingDialogs : public plat::ScriptedDialogs {
public:
    int message(const plat::MessageRequest& r) override {
        if (whileUp) whileUp(r.text);
        return plat::ScriptedDialogs::message(r);
    }
    std::function<void(const QString& text)> whileUp;
};

class VelmoraTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testing_support::freshDir("velmora");
        plat::Paths::setProgramDir(root + "/program");
        plat::Paths::setDataDir("velmora", root + "/data");
        plat::Paths::setConfigDir(root + "/config");
        QDir().mkpath(root + "/program");
        dialogs.onUnscripted = [](const QString& text) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        };
        plat::setDialogs(&dialogs);
        plat::setClock(&clock);
        plat::resetTermination();
        velmora::Module1 = velmora::Module1State{};
        // The English file beside the program seeds the user's Language folder.
        writeFile(root + "/program/1033.txt", "1001;&File;\r\n1052;Tabular;\r\n");
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    // The program folder as the build ships it: the language files beside the test programs
    // (the English file and the Language folder) copied into this test's program folder. False
    // when the build put none there.
    bool useShippedLanguageFiles() {
        const QString shipped = QCoreApplication::applicationDirPath();
        for (const char* f : {"/1033.txt", "/Language/1028.txt", "/Language/2052.txt"})
            if (!QFileInfo::exists(shipped + f)) return false;
        QFile::remove(root + "/program/1033.txt");
        QFile::copy(shipped + "/1033.txt", root + "/program/1033.txt");
        QDir().mkpath(root + "/program/Language");
        for (const QString& f : QDir(shipped + "/Language").entryList({"*.txt"}, QDir::Files))
            QFile::copy(shipped + "/Language/" + f, root + "/program/Language/" + f);
        return true;
    }

    void TearDown() override {
        velmora::forms::destroyAll();
        QCoreApplication::processEvents();
        plat::setDialogs(nullptr);
        plat::setClock(nullptr);
        plat::resetTermination();
        plat::Paths::resetOverrides();
        // A test in Chinese leaves Qt's own texts English again for the next one.
        plat::useQtTranslations({});
    }

    QString root;
    ActingDialogs dialogs;
    plat::FakeClock clock;
};

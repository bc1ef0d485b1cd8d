#pragma once

// A started Velmora for tests of the options window: the stored settings are written before
// start() (as a previous run left them), and restart() runs the program again on the same store.

#include "platform/inistore.h"
#include "support/velmora_fixture.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/startup.h"

#include <QCoreApplication>
#include <QFile>

class OptionsTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // English texts of the two messages the window shows.
        writeFile(root + "/program/1033.txt",
                  "1001;&File;\r\n1052;Tabular;\r\n1418;Row colour refused;\r\n"
                  "1419;Not a number;\r\n");
    }

    void start() {
        velmora::main_proc();
        options = &*velmora::forms::fmOption;
    }

    // The program ends and starts again; only the store survives.
    void restart() {
        velmora::forms::destroyAll();
        QCoreApplication::processEvents();
        velmora::Module1 = velmora::Module1State{};
        start();
    }

    static void store(const char* key, const QString& value) {
        ASSERT_TRUE(plat::SaveSetting("regtest", "Velmora", QLatin1String(key), value));
    }
    static QString stored(const char* key) {
        return plat::GetSetting("regtest", "Velmora", QLatin1String(key), "<missing>");
    }
    // The store's file as text.
    QString storeFile() const {
        QFile f(root + "/config/regtest.ini");
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }

    // Texts of the message boxes shown so far.
    QStringList messages() const {
        QStringList out;
        for (const auto& s : dialogs.shown)
            if (s.kind == plat::ScriptedDialogs::Shown::Message) out << s.text;
        return out;
    }

    velmora::fmOption* options = nullptr;
};

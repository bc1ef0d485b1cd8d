#pragma once

// A fresh Kavex main window for each test: private program, config and documents folders, a
// port list of the test's choosing (METER_PORTS), scripted message boxes (the hint of a missing
// graph template answered whenever it comes) and a recording beeper.
// The real clock runs unless a test swaps in a FakeClock for a scope.

#include "kavex/link/frmpanel.h"
#include "kavex/main/frmmain.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "support/test_support.h"
#include "tools/kavexsim/kavexsim.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class KavexTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testing_support::freshDir("kavex");
        plat::Paths::setProgramDir(root + "/program");
        plat::Paths::setConfigDir(root + "/config");
        QDir().mkpath(root + "/program");
        QDir().mkpath(root + "/docs");
        kavex::TfrmMain::setDocumentsDirOverride(root + "/docs");
        dialogs.onUnscripted = [](const QString& text) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        };
        // Without a graph template every new chart says so; the tests about that look at
        // dialogs.standingShown.
        dialogs.answerEvery(QStringLiteral("Can not fine the file "), plat::vbOK);
        plat::setDialogs(&dialogs);
        plat::setBeeper(&beeper);
        plat::resetTermination();
        setPorts({});
    }

    void TearDown() override {
        delete frm;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        plat::setDialogs(nullptr);
        plat::setBeeper(nullptr);
        kavex::TfrmMain::setDocumentsDirOverride(std::nullopt);
        plat::Paths::resetOverrides();
        qunsetenv("METER_PORTS");
    }

    static void setPorts(const QStringList& paths) {
        qputenv("METER_PORTS", paths.join(u',').toUtf8());
    }

    // A simulated meter on its own pty.
    std::unique_ptr<kavexsim::KavexSim> startMeter(int model = 586,
                                                   kavexsim::Fault fault = kavexsim::Fault::None) {
        auto sim = std::make_unique<kavexsim::KavexSim>();
        sim->setModel(model);
        sim->setFault(fault);
        EXPECT_TRUE(sim->start()) << sim->errorString().toStdString();
        return sim;
    }

    void writeSettings(const QByteArray& text) {
        QDir().mkpath(root + "/config");
        QFile f(root + "/config/kavex.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QString readSettings() const {
        QFile f(root + "/config/kavex.ini");
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }

    // Creates the main window and runs its start (port search included) without showing it on a
    // screen; the poll timer is stopped afterwards so the test drives the ticks itself.
    void startProgram(bool stopPolling = true) {
        frm = new kavex::TfrmMain();
        frm->resize(1000, 700);
        frm->FormShow();
        if (stopPolling) frm->MainTimer->setEnabled(false);
    }

    // Processes events until cond holds or timeoutMs of real time passed.
    static bool waitUntil(const std::function<bool()>& cond, int timeoutMs = 2000) {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > timeoutMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }

    QString root;
    plat::ScriptedDialogs dialogs;
    plat::RecordingBeeper beeper;
    kavex::TfrmMain* frm = nullptr;
};

#pragma once

// Velmora on the real clock against the simulated meter on a pseudo-terminal, as a user runs it:
// the meter streams in real time, so the program's clock is the real one. Tests that link the
// simulated meter use it.

#include "support/velmora_fixture.h"
#include "tools/metersim/metersim.h"
#include "velmora/link/link_guard.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"

class MeterRunTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        plat::setClock(nullptr);
        velmora::link::reset();
    }
    void TearDown() override {
        if (main && main->mnrun->Checked()) main->mnstop_Click();
        meter.stop();
        qunsetenv("METER_PORTS");
        velmora::link::reset();
        VelmoraTest::TearDown();
    }

    // Starts the program with its English file holding `texts`, the meter reached as COM1 at
    // `port` (a device path or a link to one).
    void startProgram(const QByteArray& texts, const QString& port) {
        writeFile(root + "/program/1033.txt", texts);
        qputenv("METER_PORTS", port.toLocal8Bit());
        velmora::main_proc();
        main = &*velmora::forms::MainFm;
    }

    metersim::MeterSim meter;
    velmora::MainFm* main = nullptr;
};

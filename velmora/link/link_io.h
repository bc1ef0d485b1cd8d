#pragma once

// Small pieces of the link that several routines share: the port, the waits that give up when
// Close or Exit was asked for, and the reading rules for received frames.

#include "velmora/link/frames.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace plat {
class MSComm;
}

namespace velmora {
class MainFm;

namespace link {

// The main window's serial port, made on first use.
plat::MSComm& comm(MainFm& main);

// Waits ms with window messages running. True when the wait was cut short because the program
// is ending or a Close/Exit was deferred: the caller then ends as if no meter answered.
bool linkWait(int ms);

// Takes up to n waiting bytes (fewer when fewer wait).
QByteArray take(plat::MSComm& port, int n);

// The port as a source of received bytes for the reading rules of frames.h.
class PortSource : public frames::ByteSource {
public:
    explicit PortSource(plat::MSComm& port)
        : port_(port) {}
    int waiting() override;
    QByteArray take(int n) override;

private:
    plat::MSComm& port_;
};

// The command of the next frame on the port (frames::readCommand), letting window messages run
// before every byte of the search for the start byte. Nothing when Close or Exit was asked for
// meanwhile.
std::optional<uint8_t> readCommand(plat::MSComm& port);

// What one acquisition tick may read: the bytes waiting when it began. While a budget stands,
// tickMayRead() turns false once that many bytes have been taken (a frame begun within the
// budget is still read whole). Budgets nest; outside any, reading is not limited.
class TickBudget {
public:
    explicit TickBudget(int bytes);
    ~TickBudget();
    TickBudget(const TickBudget&) = delete;
    TickBudget& operator=(const TickBudget&) = delete;

private:
    std::optional<uint64_t> previous_;
};
bool tickMayRead();

// Runs the range routine SE_TYPT1..SE_TYPT4 of channel n (0..3).
void rangeRoutine(MainFm& main, int n);

} // namespace link
} // namespace velmora

/*
 * Maps serial-port properties onto port_: opening takes the baud from the first comma field of
 * Settings and refuses any nonzero Handshaking, closing the port first. While closed, the count
 * and input calls return zero or empty.
 */
#include "platform/mscomm.h"

#include <climits>

namespace plat {

int MSComm::baudOf(const QString& settings) {
    bool ok = false;
    // "9600,n,8,1" gives 9600; "abc" or "0" gives 0, which openDevice treats as a failure.
    const int baud = settings.section(u',', 0, 0).trimmed().toInt(&ok);
    return ok && baud > 0 ? baud : 0;
}

OpenResult MSComm::setPortOpen(bool open) {
    if (!open) {
        port_.close();
        return OpenResult::Ok;
    }
    return openDevice(comDevice(CommPort));
}

OpenResult MSComm::reopen() {
    const QString last = port_.devicePath();
    // Prefers the device the port last used, falling back to CommPort's device.
    return openDevice(last.isEmpty() ? comDevice(CommPort) : last);
}

OpenResult MSComm::openDevice(const QString& device) {
    // An open port answers Ok without applying new Settings.
    if (port_.isOpen()) return OpenResult::Ok;
    if (device.isEmpty()) {
        port_.close(); // a port left by a pulled adapter must not keep its descriptor
        return OpenResult::NoSuchPort;
    }
    const int baud = baudOf(Settings);
    if (baud == 0 || Handshaking != 0) {
        port_.close();
        return OpenResult::Failed;
    }
    return port_.open(device, baud);
}

bool MSComm::PortOpen() const {
    return port_.isOpen();
}

int MSComm::InBufferCount() const {
    if (!port_.isOpen()) return 0;
    const std::size_t n = port_.waiting();
    // Counts above INT_MAX are clamped.
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

void MSComm::setInBufferCount(int n) {
    // Only zero discards pending input; other values are ignored.
    if (n == 0) port_.discardInput();
}

bool MSComm::InputLost() const {
    return port_.inputLost();
}

QByteArray MSComm::Input() {
    if (!port_.isOpen()) return {};
    return port_.read(InputLen > 0 ? static_cast<std::size_t>(InputLen) : 0);
}

std::optional<uint32_t> MSComm::InputArrivalTick() const {
    if (!port_.isOpen()) return std::nullopt;
    return port_.nextByteArrival();
}

void MSComm::Output(const QByteArray& bytes) {
    port_.write(bytes);
}

} // namespace plat

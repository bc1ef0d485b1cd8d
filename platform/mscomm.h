#pragma once

// The main program's serial control: the property names its code uses, on top of SerialPort.

#include "platform/serialport.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace plat {

class MSComm {
public:
    int CommPort = 1;                // COM number, 1-based (see comDevice)
    QString Settings = "9600,n,8,1"; // only the baud is used; the line is always 8N1
    int Handshaking = 0;             // only 0 (none) is supported; others make the open fail
    int InputMode = 1;               // 1 binary (the only mode used)
    // The buffer the program asks for. The port keeps every byte that arrives whatever this
    // says (see SerialPort), so a meter that sends faster than the program reads loses nothing.
    int InBufferSize = 1024;
    int InputLen = 0; // bytes one Input() takes, 0 = all waiting

    // Opens COM CommPort (true) or closes (false). Returns the result of an open: Ok for a
    // close, or when already in the asked state. A port closed by a pulled adapter opens again.
    // Failed also for a Settings text without a usable baud and for Handshaking other than 0.
    OpenResult setPortOpen(bool open);
    // Opens the device of the last open again, whatever COM number it has now: an adapter
    // replugged under the same path is the same meter, while the COM list may have moved on
    // when it went. COM CommPort when nothing was opened before.
    OpenResult reopen();
    bool PortOpen() const;
    int InBufferCount() const;    // bytes waiting; 0 while the port is not open
    void setInBufferCount(int n); // 0 discards everything waiting (other values ignored)
    // Received bytes were lost: a flood beyond the port's input limit (SerialPort::inputLost).
    // The bytes still waiting all came before the loss and nothing after it is kept, until
    // InBufferCount is set to 0 or the port opens again.
    bool InputLost() const;
    // Takes up to InputLen waiting bytes (fewer if fewer wait, all for InputLen 0); empty while
    // the port is not open.
    QByteArray Input();
    // The tick count at which the next byte Input() would take arrived; none when nothing
    // waits or the port is not open.
    std::optional<uint32_t> InputArrivalTick() const;
    void Output(const QByteArray& bytes); // one write; a silent no-op on a closed port
    SerialPort& port() { return port_; }

    // The baud of a Settings text ("9600,n,8,1" → 9600), 0 when it has none.
    static int baudOf(const QString& settings);

private:
    OpenResult openDevice(const QString& device);
    SerialPort port_;
};

} // namespace plat

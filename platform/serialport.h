#pragma once

// A serial device on POSIX termios. A reader thread drains the device into a buffer, so nothing
// is lost while the UI thread sleeps or sits in a modal dialog, and the byte count is right
// without an event loop (QSerialPort's bytesAvailable() only counts what the event loop has
// already read).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QObject;

namespace plat {

enum class OpenResult { Ok, NoSuchPort, Failed };

// One serial device: raw 8N1, non-blocking fd, exclusive open, and a reader thread that buffers
// what arrives. The public functions belong to the thread that owns the port (the UI thread);
// only the reader thread runs beside it.
class SerialPort {
public:
    SerialPort();
    ~SerialPort(); // closes
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Closes first when open. NoSuchPort: empty path, or nothing at that path (ENOENT, ENXIO,
    // ENODEV, ENOTDIR). Failed: anything else, such as a device held by someone else, no
    // permission, not a terminal, or a speed termios cannot express. The buffer starts empty,
    // the dropped count at 0 and nothing lost.
    OpenResult open(const QString& devicePath, int baud = 9600);
    void close(); // bounded, always releases the fd; idempotent
    // False after a pulled adapter (hang-up, I/O error, end of file) too. Bytes that arrived
    // before the pull stay readable until the next open or close.
    bool isOpen() const;
    QString devicePath() const; // the path of the last open attempt

    // Every byte that arrives is kept until it is read, however long the owner takes. Only a
    // flood that would hold more than the input limit (default kDefaultInputLimit, far beyond
    // anything a meter sends) loses bytes: what fits is kept, and from there on the input is
    // lost: inputLost() turns true and every byte that arrives is dropped and counted, until
    // discardInput() or the next open. So what read() returns is always an unbroken run of
    // what arrived, and a reader that finds fewer bytes than it needs and the input lost knows
    // that the rest will never come. Lowering the limit below what is buffered keeps the
    // oldest bytes and loses the input the same way. Applies at once, open or not, and stays
    // over opens.
    static constexpr std::size_t kDefaultInputLimit = std::size_t(16) << 20;
    void setInputLimit(std::size_t bytes);
    std::size_t inputLimit() const;
    bool inputLost() const;
    std::size_t waiting() const;      // bytes buffered now
    QByteArray read(std::size_t max); // up to max buffered bytes (0 = all), never blocks
    // The tick count (tickCountAnyThread) at which the next byte read() would return arrived;
    // none when nothing waits. Lets a reader that fell behind tell old bytes from new.
    std::optional<uint32_t> nextByteArrival() const;
    // Drops buffered bytes and what the driver holds; input that was lost is taken again.
    void discardInput();
    // All bytes or false: false (and nothing happens) on a closed port; false when the device
    // takes no more within the write timeout (what went out before stays sent).
    bool write(const QByteArray& bytes);
    void setWriteTimeout(int ms); // default 1000
    int writeTimeout() const;
    // Modem lines. Remembered and applied again at every open, so they may be set before open.
    // Pseudo-terminals refuse them (ENOTTY/EINVAL); that is ignored.
    void setDtr(bool on);
    void setRts(bool on);
    std::size_t droppedBytes() const; // since the last open

    // fn runs on the receiver's thread after bytes arrived, queued and coalesced (at most one
    // call pending; bytes arriving while fn runs bring another call). It also runs once when the
    // device drops, so a receiver waiting for data learns about it. Pass nullptr to detach; a
    // call already queued then does nothing. The receiver may be destroyed while attached.
    void setArrivalCallback(QObject* receiver, std::function<void()> fn);

private:
    struct Shared;
    void readerLoop(int fd, int stopFd);
    void dropConnection();
    void notifyArrival();
    void applyModemLine(int bit, bool on);

    std::shared_ptr<Shared> shared_;
    std::thread reader_;
    int stopFd_ = -1;
    QString path_;
    std::optional<bool> dtr_;
    std::optional<bool> rts_;
    int writeTimeoutMs_ = 1000;
};

// COM n (1-based) → device path, "" when there is no such port. When METER_PORTS is set (even
// empty) it is a comma-separated list of device paths, entry i being COM i; an empty entry or an
// entry beyond the list means no such port. Unset: the serial devices of this machine in the
// order of listSerialDevices(). Read afresh on every call.
QString comDevice(int n);
QStringList comDevices(); // element i is COM i+1 (entries may be ""); no trailing "" entries

// The serial device names (as in /dev) among names, in COM order: ttyUSB<n>, then ttyACM<n>,
// then ttyS<n>, each family by its number (ttyUSB2 before ttyUSB10). Other names are left out.
QStringList orderSerialDevices(const QStringList& names);
// Full paths of the serial devices in devDir, in the order above. ttyS<n> counts only when
// sysTtyDir/ttyS<n>/type holds a number other than 0 (a UART that exists; the kernel creates
// placeholder nodes for absent ones).
QStringList listSerialDevices(const QString& devDir = QStringLiteral("/dev"),
                              const QString& sysTtyDir = QStringLiteral("/sys/class/tty"));

} // namespace plat

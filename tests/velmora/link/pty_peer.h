#pragma once

// The far end of a pseudo-terminal, standing in for a meter that says exactly what a test wants:
// the program opens the slave side as a serial port, the test writes and reads the master.

#include <QByteArray>
#include <QString>

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return fd_ >= 0; }
    QString slavePath() const { return slave_; }
    void send(const QByteArray& bytes);
    // Pulls the cable: the program's port sees a hang-up and the device node goes.
    void hangUp();
    // Everything the program has sent so far (waits up to ms for at least `atLeast` bytes).
    QByteArray received(int atLeast = 0, int ms = 500);

private:
    int fd_ = -1;
    QString slave_;
    QByteArray got_;
};

// Hex text "AA B2 01" to bytes.
QByteArray hexBytes(const char* text);

#pragma once

// Tones and the system beep, behind a replaceable service so tests can record them.

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class Beeper {
public:
    virtual ~Beeper() = default;
    // Blocks like the original's Beep: returns once the tone has played, or at once when no
    // sound can be made.
    virtual void tone(int hz, int ms) = 0;
    // QApplication::beep(); nothing without a GUI application.
    virtual void systemBeep();
};

// A sine tone (S16, mono) through an ALSA playback device, opened at the first tone. When the
// device cannot be opened the beeper stays silent for good: one qInfo, no further attempts.
// Built without ALSA it is always silent.
class AlsaBeeper : public Beeper {
public:
    explicit AlsaBeeper(QByteArray device = "default");
    ~AlsaBeeper() override;
    AlsaBeeper(const AlsaBeeper&) = delete;
    AlsaBeeper& operator=(const AlsaBeeper&) = delete;

    // Frequencies outside 37..32767 Hz (the original's range) or above half the sample rate,
    // and lengths <= 0, return at once without sound.
    void tone(int hz, int ms) override;
    // True once opening the device has failed (or when built without ALSA and a tone was asked).
    bool silent() const { return silent_; }

    static constexpr int sampleRate = 48000;

private:
    bool open();
    void close();

    QByteArray device_;
    bool silent_ = false;
    struct Pcm;
    std::unique_ptr<Pcm> pcm_;
};

class SilentBeeper : public Beeper {
public:
    void tone(int, int) override {}
    void systemBeep() override {}
};

// Tests: keeps every tone with the tick of the call.
class RecordingBeeper : public Beeper {
public:
    struct Tone {
        int hz;
        int ms;
        uint32_t tick; // GetTickCount() when tone() was called
    };
    std::vector<Tone> tones;
    int systemBeeps = 0;
    // When set, a tone takes its length on the current clock (Sleep(ms)) as the real one would.
    bool consumeTime = false;

    void tone(int hz, int ms) override;
    void systemBeep() override { ++systemBeeps; }
};

// The current beeper: an AlsaBeeper on "default" unless replaced.
Beeper& beeper();
// nullptr restores the default. The caller keeps ownership of b.
void setBeeper(Beeper* b);

} // namespace plat

#include "platform/beeper.h"

#include "platform/clock.h"

#include <QApplication>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <numbers>

#ifdef PLATFORM_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace plat {

void Beeper::systemBeep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

// ---- AlsaBeeper ----

struct AlsaBeeper::Pcm {
#ifdef PLATFORM_HAVE_ALSA
    snd_pcm_t* handle = nullptr;
#endif
};

#ifdef PLATFORM_HAVE_ALSA
namespace {
// alsa-lib prints every failed lookup of the configuration to stderr; a machine without a
// sound card would get a screenful for each attempt. The one qInfo says enough.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
} // namespace
#endif

AlsaBeeper::AlsaBeeper(QByteArray device)
    : device_(std::move(device)) {}

AlsaBeeper::~AlsaBeeper() {
    close();
}

bool AlsaBeeper::open() {
#ifdef PLATFORM_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t* h = nullptr;
    // Opened non-blocking: a blocking open waits for as long as another program holds the
    // device, which would freeze the program on its first alarm tone.
    int err = snd_pcm_open(&h, device_.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err >= 0) err = snd_pcm_nonblock(h, 0); // writes and drain block, like the original
    if (err >= 0)
        err = snd_pcm_set_params(h, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                 sampleRate, 1, 100000);
    snd_lib_error_set_handler(nullptr);
    if (err < 0) {
        if (h) snd_pcm_close(h);
        qInfo("No tones: sound device \"%s\" not available (%s)", device_.constData(),
              snd_strerror(err));
        silent_ = true;
        return false;
    }
    pcm_ = std::make_unique<Pcm>();
    pcm_->handle = h;
    return true;
#else
    qInfo("No tones: built without ALSA");
    silent_ = true;
    return false;
#endif
}

void AlsaBeeper::close() {
#ifdef PLATFORM_HAVE_ALSA
    if (pcm_ && pcm_->handle) snd_pcm_close(pcm_->handle);
#endif
    pcm_.reset();
}

void AlsaBeeper::tone(int hz, int ms) {
    if (ms <= 0 || hz < 37 || hz > 32767 || hz >= sampleRate / 2) return;
    if (silent_) return;
    if (!pcm_ && !open()) return;
#ifdef PLATFORM_HAVE_ALSA
    snd_pcm_t* h = pcm_->handle;
    const int64_t frames = static_cast<int64_t>(ms) * sampleRate / 1000;
    // Short fades at both ends; a sine cut off mid-wave clicks.
    const int64_t ramp = std::min<int64_t>(sampleRate / 500, frames / 2);
    const double step = 2.0 * std::numbers::pi * hz / sampleRate;
    constexpr double amplitude = 0.5 * 32767.0;

    int err = snd_pcm_prepare(h); // a drained stream must be prepared again
    std::vector<int16_t> chunk(static_cast<std::size_t>(sampleRate / 20));
    int64_t written = 0;
    while (err >= 0 && written < frames) {
        const int64_t n = std::min<int64_t>(frames - written, static_cast<int64_t>(chunk.size()));
        for (int64_t i = 0; i < n; ++i) {
            const int64_t f = written + i;
            double gain = 1.0;
            if (ramp > 0) {
                if (f < ramp)
                    gain = static_cast<double>(f) / ramp;
                else if (frames - 1 - f < ramp)
                    gain = static_cast<double>(frames - 1 - f) / ramp;
            }
            chunk[static_cast<std::size_t>(i)] =
                static_cast<int16_t>(std::lround(amplitude * gain * std::sin(step * f)));
        }
        int64_t done = 0;
        while (err >= 0 && done < n) {
            snd_pcm_sframes_t r =
                snd_pcm_writei(h, chunk.data() + done, static_cast<snd_pcm_uframes_t>(n - done));
            if (r < 0)
                err = snd_pcm_recover(h, static_cast<int>(r), 1);
            else
                done += r;
        }
        written += done;
    }
    if (err >= 0) err = snd_pcm_drain(h);
    if (err < 0) {
        qInfo("No more tones: sound device \"%s\" failed (%s)", device_.constData(),
              snd_strerror(err));
        close();
        silent_ = true;
    }
#endif
}

// ---- RecordingBeeper ----

void RecordingBeeper::tone(int hz, int ms) {
    tones.push_back({hz, ms, GetTickCount()});
    if (consumeTime) Sleep(ms);
}

// ---- the current beeper ----

namespace {

Beeper* g_beeper = nullptr; // nullptr means the default

Beeper& defaultBeeper() {
    static AlsaBeeper b;
    return b;
}

} // namespace

Beeper& beeper() {
    return g_beeper ? *g_beeper : defaultBeeper();
}

void setBeeper(Beeper* b) {
    g_beeper = b;
}

} // namespace plat

#pragma once

// The program-wide state of Kavex: the six machine settings and the flags, counters and buffers
// that the windows share. One instance lives in the main window for the whole run; every value
// starts as the program did before its main window was created.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class QDateTime;

namespace plat {
class IniStore;
}

namespace kavex {

// The six settings, kept as integers in kavex.ini, section [Kavex].
struct KavexSettings {
    int LastConnectedPort = 0;    // index in the port box of the port last used
    int LastConnectedModel = 582; // model of the meter last found
    int RealTimeRate = 2;         // poll ticks between two real-time samples
    int Data_No = 2000;           // points of a real-time recording
    int AnnoColor = 0;            // annotation colour, 0x00BBGGRR
    int CF_Degree = 1;            // the meter's unit: 1 Celsius, 0 Fahrenheit

    bool operator==(const KavexSettings&) const = default;
};

inline constexpr const char* kSettingsSection = "Kavex";
inline constexpr int kSettingsCount = 6;

// Path of the settings file: <config folder>/kavex.ini.
QString settingsFilePath();

// Reads the six values in their fixed order, each on its own: a missing or non-integer value
// takes its default. Values are brought into range: RealTimeRate 0..3660, Data_No 1..99999,
// LastConnectedPort at least 0, CF_Degree 0 or 1, AnnoColor to its 24 colour bits.
KavexSettings loadSettings(const plat::IniStore& store);
// Writes RealTimeRate, Data_No, LastConnectedPort, LastConnectedModel, AnnoColor, CF_Degree in
// this order. A value that cannot be written is skipped and the next one is tried; the result
// is the number of values written.
int saveSettings(plat::IniStore& store, const KavexSettings& s);

// The whole number of an integer text (blanks around it allowed), or nothing.
bool parseSettingInt(const QString& text, int& out);

// The program's folder among the user's documents: documents + "/Kavex/", created when missing;
// the documents folder itself (with a trailing "/") when that cannot be made; empty when there
// is no documents folder.
QString documentsFolderFor(const QString& documentsDir);

// Date-times as the program keeps them: days since 1899-12-30 as naive local time, the time of
// day as the fraction (-1.25 is 1899-12-29 06:00). No time zones, no daylight-saving shifts.
double toTDateTime(const QDateTime& t);
// Rounded to the millisecond; an invalid QDateTime for NaN or infinite values.
QDateTime fromTDateTime(double days);

struct ModuleState : KavexSettings {
    int ModelCode = 582; // 582 or 586
    bool Connected = false;
    bool TimerBusy = false;    // the poll tick runs
    bool RxBusy = false;       // the receive handler runs
    bool FrameArrived = false; // a frame was taken since the last poll tick
    bool PollWriting = false;  // the poll tick is writing its poll byte
    bool MaxMinBusy = false;   // the MAX/MIN blink handler runs
    bool MaxMinBlinkOn = false;
    bool RecBlinkOn = false;
    int SilentTicks = 0;
    int SampleTicks = 0;
    bool FirstTick = true;
    uint32_t LastTickTime = 0;
    QByteArray RxText; // received bytes not yet taken as frames
    bool Recording = false;
    int SampleCount = 0;
    bool RtUnsaved = false;
    bool LoggerUnsaved = false;
    bool MeterRecording = false;
    std::array<float, 4> LiveReadings{};
    double XSpan = 0; // days
    QString DocumentsFolder;
    // The MAX/MIN key of the panel: down and not yet sent as a long press; timer ticks since.
    // They belong to the program, not to the panel window, and survive its close.
    bool MMAPressed = false;
    int MMATicks = 0;

    KavexSettings settings() const { return static_cast<const KavexSettings&>(*this); }
    void setSettings(const KavexSettings& s) { static_cast<KavexSettings&>(*this) = s; }
};

} // namespace kavex

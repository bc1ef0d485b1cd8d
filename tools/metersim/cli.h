#pragma once

// The option values of the meter-sim command and the temperatures it makes up, kept apart from
// the program's main so they are tested directly.

#include "tools/metersim/metersim.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <random>

namespace metersim {

// "K,J,T,E": one to four entries, each a type letter (K J T E R S N, any case) or a type index
// 0..15 (indexes above 6 are for fault tests). Missing entries repeat the last one. Nothing on
// an empty list, an unknown letter or a number out of range; error then says why.
std::optional<Types> parseTypes(const QString& text, QString* error = nullptr);

// One reading: a decimal number with "." ("25", "-12.3", "+30.5"), or "+OL" / "OL" / "-OL".
std::optional<Reading> parseReading(const QString& text);
// "25.0,30.5,+OL,-12.3": one to four readings; missing entries repeat the last one.
std::optional<Readings> parseReadings(const QString& text, QString* error = nullptr);

struct FaultChoice {
    Fault fault = Fault::None;
    int cutLength = 4;       // cut=N
    int disconnectAfter = 0; // disconnect-after=N (reading frames and replies sent)
};
// none | silent | garbage | bad-end | cut | cut=N | short | disconnect | disconnect-after=N
std::optional<FaultChoice> parseFault(const QString& text, QString* error = nullptr);

// The logger memory of a meter that has recorded a few sessions: `count` sets of `records`
// readings each, with the types and channel count (status) of `config`, every 5 s, in degrees
// C, temperatures from RandomWalk(seed) (channels the status leaves out read 0). The sets follow
// one another 10 minutes apart, and the last one ends at `end` (seconds cut off).
QList<LoggerSet> makeLoggerSets(int count, int records, const MeterConfig& config,
                                const QDateTime& end, uint32_t seed = 1);
inline constexpr int kLoggerSetSeconds = 5;
inline constexpr int kLoggerSetGapSeconds = 600;

// Temperatures like those of probes lying on a bench: each channel wanders slowly (a few
// hundredths of a degree per step) around its own room temperature near 22..24 degrees, pulled
// back towards it so it never strays more than 3 degrees, and is shown to 0.1 degree.
class RandomWalk {
public:
    explicit RandomWalk(uint32_t seed = std::random_device{}());
    Readings next(); // one step
    static constexpr double kMaxDeviation = 3.0;
    double baseline(int channel) const { return base_[std::size_t(channel)]; }

private:
    std::mt19937 random_;
    std::array<double, 4> base_{};
    std::array<double, 4> value_{};
};

} // namespace metersim

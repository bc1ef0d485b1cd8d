#pragma once

// Graph files (.ghf) and the graph template of the second program.
//
// Envelope, as the program always wrote it: a 4-byte little-endian length N, then N bytes of
// the chart's state block; bytes after 4 + N are not read. The block is our own versioned
// format: the magic "KVXG", a 16-bit version, then every setting, the data and the annotations
// of a ChartState in little-endian order (X as 64-bit and Y as 32-bit IEEE values).
//
// Reading validates the envelope, the magic, the version and every count against the bytes that
// are really there before anything is allocated, and builds the new state completely before it
// replaces the caller's: a file that fails leaves the chart as it was. Files written by the
// Windows program hold the old chart engine's block and are reported as Foreign.

#include "platform/chart/chartstate.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace plat {

inline constexpr char kGraphFileMagic[4] = {'K', 'V', 'X', 'G'};
inline constexpr uint16_t kGraphFileVersion = 1;
// Larger files are refused without being read.
inline constexpr qint64 kGraphFileMaxSize = 256LL * 1024 * 1024;

enum class GraphFileStatus {
    Ok,
    CannotOpen,    // the file cannot be opened for reading
    CannotWrite,   // the file cannot be created or written; an existing file is left intact
    TooShort,      // fewer than 4 bytes: no length
    BadLength,     // the length N is beyond the bytes that follow it
    TooLarge,      // the file is larger than kGraphFileMaxSize
    Foreign,       // no "KVXG" block: another program's (or the Windows program's) file
    FutureVersion, // written by a newer version of this program
    Corrupt,       // our block, but a count, value or length inside it is impossible
};

// An English sentence for the user; empty for Ok.
QString graphFileStatusText(GraphFileStatus status);

// What a block holds: the whole chart, or its settings alone (the template). A template keeps
// the subset count, every setting and the graph annotations, with 0 points and the table
// annotation hidden and emptied: the table shows the figures of one recording, which are data.
enum class GraphContent { WholeChart, SettingsOnly };

// The state block.
QByteArray encodeChartState(const ChartState& state,
                            GraphContent content = GraphContent::WholeChart);
// Ok: `out` is replaced by the decoded state. Anything else: `out` is untouched.
GraphFileStatus decodeChartState(const QByteArray& block, ChartState& out);

// The whole file: length and block.
QByteArray encodeGraphFile(const ChartState& state,
                           GraphContent content = GraphContent::WholeChart);
GraphFileStatus decodeGraphFile(const QByteArray& fileBytes, ChartState& out);

// Writes through plat::SafeFile: the old file is replaced only by a complete new one, and a
// target that is not a regular file is refused (CannotWrite).
GraphFileStatus saveGraphFile(const QString& path, const ChartState& state,
                              GraphContent content = GraphContent::WholeChart);
// Ok: `out` is replaced. Anything else: `out` is untouched.
GraphFileStatus loadGraphFile(const QString& path, ChartState& out);

// The template: every setting and graph annotation, no point data, no table.
inline GraphFileStatus saveGraphTemplate(const QString& path, const ChartState& state) {
    return saveGraphFile(path, state, GraphContent::SettingsOnly);
}

} // namespace plat

#pragma once

// What the user is told when a file or a mode log could not be written: a sentence from the
// language file for the reason, and the file's path on a line of its own.

#include <QString>

namespace plat {
struct WriteError;
}

namespace velmora::files {

// Text ids of the reasons and of the log situations.
constexpr int kDiskFullId = 1429;
constexpr int kNotARegularFileId = 1430;
constexpr int kCannotCreateId = 1431;
constexpr int kCannotWriteId = 1432;
constexpr int kCannotReplaceId = 1433;
constexpr int kRunCannotStartId = 1434;
constexpr int kRunStoppedId = 1435;
constexpr int kRenameKeptId = 1436;
constexpr int kOpenNeedsLogId = 1437;
constexpr int kOpenNotLoggedId = 1438;

// The reason's sentence (a full disk, a name that is not a regular file, a file that cannot
// be created, written or put in place), then the path. An older language file without these
// texts gets the English ones.
QString write_failure_text(const plat::WriteError& error, const QString& path);

// For a mode log: the situation's sentence (one of the log ids above), then the reason and the
// path as above.
QString log_failure_text(int situationId, const plat::WriteError& error, const QString& path);

// Shows write_failure_text in a message box with an OK button and a warning icon.
void show_write_failure(const plat::WriteError& error, const QString& path);

} // namespace velmora::files

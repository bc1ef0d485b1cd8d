#pragma once

// The data sets of the meter's logger memory as the DataLogger window shows them: the sets of
// the last image that parsed, the working copy on disk, and the commands other windows call.
// The commands act on the main window (frmMain) and do nothing while there is none.

#include "kavex/logger/loggerimage.h"

#include <QByteArray>

namespace kavex {

class TfrmMain;
class TfrmGraph;

// Loads data set k (from 0) of the last parsed image into the DataLogger window's chart and
// figures. A set number outside the list, or no DataLogger window, does nothing.
void ShowDataSet(int k);

// The Save command of the DataLogger window for the whole collection: asks for a .ch4 name and
// writes the sets there (those in memory, or the working copy when none were read in this run).
// True when the file was written; a cancelled dialog, nothing to save, or a failure (reported,
// LoggerUnsaved set again) give false.
bool SaveDataSetCollection();

// Asks for a .ch4 file and shows its data sets in the DataLogger window (made when missing).
void OpenDataSetCollection();

// ---- shared by the logger commands ----

// The logger's part of the program state, one per main window.
struct LoggerState {
    // The memory being read or opened; empty between commands.
    QByteArray LoggerImage;
    // The end pointer the sets are checked against.
    int64_t ImageEnd = 0;
    // The sets of the last image that parsed; the list, chart and working copy show them.
    LoggerSets sets;
    // The bytes of those sets as the working copy holds them. A collection is saved from here,
    // so that sets whose working copy could not be written (a full disk) can still be saved.
    QByteArray setsImage;
    // The last download that ended in a data error, until the user answered it: the image, the
    // set that failed and the last byte of the sets before it.
    QByteArray failedImage;
    int failedSet = -1;
    int lastGoodByte = -1;
};
LoggerState& loggerState(TfrmMain& main);

// Held while a logger command (download, open, set-up) runs. The commands wait in the event
// loop, where the user could start another one on the same line; that one is refused.
class LoggerCommandGuard {
public:
    LoggerCommandGuard();
    ~LoggerCommandGuard();
    LoggerCommandGuard(const LoggerCommandGuard&) = delete;
    LoggerCommandGuard& operator=(const LoggerCommandGuard&) = delete;
    // False when another command already runs; this one must then do nothing.
    bool acquired() const { return m_acquired; }

private:
    bool m_acquired = false;
};

// Restores the DataLogger window, or makes it: caption "DataLogger", the data-set list shown,
// the main window's width and height less 60, a one-subset chart from now to now + 500 s.
// now is a date-time read once by the command.
TfrmGraph* prepareDataLoggerWindow(TfrmMain& main, double now);

// Makes the parsed sets the current ones and lists them in the DataLogger window.
void applyParsedSets(TfrmMain& main, LoggerSets sets);

// After a parse that succeeded: keeps the sets' bytes, writes the working copy and shows set 0.
// A working copy that cannot be written is reported and set 0 shown all the same. False when the
// working copy's folder cannot be made; that has been reported and the command ends.
bool storeAndShowSets(TfrmMain& main, const QByteArray& image);

} // namespace kavex

#pragma once

// Data Logger > Load: the real-time link hands the line to the logger port (Comm2), the
// meter's memory comes over in blocks, is parsed into data sets, kept as the working copy and
// shown in the DataLogger window; then the link takes the line back. TfrmMain::LoadData1Click
// runs the whole command; the steps are here for it.

#include <QString>

namespace kavex {

class TfrmMain;
class TfrmScope;

// Results of one download pass.
enum LoggerDownloadResult : int {
    DownloadOk = 0,
    DownloadDataError = 1,   // a data set fails its check
    DownloadMemoryError = 2, // more than 4000 sets
    DownloadShort = 3,       // fewer bytes came than the memory holds
    DownloadNoHeader = 4,    // no header block, or a memory size outside 256..131072
    DownloadNoData = 6,      // no set recorded
    // The working copy's folder could not be made (reported already); the command ends.
    DownloadNoFolder = 100,
    // The device went away under the transfer (a pulled adapter); the command ends.
    DownloadLineLost = 101,
};

inline const QString kLoggerNoConnectionText =
    QStringLiteral("There is no connection with multimeter !");
inline const QString kLoggerMeterRecordingText =
    QStringLiteral("The meter is recording data, please stop recording before loading data.");
inline const QString kLoggerDataErrorText =
    QStringLiteral("Data error ! Choose Try Again to reload or Fix Error to delete the error "
                   "data set.");
inline const QString kLoggerReadErrorText =
    QStringLiteral("There was error when reading data from meter");
inline const QString kLoggerMemoryErrorText = QStringLiteral("Memory error!");
inline const QString kLoggerNoDataText =
    QStringLiteral("There is not any recorded data in memory!");

// One pass: read the memory, parse it, keep the working copy and show set 0.
int DownloadLoggerData(TfrmMain& main);
// Hands the line over and reads the memory into the logger image: 0, 3 or 4.
int ReadLoggerMemory(TfrmMain& main);
// The progress window of a transfer of `total` bytes, shown without being modal.
TfrmScope* ShowRetrieveProgress(TfrmMain& main, int total);

// After a data error the user may keep the sets before the bad one ("Fixed the error "):
// shows them as a download would. False when no set came before the bad one.
bool KeepSetsBeforeDataError(TfrmMain& main);

} // namespace kavex

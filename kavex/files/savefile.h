#pragma once

// Saving a file of Kavex whole or not at all, and telling the user when that failed.
//
// Every file the program writes goes through plat::SafeFile: after a failure (a full disk, a
// folder that cannot be written, a target that is a folder or a device) the old file is
// byte-identical and no temporary file is left beside it. The message names the file and why.

#include "platform/safefile.h"

#include <QByteArray>
#include <QString>

namespace kavex {

// "The file <path> could not be saved: <why>." and a second line saying that nothing changed
// on the disk.
QString saveFailureText(const QString& path, plat::WriteFailure why,
                        const QString& systemError = {});
// The text for a SafeFile whose open, write or commit failed.
QString saveFailureText(const plat::SafeFile& file);
// Shows the text in a message box.
void reportSaveFailure(const QString& text);

// The bytes as the whole file. A failure is reported; the result says whether it was written.
bool saveFileReporting(const QString& path, const QByteArray& bytes);

} // namespace kavex

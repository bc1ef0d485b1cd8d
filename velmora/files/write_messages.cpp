/*
 * Builds the message shown when a file or a mode log cannot be written. reasonId picks a reason id
 * from the WriteError, text looks that id up in the language file, and write_failure_text puts the
 * path on the next line. log_failure_text puts a situation sentence on top of that.
 * show_write_failure stores the text in Module1.msg_text and shows it with a warning icon.
 */
#include "velmora/files/write_messages.h"

#include "platform/dialogs.h"
#include "platform/safefile.h"
#include "velmora/shared/module1.h"

#include <QDir>

namespace velmora::files {

namespace {

// The English texts of the ids, for a user's language file copied before they existed.
QString english(int id) {
    // An id with no English text gives an empty string.
    switch (id) {
    case kDiskFullId:
        return QStringLiteral("The disk is full, so this file could not be written:");
    case kNotARegularFileId:
        return QStringLiteral("This name is not a regular file (it is a device, a folder or a "
                              "link to one), so nothing was written to it:");
    case kCannotCreateId:
        return QStringLiteral("This file could not be created or opened for writing:");
    case kCannotWriteId:
        return QStringLiteral("This file could not be written:");
    case kCannotReplaceId:
        return QStringLiteral(
            "The new file could not take the place of the old one, which is unchanged:");
    case kRunCannotStartId:
        return QStringLiteral(
            "The real-time run cannot start because its log file cannot be written.");
    case kRunStoppedId:
        return QStringLiteral("The real-time run has been stopped because its log file could "
                              "not be written. The rows shown are kept in the table and in "
                              "the log file.");
    case kRenameKeptId:
        return QStringLiteral(
            "The data set keeps its old name because its log file could not be written.");
    case kOpenNeedsLogId:
        return QStringLiteral("The file was not opened because the log file cannot be written.");
    case kOpenNotLoggedId:
        return QStringLiteral("The file is shown, but its data set cannot be selected again "
                              "from the list because the log file could not be written.");
    default:
        return {};
    }
}

// The language file's text wins; only an empty one falls back to English. An id known to neither
// gives "".
QString text(int id) {
    const QString t = Module1.lang_text(id);
    return t.isEmpty() ? english(id) : t;
}

// A full disk is checked before the failure kind, so it gives 1429 whatever the failure.
// WriteFailed, Cancelled, None and any other kind fall through to the generic 1432.
int reasonId(const plat::WriteError& e) {
    if (e.diskFull()) return kDiskFullId;
    switch (e.failure) {
    case plat::WriteFailure::NotARegularFile:
        return kNotARegularFileId;
    case plat::WriteFailure::CannotCreate:
        return kCannotCreateId;
    case plat::WriteFailure::CannotReplace:
        return kCannotReplaceId;
    case plat::WriteFailure::None:
    case plat::WriteFailure::WriteFailed:
    case plat::WriteFailure::Cancelled:
        break;
    }
    return kCannotWriteId;
}

} // namespace

// For example, CannotCreate with "out/a.txt" gives the 1431 sentence, a newline, then "out\a.txt"
// on Windows.
QString write_failure_text(const plat::WriteError& error, const QString& path) {
    return text(reasonId(error)) + QLatin1Char('\n') + QDir::toNativeSeparators(path);
}

// Three lines: the situation, the reason and the path.
QString log_failure_text(int situationId, const plat::WriteError& error, const QString& path) {
    return text(situationId) + QLatin1Char('\n') + write_failure_text(error, path);
}

void show_write_failure(const plat::WriteError& error, const QString& path) {
    Module1.msg_text = write_failure_text(error, path);
    plat::MsgBox(Module1.msg_text, plat::vbOKOnly | plat::vbExclamation, kAppTitle);
}

} // namespace velmora::files

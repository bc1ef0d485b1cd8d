/*
 * Turns a failed plat::SafeFile save into a message that names the file, the reason and any system
 * error. saveFileReporting opens, writes and commits the file in that order, and shows that
 * message in a warning box when any step fails.
 */
#include "kavex/files/savefile.h"

#include "platform/dialogs.h"

#include <QDir>

namespace kavex {

QString saveFailureText(const QString& path, plat::WriteFailure why, const QString& systemError) {
    QString reason;
    switch (why) {
    case plat::WriteFailure::NotARegularFile:
        reason = QStringLiteral("it is not a regular file");
        break;
    case plat::WriteFailure::CannotCreate:
        reason = QStringLiteral("no file can be made in its folder");
        break;
    case plat::WriteFailure::CannotReplace:
        reason = QStringLiteral("the old file cannot be replaced");
        break;
    // None, Cancelled and WriteFailed all get the same general disk-write reason.
    case plat::WriteFailure::None:
    case plat::WriteFailure::Cancelled:
    case plat::WriteFailure::WriteFailed:
        reason = QStringLiteral("writing to the disk failed");
        break;
    }
    // A non-empty system error is added in parentheses after the reason.
    if (!systemError.isEmpty()) reason += QStringLiteral(" (") + systemError + u')';
    return QStringLiteral("The file %1 could not be saved: %2.\nNothing was changed on the disk.")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString saveFailureText(const plat::SafeFile& file) {
    return saveFailureText(file.target(), file.failure(), file.systemError());
}

void reportSaveFailure(const QString& text) {
    plat::MsgBox(text, plat::vbOKOnly | plat::vbExclamation);
}

bool saveFileReporting(const QString& path, const QByteArray& bytes) {
    plat::SafeFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // A short write counts as a failure, because the written count must equal the whole array's
    // size.
    if (ok) ok = file.write(bytes) == bytes.size();
    if (ok) ok = file.commit();
    if (ok) return true;
    // The failure text is read from the file before discard() is called on it.
    const QString text = saveFailureText(file);
    file.discard();
    reportSaveFailure(text);
    return false;
}

} // namespace kavex

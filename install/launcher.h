#pragma once

// What the launcher does apart from its window: where the medium is, where its files lie, the
// copy of Velmora's language files at close, and the texts the launcher shows. No widgets here.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace install {

inline const QString kCaption = QStringLiteral("Velmora  Install");

// Environment variable naming the medium's folder when the command line does not.
inline constexpr char kMediumEnv[] = "VELMORA_MEDIUM";

// The medium's folder: "--medium DIR" or "--medium=DIR" in args (args[0] is the program), else
// envValue, else programDir. A relative folder counts from currentDir; the result is cleaned
// and has no trailing "/" (except the root "/").
QString resolveMediumFolder(const QStringList& args, const QString& envValue,
                            const QString& programDir, const QString& currentDir);

// The medium's layout.
QString helpFile(const QString& medium);       // medium/help.chm
QString languageSource(const QString& medium); // medium/Language
QString manualFolder(const QString& medium);   // medium/User Manual

// True when folder holds at least one ordinary (regular, not hidden) file.
bool holdsOrdinaryFile(const QString& folder);
// Where the manual dialog opens: "User Manual/" when it holds an ordinary file, otherwise the
// medium itself. Always ends with "/".
QString manualStartFolder(const QString& medium);

// Where Velmora looks for its language files: its data folder + "/Language". Empty when that
// folder is unknown (no home folder and no absolute XDG_DATA_HOME, or a relative data folder).
QString languageDestination();

// The "*.txt" files (letter case ignored) of folder and of every folder below it, in the order
// they are copied: each sub-folder (sorted, case ignored) before the folder's own files. Hidden
// entries and symbolic links (to files or folders, and folder itself when it is one) are left
// out, FIFOs and devices too, and the walk goes at most kMaxDepth levels down.
QStringList findLanguageFiles(const QString& folder);
inline constexpr int kMaxDepth = 8;

// The answer to "replace this file?": plat::vbYes, vbYesToAll, vbNo or vbNoToAll.
using ReplaceQuestion = std::function<int(const QString& name, const QString& destination)>;

struct CopyReport {
    bool destinationKnown = false;
    QStringList copied;  // source paths, in copy order
    QStringList kept;    // source paths whose destination was kept (No, No to All)
    QStringList failed;  // source paths that could not be copied
    QStringList inPlace; // source paths that are their own destination
};

// Copies every file findLanguageFiles(sourceFolder) lists into destination, flat (by file name
// only), creating the folder when needed. An existing destination file (or link) is replaced
// only when ask answers Yes or Yes to All; after Yes to All or No to All the question is not
// asked again. A copy is written beside the target and renamed over it, so a failed copy never
// leaves a half-written language file and a link at the target is replaced, not written
// through. An empty destination copies nothing.
CopyReport copyLanguageFiles(const QString& sourceFolder, const QString& destination,
                             const ReplaceQuestion& ask);

// Whether the user may open serial devices, which belong to the group "dialout".
enum class Dialout {
    Member,        // this session holds the group
    NeedsNewLogin, // the account is in the group, this session started before it was added
    NotMember,
    Root, // root opens the devices without any group
};
// From the running process's effective user id, the group's own id (-1 when there is no such
// group), the group ids of the running process and those the account has in the group
// database.
Dialout dialoutOf(long effectiveUid, long dialoutGid, const QList<long>& processGroups,
                  const QList<long>& accountGroups);
// The running user's state, from the system.
Dialout dialoutState();

// The Debian package that installs the suite on Linux, and the name of its file as the
// packaging makes it.
QString packageName();
QString packageFile();

// Texts the launcher shows.
QString setupMessage(const QString& destination);
QString driverMessage(Dialout state);
QString replaceQuestion(const QString& name, const QString& destination);
// Whether xdg-open, through which a Linux desktop opens a file with its viewer, is on the PATH.
bool desktopOpenerFound();
// A file that could not be shown: without xdg-open the message names what to install; with it,
// the desktop has no viewer for the file.
QString helpFailedMessage(const QString& path, bool missing, bool openerFound);
QString manualFailedMessage(const QString& path, bool openerFound);
QString copyFailedMessage(const QStringList& failedSources, const QString& destination);

} // namespace install

/*
 * Works out where the installation medium lies and where its help, manual and language files are,
 * copies the language files into Velmora's data folder, reads the user's standing in the
 * serial-port group from the system, and builds every text the launcher shows. resolveMediumFolder
 * gives the medium, which feeds the small path helpers. findLanguageFiles walks the source tree,
 * and copyLanguageFiles copies what it lists, carrying a replace mode from file to file and
 * filling a CopyReport that copyFailedMessage turns into text. dialoutState gathers group ids from
 * the system and leaves the decision to dialoutOf, whose answer driverMessage renders. Nothing
 * here keeps state between calls.
 */
#include "install/launcher.h"

#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace install {

namespace {

// A relative folder is put after currentDir, then cleanPath collapses "." and ".." and drops a
// trailing slash: "../m/" from "/a/b" gives "/a/m".
QString absoluteClean(const QString& folder, const QString& currentDir) {
    const QString abs =
        QDir::isAbsolutePath(folder) ? folder : currentDir + QLatin1Char('/') + folder;
    return QDir::cleanPath(abs);
}

// Depth is 0 for the folder given to findLanguageFiles. Sub-folders are entered only while depth
// is below kMaxDepth, so a folder 8 levels down still gives its own files but is not descended.
// Sub-folders are walked before the folder's own files, which fixes the copy order.
void walk(const QString& folder, int depth, QStringList& out) {
    const QDir dir(folder);
    if (depth < kMaxDepth) {
        const QFileInfoList subs = dir.entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& sub : subs)
            walk(sub.absoluteFilePath(), depth + 1, out);
    }
    // QDir::Files without QDir::System leaves FIFOs and devices out: reading one would hang
    // the close of the window.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    // The suffix test ignores case, so "de.TXT" counts as a language file.
    for (const QFileInfo& f : files)
        if (f.fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            out << f.absoluteFilePath();
}

// When equivalent reports an error, such as a path that cannot be examined, the answer is false,
// so such a pair never counts as the same file.
bool sameFile(const QString& a, const QString& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(QFile::encodeName(a).toStdString(),
                                                  QFile::encodeName(b).toStdString(), ec);
    return !ec && same;
}

// The copy goes to a temporary file beside the target that is then renamed over it: the target
// is never half written, and a link at the target is replaced rather than written through.
bool copyOne(const QString& source, const QString& destinationFolder, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // The temporary name lies inside the destination folder, so the later rename stays on one file
    // system; std::rename cannot move a file across file systems.
    QTemporaryFile out(destinationFolder + QStringLiteral("/.install-XXXXXX"));
    if (!out.open()) return false;
    char buffer[64 * 1024];
    // Copies in 64 KiB chunks until read returns 0 at end of file. A read error (-1) or a short
    // write returns early, and auto-removal, still on, deletes the temporary file when it goes out
    // of scope.
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        if (out.write(buffer, n) != n) return false;
    }
    if (!out.flush()) return false;
    // Temporary files are private to their owner; Velmora only has to read the copy.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    // On failure the old target is left as it was, and the temporary file is still auto-removed.
    if (std::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return false;
    out.setAutoRemove(false); // the name now belongs to the target
    return true;
}

} // namespace

QString resolveMediumFolder(const QStringList& args, const QString& envValue,
                            const QString& programDir, const QString& currentDir) {
    QString chosen;
    // Scanning stops at the first non-empty value. "--medium=" with nothing after it is passed
    // over, so a later option can still set the folder, and a "--medium" that is the last argument
    // is ignored. Example: {"prog", "--medium", "m"} with currentDir "/home/u" gives "/home/u/m".
    for (qsizetype i = 1; i < args.size() && chosen.isEmpty(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--medium") && i + 1 < args.size())
            chosen = args.at(i + 1);
        else if (a.startsWith(QLatin1String("--medium=")))
            chosen = a.mid(9);
    }
    // When all three sources are empty, absoluteClean gets "" and the result is currentDir,
    // cleaned.
    if (chosen.isEmpty()) chosen = envValue;
    if (chosen.isEmpty()) chosen = programDir;
    return absoluteClean(chosen, currentDir);
}

QString helpFile(const QString& medium) {
    return plat::Paths::join(medium, QStringLiteral("help.chm"));
}

QString languageSource(const QString& medium) {
    return plat::Paths::join(medium, QStringLiteral("Language"));
}

QString manualFolder(const QString& medium) {
    return plat::Paths::join(medium, QStringLiteral("User Manual"));
}

// QDir::Files without QDir::Hidden skips hidden entries and folders. A folder holding only
// sub-folders, or no folder at all, answers false.
bool holdsOrdinaryFile(const QString& folder) {
    const QFileInfo fi(folder);
    if (!fi.isDir()) return false;
    return !QDir(folder).entryList(QDir::Files).isEmpty();
}

QString manualStartFolder(const QString& medium) {
    // Example: medium "/m" with a file in "/m/User Manual" gives "/m/User Manual/"; an empty or
    // missing manual folder gives "/m/". The slash is added only when absent, so the root stays
    // "/".
    const QString folder = holdsOrdinaryFile(manualFolder(medium)) ? manualFolder(medium) : medium;
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// An empty result tells callers the destination is unknown: copyLanguageFiles then copies nothing,
// and setupMessage says so.
QString languageDestination() {
    const QString data = plat::Paths::dataDir(QStringLiteral("velmora"));
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) return {};
    // Without a home folder the data folder falls back to one below the root, which is nobody's
    // data folder: better to copy nothing than to scatter files there.
    const bool noHome = qEnvironmentVariable("HOME").isEmpty();
    // Both conditions must hold, because an absolute XDG_DATA_HOME names a real data folder even
    // without HOME. The comparison rejects only the path built from QDir::homePath(), which Qt
    // bases on the root when HOME is unset.
    const bool noXdg = !QDir::isAbsolutePath(qEnvironmentVariable("XDG_DATA_HOME"));
    if (noHome && noXdg &&
        data == plat::Paths::join(QDir::homePath() + QStringLiteral("/.local/share"),
                                  QStringLiteral("velmora")))
        return {};
    return plat::Paths::join(data, QStringLiteral("Language"));
}

QStringList findLanguageFiles(const QString& folder) {
    QStringList out;
    const QFileInfo fi(folder);
    // The folder itself is tested for being a link here, because walk filters links only among the
    // entries it lists.
    if (folder.isEmpty() || fi.isSymLink() || !fi.isDir()) return out;
    walk(folder, 0, out);
    return out;
}

CopyReport copyLanguageFiles(const QString& sourceFolder, const QString& destination,
                             const ReplaceQuestion& ask) {
    CopyReport report;
    // destinationKnown stays false only for an empty destination. A known destination with no
    // source files gives an otherwise empty report with destinationKnown true.
    if (destination.isEmpty()) return report;
    report.destinationKnown = true;
    const QStringList files = findLanguageFiles(sourceFolder);
    if (files.isEmpty()) return report;
    // When the folder cannot be made, every listed file goes to failed without any question, so
    // the user still learns which files were not copied.
    const bool folderReady = QDir().mkpath(destination) && QFileInfo(destination).isDir();

    // The mode carries across files. Example: answering Yes, No and No to All on the first three
    // existing targets replaces the first, keeps the second, and keeps every later existing target
    // without asking. Targets that do not exist are copied whatever the mode.
    enum { Ask, ReplaceAll, KeepAll } mode = Ask;
    for (const QString& source : files) {
        if (!folderReady) {
            report.failed << source;
            continue;
        }
        const QString name = QFileInfo(source).fileName();
        // The copy is flat, so same-named files from different sub-folders share one target: the
        // later one finds the earlier copy there and is asked about it.
        const QString target = plat::Paths::join(destination, name);
        const QFileInfo t(target);
        // isSymLink is tested besides exists because exists follows a link. A dangling link would
        // otherwise look like no file and be replaced without asking.
        if (t.exists() || t.isSymLink()) {
            // A link at the target skips the same-file test, so a link pointing back at the source
            // is asked about and replaced, not counted as in place.
            if (!t.isSymLink() && sameFile(source, target)) {
                // Copying a file onto itself would only put it at risk.
                report.inPlace << source;
                continue;
            }
            // A real folder of that name is reported failed without asking. A link to a folder is
            // asked about and, if replaced, the link itself is swapped.
            if (t.isDir() && !t.isSymLink()) {
                report.failed << source;
                continue;
            }
            bool replace = mode == ReplaceAll;
            if (mode == Ask) {
                // Without an ask callback the answer is No, so existing files are kept. Any answer
                // outside the four known ones also keeps the file, since the default case leaves
                // replace false.
                switch (ask ? ask(name, destination) : int(plat::vbNo)) {
                case plat::vbYesToAll:
                    mode = ReplaceAll;
                    replace = true;
                    break;
                case plat::vbYes:
                    replace = true;
                    break;
                case plat::vbNoToAll:
                    mode = KeepAll;
                    break;
                default:
                    break;
                }
            }
            if (!replace) {
                report.kept << source;
                continue;
            }
        }
        if (copyOne(source, destination, target))
            report.copied << source;
        else
            report.failed << source;
    }
    return report;
}

Dialout dialoutOf(long effectiveUid, long dialoutGid, const QList<long>& processGroups,
                  const QList<long>& accountGroups) {
    // The order matters: root wins before any group test, a missing group (-1) makes everyone else
    // NotMember, and the process's groups win over the account's. A member whose session already
    // holds the group is therefore never told to log in again.
    if (effectiveUid == 0) return Dialout::Root;
    if (dialoutGid < 0) return Dialout::NotMember;
    if (processGroups.contains(dialoutGid)) return Dialout::Member;
    if (accountGroups.contains(dialoutGid)) return Dialout::NeedsNewLogin;
    return Dialout::NotMember;
}

Dialout dialoutState() {
    const group* g = getgrnam("dialout");
    const long gid = g ? long(g->gr_gid) : -1;

    // The effective group id is added because getgroups need not list it. Duplicates are harmless,
    // since the list is only searched.
    QList<long> process{long(getegid())};
    // getgroups(0, nullptr) returns the count without filling anything. A count of 0 or an error
    // leaves only the effective group.
    const int n = getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> ids(std::size_t(n), 0);
        const int got = getgroups(n, ids.data());
        // A negative got, as when the group list grew between the two calls, reads nothing.
        for (int i = 0; i < got; ++i)
            process << long(ids[std::size_t(i)]);
    }

    // The group database tells what the next login will hold.
    QList<long> account;
    // With no password entry for the real user the account list stays empty, so the answer can
    // never be NeedsNewLogin.
    if (const passwd* pw = getpwuid(getuid())) {
        const QByteArray name(pw->pw_name);
        const gid_t primary = pw->pw_gid;
        int count = 64;
        std::vector<gid_t> ids(std::size_t(count), 0);
        // When the buffer is too small, getgrouplist fails and stores the needed number in count,
        // so the second call gets a buffer of that size; a second failure leaves the account list
        // empty.
        if (getgrouplist(name.constData(), primary, ids.data(), &count) < 0 && count > 0) {
            ids.assign(std::size_t(count), 0);
            if (getgrouplist(name.constData(), primary, ids.data(), &count) < 0) count = 0;
        }
        for (int i = 0; i < count; ++i)
            account << long(ids[std::size_t(i)]);
    }
    // The effective user id decides whether the process runs as root, while the account groups
    // come from the real user id.
    return dialoutOf(long(geteuid()), gid, process, account);
}

QString packageName() {
    return QStringLiteral(VELMORA_PACKAGE_NAME);
}

QString packageFile() {
    return QStringLiteral(VELMORA_PACKAGE_FILE);
}

QString setupMessage(const QString& destination) {
    QString text =
        QStringLiteral(
            "The setup programs on this medium are Windows programs and cannot run on Linux.\n\n"
            "On Linux, Velmora, Kavex and this launcher come in the Debian package \"%1\". "
            "Install its file with\n"
            "    sudo apt-get install ./%2\n"
            "The section \"Install\" of the README tells how to build the package and where it "
            "puts the programs.")
            .arg(packageName(), packageFile());
    // The empty case matches copyLanguageFiles, which copies nothing for an empty destination.
    if (destination.isEmpty())
        text += QStringLiteral("\n\nVelmora's data folder is unknown (there is no home folder), "
                               "so the language files on this medium cannot be copied.");
    else
        text += QStringLiteral("\n\nWhen you close this window, the language files on this medium "
                               "are copied to Velmora's language folder:\n") +
                destination;
    return text;
}

QString driverMessage(Dialout state) {
    // The device names stand on short lines of their own, as the commands do: a box that
    // wraps the text would otherwise break a name after one of its "/".
    QString text = QStringLiteral(
        "Linux needs no driver for the meter's USB cable: the system brings it along.\n\n"
        "When the meter is plugged in, it appears as the serial port\n"
        "    /dev/ttyUSB0\n"
        "(or as /dev/ttyACM0).\n\n");
    switch (state) {
    case Dialout::Member:
        text += QStringLiteral("Your user is a member of the group \"dialout\" and can use that "
                               "port.");
        break;
    case Dialout::NeedsNewLogin:
        text += QStringLiteral("Your user is a member of the group \"dialout\", but this session "
                               "started before it was added.\n"
                               "Log out and log in again to use that port.");
        break;
    case Dialout::NotMember:
        text += QStringLiteral("Your user is not a member of the group \"dialout\", which that "
                               "port needs. Add it with\n"
                               "    sudo usermod -aG dialout $USER\n"
                               "Then log out and log in again.");
        break;
    case Dialout::Root:
        text += QStringLiteral("You are working as root, who can use that port without any "
                               "group. Other users need the group \"dialout\"; add one with\n"
                               "    sudo usermod -aG dialout NAME\n"
                               "Then that user logs out and logs in again.");
        break;
    }
    return text;
}

QString replaceQuestion(const QString& name, const QString& destination) {
    return QStringLiteral("The language file \"%1\" already exists in\n%2\n\n"
                          "Replace it with the file from this medium?")
        .arg(name, destination);
}

// findExecutable searches the directories of PATH; an empty answer means xdg-open is not there.
bool desktopOpenerFound() {
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

namespace {

// A box wraps its lines where they are too long for it, also after a hyphen. The names in the
// sentence hold theirs with a non-breaking hyphen; the command keeps plain ones, to be typed or
// copied as it stands, and is short enough on its own line never to wrap.
QString openerMissing() {
    const QString opener = QStringLiteral("xdg\u2011open");
    const QString package = QStringLiteral("xdg\u2011utils");
    return QStringLiteral("Files are opened with the desktop's viewer through the program %1, "
                          "which was not found. It comes in the Debian package \"%2\":\n"
                          "    sudo apt-get install xdg-utils")
        .arg(opener, package);
}

} // namespace

QString helpFailedMessage(const QString& path, bool missing, bool openerFound) {
    // missing wins: the not-found text ignores openerFound.
    if (missing) return QStringLiteral("The help file was not found:\n%1").arg(path);
    return QStringLiteral("The help file could not be opened:\n%1\n\n%2")
        .arg(path,
             openerFound ? QStringLiteral("No program to show it was found.") : openerMissing());
}

QString manualFailedMessage(const QString& path, bool openerFound) {
    return QStringLiteral("The manual could not be opened:\n%1\n\n%2")
        .arg(path, openerFound ? QStringLiteral("No program to show PDF files was found.")
                               : openerMissing());
}

QString copyFailedMessage(const QStringList& failedSources, const QString& destination) {
    // At most ten base names are listed: 13 failed files give ten names and "... and 3 more".
    // Same-named files from different sub-folders appear as repeated names.
    constexpr qsizetype kListed = 10;
    QStringList names;
    for (qsizetype i = 0; i < failedSources.size() && i < kListed; ++i)
        names << QFileInfo(failedSources.at(i)).fileName();
    QString text =
        QStringLiteral("These language files could not be copied to\n%1:\n\n").arg(destination) +
        names.join(QLatin1Char('\n'));
    if (failedSources.size() > kListed)
        text += QStringLiteral("\n... and %1 more").arg(failedSources.size() - kListed);
    return text;
}

} // namespace install

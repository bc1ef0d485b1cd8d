// The launcher's logic without its window: the medium's folder, the manual's start folder, the
// walk over the language files and their copy into Velmora's language folder.

#include "install/launcher.h"
#include "install_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace install;

namespace {

// Turns absolute paths into paths relative to `below` and keeps their order, so expected lists do
// not depend on the scratch folder and the walk's order is still checked.
QStringList names(const QStringList& paths, const QString& below) {
    QStringList out;
    for (const QString& p : paths)
        out << QDir(below).relativeFilePath(p);
    return out;
}

// Answers the replace question from a list and records which files it was asked about.
struct ReplaceScript {
    std::deque<int> answers;
    QStringList asked;
    // The lambda captures `this`, so the script must outlive the copy that calls it. Answers are
    // taken front first; once they run out, the question is a test failure and answers No.
    ReplaceQuestion question() {
        return [this](const QString& name, const QString&) {
            asked << name;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected replace question for " << name.toStdString();
                return int(plat::vbNo);
            }
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
    }
};

} // namespace

// Cases trace the precedence: "--medium X" and "--medium=X" beat the environment, which beats the
// program folder. A trailing slash is dropped ("/mnt/usb/" gives "/mnt/usb"), a relative value is
// resolved against "/home/u" and cleaned ("cd/../disc" gives "/home/u/disc"), and "/" stays "/".
TEST(MediumFolder, CommandLineThenEnvironmentThenProgramFolder) {
    struct Case {
        QStringList args;
        QString env;
        QString expected;
    };
    const QString program = "/opt/medium";
    const Case cases[] = {
        {{"velmora-setup"}, "", "/opt/medium"},
        {{"velmora-setup"}, "/media/cd", "/media/cd"},
        {{"velmora-setup", "--medium", "/mnt/usb/"}, "/media/cd", "/mnt/usb"},
        {{"velmora-setup", "--medium=/mnt/usb"}, "/media/cd", "/mnt/usb"},
        {{"velmora-setup", "--medium=rel/dir"}, "", "/home/u/rel/dir"},
        {{"velmora-setup"}, "cd/../disc", "/home/u/disc"},
        {{"velmora-setup", "--medium=/"}, "", "/"},
        // A dangling option or an empty value names no folder.
        {{"velmora-setup", "--medium"}, "/media/cd", "/media/cd"},
        {{"velmora-setup", "--medium="}, "", "/opt/medium"},
        {{"velmora-setup", "unrelated"}, "", "/opt/medium"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveMediumFolder(c.args, c.env, program, "/home/u"), c.expected)
            << c.args.join(' ').toStdString() << " env=" << c.env.toStdString();
}

// The session's groups decide membership. The account's groups are only used when the session
// lacks the group, to tell NeedsNewLogin from NotMember. A gid of -1 means that no such group
// exists, and uid 0 gives Root in every case here.
TEST(Dialout, TheSessionsGroupsDecideAndTheAccountsTellWhetherALoginIsMissing) {
    struct Case {
        long uid;
        long gid;
        QList<long> process;
        QList<long> account;
        Dialout expected;
    };
    const Case cases[] = {
        {1000, 20, {1000, 20, 24}, {1000, 20, 24}, Dialout::Member},
        // Added by usermod after this session started.
        {1000, 20, {1000, 24}, {1000, 20, 24}, Dialout::NeedsNewLogin},
        {1000, 20, {1000, 24}, {1000, 24}, Dialout::NotMember},
        // Held by the session (newgrp, sg) although the account lost it since.
        {1000, 20, {20}, {}, Dialout::Member},
        // No such group on this system: nobody is in it.
        {1000, -1, {1000, 20}, {1000, 20}, Dialout::NotMember},
        // Root needs no group, whether or not it has one.
        {0, 20, {0}, {0}, Dialout::Root},
        {0, 20, {0, 20}, {0, 20}, Dialout::Root},
        {0, -1, {0}, {0}, Dialout::Root},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialoutOf(c.uid, c.gid, c.process, c.account), c.expected)
            << "uid " << c.uid << " gid " << c.gid << " process " << c.process.size() << " account "
            << c.account.size();
}

// Only the prefix and suffix of the package file are checked, so its middle part may change
// without breaking this test.
TEST(LauncherTexts, InstallNamesThePackageAndTheReadmeAndTheDriverTextTheGroupState) {
    EXPECT_EQ(packageName(), "velmora");
    EXPECT_TRUE(packageFile().startsWith("velmora_")) << packageFile().toStdString();
    EXPECT_TRUE(packageFile().endsWith(".deb")) << packageFile().toStdString();
    const QString setup = setupMessage("/home/u/.local/share/velmora/Language");
    EXPECT_TRUE(setup.contains("\"velmora\"")) << setup.toStdString();
    EXPECT_TRUE(setup.contains("apt-get install ./" + packageFile())) << setup.toStdString();
    EXPECT_TRUE(setup.contains("section \"Install\" of the README")) << setup.toStdString();

    const QString member = driverMessage(Dialout::Member);
    const QString relogin = driverMessage(Dialout::NeedsNewLogin);
    const QString outside = driverMessage(Dialout::NotMember);
    const QString root = driverMessage(Dialout::Root);
    EXPECT_TRUE(member.contains("is a member of the group \"dialout\" and can use"));
    EXPECT_TRUE(relogin.contains("Log out and log in again"));
    EXPECT_TRUE(outside.contains("is not a member of the group \"dialout\""));
    // Only a user outside the group is told to add it.
    EXPECT_FALSE(member.contains("usermod"));
    // A user who only needs a new login is already in the group, so adding it again is not
    // suggested.
    EXPECT_FALSE(relogin.contains("usermod"));
    EXPECT_TRUE(outside.contains("sudo usermod -aG dialout $USER"));
    // Root is not told that it lacks the group, nor to add itself to it.
    EXPECT_TRUE(root.contains("working as root, who can use that port without any group"))
        << root.toStdString();
    EXPECT_FALSE(root.contains("not a member"));
    EXPECT_FALSE(root.contains("$USER"));
}

// Joining with "/" must not double the slash: "/" and "help.chm" give "/help.chm", not
// "//help.chm".
TEST_F(InstallTest, MediumLayoutJoinsWithOneSlashAlsoAtTheRoot) {
    EXPECT_EQ(helpFile("/media/cd"), "/media/cd/help.chm");
    EXPECT_EQ(languageSource("/media/cd"), "/media/cd/Language");
    EXPECT_EQ(helpFile("/"), "/help.chm");
    EXPECT_EQ(manualFolder("/"), "/User Manual");
    // No "User Manual" at the root of this machine's file system: the root itself.
    ASSERT_FALSE(QFileInfo::exists("/User Manual"));
    EXPECT_EQ(manualStartFolder("/"), "/");
}

// The start folder ends in a slash in every case. It falls back to the medium itself until the
// manual folder holds a visible ordinary file; a sub-folder or a hidden file is not enough.
TEST_F(InstallTest, ManualStartsInItsFolderOnlyWhenThatHoldsAnOrdinaryFile) {
    EXPECT_EQ(manualStartFolder(medium), medium + "/") << "no folder";

    QDir().mkpath(medium + "/User Manual/old");
    writeFile(medium + "/User Manual/.hidden.pdf", "x");
    EXPECT_EQ(manualStartFolder(medium), medium + "/") << "only a sub-folder and a hidden file";

    writeFile(medium + "/User Manual/manual.pdf", "%PDF");
    EXPECT_EQ(manualStartFolder(medium), medium + "/User Manual/");
}

// The expected order lists a folder's sub-folders before its own files, deepest first
// ("A/deep/1036.txt" before "A/1031.txt"), and sorts by name with "A" before "b". The ".txt" match
// ignores case ("1028.TXT"). README, hidden files and folders, both links, the FIFO and the folder
// named "folder.txt" are all left out.
TEST_F(InstallTest, WalkListsSubFoldersFirstSortedWithoutLinksOrHiddenEntries) {
    const QString lang = medium + "/Language";
    writeFile(lang + "/1033.txt", "en");
    writeFile(lang + "/README", "not a language");
    writeFile(lang + "/1028.TXT", "tw");
    writeFile(lang + "/.1041.txt", "hidden");
    writeFile(lang + "/b/2052.txt", "cn");
    writeFile(lang + "/A/1031.txt", "de");
    writeFile(lang + "/A/deep/1036.txt", "fr");
    writeFile(lang + "/.cache/1040.txt", "hidden folder");
    writeFile(medium + "/outside/9999.txt", "outside the language folder");
    ASSERT_EQ(symlink(qPrintable(medium + "/outside"), qPrintable(lang + "/linked")), 0);
    ASSERT_EQ(symlink(qPrintable(medium + "/outside/9999.txt"), qPrintable(lang + "/9998.txt")), 0);
    // A FIFO with a ".txt" name is not a regular file, so it must not be listed.
    ASSERT_EQ(mkfifo(qPrintable(lang + "/fifo.txt"), 0600), 0);
    QDir().mkpath(lang + "/folder.txt");

    EXPECT_EQ(names(findLanguageFiles(lang), lang),
              QStringList({"A/deep/1036.txt", "A/1031.txt", "b/2052.txt", "1028.TXT", "1033.txt"}));
}

// A Language folder that is itself a link yields nothing, and so do a missing folder and an empty
// path.
TEST_F(InstallTest, WalkDoesNotEnterALinkedLanguageFolderAndStopsAtTheDepthBound) {
    writeFile(data + "/elsewhere/1033.txt", "x");
    ASSERT_EQ(symlink(qPrintable(data + "/elsewhere"), qPrintable(medium + "/Language")), 0);
    EXPECT_TRUE(findLanguageFiles(medium + "/Language").isEmpty());
    EXPECT_TRUE(findLanguageFiles(medium + "/missing").isEmpty());
    EXPECT_TRUE(findLanguageFiles(QString()).isEmpty());

    const QString lang = data + "/deep";
    QString path = lang;
    // Writes one file at each level from 0 to kMaxDepth+1; only the last file lies past the bound,
    // so kMaxDepth+1 files are found.
    for (int level = 0; level <= kMaxDepth + 1; ++level) {
        writeFile(path + QString("/%1.txt").arg(level), "x");
        path += "/d";
    }
    const QStringList found = findLanguageFiles(lang);
    EXPECT_EQ(found.size(), kMaxDepth + 1);
    // Deeper folders come first, so the first file found is the deepest one reached, the file at
    // level kMaxDepth.
    EXPECT_TRUE(found.first().endsWith(QString("/%1.txt").arg(kMaxDepth)));
}

// Files from sub-folders land directly in the destination, which is created on demand. `copied`
// keeps the walk's order, "zh/tw" before "zh" before the top level.
TEST_F(InstallTest, CopyIsFlatCreatesTheFolderAndLeavesNoTemporaryFiles) {
    const QString lang = medium + "/Language";
    writeFile(lang + "/1033.txt", "1001;&File;\r\n");
    writeFile(lang + "/zh/2052.txt", "\xe6\x96\x87\xe4\xbb\xb6");
    writeFile(lang + "/zh/tw/1028.txt", "tw");
    ASSERT_FALSE(QFileInfo::exists(dest));

    ReplaceScript script;
    const CopyReport r = copyLanguageFiles(lang, dest, script.question());
    EXPECT_TRUE(r.destinationKnown);
    EXPECT_EQ(names(r.copied, lang), QStringList({"zh/tw/1028.txt", "zh/2052.txt", "1033.txt"}));
    EXPECT_TRUE(r.failed.isEmpty());
    EXPECT_TRUE(script.asked.isEmpty());
    EXPECT_EQ(readFile(dest + "/1033.txt"), "1001;&File;\r\n");
    EXPECT_EQ(readFile(dest + "/2052.txt"), "\xe6\x96\x87\xe4\xbb\xb6");
    EXPECT_EQ(readFile(dest + "/1028.txt"), "tw");
    // Hidden entries are listed too, so a leftover temporary file from the copy would show up
    // here.
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"1028.txt", "1033.txt", "2052.txt"}));
    // The mask keeps only the permission bits; the expected set is read-write for the owner and
    // read-only for group and others.
    EXPECT_EQ(QFileInfo(dest + "/1033.txt").permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// The question is asked in walk order, a, b, c. "Yes to all" replaces the current file and the
// rest without asking again, and "no to all" keeps them all. For example, "no, then yes to all"
// asks about a (kept) and then b, and replaces b and c.
TEST_F(InstallTest, ReplaceQuestionAnswersDecideWhichFilesAreReplaced) {
    struct Case {
        const char* what;
        std::deque<int> answers;
        QStringList asked;    // files the question was asked about
        QStringList replaced; // of a.txt b.txt c.txt (all present)
    };
    const Case cases[] = {
        {"each on its own",
         {plat::vbYes, plat::vbNo, plat::vbYes},
         {"a.txt", "b.txt", "c.txt"},
         {"a.txt", "c.txt"}},
        {"yes to all at once", {plat::vbYesToAll}, {"a.txt"}, {"a.txt", "b.txt", "c.txt"}},
        {"no, then yes to all",
         {plat::vbNo, plat::vbYesToAll},
         {"a.txt", "b.txt"},
         {"b.txt", "c.txt"}},
        {"no to all at once", {plat::vbNoToAll}, {"a.txt"}, {}},
        {"yes, then no to all", {plat::vbYes, plat::vbNoToAll}, {"a.txt", "b.txt"}, {"a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString lang = testing_support::freshDir("lang");
        const QString to = testing_support::freshDir("to") + "/Language";
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
            writeFile(lang + "/" + n, "new");
            writeFile(to + "/" + n, "old");
        }
        // A file new to the destination is copied whatever the answers were.
        writeFile(lang + "/z.txt", "new");

        ReplaceScript script;
        script.answers = c.answers;
        const CopyReport r = copyLanguageFiles(lang, to, script.question());
        EXPECT_EQ(script.asked, c.asked);
        // Every scripted answer must be used, so a skipped question fails here.
        EXPECT_TRUE(script.answers.empty());
        for (const char* n : {"a.txt", "b.txt", "c.txt"})
            EXPECT_EQ(readFile(to + "/" + n), c.replaced.contains(n) ? "new" : "old") << n;
        EXPECT_EQ(readFile(to + "/z.txt"), "new");
        // Each of the four files, z.txt and the three present ones, ends up either copied or kept.
        EXPECT_EQ(r.copied.size() + r.kept.size(), 4);
    }
}

// "old/1033.txt" is walked first and copied without a question into the empty destination. The
// top-level "1033.txt" then finds that copy and asks; Yes leaves "newer".
TEST_F(InstallTest, SameNameInTwoFoldersAsksBeforeTheLaterReplacesTheEarlier) {
    const QString lang = medium + "/Language";
    writeFile(lang + "/old/1033.txt", "older");
    writeFile(lang + "/1033.txt", "newer");
    ReplaceScript script;
    script.answers = {plat::vbYes};
    copyLanguageFiles(lang, dest, script.question());
    EXPECT_EQ(script.asked, QStringList({"1033.txt"}));
    EXPECT_EQ(readFile(dest + "/1033.txt"), "newer");

    // Closing again with the copies in place asks once more.
    script.answers = {plat::vbNo, plat::vbNo};
    // In the second run both sources find a copy in place, so both ask; two No answers keep both.
    script.asked.clear();
    const CopyReport again = copyLanguageFiles(lang, dest, script.question());
    EXPECT_EQ(script.asked, QStringList({"1033.txt", "1033.txt"}));
    EXPECT_EQ(again.kept.size(), 2);
    EXPECT_EQ(readFile(dest + "/1033.txt"), "newer");
}

// A link at the destination is replaced by a regular file. The file it points to keeps its
// content, and a dangling link is asked about like any existing file. "gone.txt" is never created,
// so nothing was written through the link.
TEST_F(InstallTest, ALinkAtTheDestinationIsReplacedNotWrittenThrough) {
    const QString lang = medium + "/Language";
    writeFile(lang + "/1033.txt", "from the medium");
    writeFile(data + "/precious.txt", "keep me");
    QDir().mkpath(dest);
    ASSERT_EQ(symlink(qPrintable(data + "/precious.txt"), qPrintable(dest + "/1033.txt")), 0);
    // A dangling link counts as present too.
    writeFile(lang + "/1028.txt", "tw");
    ASSERT_EQ(symlink(qPrintable(data + "/gone.txt"), qPrintable(dest + "/1028.txt")), 0);

    ReplaceScript script;
    script.answers = {plat::vbYes, plat::vbYes};
    const CopyReport r = copyLanguageFiles(lang, dest, script.question());
    EXPECT_EQ(script.asked, QStringList({"1028.txt", "1033.txt"}));
    EXPECT_EQ(r.copied.size(), 2);
    EXPECT_FALSE(QFileInfo(dest + "/1033.txt").isSymLink());
    EXPECT_EQ(readFile(dest + "/1033.txt"), "from the medium");
    EXPECT_EQ(readFile(data + "/precious.txt"), "keep me");
    EXPECT_FALSE(QFileInfo::exists(data + "/gone.txt"));
}

// A source that is its own destination goes to `inPlace`, with no question and no write.
TEST_F(InstallTest, FilesAlreadyInPlaceAreNeitherAskedAboutNorTouched) {
    // The medium is Velmora's own data folder: every file is its own destination.
    writeFile(dest + "/1033.txt", "mine");
    ReplaceScript script;
    const CopyReport r = copyLanguageFiles(dest, dest, script.question());
    EXPECT_TRUE(script.asked.isEmpty());
    EXPECT_EQ(r.inPlace.size(), 1);
    EXPECT_EQ(readFile(dest + "/1033.txt"), "mine");
}

// A folder named like the target makes 1028.txt fail, and an unreadable source makes 2052.txt fail
// for non-root users. 1033.txt still copies. `failed` keeps walk order, so 1028.txt comes first.
TEST_F(InstallTest, FailuresAreReportedPerFileAndTheRestStillCopies) {
    const QString lang = medium + "/Language";
    writeFile(lang + "/1028.txt", "tw");
    writeFile(lang + "/1033.txt", "en");
    writeFile(lang + "/2052.txt", "cn");
    QDir().mkpath(dest + "/1028.txt"); // a folder where the file should go
    if (getuid() != 0) {
        // An unreadable source (root reads everything, so only for ordinary users).
        QFile::setPermissions(lang + "/2052.txt", QFileDevice::WriteOwner);
    }
    ReplaceScript script;
    const CopyReport r = copyLanguageFiles(lang, dest, script.question());
    EXPECT_TRUE(script.asked.isEmpty());
    EXPECT_EQ(names(r.copied, lang).contains("1033.txt"), true);
    EXPECT_EQ(names(r.failed, lang).first(), "1028.txt");
    EXPECT_EQ(r.failed.size(), getuid() != 0 ? 2 : 1);
    EXPECT_EQ(readFile(dest + "/1033.txt"), "en");

    // A destination that cannot be created fails every file.
    writeFile(data + "/blocker", "a file where a folder should be");
    // "blocker" is a file, so "blocker/Language" cannot be made and each of the three sources
    // lands in `failed`.
    const CopyReport blocked = copyLanguageFiles(lang, data + "/blocker/Language", {});
    EXPECT_TRUE(blocked.copied.isEmpty());
    EXPECT_EQ(blocked.failed.size(), 3);
}

// An empty destination gives destinationKnown false, with no copy, failure or question. A missing
// source folder leaves the destination uncreated.
TEST_F(InstallTest, UnknownDestinationCopiesNothing) {
    writeFile(medium + "/Language/1033.txt", "en");
    ReplaceScript script;
    const CopyReport r = copyLanguageFiles(medium + "/Language", QString(), script.question());
    EXPECT_FALSE(r.destinationKnown);
    EXPECT_TRUE(r.copied.isEmpty() && r.failed.isEmpty() && script.asked.isEmpty());

    // A missing language folder copies nothing and creates nothing.
    const CopyReport none = copyLanguageFiles(medium + "/missing", dest, script.question());
    EXPECT_TRUE(none.destinationKnown);
    EXPECT_TRUE(none.copied.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dest));
}

// With the override in place the destination is the data folder's "Language". Without it,
// XDG_DATA_HOME alone is enough even with HOME unset, and with neither the destination is an empty
// string.
TEST_F(InstallTest, DestinationIsVelmorasDataFolderAndUnknownWithoutAHome) {
    EXPECT_EQ(languageDestination(), data + "/Language");

    plat::Paths::resetOverrides();
    // The current values are saved so they can be put back after the test unsets them.
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/srv/xdg");
    EXPECT_EQ(languageDestination(), "/srv/xdg/velmora/Language");
    qunsetenv("HOME");
    EXPECT_EQ(languageDestination(), "/srv/xdg/velmora/Language") << "XDG_DATA_HOME suffices";
    qunsetenv("XDG_DATA_HOME");
    const QString unknown = languageDestination();
    // The environment is restored straight after the last call, so later tests see the original
    // HOME and XDG_DATA_HOME.
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", xdg);
    EXPECT_EQ(unknown, QString());
}

TEST(InstallTexts, MessagesSayWhatToDoOnLinux) {
    EXPECT_TRUE(setupMessage("/home/u/.local/share/velmora/Language")
                    .endsWith("\n/home/u/.local/share/velmora/Language"));
    EXPECT_TRUE(setupMessage("").contains("cannot be copied"));
    const QString driver = driverMessage(Dialout::NotMember);
    for (const char* part :
         {"needs no driver", "/dev/ttyUSB0", "/dev/ttyACM0", "\"dialout\"", "usermod -aG dialout"})
        EXPECT_TRUE(driver.contains(part)) << part;
    EXPECT_EQ(replaceQuestion("1033.txt", "/d/Language"),
              "The language file \"1033.txt\" already exists in\n/d/Language\n\n"
              "Replace it with the file from this medium?");

    // Twelve paths: the message lists the first ten file names without their folders, 0.txt to
    // 9.txt, then "... and 2 more" (12 - 10), so "10.txt" never appears.
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QString("/m/Language/%1.txt").arg(i);
    const QString failed = copyFailedMessage(many, "/d");
    EXPECT_TRUE(failed.contains("\n9.txt\n... and 2 more"));
    EXPECT_FALSE(failed.contains("10.txt"));
}

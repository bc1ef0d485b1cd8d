// The suite as `cmake --install` lays it out: this build is installed into a scratch prefix and
// the installed programs are started from there (with scratch home and XDG folders, headless),
// so they must find their shipped files through the prefix, not through the build tree. A probe
// plugin (tests/install/probe) reads the menus of the running program and closes it.

#include "platform/paths.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    bool finished = false;
    QString output;
};

Outcome runProgram(const QString& program, const QStringList& args,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Outcome r;
    // A generous bound for a start-up under the sanitizers on a loaded machine; only a hang
    // reaches it.
    r.finished = p.waitForStarted(30000) && p.waitForFinished(180000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// The text of `id` in a shipped language file ("1001;&File;" lines, CR LF).
QString languageText(const QString& file, int id) {
    const QString text = QString::fromUtf8(readFile(file));
    const QRegularExpression line(QStringLiteral("^%1;([^;\\r\\n]*);").arg(id),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

class InstalledSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = testing_support::freshDir("prefix");
        const Outcome r =
            runProgram(QStringLiteral(VELMORA_CMAKE_COMMAND),
                       {"--install", QStringLiteral(VELMORA_BUILD_DIR), "--prefix", prefix_});
        installed_ = r.finished && r.exitCode == 0;
        installLog_ = r.output;
    }

    void SetUp() override {
        ASSERT_TRUE(installed_) << "cmake --install failed:\n" << installLog_.toStdString();
        home = testing_support::freshDir("home");
    }

    static QString prefix() { return prefix_; }
    static QString programDir() { return prefix_ + "/share/velmora"; }

    // A program's environment: the scratch home and XDG folders, headless, no meter, the
    // probe plugin loaded, and no desktop of its own so that files open with xdg-open.
    QProcessEnvironment programEnvironment(const QString& probeOut) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                              "GNOME_DESKTOP_SESSION_ID", "BROWSER", "DEFAULT_BROWSER",
                              "VELMORA_MEDIUM", "QT_QPA_GENERIC_PLUGINS"})
            env.remove(v);
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        QDir().mkpath(home + "/runtime");
        QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", QStringLiteral(VELMORA_PROBE_PLUGINS));
        env.insert("QT_QPA_GENERIC_PLUGINS", "velmoraprobe");
        env.insert("VELMORA_PROBE_OUT", probeOut);
        // Two ports that do not exist: nothing answers, nothing of the machine is opened.
        env.insert("METER_PORTS", ",");
        return env;
    }

    // The environment for a program in a real X session (on the virtual screen of xvfb-run).
    QProcessEnvironment inXSession(QProcessEnvironment env) const {
        env.insert("QT_QPA_PLATFORM", "xcb");
        // Under the sanitizers' strict string checks, libxkbcommon-x11's strndup of a counted,
        // unterminated name reads as an overflow; strndup never reads past its count.
        // The X11 platform's D-Bus connection keeps a buffer of libdbus's to the end; the
        // program's own leaks still count.
        // (Both settings only matter in a sanitizer build.)
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS",
                   (asan.isEmpty() ? QString() : asan + ":") + "strict_string_checks=0");
        writeFile(home + "/lsan.supp", "leak:libdbus-1.so\n");
        const QString lsan = env.value("LSAN_OPTIONS");
        env.insert("LSAN_OPTIONS", (lsan.isEmpty() ? QString() : lsan + ":") +
                                       "suppressions=" + home + "/lsan.supp");
        return env;
    }

    QString home;

private:
    static inline QString prefix_;
    static inline bool installed_ = false;
    static inline QString installLog_;
};

TEST_F(InstalledSuite, ProgramsSharedFilesIconsAndEntriesGoWhereTheDesktopLooks) {
    EXPECT_EQ(QDir(prefix() + "/bin").entryList(QDir::Files, QDir::Name),
              QStringList({"kavex", "velmora", "velmora-setup"}));
    for (const char* program : {"kavex", "velmora", "velmora-setup"})
        EXPECT_TRUE(QFileInfo(prefix() + "/bin/" + program).isExecutable()) << program;
    // The program that reads spreadsheets for them, where they look for it.
    EXPECT_TRUE(QFileInfo(prefix() + "/libexec/velmora/velmora-xlsread").isExecutable());

    for (const char* shipped : {"1033.txt", "Language/1028.txt", "Language/1033.txt",
                                "Language/2052.txt", "KavexHELP.htm"})
        EXPECT_TRUE(QFileInfo(programDir() + "/" + shipped).isFile()) << shipped;
    EXPECT_TRUE(readFile(programDir() + "/1033.txt") ==
                readFile(programDir() + "/Language/1033.txt"));

    // Every menu entry starts an installed program and names an installed icon, and each has
    // its AppStream metadata.
    const QStringList entries =
        QDir(prefix() + "/share/applications").entryList({"*.desktop"}, QDir::Files, QDir::Name);
    EXPECT_EQ(entries, QStringList({"org.velmora.Kavex.desktop", "org.velmora.Velmora.desktop",
                                    "org.velmora.VelmoraSetup.desktop"}));
    for (const QString& entry : entries) {
        SCOPED_TRACE(entry.toStdString());
        const QString text = QString::fromUtf8(readFile(prefix() + "/share/applications/" + entry));
        const QString exec = QRegularExpression("^Exec=(\\S+)", QRegularExpression::MultilineOption)
                                 .match(text)
                                 .captured(1);
        const QString icon = QRegularExpression("^Icon=(\\S+)", QRegularExpression::MultilineOption)
                                 .match(text)
                                 .captured(1);
        EXPECT_TRUE(QFileInfo(prefix() + "/bin/" + exec).isExecutable()) << exec.toStdString();
        EXPECT_TRUE(
            QFileInfo(prefix() + "/share/icons/hicolor/scalable/apps/" + icon + ".svg").isFile())
            << icon.toStdString();
        const QString id = entry.chopped(QStringLiteral(".desktop").size());
        const QByteArray meta = readFile(prefix() + "/share/metainfo/" + id + ".metainfo.xml");
        EXPECT_TRUE(meta.contains("<id>" + id.toUtf8() + "</id>"));
        EXPECT_TRUE(meta.contains("<launchable type=\"desktop-id\">" + entry.toUtf8()));
        EXPECT_TRUE(meta.contains("<binary>" + exec.toUtf8() + "</binary>"));
    }
}

TEST_F(InstalledSuite, VelmoraStartsInTheChosenLanguageFromTheInstalledFiles) {
    struct Case {
        const char* lcid;
    };
    for (const Case& c : {Case{"1033"}, Case{"2052"}}) {
        SCOPED_TRACE(c.lcid);
        home = testing_support::freshDir(QStringLiteral("home-") + c.lcid);
        const QString shipped = programDir() + "/Language/" + c.lcid + ".txt";
        const QString file = languageText(shipped, 1001);
        ASSERT_FALSE(file.isEmpty()) << "no text 1001 in " << shipped.toStdString();
        writeFile(home + "/config/regtest.ini",
                  QByteArray("[Velmora]\r\nLang_English=") + c.lcid + "\r\n");

        const QString probe = home + "/probe.txt";
        const Outcome r = runProgram(prefix() + "/bin/velmora", {}, programEnvironment(probe));
        ASSERT_TRUE(r.finished) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();

        // The menus carry the texts of the installed language file, which the program copied
        // into the user's language folder from its installed program folder.
        const QStringList menus = QString::fromUtf8(readFile(probe)).split('\n');
        EXPECT_TRUE(menus.contains("mnfile\t" + file))
            << "menus:\n"
            << menus.join('\n').toStdString() << "\nexpected " << file.toStdString();
        for (const char* name : {"1028.txt", "1033.txt", "2052.txt"})
            EXPECT_TRUE(readFile(home + "/data/velmora/Language/" + name) ==
                        readFile(programDir() + "/Language/" + name))
                << name << " was not copied from the program folder";
    }
}

TEST_F(InstalledSuite, KavexOpensItsInstalledHelpPage) {
    // Help > Contents hands the page to the desktop's opener, which the offscreen platform does
    // not have: Kavex runs in a real X session on a virtual screen instead, and the opener is a
    // script that notes what it was asked to open.
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is missing: run scripts/deps.sh (xvfb, xauth)";
    const QString opened = home + "/opened.txt";
    writeFile(home + "/tools/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + opened.toUtf8() +
                                            ".part\"\nmv \"" + opened.toUtf8() + ".part\" \"" +
                                            opened.toUtf8() + "\"\n");
    QFile::setPermissions(home + "/tools/xdg-open",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString probe = home + "/probe.txt";
    QProcessEnvironment env = inXSession(programEnvironment(probe));
    env.insert("PATH", home + "/tools:" + env.value("PATH"));
    env.insert("VELMORA_PROBE_TRIGGER", "Contents1");
    const Outcome r =
        runProgram(xvfbRun, {"-a", "-s", "-screen 0 1280x1024x24", prefix() + "/bin/kavex"}, env);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    ASSERT_TRUE(readFile(probe).contains("triggered\tyes")) << readFile(probe).toStdString();

    // The opener runs on its own; wait for its note.
    for (int i = 0; i < 1200 && !QFileInfo::exists(opened); ++i)
        QThread::msleep(50);
    const QString arg = QString::fromUtf8(readFile(opened)).trimmed();
    const QString path = arg.startsWith("file:") ? QUrl(arg).toLocalFile() : arg;
    EXPECT_EQ(path, programDir() + "/KavexHELP.htm");
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(InstalledSuite, WindowTitlesAreThoseTheProgramsGive) {
    // Qt appends the application's display name to every window title it hands the window
    // manager that does not end in that name; the programs' titles stand on their own, small
    // dialogs' short ones included. Velmora's options window and Kavex's About box have titles
    // other than the program's name (the launcher has one window, of its name).
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is missing: run scripts/deps.sh (xvfb, xauth)";
    ASSERT_FALSE(QStandardPaths::findExecutable("xprop").isEmpty())
        << "xprop is missing: run scripts/deps.sh (x11-utils)";
    const QRegularExpression shownTitle(QStringLiteral("^title\t(.*)\t_NET_WM_NAME\\("
                                                       "UTF8_STRING\\) = \"(.*)\"$"),
                                        QRegularExpression::MultilineOption);
    struct Case {
        const char* program;
        const char* opens; // an action that opens a window of another title, if any
    };
    for (const Case& c :
         {Case{"velmora", "mnoption"}, Case{"kavex", "About1"}, Case{"velmora-setup", ""}}) {
        const char* program = c.program;
        SCOPED_TRACE(program);
        home = testing_support::freshDir(QStringLiteral("home-") + program);
        const QString probe = home + "/probe.txt";
        QProcessEnvironment env = inXSession(programEnvironment(probe));
        env.insert("VELMORA_PROBE_TITLES", "1");
        if (*c.opens) env.insert("VELMORA_PROBE_TRIGGER", c.opens);
        const Outcome r = runProgram(
            xvfbRun, {"-a", "-s", "-screen 0 1280x1024x24", prefix() + "/bin/" + program}, env);
        ASSERT_TRUE(r.finished) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        const QString report = QString::fromUtf8(readFile(probe));
        int windows = 0;
        for (auto m = shownTitle.globalMatch(report); m.hasNext(); ++windows) {
            const QRegularExpressionMatch title = m.next();
            EXPECT_EQ(title.captured(2).toStdString(), title.captured(1).toStdString())
                << report.toStdString();
        }
        EXPECT_GT(windows, *c.opens ? 1 : 0) << report.toStdString();
    }
}

TEST_F(InstalledSuite, MenuEntriesAndMetadataPassTheDesktopValidators) {
    const QString desktopValidate = QStandardPaths::findExecutable("desktop-file-validate");
    const QString appstream = QStandardPaths::findExecutable("appstreamcli");
    if (desktopValidate.isEmpty() || appstream.isEmpty())
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) or appstreamcli (appstream) "
                        "is not installed: run scripts/deps.sh";

    const QDir entries(prefix() + "/share/applications");
    const QStringList desktops = entries.entryList({"*.desktop"}, QDir::Files);
    ASSERT_EQ(desktops.size(), 3);
    for (const QString& d : desktops) {
        const Outcome r = runProgram(desktopValidate, {entries.filePath(d)});
        EXPECT_TRUE(r.finished && r.exitCode == 0 && r.output.trimmed().isEmpty())
            << d.toStdString() << ":\n"
            << r.output.toStdString();
    }
    const QDir meta(prefix() + "/share/metainfo");
    const QStringList metas = meta.entryList({"*.metainfo.xml"}, QDir::Files);
    ASSERT_EQ(metas.size(), 3);
    for (const QString& m : metas) {
        const Outcome r = runProgram(appstream, {"validate", "--no-net", meta.filePath(m)});
        EXPECT_TRUE(r.finished && r.exitCode == 0) << m.toStdString() << ":\n"
                                                   << r.output.toStdString();
    }
}

TEST(InstalledProgramDir, ABinFolderWithShareVelmoraBesideItIsAnInstallation) {
    const QString root = testing_support::freshDir("layouts");
    QDir().mkpath(root + "/usr/bin");
    QDir().mkpath(root + "/usr/share/velmora");
    QDir().mkpath(root + "/build/bin");
    QDir().mkpath(root + "/odd/bin");
    QDir().mkpath(root + "/odd/share");
    writeFile(root + "/odd/share/velmora", "a file, not a folder");
    QDir().mkpath(root + "/opt/velmora/programs");
    QDir().mkpath(root + "/opt/velmora/share/velmora");

    struct Case {
        QString executableDir;
        QString expected;
    };
    const Case cases[] = {
        {root + "/usr/bin", root + "/usr/share/velmora"},
        {root + "/usr/bin/", root + "/usr/share/velmora"},
        {root + "/build/bin", root + "/build/bin"},
        {root + "/odd/bin", root + "/odd/bin"},
        // Only a "bin" folder counts: a program elsewhere keeps its files beside itself.
        {root + "/opt/velmora/programs", root + "/opt/velmora/programs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::Paths::installedProgramDir(c.executableDir), c.expected)
            << c.executableDir.toStdString();
}

} // namespace

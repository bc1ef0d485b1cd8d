/*
 * Resolves the program's folders. Each getter first looks for an override under one process-wide
 * lock. Without one, it derives the folder from the executable's location, or from an XDG
 * environment variable with a home-folder fallback. The setters and resetOverrides write the same
 * shared record, so a change shows in the next getter call from any thread. join and fromWindows
 * turn stored names with Windows separators into slash-separated paths.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace plat {

namespace {

// The one record of overrides. An empty programDir or configDir means no override, while dataDirs
// holds only the apps that have one.
struct Overrides {
    std::mutex lock;
    QString programDir;
    QString configDir;
    QHash<QString, QString> dataDirs;
};

Overrides& overrides() {
    // A function-local static, built on first use whatever order the program's statics are
    // initialised in.
    static Overrides o;
    return o;
}

// The XDG base directory rules ignore relative values, so a stray "XDG_CONFIG_HOME=foo" cannot
// scatter settings into whatever the current folder happens to be.
QString xdgBase(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    // An absolute value comes back with "." and ".." resolved, e.g. "/tmp/x/../cfg" gives
    // "/tmp/cfg". An unset or empty value gets the fallback appended to the home folder.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

} // namespace

QString Paths::programDir() {
    {
        Overrides& o = overrides();
        // The lock covers only the override check, in its own block, so the executable-folder
        // lookup below runs without it.
        std::lock_guard guard(o.lock);
        if (!o.programDir.isEmpty()) return o.programDir;
    }
    return installedProgramDir(QCoreApplication::applicationDirPath());
}

QString Paths::installedProgramDir(const QString& executableDir) {
    const QDir exe(executableDir);
    // e.g. "/usr/local/bin" returns the share folder beside it only if that folder exists.
    // "/home/u/build" is returned unchanged.
    if (exe.dirName() != QLatin1String("bin")) return executableDir;
    const QString shared =
        QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../share/velmora")));
    return QFileInfo(shared).isDir() ? shared : executableDir;
}

QString Paths::dataDir(const QString& app) {
    {
        Overrides& o = overrides();
        std::lock_guard guard(o.lock);
        const auto it = o.dataDirs.constFind(app);
        // An app with an override gets that folder verbatim. Any other app gets its name joined
        // under the XDG data base.
        if (it != o.dataDirs.constEnd()) return *it;
    }
    return join(xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")), app);
}

QString Paths::configDir() {
    {
        Overrides& o = overrides();
        std::lock_guard guard(o.lock);
        if (!o.configDir.isEmpty()) return o.configDir;
    }
    return xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

void Paths::setProgramDir(const QString& dir) {
    Overrides& o = overrides();
    std::lock_guard guard(o.lock);
    o.programDir = dir;
}

void Paths::setDataDir(const QString& app, const QString& dir) {
    Overrides& o = overrides();
    std::lock_guard guard(o.lock);
    // An empty dir removes the app's entry rather than storing "", so dataDir falls back to its
    // default, as the other two setters do.
    if (dir.isEmpty())
        o.dataDirs.remove(app);
    else
        o.dataDirs.insert(app, dir);
}

void Paths::setConfigDir(const QString& dir) {
    Overrides& o = overrides();
    std::lock_guard guard(o.lock);
    o.configDir = dir;
}

void Paths::resetOverrides() {
    Overrides& o = overrides();
    std::lock_guard guard(o.lock);
    o.programDir.clear();
    o.configDir.clear();
    o.dataDirs.clear();
}

QString Paths::fromWindows(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString Paths::join(const QString& dir, const QString& name) {
    QString tail = fromWindows(name);
    // Leading separators of the name are dropped, so join("/x", "\\a") gives "/x/a" rather than a
    // second root.
    qsizetype skip = 0;
    while (skip < tail.size() && tail.at(skip) == QLatin1Char('/'))
        ++skip;
    tail.remove(0, skip);

    QString head = dir;
    // Trailing slashes are chopped, but a lone "/" is kept as the root.
    while (head.size() > 1 && head.endsWith(QLatin1Char('/')))
        head.chop(1);

    if (head.isEmpty()) return tail;
    if (tail.isEmpty()) return head;
    // The root gets no second slash: join("/", "a") gives "/a", while join("/d/", "b\\c") gives
    // "/d/b/c".
    if (head == QLatin1String("/")) return head + tail;
    return head + QLatin1Char('/') + tail;
}

} // namespace plat

#pragma once

#include <QString>

namespace plat {

// Folders of the programs. Every folder can be overridden, so tests and a person trying the
// program can point them at scratch folders without touching their own files.
class Paths {
public:
    // Folder of the shipped read-only files, unless overridden: installedProgramDir() of the
    // running executable's folder.
    static QString programDir();
    // For an executable in a "bin" folder that has "../share/velmora" beside it (an installed
    // program, whatever the prefix), that folder; otherwise executableDir itself (the build
    // tree, or a program copied into a folder of its own).
    static QString installedProgramDir(const QString& executableDir);
    // $XDG_DATA_HOME/<app>, default ~/.local/share/<app>. Not created here.
    static QString dataDir(const QString& app = QStringLiteral("velmora"));
    // $XDG_CONFIG_HOME, default ~/.config. Not created here.
    static QString configDir();

    // An empty path restores the default.
    static void setProgramDir(const QString& dir);
    static void setDataDir(const QString& app, const QString& dir);
    static void setConfigDir(const QString& dir);
    static void resetOverrides();

    // "\" -> "/"; the programs' stored paths and names were built with Windows separators.
    static QString fromWindows(QString path);
    // Exactly one "/" between dir and name; "\" in name counts as a separator.
    static QString join(const QString& dir, const QString& name);
};

} // namespace plat

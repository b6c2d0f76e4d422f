#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Desktop entries and default applications as the freedesktop.org tools see them. Every function
// takes the folders to search, never reads the process environment itself, so tests can point
// it at a tree of their own.
namespace orvel::desktopentries {

struct XdgDirectories {
    QString configHome;          // $XDG_CONFIG_HOME, else ~/.config
    QStringList configDirs;      // $XDG_CONFIG_DIRS, else /etc/xdg
    QString dataHome;            // $XDG_DATA_HOME, else ~/.local/share
    QStringList dataDirs;        // $XDG_DATA_DIRS, else /usr/local/share, /usr/share
    QStringList currentDesktops; // $XDG_CURRENT_DESKTOP, split at ":"
    QString menuPrefix;          // $XDG_MENU_PREFIX
    QString path;                // $PATH, to find programs

    [[nodiscard]] static XdgDirectories fromEnvironment();
};

// The [Desktop Entry] group of one .desktop file, as far as launching goes.
struct DesktopEntry {
    QString type;
    QString name;
    QString icon;
    QString exec;
    QString tryExec;
    QString startupWMClass;
    bool hidden = false;
};

[[nodiscard]] std::optional<DesktopEntry> readDesktopEntry(const QString& path);

// The file of a desktop entry id ("vendor-app.desktop" may live at vendor/app.desktop), searched
// in the data folders' "applications" folders and their direct subfolders.
[[nodiscard]] std::optional<QString> findDesktopEntry(const QString& id,
                                                      const XdgDirectories& directories);

// The desktop entry id of the default application for a MIME type such as
// "x-scheme-handler/zoommtg", found as `xdg-mime query default` finds it on a desktop without
// its own tool: the [Default Applications] of the mimeapps.list files (the first listed entry,
// when its program exists), then defaults.list and mimeinfo.cache, then the entries that list the
// type, the highest InitialPreference first.
[[nodiscard]] std::optional<QString> defaultApplication(const QString& mimeType,
                                                        const XdgDirectories& directories);

// The program a desktop entry would start: TryExec when given, else the first word of Exec,
// looked up on the PATH; none when it is not an executable file.
[[nodiscard]] std::optional<QString> programOf(const DesktopEntry& entry,
                                               const XdgDirectories& directories);

// True when the entry may be launched: an application, not hidden, with an existing program.
[[nodiscard]] bool isLaunchable(const DesktopEntry& entry, const XdgDirectories& directories);

// The words of an Exec value (quoting and escapes as the desktop-entry format defines them);
// none when the quoting is broken.
[[nodiscard]] std::optional<QStringList> splitExec(const QString& exec);

// The command line that opens `urls` with the entry: %u, %f (the first URL), %U, %F (all of them),
// %i, %c, %k and %% expanded, the deprecated codes dropped; the URLs appended when the line has
// no code for them. None when Exec is empty or broken.
[[nodiscard]] std::optional<QStringList>
commandLine(const DesktopEntry& entry, const QString& entryPath, const QList<QUrl>& urls);

} // namespace orvel::desktopentries

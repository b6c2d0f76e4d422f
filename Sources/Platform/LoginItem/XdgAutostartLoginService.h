#pragma once

#include "Platform/LoginItem/LoginService.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

// Where an installed copy of the application lives: the program folder of the install prefix
// and the data folders searched for its desktop entry ("applications/<id>.desktop").
struct InstalledApplicationLayout {
    QString binDir;
    QStringList dataDirs;
};

// The login item as an XDG autostart entry: `<config home>/autostart/<id>.desktop`, which every
// freedesktop session starts at login. Registering writes the entry atomically, unregistering
// removes it, the status reads it. An entry the user switched off in the session settings
// (Hidden=true or X-GNOME-Autostart-enabled=false) counts as not registered.
class XdgAutostartLoginService final : public LoginService {
public:
    // `command` is the program and its arguments to start; `configHome` overrides the XDG
    // config folder (otherwise $XDG_CONFIG_HOME when absolute, else $HOME/.config, read anew on
    // every call).
    XdgAutostartLoginService(QString applicationID, QString displayName, QStringList command,
                             std::optional<QString> configHome = std::nullopt);

    // A service whose entry starts `execLine`, a complete Exec value written as it stands
    // (already quoted and escaped by the desktop entry rules).
    static XdgAutostartLoginService withExecLine(QString applicationID, QString displayName,
                                                 QString execLine,
                                                 std::optional<QString> configHome = std::nullopt);

    // The service for this process: id "com.qelvoran.Orvel", started as the installed desktop
    // entry starts it when this is the installed program, else as the running executable (see
    // autostartExecLine).
    static XdgAutostartLoginService forCurrentApplication();
    // The layout this build installs into: its prefix's bin folder, and the prefix's data folder
    // followed by the XDG data folders ($XDG_DATA_HOME, $XDG_DATA_DIRS and their defaults).
    static InstalledApplicationLayout installedLayout();

    [[nodiscard]] LoginServiceStatus status() const override;
    std::expected<void, LoginServiceError> registerApplication() override;
    std::expected<void, LoginServiceError> unregisterApplication() override;
    // Freedesktop sessions have no common settings page for login items: always fails.
    std::expected<void, LoginServiceError> openLoginItemsSettings() override;

    // The entry's path, none when no config folder can be named.
    [[nodiscard]] std::optional<QString> entryPath() const;
    // The text of the entry that registering writes.
    [[nodiscard]] QString entryText() const;

private:
    QString m_applicationID;
    QString m_displayName;
    // The Exec value of the entry, quoted and escaped.
    QString m_execLine;
    std::optional<QString> m_configHome;
};

// The Exec value the autostart entry uses for the program at `programPath`. The installed
// program (it lies in `layout.binDir` and the first data folder holding
// "applications/<applicationID>.desktop" gives that entry an Exec value) starts as the desktop
// starts it from its menu, with that Exec value unchanged; any other copy, such as a build's,
// starts by its own path.
[[nodiscard]] QString autostartExecLine(const QString& applicationID, const QString& programPath,
                                        const InstalledApplicationLayout& layout);

// One Exec argument quoted by the desktop entry rules (quoting of reserved characters, "%%" for
// a literal percent sign) and escaped as a string value, so that it reads back unchanged.
[[nodiscard]] QString desktopEntryExecArgument(const QString& argument);
// Escapes a plain string value of a desktop entry (backslash, line breaks, tabs).
[[nodiscard]] QString desktopEntryStringValue(const QString& value);

} // namespace orvel

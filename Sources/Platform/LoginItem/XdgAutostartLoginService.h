#pragma once

#include "Platform/LoginItem/LoginService.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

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

    // The service for this process: id "com.qelvoran.Orvel", the running executable.
    static XdgAutostartLoginService forCurrentApplication();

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
    QStringList m_command;
    std::optional<QString> m_configHome;
};

// One Exec argument quoted by the desktop entry rules (quoting of reserved characters, "%%" for
// a literal percent sign) and escaped as a string value, so that it reads back unchanged.
[[nodiscard]] QString desktopEntryExecArgument(const QString& argument);
// Escapes a plain string value of a desktop entry (backslash, line breaks, tabs).
[[nodiscard]] QString desktopEntryStringValue(const QString& value);

} // namespace orvel

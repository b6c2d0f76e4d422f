/*
 * Starts the application at login through a desktop entry in the autostart folder of the user's
 * configuration. The file itself is the only state: registering writes it, unregistering removes
 * it and status() reads it back, each finding it through entryPath(). The Exec line is settled at
 * construction, either built from a command with desktopEntryExecArgument() or taken over from the
 * installed application's own entry by autostartExecLine(). It is kept fully escaped from then on,
 * so entryText() inserts it as it stands.
 */
#include "Platform/LoginItem/XdgAutostartLoginService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>

namespace orvel {

namespace {

// Any of these characters forces an argument into double quotes. The percent sign is not among
// them, since it is doubled whether quoted or not.
bool isReservedInExec(QChar character) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(character);
}

// Reads the keys of the [Desktop Entry] group; other groups, comments and blank lines are
// skipped. Values stay escaped: only Boolean keys are looked at.
std::optional<QHash<QString, QString>> readDesktopEntryGroup(const QByteArray& bytes) {
    QHash<QString, QString> keys;
    bool inGroup = false;
    bool sawGroup = false;
    // Trimming also drops the carriage return of a CRLF file. When a key is repeated, the last
    // value replaces the earlier ones.
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            inGroup = line == QStringLiteral("[Desktop Entry]");
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without an equals sign or with nothing before it. Only the first one splits,
        // so "Exec=env A=b" gives the key Exec and the value "env A=b".
        if (equals <= 0) {
            continue;
        }
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    // A file without the group gives nullopt, while a group without keys gives an empty map;
    // status() treats the first as not registered and the second as enabled.
    if (!sawGroup) {
        return std::nullopt;
    }
    return keys;
}

// A folder's path with links resolved where it exists, so that /usr/bin and a link to it match.
QString resolvedFolder(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, and two missing folders would
    // then compare equal; the cleaned path keeps them apart.
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// Arguments are escaped one by one and joined afterwards, so the separating spaces stay outside
// the quotes.
QString joinedExec(const QStringList& command) {
    QStringList exec;
    exec.reserve(command.size());
    for (const QString& argument : command) {
        exec.append(desktopEntryExecArgument(argument));
    }
    return exec.join(u' ');
}

// The XDG data folders in their order of precedence: $XDG_DATA_HOME (else ~/.local/share), then
// $XDG_DATA_DIRS (else /usr/local/share and /usr/share). Relative entries are ignored.
QStringList xdgDataDirs() {
    QStringList folders;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome)) {
        folders.append(dataHome);
    } else {
        const QString home = qEnvironmentVariable("HOME");
        if (!home.isEmpty() && QDir::isAbsolutePath(home)) {
            folders.append(home + QStringLiteral("/.local/share"));
        }
    }
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& folder : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder)) {
            folders.append(folder);
        }
    }
    return folders;
}

} // namespace

// Uses the installed entry's Exec value only when the running program lies in the install's bin
// folder. A copy run from elsewhere, such as a build folder, gets its own path, so that login
// starts that copy and not the installed one.
QString autostartExecLine(const QString& applicationID, const QString& programPath,
                          const InstalledApplicationLayout& layout) {
    const QString ownPath = desktopEntryExecArgument(programPath);
    if (layout.binDir.isEmpty() ||
        resolvedFolder(QFileInfo(programPath).absolutePath()) != resolvedFolder(layout.binDir)) {
        return ownPath;
    }
    for (const QString& dataDir : layout.dataDirs) {
        QFile file(dataDir + QStringLiteral("/applications/") + applicationID +
                   QStringLiteral(".desktop"));
        // A folder without a readable entry is passed over; the first file that opens decides the
        // result.
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The first folder that holds the entry is the one the desktop reads; an entry there
        // without an Exec value starts nothing, so the program's own path is used.
        const auto keys = readDesktopEntryGroup(file.read(64 * 1024));
        const QString exec = keys ? keys->value(QStringLiteral("Exec")) : QString();
        // The value is still escaped as in its file and is returned unchanged; escaping it again
        // would double its backslashes and percent signs.
        return exec.isEmpty() ? ownPath : exec;
    }
    return ownPath;
}

// Applies three layers in a fixed order: quoting, doubling of percent signs, then the string
// escaping of the file format. The last step also doubles the backslashes added by quoting, so a$b
// becomes "a\\$b" in the file, and a single backslash in the argument ends up as four. An empty
// argument becomes a pair of quotes, as it would otherwise vanish from the line.
QString desktopEntryExecArgument(const QString& argument) {
    QString quoted;
    if (argument.isEmpty() || std::any_of(argument.begin(), argument.end(), isReservedInExec)) {
        quoted += u'"';
        for (QChar character : argument) {
            if (character == u'"' || character == u'`' || character == u'$' || character == u'\\') {
                quoted += u'\\';
            }
            quoted += character;
        }
        quoted += u'"';
    } else {
        quoted = argument;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    return desktopEntryStringValue(quoted);
}

// Works in one pass over the input, so a backslash it adds is never escaped again. A raw line
// break would end the value early and turn the rest into a line of its own.
QString desktopEntryStringValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (QChar character : value) {
        switch (character.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

// An empty command, or one whose program is empty, leaves the Exec line empty, which
// registerApplication() refuses to write.
XdgAutostartLoginService::XdgAutostartLoginService(QString applicationID, QString displayName,
                                                   QStringList command,
                                                   std::optional<QString> configHome)
    : m_applicationID(std::move(applicationID))
    , m_displayName(std::move(displayName))
    , m_execLine(command.isEmpty() || command.first().isEmpty() ? QString() : joinedExec(command))
    , m_configHome(std::move(configHome)) {}

XdgAutostartLoginService XdgAutostartLoginService::withExecLine(QString applicationID,
                                                                QString displayName,
                                                                QString execLine,
                                                                std::optional<QString> configHome) {
    // The empty command skips the escaping in the constructor; the line given here must already be
    // escaped.
    XdgAutostartLoginService service(std::move(applicationID), std::move(displayName), {},
                                     std::move(configHome));
    service.m_execLine = std::move(execLine);
    return service;
}

XdgAutostartLoginService XdgAutostartLoginService::forCurrentApplication() {
    const QString applicationID = QStringLiteral("com.qelvoran.Orvel");
    return withExecLine(applicationID, QStringLiteral("Orvel"),
                        autostartExecLine(applicationID, QCoreApplication::applicationFilePath(),
                                          installedLayout()));
}

InstalledApplicationLayout XdgAutostartLoginService::installedLayout() {
    // The data folder set at build time comes first, so the entry installed along with this
    // program is preferred to one in the user's or system's XDG folders.
    QStringList dataDirs{QStringLiteral(ORVEL_INSTALL_FULL_DATADIR)};
    dataDirs.append(xdgDataDirs());
    return {QStringLiteral(ORVEL_INSTALL_FULL_BINDIR), dataDirs};
}

// A configuration folder given at construction rules out the environment, even when it is empty,
// which then yields nullopt. Otherwise an absolute XDG_CONFIG_HOME is used, then HOME: with
// HOME=/home/u the entry lies in /home/u/.config/autostart. Relative values in the environment are
// ignored.
std::optional<QString> XdgAutostartLoginService::entryPath() const {
    QString configHome;
    if (m_configHome) {
        configHome = *m_configHome;
    } else {
        const QString fromEnvironment = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment)) {
            configHome = fromEnvironment;
        } else {
            const QString home = qEnvironmentVariable("HOME");
            if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
                return std::nullopt;
            }
            configHome = home + QStringLiteral("/.config");
        }
    }
    if (configHome.isEmpty()) {
        return std::nullopt;
    }
    return QDir::cleanPath(configHome) + QStringLiteral("/autostart/") + m_applicationID +
           QStringLiteral(".desktop");
}

QString XdgAutostartLoginService::entryText() const {
    // Both values go into a single arg() call, which fills the markers in one pass; with chained
    // calls, a "%2" inside the display name would be replaced as well.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktopEntryStringValue(m_displayName), m_execLine);
}

// Judges by the file alone and does not compare its Exec line, so an entry that starts another
// program also counts as enabled.
LoginServiceStatus XdgAutostartLoginService::status() const {
    const auto path = entryPath();
    if (!path) {
        return LoginServiceStatus::notFound;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        return LoginServiceStatus::notRegistered;
    }
    // An autostart entry is a few hundred bytes; anything far larger is not ours to parse.
    const auto keys = readDesktopEntryGroup(file.read(64 * 1024));
    if (!keys) {
        return LoginServiceStatus::notRegistered;
    }
    // A missing key reads as an empty string, which is neither true nor false, so an entry lacking
    // both keys below counts as enabled.
    const auto isTrue = [&](const QString& key) {
        return keys->value(key).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    };
    const auto isFalse = [&](const QString& key) {
        return keys->value(key).compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0;
    };
    if (isTrue(QStringLiteral("Hidden")) || isFalse(QStringLiteral("X-GNOME-Autostart-enabled"))) {
        return LoginServiceStatus::notRegistered;
    }
    return LoginServiceStatus::enabled;
}

// Rewrites the whole entry each time, so registering again also clears a Hidden key or a disabled
// flag set in the old file.
std::expected<void, LoginServiceError> XdgAutostartLoginService::registerApplication() {
    const auto path = entryPath();
    if (!path) {
        return std::unexpected(LoginServiceError{
            QStringLiteral("no configuration folder: neither XDG_CONFIG_HOME nor HOME is set")});
    }
    if (m_execLine.trimmed().isEmpty()) {
        return std::unexpected(LoginServiceError{QStringLiteral("no program to start")});
    }
    const QString folder = QFileInfo(*path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return std::unexpected(
            LoginServiceError{QStringLiteral("cannot create the folder %1").arg(folder)});
    }
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure leaves the
    // earlier entry intact. A failed write() also makes commit() fail, which is why its result is
    // not checked separately.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) {
        return std::unexpected(LoginServiceError{
            QStringLiteral("cannot write %1: %2").arg(*path, file.errorString())});
    }
    file.write(entryText().toUtf8());
    if (!file.commit()) {
        return std::unexpected(LoginServiceError{
            QStringLiteral("cannot write %1: %2").arg(*path, file.errorString())});
    }
    return {};
}

std::expected<void, LoginServiceError> XdgAutostartLoginService::unregisterApplication() {
    const auto path = entryPath();
    if (!path) {
        return std::unexpected(LoginServiceError{
            QStringLiteral("no configuration folder: neither XDG_CONFIG_HOME nor HOME is set")});
    }
    QFile file(*path);
    // No entry means nothing is registered, so removing twice succeeds.
    if (!file.exists()) {
        return {};
    }
    if (!file.remove()) {
        return std::unexpected(LoginServiceError{
            QStringLiteral("cannot remove %1: %2").arg(*path, file.errorString())});
    }
    return {};
}

std::expected<void, LoginServiceError> XdgAutostartLoginService::openLoginItemsSettings() {
    // Fails on every call, and names the entry's path in the message so that the user can find the
    // file by hand.
    return std::unexpected(LoginServiceError{
        QStringLiteral("this desktop has no settings page for login items; the autostart entry "
                       "is %1")
            .arg(entryPath().value_or(QStringLiteral("unavailable")))});
}

} // namespace orvel

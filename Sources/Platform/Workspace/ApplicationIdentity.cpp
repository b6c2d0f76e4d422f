/*
 * Decides which installed application a process or a window belongs to, by comparing a desktop
 * entry with facts from /proc or with a window's hints. application() brings an entry into
 * comparable form and readProcess() does the same for a process. processBelongs() asks
 * scopeNames() first and turns to commandLineMatches() only when the scope gives no answer;
 * windows take the separate path of windowBelongs(). No application data is kept between calls, so
 * each answer reflects the arguments and the file system at that moment.
 */
#include "Platform/Workspace/ApplicationIdentity.h"

#include "Platform/Workspace/RunningApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace orvel::applicationidentity {

namespace {

QString baseName(const QString& program) {
    return program.section(QLatin1Char('/'), -1);
}

// A program as named on a command line, resolved the way the shell would find it.
QString resolved(const QString& program, const QString& searchPath) {
    if (program.isEmpty()) {
        return {};
    }
    QString path = program;
    // Only a bare name is searched for; one with a slash is taken as a path. A bare name found
    // nowhere gives an empty string, which commandLineMatches() refuses when it is an entry's
    // program.
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(
            program, searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts));
        if (path.isEmpty()) {
            return {};
        }
    }
    // Following links lets two names of one binary compare equal, such as python3 linked to
    // python3.11. A path that does not exist has no canonical form and is kept as written.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// systemd escapes "-" and other characters in unit names as \xNN.
QString unescapeUnit(QString name) {
    static const QRegularExpression escape(QStringLiteral(R"(\\x([0-9a-fA-F]{2}))"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = escape.match(name, from)).hasMatch()) {
        name.replace(match.capturedStart(), match.capturedLength(),
                     QChar(match.captured(1).toInt(nullptr, 16)));
        // The search resumes after the decoded character, so a decoded backslash cannot begin
        // another escape: \x5cx2d becomes the text \x2d and stays that way.
        from = match.capturedStart() + 1;
    }
    return name;
}

// Two words naming the same file by different paths.
bool samePath(const QString& lhs, const QString& rhs) {
    // A word without a slash is treated as a plain argument, which has to match literally in
    // commandLineMatches().
    if (!lhs.contains(QLatin1Char('/')) || !rhs.contains(QLatin1Char('/'))) {
        return false;
    }
    const QString canonical = QFileInfo(lhs).canonicalFilePath();
    // Two missing files both have an empty canonical path; without the first test they would count
    // as the same file.
    return !canonical.isEmpty() && canonical == QFileInfo(rhs).canonicalFilePath();
}

bool sameText(const QString& lhs, const QString& rhs) {
    // Empty text matches nothing, so a hint missing on both sides is not taken for agreement.
    return !lhs.isEmpty() && lhs.compare(rhs, Qt::CaseInsensitive) == 0;
}

} // namespace

bool isInterpreter(const QString& program) {
    static const QRegularExpression interpreters(QStringLiteral(
        R"(^(sh|bash|dash|zsh|ksh|mksh|fish|csh|tcsh|busybox|python[0-9.]*|pypy[0-9.]*|perl[0-9.]*)"
        R"(|ruby[0-9.]*|node|nodejs|java|php[0-9.]*|lua[0-9.]*|luajit|tclsh[0-9.]*|wish[0-9.]*)"
        R"(|gjs|mono|dotnet|electron[0-9]*|xdg-open|flatpak|snap)$)"));
    // The whole base name has to match: /usr/bin/python3.11 is an interpreter, python-config is
    // not.
    return interpreters.match(baseName(program)).hasMatch();
}

QStringList withoutEnv(QStringList arguments) {
    // The outer loop covers env started by env. From "env -u LANG FOO=1 viewer a=b" it drops env,
    // the pair -u LANG and FOO=1, then stops at viewer, so a=b stays an argument of the program.
    while (!arguments.isEmpty() && baseName(arguments.first()) == QLatin1StringView("env")) {
        arguments.removeFirst();
        while (!arguments.isEmpty()) {
            const QString& word = arguments.first();
            if (word == QLatin1StringView("-u") || word == QLatin1StringView("-C")) {
                // These two options take the next word as their value; the bound covers a line
                // that ends right after the option.
                arguments.remove(0, std::min<qsizetype>(2, arguments.size()));
            } else if (word.startsWith(QLatin1Char('-')) ||
                       (word.contains(QLatin1Char('=')) && !word.startsWith(QLatin1Char('=')))) {
                arguments.removeFirst();
            } else {
                break;
            }
        }
    }
    return arguments;
}

std::optional<Application> application(const QString& identifier,
                                       const desktopentries::XdgDirectories& dirs) {
    const QString id = bareDesktopIdentifier(identifier);
    const std::optional<QString> path =
        desktopentries::findDesktopEntry(id + QStringLiteral(".desktop"), dirs);
    if (!path) {
        return std::nullopt;
    }
    const std::optional<desktopentries::DesktopEntry> entry =
        desktopentries::readDesktopEntry(*path);
    if (!entry) {
        return std::nullopt;
    }
    Application found;
    found.id = id;
    found.startupWMClass = entry->startupWMClass;
    // An Exec line that cannot be split leaves `command` empty. The entry can still be matched by
    // window or scope, while commandLineMatches() refuses it.
    if (const std::optional<QStringList> words = desktopentries::splitExec(entry->exec)) {
        for (const QString& word : withoutEnv(*words)) {
            if (word.size() == 2 && word.startsWith(QLatin1Char('%'))) {
                continue; // a field code: the files it opens are no part of who it is
            }
            found.command.append(word);
        }
    }
    // TryExec names the program when the entry has one, otherwise the first command word does.
    const QString program = !entry->tryExec.isEmpty() ? entry->tryExec
                            : found.command.isEmpty() ? QString()
                                                      : found.command.first();
    found.program = resolved(program, dirs.path);
    return found;
}

// Only an unreadable exe link makes the result empty. The command line, control group and sandbox
// files are optional: one that cannot be opened leaves its field empty.
std::optional<Process> readProcess(const QString& procRoot, qint64 processID) {
    const QString folder = procRoot + QLatin1Char('/') + QString::number(processID);
    Process process;
    process.processID = processID;
    process.executable = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
    if (process.executable.isEmpty()) {
        return std::nullopt; // another user's: not ours to act on
    }
    const QString deleted = QStringLiteral(" (deleted)");
    // The kernel adds this suffix once the running binary has been unlinked, as an upgrade does.
    // Left in place, it would keep the path from equalling the entry's program.
    if (process.executable.endsWith(deleted)) {
        process.executable.chop(deleted.size());
    }
    QFile commandLine(folder + QStringLiteral("/cmdline"));
    if (commandLine.open(QIODevice::ReadOnly)) {
        QByteArray bytes = commandLine.readAll();
        // Arguments are NUL-terminated, so just the last terminator goes before the split: two
        // terminated words give two arguments, not a third empty one.
        if (bytes.endsWith('\0')) {
            bytes.chop(1);
        }
        if (!bytes.isEmpty()) {
            for (const QByteArray& word : bytes.split('\0')) {
                process.arguments.append(QString::fromLocal8Bit(word));
            }
        }
    }
    QFile groups(folder + QStringLiteral("/cgroup"));
    if (groups.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : groups.readAll().split('\n')) {
            // The unified hierarchy's line has the number 0 and no controllers, as in
            // 0::/user.slice/app.scope; the path begins after those three characters.
            if (line.startsWith("0::")) {
                process.controlGroup = QString::fromUtf8(line.mid(3));
            }
        }
    }
    QFile sandbox(folder + QStringLiteral("/root/.flatpak-info"));
    if (sandbox.open(QIODevice::ReadOnly)) {
        // A name= line counts only inside [Application], so a key of that name in another section
        // is not taken for the id.
        bool inApplication = false;
        for (const QByteArray& raw : sandbox.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[')) {
                inApplication = line == "[Application]";
            } else if (inApplication && line.startsWith("name=")) {
                process.sandboxID = QString::fromUtf8(line.mid(5));
            }
        }
    }
    return process;
}

bool windowBelongs(const Window& window, const Application& application) {
    // An application id settles the question alone: when it differs, the class is not consulted.
    // Likewise, an entry with a StartupWMClass is not matched by its id.
    if (!window.applicationID.isEmpty()) {
        return sameText(window.applicationID, application.id);
    }
    if (!application.startupWMClass.isEmpty()) {
        return sameText(window.className, application.startupWMClass) ||
               sameText(window.instance, application.startupWMClass);
    }
    return sameText(window.className, application.id) || sameText(window.instance, application.id);
}

std::optional<bool> scopeNames(const Process& process, const QString& id) {
    if (!process.sandboxID.isEmpty()) {
        return process.sandboxID == id;
    }
    for (const QString& part : process.controlGroup.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Unescaping comes before the comparison because a dash inside an id is written \x2d in
        // the unit name.
        const QString unit = unescapeUnit(part);
        if (unit.startsWith(QLatin1StringView("snap."))) {
            // snap.<name>.<app>-<uuid>.scope; the snap's entries are "<name>_<app>.desktop".
            const QString name = unit.section(QLatin1Char('.'), 1, 1);
            // A snap unit gives a final yes or no. For the name firefox, the ids firefox and
            // firefox_firefox pass, but firefoxdev fails for want of the underscore.
            return id == name || id.startsWith(name + QLatin1Char('_'));
        }
        if (unit.startsWith(QLatin1StringView("app-")) &&
            (unit.endsWith(QLatin1StringView(".scope")) ||
             unit.endsWith(QLatin1StringView(".service")))) {
            // app-<launcher>-<id>-<random>.scope, app-<launcher>-<id>@<random>.service, or the
            // same without a launcher.
            const QString tail = unit.mid(4);
            // The id has to start the tail or follow a dash, and end at a separator. In
            // app-gnome-firefox-12.scope the tail holds "-firefox-", so firefox matches, while the
            // id fire does not.
            for (const QChar after : {QLatin1Char('-'), QLatin1Char('@'), QLatin1Char('.')}) {
                if (tail.startsWith(id + after) || tail.contains(QLatin1Char('-') + id + after)) {
                    return true;
                }
            }
            // Another application's scope also holds what was started from inside it (a
            // terminal's shells and their programs): it rules nothing out.
        }
    }
    return std::nullopt;
}

bool commandLineMatches(const Process& process, const Application& application,
                        const QString& searchPath) {
    // The check for an empty command also makes the step past its first word below valid.
    if (application.command.isEmpty() || application.program.isEmpty()) {
        return false;
    }
    const bool entryRunsInterpreter = isInterpreter(application.program);
    if (entryRunsInterpreter) {
        // Only the script it runs can tell: "python3" alone is every Python program.
        const qsizetype scripts =
            std::count_if(application.command.cbegin() + 1, application.command.cend(),
                          [](const QString& word) { return !word.startsWith(QLatin1Char('-')); });
        if (scripts == 0) {
            return false;
        }
    } else if (QFileInfo(process.executable).canonicalFilePath() == application.program ||
               process.executable == application.program) {
        // For an ordinary program the running binary is enough; its arguments are not compared.
        return true;
    }
    QStringList arguments = withoutEnv(process.arguments);
    if (arguments.isEmpty()) {
        return false;
    }
    // Taking the interpreter off lines the words up with the entry's: "python3 -s /usr/bin/tool
    // --tray" becomes "/usr/bin/tool --tray", which can match an entry that runs "tool --tray".
    if (!entryRunsInterpreter && isInterpreter(arguments.first())) {
        // A script started through its #! line: the interpreter and its options come first.
        arguments.removeFirst();
        while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1Char('-'))) {
            arguments.removeFirst();
        }
        if (arguments.isEmpty()) {
            return false;
        }
    }
    if (resolved(arguments.first(), searchPath) != application.program &&
        arguments.first() != application.program) {
        return false;
    }
    // Further words after the entry's own are allowed, such as opened files: "python3
    // /opt/a/main.py" matches a process that adds notes.txt, but not a bare python3. This check
    // also keeps the index below in range.
    if (arguments.size() < application.command.size()) {
        return false;
    }
    // Word 0 was already compared as the resolved program.
    for (qsizetype index = 1; index < application.command.size(); ++index) {
        const QString& wanted = application.command.at(index);
        const QString& given = arguments.at(index);
        if (given != wanted && !samePath(given, wanted)) {
            return false;
        }
    }
    return true;
}

bool processBelongs(const Process& process, const Application& application,
                    const QString& searchPath) {
    // A no from the scope is as final as a yes; a matching command line cannot overrule it.
    if (const std::optional<bool> named = scopeNames(process, application.id)) {
        return *named;
    }
    return commandLineMatches(process, application, searchPath);
}

} // namespace orvel::applicationidentity

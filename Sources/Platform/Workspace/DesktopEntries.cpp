/*
 * Answers three questions from .desktop files and MIME lists on disk: which file an entry id
 * means, which application opens a MIME type, and what command starts an entry. defaultApplication
 * tries its sources from the most explicit to the least and stops at the first answer. Ids from a
 * mimeapps.list count only once findDesktopEntry, readDesktopEntry and programOf agree that
 * something can start. splitExec feeds both programOf and commandLine, so the two see the same
 * words. Nothing is cached: a call reads the files again.
 */
#include "Platform/Workspace/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace orvel::desktopentries {
namespace {

// Empty parts vanish: "/a::/b:" gives /a and /b. A variable of nothing but colons gives an empty
// list, for which fromEnvironment sets its default folders.
QStringList splitPathList(const QString& value) {
    QStringList parts;
    for (const QString& part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        parts.append(part);
    }
    return parts;
}

QString environment(const char* name) {
    return qEnvironmentVariable(name);
}

QString stripSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        lines.append(line);
    }
    return lines;
}

// The applications folders: the user's first, then the system's.
QStringList applicationFolders(const XdgDirectories& directories) {
    QStringList folders{stripSlash(directories.dataHome) + QStringLiteral("/applications")};
    for (const QString& dir : directories.dataDirs) {
        folders.append(stripSlash(dir) + QStringLiteral("/applications"));
    }
    return folders;
}

// The first entry of "type=a.desktop;b.desktop;".
QString firstListed(const QString& value) {
    return value.section(QLatin1Char(';'), 0, 0).trimmed();
}

// The first line for the type under [Default Applications] decides for this file; if its value is
// empty, later lines are not tried.
std::optional<QString> fromMimeappsList(const QString& path, const QString& mimeType) {
    bool inDefaults = false;
    // With the "=" included, "text/x" does not match a "text/xml=" line.
    const QString prefix = mimeType + QLatin1Char('=');
    for (const QString& line : readLines(path)) {
        if (line.startsWith(QLatin1StringView("[Default Applications]"))) {
            inDefaults = true;
        } else if (line.startsWith(QLatin1Char('['))) {
            inDefaults = false;
        } else if (inDefaults && line.startsWith(prefix)) {
            const QString first = firstListed(line.mid(prefix.size()));
            if (first.isEmpty()) {
                return std::nullopt;
            }
            return first;
        }
    }
    return std::nullopt;
}

bool entryProgramExists(const QString& id, const XdgDirectories& directories) {
    const std::optional<QString> path = findDesktopEntry(id, directories);
    if (!path) {
        return false;
    }
    const std::optional<DesktopEntry> entry = readDesktopEntry(*path);
    return entry && programOf(*entry, directories).has_value();
}

// The folder comes first in the order, then the menu prefix, then the file name: with the prefix
// "gnome-", a folder is searched as gnome-defaults.list, gnome-mimeinfo.cache, defaults.list,
// mimeinfo.cache before the next folder has its turn. Group headers are not looked at, and the id
// is returned without a check of its program.
std::optional<QString> fromCaches(const QString& mimeType, const XdgDirectories& directories) {
    const QString prefix = mimeType + QLatin1Char('=');
    QStringList prefixes{directories.menuPrefix};
    if (!directories.menuPrefix.isEmpty()) {
        prefixes.append(QString());
    }
    for (const QString& folder : applicationFolders(directories)) {
        for (const QString& menuPrefix : prefixes) {
            for (const char* name : {"defaults.list", "mimeinfo.cache"}) {
                for (const QString& line :
                     readLines(folder + QLatin1Char('/') + menuPrefix + QLatin1String(name))) {
                    if (line.startsWith(prefix)) {
                        const QString first = firstListed(line.mid(prefix.size()));
                        // An empty value lets the search go on, here with the next line.
                        if (!first.isEmpty()) {
                            return first;
                        }
                    }
                }
            }
        }
    }
    return std::nullopt;
}

// Desktop files of a folder, sorted by name, then those of its subfolders.
void collectDesktopFiles(const QString& folder, QStringList& files, int depth) {
    QDir dir(folder);
    // The depth starts at 0, so folders down to eight levels below are read; the limit also ends
    // the descent when a link leads back up the tree.
    if (!dir.exists() || depth > 8) {
        return;
    }
    for (const QString& name :
         dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name)) {
        files.append(dir.filePath(name));
    }
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        collectDesktopFiles(dir.filePath(sub), files, depth + 1);
    }
}

std::optional<QString> fromEntriesListingType(const QString& mimeType,
                                              const XdgDirectories& directories) {
    // The raw bytes are searched for the type first, which spares files without it the split into
    // lines.
    const QByteArray needle = (mimeType + QLatin1Char(';')).toUtf8();
    // Below 0, so an entry without InitialPreference, which counts as 0, can still win. Only a
    // higher value replaces the best: of 0, 5 and 5, the second file stays, and ties go to the
    // earlier folder.
    int bestPreference = -1;
    std::optional<QString> best;
    for (const QString& folder : applicationFolders(directories)) {
        QStringList files;
        collectDesktopFiles(folder, files, 0);
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QByteArray contents = file.read(1 << 20);
            if (!contents.contains(needle)) {
                continue;
            }
            int preference = 0;
            for (const QByteArray& line : contents.split('\n')) {
                if (line.startsWith("InitialPreference=")) {
                    // 18 is the length of "InitialPreference="; text that is no number becomes 0.
                    preference = line.mid(18).trimmed().toInt();
                    break;
                }
            }
            if (preference > bestPreference) {
                bestPreference = preference;
                best = QFileInfo(path).fileName();
            }
        }
    }
    return best;
}

} // namespace

XdgDirectories XdgDirectories::fromEnvironment() {
    const QString home = QDir::homePath();
    XdgDirectories directories;
    directories.configHome = environment("XDG_CONFIG_HOME");
    if (directories.configHome.isEmpty()) {
        directories.configHome = home + QStringLiteral("/.config");
    }
    directories.configDirs = splitPathList(environment("XDG_CONFIG_DIRS"));
    if (directories.configDirs.isEmpty()) {
        directories.configDirs = {QStringLiteral("/etc/xdg")};
    }
    directories.dataHome = environment("XDG_DATA_HOME");
    if (directories.dataHome.isEmpty()) {
        directories.dataHome = home + QStringLiteral("/.local/share");
    }
    directories.dataDirs = splitPathList(environment("XDG_DATA_DIRS"));
    if (directories.dataDirs.isEmpty()) {
        directories.dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    }
    directories.currentDesktops = splitPathList(environment("XDG_CURRENT_DESKTOP"));
    directories.menuPrefix = environment("XDG_MENU_PREFIX");
    directories.path = environment("PATH");
    return directories;
}

// A file with the group but no known keys gives an entry with empty fields; one without the group
// gives none. Where a key is repeated, the last value holds. Translated keys such as "Name[de]"
// match no comparison and are skipped.
std::optional<DesktopEntry> readDesktopEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    DesktopEntry entry;
    bool inGroup = false;
    bool sawGroup = false;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups must be left out, since an action group has a Name and Exec of its own
            // that would overwrite the entry's.
            inGroup = line.trimmed() == QLatin1StringView("[Desktop Entry]");
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        // Cut at the first "=", so "Exec=env A=1 app" keeps "env A=1 app".
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1StringView("Type")) {
            entry.type = value;
        } else if (key == QLatin1StringView("Name")) {
            entry.name = value;
        } else if (key == QLatin1StringView("Icon")) {
            entry.icon = value;
        } else if (key == QLatin1StringView("Exec")) {
            entry.exec = value;
        } else if (key == QLatin1StringView("TryExec")) {
            entry.tryExec = value;
        } else if (key == QLatin1StringView("StartupWMClass")) {
            entry.startupWMClass = value;
        } else if (key == QLatin1StringView("Hidden")) {
            entry.hidden = value == QLatin1StringView("true");
        }
    }
    if (!sawGroup) {
        return std::nullopt;
    }
    return entry;
}

// All places in one folder are tried before the next folder, so a match in a subfolder of the
// user's folder beats a direct one in the system's. An id that holds a path is cut to its file
// name first.
std::optional<QString> findDesktopEntry(const QString& id, const XdgDirectories& directories) {
    const QString name = QFileInfo(id).fileName();
    if (name.isEmpty() || !name.endsWith(QLatin1StringView(".desktop"))) {
        return std::nullopt;
    }
    for (const QString& folder : applicationFolders(directories)) {
        if (!QFileInfo(folder).isDir()) {
            continue;
        }
        // The last dash splits the name: "org-kde-app.desktop" is looked for as
        // org-kde/app.desktop, ahead of the undivided name. A dash at position 0 is left alone, as
        // it would give an empty folder name.
        if (const qsizetype dash = name.lastIndexOf(QLatin1Char('-')); dash > 0) {
            const QString nested =
                folder + QLatin1Char('/') + name.left(dash) + QLatin1Char('/') + name.mid(dash + 1);
            if (QFileInfo(nested).isReadable() && QFileInfo(nested).isFile()) {
                return nested;
            }
        }
        const QString direct = folder + QLatin1Char('/') + name;
        if (QFileInfo(direct).isFile()) {
            return direct;
        }
        for (const QString& sub :
             QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString inSub = folder + QLatin1Char('/') + sub + QLatin1Char('/') + name;
            if (QFileInfo(inSub).isFile()) {
                return inSub;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> defaultApplication(const QString& mimeType,
                                          const XdgDirectories& directories) {
    QStringList listFolders{stripSlash(directories.configHome)};
    for (const QString& dir : directories.configDirs) {
        listFolders.append(stripSlash(dir));
    }
    listFolders.append(applicationFolders(directories));
    QStringList prefixes;
    for (const QString& desktop : directories.currentDesktops) {
        // For "ubuntu:GNOME" a folder is searched as ubuntu-mimeapps.list, gnome-mimeapps.list,
        // then mimeapps.list.
        prefixes.append(desktop.toLower() + QLatin1Char('-'));
    }
    prefixes.append(QString());
    for (const QString& folder : listFolders) {
        for (const QString& prefix : prefixes) {
            const QString list =
                folder + QLatin1Char('/') + prefix + QStringLiteral("mimeapps.list");
            // A listed id whose program is gone does not end the search; the next list gets its
            // turn.
            if (const std::optional<QString> id = fromMimeappsList(list, mimeType);
                id && entryProgramExists(*id, directories)) {
                return id;
            }
        }
    }
    if (std::optional<QString> id = fromCaches(mimeType, directories)) {
        return id;
    }
    return fromEntriesListingType(mimeType, directories);
}

// A TryExec that is set decides alone: when it cannot be found, Exec is not tried.
std::optional<QString> programOf(const DesktopEntry& entry, const XdgDirectories& directories) {
    QString program = entry.tryExec;
    if (program.isEmpty()) {
        const std::optional<QStringList> words = splitExec(entry.exec);
        if (!words || words->isEmpty()) {
            return std::nullopt;
        }
        program = words->first();
    }
    // A program with a slash must be an absolute path; "bin/app" gives none rather than depending
    // on the working directory.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        if (info.isAbsolute() && info.isFile() && info.isExecutable()) {
            return info.absoluteFilePath();
        }
        return std::nullopt;
    }
    // Given an empty list, findExecutable searches the process's own PATH, so the path field must
    // be filled to keep a lookup within chosen folders.
    const QString found = QStandardPaths::findExecutable(program, splitPathList(directories.path));
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return found;
}

bool isLaunchable(const DesktopEntry& entry, const XdgDirectories& directories) {
    return !entry.hidden &&
           (entry.type.isEmpty() || entry.type == QLatin1StringView("Application")) &&
           programOf(entry, directories).has_value();
}

// Two passes are needed because the escapes are nested: the value "a\\$b" with its quotes becomes
// "a\$b" in the first pass and the word a$b in the second.
std::optional<QStringList> splitExec(const QString& exec) {
    // The value's own escapes first (\s, \n, \t, \r, \\), then the quoting rules of Exec.
    QString unescaped;
    unescaped.reserve(exec.size());
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[i + 1];
            if (next == u's') {
                unescaped.append(u' ');
                ++i;
                continue;
            }
            if (next == u'n') {
                unescaped.append(u'\n');
                ++i;
                continue;
            }
            if (next == u't') {
                unescaped.append(u'\t');
                ++i;
                continue;
            }
            if (next == u'r') {
                unescaped.append(u'\r');
                ++i;
                continue;
            }
            if (next == u'\\') {
                unescaped.append(u'\\');
                ++i;
                continue;
            }
        }
        // A backslash that begins none of these escapes stays for the second pass.
        unescaped.append(exec[i]);
    }
    QStringList words;
    QString word;
    // Tells an empty quoted word from no word: app "" gives two words, the second empty.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            // Within quotes a backslash escapes only these four characters and otherwise stands
            // for itself; outside quotes it is plain text.
            if (c == u'\\' && i + 1 < unescaped.size() &&
                QStringView(u"\"`$\\").contains(unescaped[i + 1])) {
                word.append(unescaped[++i]);
            } else if (c == u'"') {
                quoted = false;
            } else {
                word.append(c);
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        // A quote may open in the middle of a word: a"b c"d is the single word ab cd.
        if (c == u'"') {
            quoted = true;
        } else {
            word.append(c);
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

// Codes are expanded after the split, so a name or path with spaces stays within one argument.
std::optional<QStringList> commandLine(const DesktopEntry& entry, const QString& entryPath,
                                       const QList<QUrl>& urls) {
    const std::optional<QStringList> words = splitExec(entry.exec);
    if (!words || words->isEmpty()) {
        return std::nullopt;
    }
    QStringList urlTexts;
    for (const QUrl& url : urls) {
        urlTexts.append(url.toString(QUrl::FullyEncoded));
    }
    QStringList arguments;
    bool placedURLs = false;
    for (const QString& word : *words) {
        // As a word of its own the code becomes one argument per URL; inside a longer word the
        // URLs are joined with spaces further down.
        if (word == QLatin1StringView("%U") || word == QLatin1StringView("%F")) {
            arguments.append(urlTexts);
            placedURLs = true;
            continue;
        }
        if (word == QLatin1StringView("%i")) {
            if (!entry.icon.isEmpty()) {
                arguments.append({QStringLiteral("--icon"), entry.icon});
            }
            continue;
        }
        QString expanded;
        bool keep = true;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != u'%' || i + 1 >= word.size()) {
                expanded.append(word[i]);
                continue;
            }
            const QChar code = word[++i];
            if (code == u'%') {
                expanded.append(u'%');
            } else if (code == u'u' || code == u'f') {
                placedURLs = true;
                if (urlTexts.isEmpty()) {
                    // A bare %u without a URL drops the whole word; "--url=%u" has more than two
                    // characters and stays as "--url=".
                    keep = word.size() > 2;
                } else {
                    expanded.append(urlTexts.first());
                }
            } else if (code == u'c') {
                expanded.append(entry.name);
            } else if (code == u'k') {
                expanded.append(entryPath);
            } else if (code == u'U' || code == u'F') {
                placedURLs = true;
                expanded.append(urlTexts.join(QLatin1Char(' ')));
            }
            // %d %D %n %N %v %m and unknown codes are dropped.
        }
        // The second test drops a word such as %d that came to nothing. A quoted empty argument
        // does not start with "%" and is kept.
        if (keep && !(expanded.isEmpty() && word.startsWith(QLatin1Char('%')))) {
            arguments.append(expanded);
        }
    }
    // With two URLs, "app %u" passes the first alone, while "app" gets both appended.
    if (!placedURLs) {
        arguments.append(urlTexts);
    }
    return arguments;
}

} // namespace orvel::desktopentries

/*
 * Answers questions about an application's files from the real file system: which application a
 * desktop entry describes, what a folder directly holds and how much disk an entry takes. The
 * object keeps just the leftover folders set at construction, and nothing it reads from disk is
 * kept, so an answer may be stale by the time it is used. A question without an answer yields an
 * empty optional or list.
 */
#include "DirarIvezuzIri/SystemRelatedFileEnvironment.h"

#include "Platform/FileSystem/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace orvel {

namespace {

// Programs that only start another one: their names say nothing about the application.
bool isLauncher(const QString& program) {
    // Holds bare file names, so the caller must strip the folder first: /usr/bin/env has to arrive
    // as env.
    static const QStringList launchers = {
        QStringLiteral("env"),        QStringLiteral("flatpak"), QStringLiteral("snap"),
        QStringLiteral("sh"),         QStringLiteral("bash"),    QStringLiteral("gtk-launch"),
        QStringLiteral("dbus-launch")};
    return launchers.contains(program);
}

QString environmentFolder(const char* variable, const QString& fallback) {
    // An unset variable reads as an empty string, which has no leading slash and so takes the
    // fallback too.
    const QString value = qEnvironmentVariable(variable);
    // The XDG base directory rules ignore relative values of these variables.
    return value.startsWith(QLatin1Char('/')) ? value : fallback;
}

// lstat describes a link itself, not its target. st_blocks counts 512-byte units, so 8 blocks give
// 4096 bytes, and a sparse file counts for what it occupies rather than its length.
std::optional<std::int64_t> allocatedBytes(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_blocks) * 512;
}

} // namespace

SystemRelatedFileEnvironment::SystemRelatedFileEnvironment() {
    const QString home = QDir::homePath();
    m_folders = LeftoverFolders{
        environmentFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config")),
        environmentFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share")),
        environmentFolder("XDG_CACHE_HOME", home + QStringLiteral("/.cache")),
        environmentFolder("XDG_STATE_HOME", home + QStringLiteral("/.local/state")),
        home + QStringLiteral("/.var/app"),
    };
}

SystemRelatedFileEnvironment::SystemRelatedFileEnvironment(LeftoverFolders folders)
    : m_folders(std::move(folders)) {}

LeftoverFolders
SystemRelatedFileEnvironment::foldersOf(const desktopentries::XdgDirectories& directories,
                                        const QString& home) {
    return LeftoverFolders{directories.configHome, directories.dataHome,
                           home + QStringLiteral("/.cache"), home + QStringLiteral("/.local/state"),
                           home + QStringLiteral("/.var/app")};
}

// An entry org.example.Editor.desktop with Exec "/usr/bin/editor %U" gives the id
// org.example.Editor and the program name editor. With a launcher, or an Exec that cannot be
// split, programName stays empty and the id stands alone.
std::optional<ApplicationIdentity>
SystemRelatedFileEnvironment::application(const QUrl& item) const {
    const QString path = item.toLocalFile();
    const QString suffix = QStringLiteral(".desktop");
    if (!path.endsWith(suffix)) {
        return std::nullopt;
    }
    const auto entry = desktopentries::readDesktopEntry(path);
    if (!entry || entry->type != QLatin1String("Application")) {
        return std::nullopt;
    }
    const QString fileName = QFileInfo(path).fileName();
    ApplicationIdentity identity{fileName.chopped(suffix.size()), {}};
    if (identity.id.isEmpty()) {
        return std::nullopt;
    }
    if (const auto words = desktopentries::splitExec(entry->exec); words && !words->isEmpty()) {
        const QString program = QFileInfo(words->first()).fileName();
        if (!isLauncher(program)) {
            identity.programName = program;
        }
    }
    return identity;
}

QList<QUrl> SystemRelatedFileEnvironment::children(const QUrl& folder) const {
    QList<QUrl> entries;
    const QDir directory(folder.toLocalFile());
    // Hidden brings in dot files; System brings in broken links, sockets and the like on Unix. An
    // unreadable folder gives the same empty list as an empty one.
    const auto names = directory.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names) {
        entries.append(QUrl::fromLocalFile(directory.filePath(name)));
    }
    return entries;
}

std::optional<std::int64_t> SystemRelatedFileEnvironment::byteSize(const QUrl& url) const {
    const QString path = url.toLocalFile();
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    if (!S_ISDIR(status.st_mode)) {
        return static_cast<std::int64_t>(status.st_blocks) * 512;
    }
    std::int64_t total = 0;
    int count = 0;
    bool capped = false;
    const bool opened = walkBeneath(path, {}, [&](const TreeEntry& entry) {
        // Folders use up the cap too: entry 50000 is still summed, entry 50001 stops the walk.
        if (++count > sizeEntryCap) {
            capped = true;
            return WalkStep::stop;
        }
        if (entry.kind != TreeEntry::Kind::folder) {
            // An entry that vanishes between the walk and lstat adds 0 instead of voiding the
            // total.
            total += allocatedBytes(entry.path).value_or(0);
        }
        return WalkStep::proceed;
    });
    // A partial sum would pass for the real size, so none is reported.
    if (!opened || capped) {
        return std::nullopt;
    }
    return total;
}

} // namespace orvel

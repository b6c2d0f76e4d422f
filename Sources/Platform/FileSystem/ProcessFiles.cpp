/*
 * Answers questions about processes from the folders and links of a process table. Each function
 * builds its path from the root and the process id and opens everything afresh, so nothing is
 * cached between calls. Failed opens and link reads turn into empty results, which lets a caller
 * walk the listed ids while processes come and go.
 */
#include "Platform/FileSystem/ProcessFiles.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>

namespace orvel::processfiles {

namespace {

// unique_ptr skips its deleter for null, so a failed opendir needs no special handling.
struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Keeps numeric entries only, which drops ".", ".." and names such as "self"; an empty name is
// refused too.
bool isAllDigits(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

QByteArray processFolder(const QString& root, qint64 processID) {
    return QFile::encodeName(root) + '/' + QByteArray::number(processID);
}

std::optional<QString> linkTarget(const QByteArray& link) {
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size() - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    // readlink writes no terminating zero, so the length it returned sets the end of the text.
    return QFile::decodeName(QByteArray(target.data(), length));
}

QByteArray readSmallFile(const QByteArray& path) {
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    std::array<char, 256> buffer{};
    // One read of at most 256 bytes; anything beyond that is left out.
    const ssize_t length = ::read(descriptor, buffer.data(), buffer.size());
    ::close(descriptor);
    return length > 0 ? QByteArray(buffer.data(), length) : QByteArray();
}

} // namespace

std::vector<qint64> processIDs(const QString& root) {
    std::vector<qint64> identifiers;
    Directory processes(::opendir(QFile::encodeName(root).constData()));
    if (!processes) {
        return identifiers;
    }
    while (const dirent* entry = ::readdir(processes.get())) {
        if (isAllDigits(entry->d_name)) {
            identifiers.push_back(QByteArray(entry->d_name).toLongLong());
        }
    }
    return identifiers;
}

bool anyOpenFile(qint64 processID, const std::function<bool(const QString&)>& matches,
                 const QString& root) {
    const QByteArray folder = processFolder(root, processID) + "/fd";
    Directory descriptors(::opendir(folder.constData()));
    if (!descriptors) {
        return false; // gone meanwhile, or another user's process
    }
    while (const dirent* entry = ::readdir(descriptors.get())) {
        if (!isAllDigits(entry->d_name)) {
            continue;
        }
        // A descriptor closed since the listing has no readable link any more and is passed over.
        const auto target = linkTarget(folder + '/' + entry->d_name);
        if (target && matches(*target)) {
            return true;
        }
    }
    return false;
}

std::optional<QString> currentDirectory(qint64 processID, const QString& root) {
    return linkTarget(processFolder(root, processID) + "/cwd");
}

QString processName(qint64 processID, const QString& root) {
    const QByteArray folder = processFolder(root, processID);
    if (const auto program = linkTarget(folder + "/exe")) {
        QString name = program->section(QLatin1Char('/'), -1);
        // The kernel appends this mark once the running program's file is removed, as after an
        // upgrade: "/usr/bin/tool (deleted)" gives "tool".
        name.remove(QStringLiteral(" (deleted)"));
        if (!name.isEmpty()) {
            return name;
        }
    }
    // The kernel ends this name with a newline, which trimming removes; an unreadable file gives
    // an empty name.
    return QString::fromUtf8(readSmallFile(folder + "/comm")).trimmed();
}

} // namespace orvel::processfiles

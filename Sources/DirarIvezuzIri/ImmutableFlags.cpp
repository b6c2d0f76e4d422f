#include "DirarIvezuzIri/ImmutableFlags.h"

#include "Platform/FileSystem/FileTree.h"
#include "Platform/FileSystem/InodeFlags.h"

#include <QFile>

#include <sys/stat.h>

namespace orvel {

namespace {

bool clearFlags(const QString& path) {
    return clearImmutableAttributes(path);
}

} // namespace

bool clearImmutableFlags(const QUrl& url) {
    const QString path = url.toLocalFile();
    if (!clearFlags(path)) {
        return false;
    }
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return true;
    }
    bool succeeded = true;
    walkBeneath(path, {}, [&](const TreeEntry& entry) {
        const auto attributes = readImmutableAttributes(entry.path);
        if (!attributes) {
            succeeded = false;
        } else if (attributes->any() && !clearImmutableAttributes(entry.path)) {
            succeeded = false;
        }
        return WalkStep::proceed;
    });
    return succeeded;
}

} // namespace orvel

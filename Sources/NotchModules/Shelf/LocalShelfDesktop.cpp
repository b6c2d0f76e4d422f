/*
 * Resolves paths on the local disk and checks that they exist, with a fallback for files that are
 * gone.
 */
#include "NotchModules/Shelf/LocalShelfDesktop.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {

QString LocalShelfDesktop::canonicalPath(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty()) {
        return resolved;
    }
    // canonicalFilePath() is empty for a missing file, so its folder is resolved alone and the
    // name put back: where /a links to /b, a missing /a/x gives /b/x.
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    const QFileInfo cleanInfo(clean);
    const QString folder = QFileInfo(cleanInfo.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || cleanInfo.fileName().isEmpty()) {
        return clean;
    }
    return QDir::cleanPath(folder + QLatin1Char('/') + cleanInfo.fileName());
}

bool LocalShelfDesktop::exists(const QString& path) {
    return QFileInfo::exists(path);
}

} // namespace orvel

#include "OrvelBase/LoadableModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace orvel {

namespace {

// Set by the build: the build tree's module folder, and the installed module folder relative to
// the installed program's folder.
constexpr const char* buildTreeFolder = ORVEL_BUILD_TREE_MODULES;
constexpr const char* installedFolder = ORVEL_INSTALLED_MODULES_FROM_PROGRAM;
constexpr const char* buildTree = ORVEL_BUILD_TREE;

} // namespace

QStringList LoadableModule::searchFolders(const QString& program, const QString& buildTreePath) {
    QStringList folders;
    const QString programFolder = QFileInfo(program).path();
    if (!program.isEmpty()) {
        folders.append(
            QDir::cleanPath(programFolder + QLatin1Char('/') + QString::fromUtf8(installedFolder)));
    }
    // Only a program inside the build tree looks there: an installed one never loads code from
    // a folder that merely has the build tree's name.
    if (!buildTreePath.isEmpty() && program.startsWith(buildTreePath + QLatin1Char('/'))) {
        folders.append(QString::fromUtf8(buildTreeFolder));
    }
    return folders;
}

QStringList LoadableModule::searchFolders() {
    static const QStringList folders =
        searchFolders(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                      QFileInfo(QString::fromUtf8(buildTree)).canonicalFilePath());
    return folders;
}

QString LoadableModule::locate(const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".so");
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

std::expected<void*, QString> LoadableModule::entry(const QString& name, const char* symbol,
                                                    const QStringList& folders) {
    const QString path = locate(name, folders);
    if (path.isEmpty()) {
        return std::unexpected(
            QStringLiteral("%1 bulunamadı (%2)").arg(name, folders.join(QStringLiteral(", "))));
    }
    // Never unloaded: QLibrary keeps the module open after this object goes.
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        return std::unexpected(library.errorString());
    }
    QFunctionPointer function = library.resolve(symbol);
    if (function == nullptr) {
        return std::unexpected(QStringLiteral("%1: %2 yok").arg(path, QLatin1String(symbol)));
    }
    return reinterpret_cast<void*>(function);
}

} // namespace orvel

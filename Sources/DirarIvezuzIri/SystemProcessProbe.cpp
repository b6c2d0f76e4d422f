/*
 * Finds the processes that keep an item in use by going through the process folder. Each process
 * except the caller's own is tested by its working directory first and its open files second,
 * against the item's path both as given and with its folder's links resolved. Those that match are
 * described with their name and, where a lookup is supplied, their application's details.
 */
#include "DirarIvezuzIri/SystemProcessProbe.h"

#include "Platform/FileSystem/PathStandardization.h"
#include "Platform/FileSystem/ProcessFiles.h"

#include <QFileInfo>

namespace orvel {

namespace {

// The item's path with its folder's symbolic links resolved, the form /proc reports; the
// standardized path when the folder cannot be resolved.
QString kernelPath(const QString& standardized) {
    const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
    // An item directly under "/" has no folder whose links could need resolving.
    if (slash <= 0) {
        return standardized;
    }
    // With /home/u/link pointing to /data, /home/u/link/a.txt becomes /data/a.txt. The last
    // component stays as it is, even if it is a link. The part appended keeps its leading slash,
    // so a root folder must contribute nothing.
    const QString folder = QFileInfo(standardized.left(slash)).canonicalFilePath();
    return folder.isEmpty()
               ? standardized
               : (folder == QLatin1String("/") ? QString() : folder) + standardized.mid(slash);
}

// The name from the process folder is the fallback; without a lookup or a match, the identifier
// and unsaved work keep their defaults.
HoldingProcess describe(qint64 processID, const SystemProcessProbe::Options& options) {
    HoldingProcess process;
    process.pid = static_cast<std::int32_t>(processID);
    process.name = processfiles::processName(processID, options.processRoot);
    if (options.runningApplication) {
        if (const auto application = options.runningApplication(process.pid)) {
            if (!application->localizedName.isEmpty()) {
                process.name = application->localizedName;
            }
            if (!application->desktopEntryID.isEmpty()) {
                process.bundleIdentifier = application->desktopEntryID;
            }
            // A regular application might hold unsaved changes that cannot be seen from here.
            process.unsavedWork = application->isRegular ? UnsavedWork::unknown : UnsavedWork::none;
        }
    }
    return process;
}

} // namespace

std::vector<HoldingProcess> SystemProcessProbe::processesHolding(const QUrl& url,
                                                                 const Options& options) {
    const QString path = standardizedPath(url.toLocalFile());
    QStringList forms{path};
    if (const QString resolved = kernelPath(path); resolved != path) {
        forms.append(resolved);
    }
    const auto isHeld = [&](const QString& target) {
        for (const QString& form : forms) {
            // For a folder, an open file anywhere inside it counts too.
            if (isSameOrBeneath(target, form)) {
                return true;
            }
        }
        return false;
    };
    std::vector<HoldingProcess> holders;
    for (const qint64 processID : processfiles::processIDs(options.processRoot)) {
        if (processID == options.ownProcessID) {
            continue;
        }
        const auto folder = processfiles::currentDirectory(processID, options.processRoot);
        // The working directory must equal the item itself. A match here spares the scan of open
        // files.
        const bool works = folder && forms.contains(*folder);
        if (works || processfiles::anyOpenFile(processID, isHeld, options.processRoot)) {
            holders.push_back(describe(processID, options));
        }
    }
    return holders;
}

} // namespace orvel

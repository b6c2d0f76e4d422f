/*
 * Collects the names that keep-awake conditions can refer to and hands them to the editors as one
 * sorted snapshot. A refresh passes a copy of the readers to a background task, which runs each
 * reader once and puts its list in order; the finished snapshot then replaces the old one on the
 * interface thread and is announced only when it differs. The free functions supply the names of
 * volumes, processes and applications, and the application ones share a single walk over the
 * desktop entry folders. A fixed variant holds a snapshot set by hand and merely counts its
 * refreshes.
 */
#include "SettingsUI/TriggerSystemLists.h"
#include "AwakeKit/TriggerProbeReadings.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelCore/Text.h"
#include "Platform/SystemStats/ProcessStats.h"
#include "Platform/Workspace/DesktopApplications.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/ProcRunningApplications.h"
#include "Platform/Workspace/RunningApplications.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <memory>

namespace orvel {

FixedTriggerSystemLists::FixedTriggerSystemLists(TriggerSystemSnapshot snapshot, QObject* parent)
    : TriggerSystemLists(parent)
    , m_snapshot(std::move(snapshot)) {}

TriggerSystemSnapshot FixedTriggerSystemLists::current() const {
    assertInterfaceThread();
    return m_snapshot;
}

void FixedTriggerSystemLists::refresh() {
    assertInterfaceThread();
    ++m_refreshes;
}

void FixedTriggerSystemLists::set(TriggerSystemSnapshot snapshot) {
    assertInterfaceThread();
    // An equal snapshot ends here without a signal, as after a finished reading that found nothing
    // new.
    if (snapshot == m_snapshot) {
        return;
    }
    // Stored before the signal, so that a listener calling `current()` gets the new lists.
    m_snapshot = std::move(snapshot);
    emit changed();
}

namespace {

// Calling an empty std::function would throw; a reader left unset yields a default value instead,
// an empty list or no network.
template <typename T> T run(const std::function<T()>& reader) {
    return reader ? reader() : T{};
}

void sortByCodePoint(QStringList& names) {
    std::stable_sort(names.begin(), names.end(), text::scalarLess);
}

} // namespace

TriggerSystemSnapshot readTriggerSystemSnapshot(const TriggerSystemReaders& readers) {
    TriggerSystemSnapshot snapshot;
    snapshot.displays = run(readers.displays);
    snapshot.currentWifiNetwork = run(readers.currentWifiNetwork);
    // An empty name counts as no network, so the two forms of "not joined" compare equal and cause
    // no needless `changed`.
    if (snapshot.currentWifiNetwork && snapshot.currentWifiNetwork->isEmpty()) {
        snapshot.currentWifiNetwork.reset();
    }
    snapshot.connectedBluetoothNames = run(readers.connectedBluetoothNames);
    sortByCodePoint(snapshot.connectedBluetoothNames);
    snapshot.mountedVolumeNames = run(readers.mountedVolumeNames);
    sortByCodePoint(snapshot.mountedVolumeNames);
    snapshot.runningProcessNames = run(readers.runningProcessNames);
    // Two running processes named "bash" become one row here, while the Bluetooth list above keeps
    // its repeats.
    snapshot.runningProcessNames.removeDuplicates();
    sortByCodePoint(snapshot.runningProcessNames);
    snapshot.runningApplications = run(readers.runningApplications);
    snapshot.installedApplications = run(readers.installedApplications);
    // With case ignored, "apple" comes before "Banana", which code point order would reverse. The
    // sort is stable, so applications with equal names stay in the order their reader gave.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (QList<ApplicationEntry>* applications :
         {&snapshot.runningApplications, &snapshot.installedApplications}) {
        std::stable_sort(applications->begin(), applications->end(),
                         [&collator](const ApplicationEntry& lhs, const ApplicationEntry& rhs) {
                             return collator.compare(lhs.name, rhs.name) < 0;
                         });
    }
    return snapshot;
}

QStringList mountedVolumeNames() {
    // The same naming the trigger environment reads, so that a chosen name matches a sample.
    QList<triggerprobe::MountedVolume> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid()) {
            volumes.append({volume.rootPath(), volume.name(), volume.isReady()});
        }
    }
    // The set merges volumes that share a name and has no fixed order, so the result must be
    // sorted before it is shown or compared; `readTriggerSystemSnapshot` does that.
    const QSet<QString> names = triggerprobe::visibleVolumeNames(volumes);
    return {names.begin(), names.end()};
}

namespace {

// Calls `visit` with the id, file and contents of every launchable, named application entry.
// Entry ids as the desktop forms them: the path below an applications folder, "/" turned into
// "-"; the first folder that holds an id wins.
void forEachApplicationEntry(
    const desktopentries::XdgDirectories& directories,
    const std::function<void(const QString& id, const QString& path,
                             const desktopentries::DesktopEntry& entry)>& visit) {
    using namespace desktopentries;
    QSet<QString> seen;
    // The user's own folder is searched first, so an entry there replaces one with the same id in
    // the system folders.
    QStringList folders{directories.dataHome + QStringLiteral("/applications")};
    for (const QString& dir : directories.dataDirs) {
        folders.append(dir + QStringLiteral("/applications"));
    }
    for (const QString& folder : std::as_const(folders)) {
        const QDir root(folder);
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // For "kde/viewer.desktop" below the folder, the slash is replaced first, giving
            // "kde-viewer.desktop", which is then reduced to the bare id.
            const QString id = bareDesktopIdentifier(
                root.relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-')));
            if (seen.contains(id)) {
                continue;
            }
            // The id is marked before the entry is read. A file that can't be read, has no name or
            // can't be launched therefore still hides entries of the same id in later folders.
            seen.insert(id);
            const std::optional<DesktopEntry> entry = readDesktopEntry(path);
            if (entry && !entry->name.isEmpty() && isLaunchable(*entry, directories)) {
                visit(id, path, *entry);
            }
        }
    }
}

// Whether the [Desktop Entry] group of the file at `path` says NoDisplay=true: an entry that
// only serves to open files or that menus must not show.
bool keptOutOfMenus(const QString& path) {
    QFile file(path);
    // A file that can't be opened counts as shown in menus.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Each group header switches the flag, so a NoDisplay line inside an action's group
            // has no effect on the entry.
            inMainGroup = line == QLatin1StringView("[Desktop Entry]");
        } else if (inMainGroup && line.startsWith(QLatin1StringView("NoDisplay"))) {
            const QString value = line.section(u'=', 1).trimmed();
            // The prefix test also lets longer keys through, so the whole key before "=" is
            // compared here. The first exact NoDisplay decides, and only the lowercase "true"
            // hides the entry.
            if (line.section(u'=', 0, 0).trimmed() == QLatin1StringView("NoDisplay")) {
                return value == QLatin1StringView("true");
            }
        }
    }
    return false;
}

} // namespace

QList<ApplicationEntry>
runningDesktopApplications(const desktopentries::XdgDirectories& directories,
                           const QString& procRoot,
                           const QList<applicationidentity::Window>& windows) {
    // Entries are indexed by id first, because the matching step below returns bare ids while a
    // row also needs the name and icon.
    QHash<QString, ApplicationEntry> launchable;
    forEachApplicationEntry(directories, [&](const QString& id, const QString& path,
                                             const desktopentries::DesktopEntry& entry) {
        if (!keptOutOfMenus(path)) {
            launchable.insert(id, {entry.name, id, entry.icon});
        }
    });
    const QStringList ids = desktopapplications::runningApplicationIDs(
        desktopapplications::installedApplications(directories).applications, procRoot,
        directories.path, windows);
    QList<ApplicationEntry> entries;
    for (const QString& id : ids) {
        // A running id without a launchable menu entry is dropped here, which is how background
        // services stay out of the list. The rows keep the order of `ids`; sorting is left to
        // `readTriggerSystemSnapshot`.
        if (const auto found = launchable.constFind(id); found != launchable.cend()) {
            entries.append(*found);
        }
    }
    return entries;
}

QList<ApplicationEntry> runningDesktopApplications() {
    return runningDesktopApplications(desktopentries::XdgDirectories::fromEnvironment(),
                                      QStringLiteral("/proc"),
                                      ProcRunningApplications::x11Windows());
}

QStringList userProcessNames(const QString& procRoot, uint owner) {
    QStringList names;
    // If the process list can't be read, the result is empty rather than an error.
    const auto ids = listProcessIDs(procRoot);
    if (!ids) {
        return names;
    }
    ProcessFiles files(procRoot);
    for (const std::int32_t pid : *ids) {
        // The process folder belongs to the process's user; kernel threads have no command line.
        if (QFileInfo(procRoot + u'/' + QString::number(pid)).ownerId() != owner ||
            !files.hasCommandLine(pid) || !files.readStat(pid)) {
            continue;
        }
        // `contents()` is what `readStat` loaded in the condition above, so the two calls must
        // stay in this order. A process may exit at any point between listing and reading; each
        // failed step skips just that process.
        const auto stat = parseProcessStat(files.contents());
        if (!stat) {
            continue;
        }
        // Names are lowercased, so "Xorg" is listed as "xorg".
        if (const auto name = files.name(pid, stat->command); name && !name->isEmpty()) {
            names.append(name->toLower());
        }
    }
    return names;
}

QList<ApplicationEntry>
installedDesktopApplications(const desktopentries::XdgDirectories& directories) {
    QList<ApplicationEntry> entries;
    forEachApplicationEntry(directories, [&](const QString& id, const QString& path,
                                             const desktopentries::DesktopEntry& entry) {
        if (!keptOutOfMenus(path)) {
            entries.append({entry.name, id, entry.icon});
        }
    });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const ApplicationEntry& lhs, const ApplicationEntry& rhs) {
                         return collator.compare(lhs.name, rhs.name) < 0;
                     });
    return entries;
}

QList<ApplicationEntry> installedDesktopApplications() {
    return installedDesktopApplications(desktopentries::XdgDirectories::fromEnvironment());
}

ReadingTriggerSystemLists::ReadingTriggerSystemLists(TriggerSystemReaders readers, QObject* parent)
    : TriggerSystemLists(parent)
    , m_readers(std::move(readers)) {}

// Calls made during a reading collapse into one follow-up: three calls while one is under way lead
// to a single further reading, which starts after the present one ends and so sees later changes.
void ReadingTriggerSystemLists::refresh() {
    assertInterfaceThread();
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    // Read on the pool; the answer is dropped if this object is gone by then.
    m_background.run([readers = m_readers] { return readTriggerSystemSnapshot(readers); },
                     [this](TriggerSystemSnapshot snapshot) {
                         // Cleared before the follow-up below, since `refresh` would otherwise
                         // take the finished reading for a running one and only set the flag
                         // again.
                         m_reading = false;
                         // Compared before the move, which overwrites the old snapshot.
                         const bool differs = snapshot != m_snapshot;
                         m_snapshot = std::move(snapshot);
                         if (m_readAgain) {
                             m_readAgain = false;
                             refresh();
                         }
                         // Emitted last, when the snapshot and both flags are settled, so a
                         // listener may call `current()` or `refresh()` from its slot.
                         if (differs) {
                             emit changed();
                         }
                     });
}

} // namespace orvel

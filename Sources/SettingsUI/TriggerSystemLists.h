#pragma once

// The names of the things on this machine that keep-awake conditions refer to: displays, the
// joined Wi-Fi network, connected Bluetooth devices, mounted volumes, running applications and
// running programs.
// The trigger editor offers them in its menus, so they must come from the same readers as the
// environment the triggers are evaluated against; otherwise a picked name would never match.

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/QtScheduler.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvel::desktopentries {
struct XdgDirectories;
} // namespace orvel::desktopentries

namespace orvel::applicationidentity {
struct Window;
} // namespace orvel::applicationidentity

namespace orvel {

// A running application as the editors offer it: its display name and the desktop entry id
// (without ".desktop") that conditions store.
struct ApplicationEntry {
    QString name;
    QString bundle;
    // The entry's Icon: a theme icon name or a file path; empty when it names none.
    QString icon;

    friend bool operator==(const ApplicationEntry&, const ApplicationEntry&) = default;
};

// What the machine showed at one reading. Lists keep duplicates (two devices with one name).
struct TriggerSystemSnapshot {
    // Display output names.
    QStringList displays;
    std::optional<QString> currentWifiNetwork;
    // Sorted by code point.
    QStringList connectedBluetoothNames;
    // Sorted by code point.
    QStringList mountedVolumeNames;
    // Sorted by name, without regard to case, in the current locale. Only applications a user
    // starts: entries kept out of menus (NoDisplay, such as the desktop portal's backends) are
    // left out.
    QList<ApplicationEntry> runningApplications;
    // The applications installed for the menus, running or not, to name a stored condition's
    // application by; sorted as the running ones.
    QList<ApplicationEntry> installedApplications;
    // The programs running now, named as process conditions match them; sorted by code point,
    // without repeats.
    QStringList runningProcessNames;

    friend bool operator==(const TriggerSystemSnapshot&, const TriggerSystemSnapshot&) = default;
};

// The last reading, and a way to read again. Reading may block (system bus round trips, /proc,
// mount points), so `refresh` reads off the interface thread and `changed` reports the new
// snapshot there. Interface thread only.
class TriggerSystemLists : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual TriggerSystemSnapshot current() const = 0;
    // Starts a new reading; a reading already under way is not doubled.
    virtual void refresh() = 0;

signals:
    // `current()` holds a new, different snapshot.
    void changed();
};

// Lists set by hand, for tests and previews; `refresh` reads nothing.
class FixedTriggerSystemLists final : public TriggerSystemLists {
    Q_OBJECT
public:
    explicit FixedTriggerSystemLists(TriggerSystemSnapshot snapshot = {},
                                     QObject* parent = nullptr);

    [[nodiscard]] TriggerSystemSnapshot current() const override;
    void refresh() override;
    // Replaces the snapshot and reports it like a finished reading.
    void set(TriggerSystemSnapshot snapshot);
    [[nodiscard]] int refreshes() const { return m_refreshes; }

private:
    TriggerSystemSnapshot m_snapshot;
    int m_refreshes = 0;
};

// The readers behind the desktop lists; each runs on a worker thread. An empty reader gives an
// empty list (or no network).
struct TriggerSystemReaders {
    std::function<QStringList()> displays;
    std::function<std::optional<QString>()> currentWifiNetwork;
    std::function<QStringList()> connectedBluetoothNames;
    std::function<QStringList()> mountedVolumeNames;
    std::function<QList<ApplicationEntry>()> runningApplications;
    std::function<QStringList()> runningProcessNames;
    std::function<QList<ApplicationEntry>()> installedApplications;
};

// Runs every reader once and puts the lists in the order the editors show them.
[[nodiscard]] TriggerSystemSnapshot readTriggerSystemSnapshot(const TriggerSystemReaders& readers);

// The names of the mounted volumes a user would recognise: mounted, ready, not a pseudo or
// system file system, and with a name (its label, else the last part of its mount point).
[[nodiscard]] QStringList mountedVolumeNames();

// The running applications, one entry per application, named after their desktop entries and
// identified as keep-awake triggers identify them: by a window naming the entry, the process's
// sandbox or launch scope, or else its whole command line, so a program run by an interpreter
// is its own entry and not the interpreter's. Entries kept out of menus (NoDisplay: services
// such as the desktop portal's backends, which all call themselves "Portal") are no application
// a user starts and are left out. `windows` are the display's top-level windows.
[[nodiscard]] QList<ApplicationEntry>
runningDesktopApplications(const desktopentries::XdgDirectories& directories,
                           const QString& procRoot,
                           const QList<applicationidentity::Window>& windows);
// The same for this desktop: its folders, /proc and the windows on $DISPLAY.
[[nodiscard]] QList<ApplicationEntry> runningDesktopApplications();

// The names, as process conditions match them, of the programs the user `owner` runs under
// `procRoot`: kernel threads and other users' processes are left out, since a trigger waits
// for something the user starts. Not sorted; may repeat.
[[nodiscard]] QStringList userProcessNames(const QString& procRoot, uint owner);

// The applications installed for the desktop's menus: entries in the data folders' applications
// folders that may be launched and are not kept out of menus (NoDisplay), one per desktop id
// (the first folder holding an id wins), with their names and icons, sorted by name without
// regard to case. `directories` are the folders to search.
[[nodiscard]] QList<ApplicationEntry>
installedDesktopApplications(const desktopentries::XdgDirectories& directories);
[[nodiscard]] QList<ApplicationEntry> installedDesktopApplications();

// Lists read by `readers` on a worker thread.
class ReadingTriggerSystemLists final : public TriggerSystemLists {
    Q_OBJECT
public:
    explicit ReadingTriggerSystemLists(TriggerSystemReaders readers, QObject* parent = nullptr);

    [[nodiscard]] TriggerSystemSnapshot current() const override { return m_snapshot; }
    void refresh() override;

private:
    TriggerSystemReaders m_readers;
    TriggerSystemSnapshot m_snapshot;
    bool m_reading = false;
    bool m_readAgain = false;
    // Reads on the pool and hands the lists to the application's event loop while this lives.
    QtScheduler m_interfaceThread;
    BackgroundRunner m_background{m_interfaceThread};
};

} // namespace orvel

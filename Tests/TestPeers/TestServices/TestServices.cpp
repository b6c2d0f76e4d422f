// Desktop services for tests, run as a process of their own on a private bus (QtDBus blocks when
// a client calls a service living in its own process). Each mode stands in for one service and
// answers and signals as the real one does; a test drives it through the mode's control object,
// org.orvel.TestControl at /org/orvel/TestControl/<mode, '-' written '_'>, reached at the
// process's unique bus name (printed on start).
//
//   OrvelTestServices [--bus <address>] --mode <name>[=<options>] [--mode ...]
//
//   notifications[=inhibited|no-inhibited-property]   org.freedesktop.Notifications
//   screen-saver[=active]                              org.freedesktop.ScreenSaver (lock, inhibit)
//   logind[=locked]                                    org.freedesktop.login1 (manager with its
//                                                      inhibitor pipes, session)
//   timedate1                                          org.freedesktop.timedate1
//   status-notifier-watcher[=no-host]                  org.kde.StatusNotifierWatcher and a tray
//   secret-service[=locked,dismiss-prompts]          org.freedesktop.secrets (one collection)
//   hold=<file path>                                   keeps the file open (needs no bus)
//   upower                                             org.freedesktop.UPower (display device,
//                                                      devices added and changed by control)
//   geoclue[=deny|silent]                              org.freedesktop.GeoClue2 (one client
//                                                      whose Start reports a fix in Istanbul;
//                                                      deny: the agent refuses; silent: no fix)
//   udisks2=<block device names>[,busy]                org.freedesktop.UDisks2 (resolving,
//                                                      unmounting, deleting loop devices)
//   systemd[=enabled|missing][,deny]                  org.freedesktop.systemd1 (unit file states,
//                                                      enabling and starting units; polkit's
//                                                      answer: calls that change the system
//                                                      without interactive authorisation are
//                                                      refused, and all of them with deny)
//   network-manager[=<ssid>]                           org.freedesktop.NetworkManager (a wired
//                                                      and a Wi-Fi device; SetWifi)
//   bluez[=deny,refuse-connect]                        org.bluez (object manager with its
//                                                      signals, devices' Connect and Disconnect,
//                                                      batteries; SetDevice, SetDeviceProperties,
//                                                      SetBattery, RemoveDevice, Calls)
//   mpris-player[=<name>]                              org.mpris.MediaPlayer2.<name> (testplayer
//                                                      by default): one MPRIS player, metadata
//                                                      as set; SetMetadata, SetPlaybackStatus,
//                                                      SetPosition, SetRefusing, Commands
//   file-manager[=failing]                             org.freedesktop.FileManager1 (ShowItems
//                                                      recorded; ShownItems)
//   idle-monitor                                       org.gnome.Mutter.IdleMonitor (the idle
//                                                      time SetIdleMilliseconds sets)
//   screenshot-portal                                  org.freedesktop.portal.Desktop's
//                                                      Screenshot: each request answered on its
//                                                      Request object as SetAnswer says (response
//                                                      2 until then), or held while SetHeld(true)
//                                                      until ReleaseHeld; Requests, Handles
//   kglobalaccel[=refusing]                            org.kde.kglobalaccel (KDE's shortcut
//                                                      service: doRegister, setShortcut, which
//                                                      gives a key another component holds
//                                                      (TakeElsewhere) to nobody, unregister;
//                                                      Press sends a component's pressed signal;
//                                                      Shortcuts; refusing: setShortcut fails)
//   global-shortcuts[=cancel]                          org.freedesktop.portal.Desktop with the
//                                                      GlobalShortcuts portal (CreateSession,
//                                                      BindShortcuts answered through Request
//                                                      signals; cancel: the user cancels the
//                                                      bind; Refuse leaves an id unbound; Bound,
//                                                      Press sends Activated)
//
// Once every mode is up and every service name is owned it prints "ready <unique name>" (or
// "ready" without a bus) on its own line.
//
// Adding a mode: write one file here with a class derived from Mode (Mode.h: its constructor
// exports the service's objects on the bus; its public slots are the control methods;
// serviceNames() lists the names it owns) and the function that makes it, declare the function
// in Modes.h, add one line to the `modes` table below and the file to
// Tests/TestPeers/CMakeLists.txt.

#include "Modes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Present in every process: things no single mode owns.
class ProcessControl final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    explicit ProcessControl(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

public slots:
    // Gives up a well-known name, as a service does when it quits.
    void ReleaseName(const QString& name) { m_bus.unregisterService(name); }

private:
    QDBusConnection m_bus;
};

using ModeFactory = std::unique_ptr<Mode> (*)(QDBusConnection, QStringList);

struct ModeEntry {
    const char* name;
    ModeFactory make;
};

// Every mode, by the name given to --mode.
const ModeEntry modes[] = {
    {"notifications", makeNotificationsMode},
    {"screen-saver", makeScreenSaverMode},
    {"logind", makeLogindMode},
    {"timedate1", makeTimedateMode},
    {"status-notifier-watcher", makeStatusNotifierWatcherMode},
    {"secret-service", makeSecretServiceMode},
    {"hold", makeHoldMode},
    {"upower", makeUPowerMode},
    {"geoclue", makeGeoClueMode},
    {"udisks2", makeUDisksMode},
    {"systemd", makeSystemdMode},
    {"network-manager", makeNetworkManagerMode},
    {"bluez", makeBlueZMode},
    {"mpris-player", makeMprisPlayerMode},
    {"file-manager", makeFileManagerMode},
    {"idle-monitor", makeIdleMonitorMode},
    {"screenshot-portal", makeScreenshotPortalMode},
    {"kglobalaccel", makeGlobalAccelMode},
    {"global-shortcuts", makeGlobalShortcutsMode},
};

int fail(const QString& message) {
    std::fprintf(stderr, "OrvelTestServices: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QString address;
    QList<std::pair<QString, QStringList>> requested;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (index + 1 >= arguments.size()) {
            return fail(QStringLiteral("%1 needs a value").arg(argument));
        }
        const QString value = arguments.at(++index);
        if (argument == QStringLiteral("--bus")) {
            address = value;
        } else if (argument == QStringLiteral("--mode")) {
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            requested.append(
                {value.left(equals),
                 equals < 0 ? QStringList() : value.mid(equals + 1).split(QLatin1Char(','))});
        } else {
            return fail(QStringLiteral("unknown argument %1").arg(argument));
        }
    }
    if (requested.isEmpty()) {
        return fail(QStringLiteral("usage: [--bus <address>] --mode <name>[=<options>] ..."));
    }

    QDBusConnection bus(QString{});
    if (!address.isEmpty()) {
        bus = QDBusConnection::connectToBus(address, QStringLiteral("services"));
        if (!bus.isConnected()) {
            return fail(QStringLiteral("cannot connect to %1").arg(address));
        }
    }

    std::vector<std::unique_ptr<Mode>> running;
    for (const auto& [name, options] : requested) {
        const auto entry = std::find_if(std::begin(modes), std::end(modes), [&](const auto& mode) {
            return name == QLatin1String(mode.name);
        });
        if (entry == std::end(modes)) {
            return fail(QStringLiteral("unknown mode %1").arg(name));
        }
        auto mode = entry->make(bus, options);
        if (mode->needsBus() && !bus.isConnected()) {
            return fail(QStringLiteral("mode %1 needs --bus").arg(name));
        }
        if (!mode->error().isEmpty()) {
            return fail(QStringLiteral("%1: %2").arg(name, mode->error()));
        }
        if (bus.isConnected()) {
            QString controlPath = QStringLiteral("/org/orvel/TestControl/") + name;
            controlPath.replace(QLatin1Char('-'), QLatin1Char('_'));
            bus.registerObject(controlPath, mode.get(), QDBusConnection::ExportAllSlots);
        }
        running.push_back(std::move(mode));
    }

    ProcessControl processControl(bus);
    if (!bus.isConnected()) {
        std::printf("ready\n");
        std::fflush(stdout);
        return application.exec();
    }
    bus.registerObject(QStringLiteral("/org/orvel/TestControl"), &processControl,
                       QDBusConnection::ExportAllSlots);
    // The service names last: a client that sees a name may use every object behind it.
    for (const auto& mode : running) {
        for (const QString& name : mode->serviceNames()) {
            if (!bus.registerService(name)) {
                return fail(
                    QStringLiteral("cannot own %1: %2").arg(name, bus.lastError().message()));
            }
        }
    }
    std::printf("ready %s\n", qPrintable(bus.baseService()));
    std::fflush(stdout);
    return application.exec();
}

#include "TestServices.moc"

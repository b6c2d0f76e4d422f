/*
 * Supplies factories for the Focus and Bluetooth modules and for a source that turns download
 * events into notch activities. Each factory only captures its settings; the objects are made when
 * the coordinator calls it with a context. The Focus module's settings action picks its program
 * through the command lookup, which takes the installed check as a parameter and so does not
 * depend on the machine.
 */
#include "OrvelUI/Notch/DeviceModules.h"

#include "NotchModules/BluetoothModule.h"
#include "NotchModules/DownloadsWatcher.h"
#include "NotchModules/FocusModule.h"
#include "Platform/Bluetooth/FreedesktopBluetoothCenter.h"

#include <QDBusConnection>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace orvel {

namespace {

// The watcher publishing into the centre it was started with, for as long as that centre lives.
class DownloadsActivitySource final : public NotchActivitySource {
public:
    DownloadsActivitySource(std::optional<QString> directory, std::function<Date()> now)
        : m_watcher(std::move(directory), std::move(now)) {}

    void start(NotchActivityCenter& activities) override {
        // The callbacks stay in the watcher after this call, so they hold a guarded pointer that
        // turns null when the centre is destroyed; a plain reference would dangle.
        QPointer<NotchActivityCenter> center(&activities);
        m_watcher.onActivity = [center](const NotchActivity& activity) {
            if (center) {
                center->publish(activity);
            }
        };
        m_watcher.onFinished = [center](const QString& id) {
            if (center) {
                center->withdraw(id);
            }
        };
        // Starting comes last so that both callbacks are in place for the first event.
        m_watcher.start();
    }
    void stop() override { m_watcher.stop(); }

private:
    DownloadsWatcher m_watcher;
};

} // namespace

std::optional<std::pair<QString, QStringList>>
notificationSettingsCommand(const std::function<bool(const QString& program)>& isInstalled) {
    // Order decides, as the first installed program wins: with both systemsettings and
    // xfce4-notifyd-config present, systemsettings is returned with its argument.
    const std::pair<QString, QStringList> candidates[] = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
        {QStringLiteral("xfce4-notifyd-config"), {}},
    };
    for (const auto& candidate : candidates) {
        if (isInstalled(candidate.first)) {
            return candidate;
        }
    }
    return std::nullopt;
}

NotchModuleFactory focusModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        auto module = std::make_unique<FocusModule>(FocusModule::systemProbe(), context.scheduler);
        module->setOpenFocusSettings([] {
            // The lookup runs on each use of the action, so a program installed while the
            // application runs is found.
            const auto command = notificationSettingsCommand([](const QString& program) {
                return !QStandardPaths::findExecutable(program).isEmpty();
            });
            // Nothing to open is nothing to report.
            if (command) {
                // The program is started detached, so it keeps running when this application
                // quits.
                QProcess::startDetached(command->first, command->second);
            }
        });
        return module;
    };
}

NotchModuleFactory bluetoothModuleFactory() {
    return [](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        return std::make_unique<BluetoothModule>(
            std::make_shared<FreedesktopBluetoothCenter>(QDBusConnection::systemBus()),
            context.scheduler);
    };
}

NotchActivitySourceFactory downloadsWatcherFactory(std::optional<QString> directory) {
    return [directory](NotchModuleContext& context) -> std::unique_ptr<NotchActivitySource> {
        // The default folder is resolved when the source is made, not when the factory is.
        return std::make_unique<DownloadsActivitySource>(
            directory ? directory : DownloadsWatcher::defaultDirectory(), context.now);
    };
}

} // namespace orvel

#pragma once

#include "App/SoftwareUpdateFramework.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/QtScheduler.h"
#include "SettingsUI/SoftwareUpdating.h"

#include <QMetaObject>

#include <functional>

namespace orvel {

// The settings window's update check over the update framework: mirrors whether a check may
// start, starts one after bringing the application forward, and reports every aborted check
// except the one the framework marks as not to be reported (code 1001) as the usage event
// "update_check_failed". Interface thread only, except `updaterDidAbort`.
class AppSoftwareUpdater final : public SoftwareUpdating, public UpdaterDelegate {
    Q_OBJECT

public:
    // `activateApplication` brings the application to the front before a check.
    explicit AppSoftwareUpdater(std::function<void()> activateApplication = {},
                                QObject* parent = nullptr);
    ~AppSoftwareUpdater() override;

    // Copies the updater's flag, then follows it: each report of the updater re-reads the flag
    // on the interface thread while the adapter lives. Replaces an earlier attachment.
    void attach(UpdaterController& controller);
    [[nodiscard]] UpdaterController* controller() const { return m_controller; }

    [[nodiscard]] bool canCheckForUpdates() const override { return m_canCheckForUpdates; }
    // Activates the application, then asks the controller (when attached); the framework
    // decides whether a check really starts.
    void checkForUpdates() override;

    void updaterDidAbort(Updater& updater, const UpdateAbortError& error) override;

    // The code of an abort that is not reported.
    static constexpr qint64 unreportedAbortCode = 1001;

private:
    void setCanCheckForUpdates(bool value);
    void refreshFromUpdater();

    bool m_canCheckForUpdates = false;
    UpdaterController* m_controller = nullptr;
    QMetaObject::Connection m_observation;
    // Hands the updater's reports to the application's event loop while this lives.
    QtScheduler m_interfaceThread;
    BackgroundRunner m_lifetime{m_interfaceThread};
    std::function<void()> m_activateApplication;
};

} // namespace orvel

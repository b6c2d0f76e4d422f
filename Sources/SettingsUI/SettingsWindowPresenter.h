#pragma once

#include "SettingsUI/TriggerSystemLists.h"
#include "SubsystemSeams/SettingsWindowSeam.h"

#include <QPointer>

#include <functional>

namespace orvel {

class OnboardingView;
class SettingsWindow;
class UserDefaults;

// Shows the settings window and the first-run window for the app coordinator. The settings
// window is made when it is opened and kept while it is open (opening it again brings it to the
// front); closing it discards it, so the next opening starts from the first tab with the current
// content. The first-run window is closed once it is finished; closing it earlier abandons it.
class SettingsWindowPresenter final : public SettingsWindowSeam {
public:
    // `standardDefaults` (where the language override goes) outlives the presenter. `relaunch`
    // restarts the application (the application passes AppRelaunch::now). `triggerReaders` read
    // what the keep-awake editors offer (the application passes the desktop's).
    SettingsWindowPresenter(UserDefaults& standardDefaults, std::function<void()> relaunch,
                            TriggerSystemReaders triggerReaders);
    // Closes both windows.
    ~SettingsWindowPresenter() override;
    SettingsWindowPresenter(const SettingsWindowPresenter&) = delete;
    SettingsWindowPresenter& operator=(const SettingsWindowPresenter&) = delete;

    void showSettings(SettingsWindowContent content) override;
    void showOnboarding(OnboardingContent content) override;

    // The open windows, or null.
    [[nodiscard]] SettingsWindow* settingsWindow() const;
    [[nodiscard]] OnboardingView* onboardingWindow() const;

private:
    UserDefaults& m_standardDefaults;
    std::function<void()> m_relaunch;
    TriggerSystemReaders m_triggerReaders;
    QPointer<SettingsWindow> m_settings;
    QPointer<OnboardingView> m_onboarding;
};

} // namespace orvel

/*
 * Opens, reuses and destroys the settings window and the first-run window. Both are held through
 * guarded pointers and delete themselves on closing, so a pointer turns null by itself once its
 * window is gone. A show request first checks the stores it was given, then raises an existing
 * window or builds one, centres it and brings it to the front.
 */
#include "SettingsUI/SettingsWindowPresenter.h"

#include "OrvelBase/Logging.h"
#include "SettingsUI/OnboardingView.h"
#include "SettingsUI/SettingsWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvel {

namespace {

// Centres within the area left free by panels. In a free area of 1920 by 1040 at the origin, a
// frame of 760 by 500 goes to (580, 270). Without a screen the window stays where it is.
void centerOnScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

SettingsWindowPresenter::SettingsWindowPresenter(UserDefaults& standardDefaults,
                                                 std::function<void()> relaunch,
                                                 TriggerSystemReaders triggerReaders)
    : m_standardDefaults(standardDefaults)
    , m_relaunch(std::move(relaunch))
    , m_triggerReaders(std::move(triggerReaders)) {}

SettingsWindowPresenter::~SettingsWindowPresenter() {
    // Closing, not only deleting: an unfinished first run counts as abandoned.
    if (m_onboarding) {
        m_onboarding->close();
        // Closing a window that deletes itself merely schedules the deletion. It is deleted here
        // at once because its finish callback holds this presenter.
        delete m_onboarding;
    }
    delete m_settings;
}

SettingsWindow* SettingsWindowPresenter::settingsWindow() const {
    return m_settings;
}

OnboardingView* SettingsWindowPresenter::onboardingWindow() const {
    return m_onboarding;
}

void SettingsWindowPresenter::showSettings(SettingsWindowContent content) {
    // The window dereferences both stores, so a content lacking either one is refused before
    // anything is built.
    if (content.store == nullptr || content.calendarStore == nullptr) {
        qCWarning(lcSettings) << "ayarlar penceresi açılamadı: ayar deposu yok";
        return;
    }
    // An open window keeps the content it was made with; the new content is dropped and onAppear
    // is not called again.
    if (m_settings && m_settings->isVisible()) {
        bringToFront(m_settings);
        return;
    }
    // Removes a window that is hidden or still waiting for its deferred deletion. Deleting a null
    // pointer does nothing.
    delete m_settings;
    // The content is copied, not moved, since onAppear is read from it below. The relaunch
    // function and the readers are copied as well, so the next opening still has them.
    auto* window = new SettingsWindow(content, m_standardDefaults, m_relaunch, m_triggerReaders);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_settings = window;
    centerOnScreen(window);
    bringToFront(window);
    if (content.onAppear) {
        content.onAppear();
    }
}

void SettingsWindowPresenter::showOnboarding(OnboardingContent content) {
    if (content.store == nullptr || content.calendarStore == nullptr) {
        qCWarning(lcSettings) << "karşılama penceresi açılamadı: ayar deposu yok";
        return;
    }
    // An existing first-run window is raised as it stands, and the new content is dropped.
    if (m_onboarding) {
        bringToFront(m_onboarding);
        return;
    }
    // Finishing records the first run as done (the content's callback), then the window goes.
    auto* window = new OnboardingView(
        *content.store, *content.calendarStore, std::move(content.onRequestCalendarAccess),
        std::move(content.onRequestNotifications), [this, onFinish = std::move(content.onFinish)] {
            if (onFinish) {
                onFinish();
            }
            // Looked up again after the callback, which may itself have got rid of the window.
            if (m_onboarding) {
                m_onboarding->close();
            }
        });
    window->setTrayMissing(std::move(content.trayMissing));
    m_onboarding = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    centerOnScreen(window);
    bringToFront(window);
}

} // namespace orvel

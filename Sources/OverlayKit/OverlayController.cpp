#include "OverlayKit/OverlayController.h"

#include "OrvelBase/Logging.h"
#include "OverlayKit/OverlayFocusProbe.h"
#include "OverlayKit/OverlayPanel.h"
#include "OverlayKit/OverlayView.h"
#include "Platform/Screens/ScreenList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace orvel {

OverlayController::OverlayController(Scheduler& scheduler, std::function<Date()> now,
                                     const ScreenList& screens,
                                     std::unique_ptr<OverlayFocusProbe> focus, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_screens(screens)
    , m_focus(focus ? std::move(focus) : systemOverlayFocusProbe()) {}

OverlayController::~OverlayController() {
    m_focusCheck.cancel();
    m_clickCheck.cancel();
    disconnect(m_focusFollow);
    m_keyMonitor.stop();
    for (OverlayPanel* panel : std::as_const(m_panels)) {
        if (OverlayView* view = viewOf(panel)) {
            view->deactivate();
        }
        delete panel;
    }
}

OverlayView* OverlayController::viewOf(const OverlayPanel* panel) const {
    return panel != nullptr ? qobject_cast<OverlayView*>(panel->contentView()) : nullptr;
}

void OverlayController::show(const OverlayContent& content, const OverlayReadiness& readiness,
                             ActionHandler onAction) {
    hide();

    QList<QScreen*> screens;
    if (m_primaryScreenOnly) {
        if (QScreen* primary = m_screens.primaryPlatformScreen()) {
            screens.append(primary);
        }
    } else {
        screens = m_screens.platformScreens();
    }

    // Where the keys can be read without the input focus, no panel takes it (until the user
    // clicks one): the user keeps typing in the window they were in. Elsewhere the first panel
    // takes the keyboard.
    const bool keepsFocus = m_focus->readsKeysWithoutFocus();
    for (QScreen* screen : std::as_const(screens)) {
        if (screen == nullptr) {
            continue;
        }
        auto* panel = new OverlayPanel(screen);
        auto* view = new OverlayView(content, readiness, m_scrimOpacity, m_armingDelay, onAction,
                                     m_scheduler, m_now);
        panel->setContentView(view);
        connect(panel, &OverlayPanel::keyboardAsked, this, [this, panel] {
            m_clickCheck.cancel();
            m_clickCheck =
                m_scheduler.after(focusCheckDelay, [this, panel] { checkClickedFocus(panel); });
        });
        panel->present(!keepsFocus && m_panels.isEmpty());
        m_panels.append(panel);
    }

    if (m_panels.isEmpty()) {
        // Nothing covers the screens, so nothing may answer for the user either.
        qCWarning(lcOverlay, "overlay gösterilemedi: ekran yok");
        return;
    }
    // Some platforms hand the keyboard to every window that appears; it belongs to the first.
    if (!keepsFocus && m_panels.size() > 1) {
        m_panels.constFirst()->activateWindow();
    }
    m_keyMonitor.start(
        [this, primaryAction = content.primaryAction, onAction = std::move(onAction)](
            OverlayKey key) { handleKey(key, primaryAction, onAction); },
        [this](const QWidget* window) {
            return std::any_of(m_panels.cbegin(), m_panels.cend(),
                               [window](const OverlayPanel* panel) { return panel == window; });
        });
    qCInfo(lcOverlay, "overlay gösterildi: %ld ekran", static_cast<long>(m_panels.size()));
    if (keepsFocus) {
        // Asked for is not given: some window managers hand the keyboard to every window that
        // appears. The promise waits until it is checked.
        m_focusCheck = m_scheduler.after(focusCheckDelay, [this] { checkFocus(); });
    }
}

void OverlayController::checkFocus() {
    const bool kept =
        std::none_of(m_panels.cbegin(), m_panels.cend(), [this](const OverlayPanel* panel) {
            return !panel->wasGivenKeyboard() && m_focus->keyboardIsIn({panel});
        });
    if (!kept) {
        qCInfo(lcOverlay, "overlay: pencere yöneticisi klavyeyi overlay'e verdi");
    }
    promiseKeptFocus(kept);
    if (kept && !m_focusFollow) {
        // A window manager that hands the keyboard over later takes the promise back with it.
        m_focusFollow = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                                [this](QWindow*) { checkFocus(); });
    }
}

void OverlayController::checkClickedFocus(const OverlayPanel* panel) {
    if (!m_panels.contains(panel)) {
        return;
    }
    const bool given = m_focus->keyboardIsIn({panel});
    if (!given) {
        qCInfo(lcOverlay, "overlay: masaüstü tıklamadan sonra da klavyeyi vermedi");
    }
    // The hint stays wherever the key works: an X server's grab brings Escape without the
    // keyboard.
    const bool escapeWorks = given || m_focus->readsEscapeAnywhere();
    for (const OverlayPanel* each : std::as_const(m_panels)) {
        if (OverlayView* view = viewOf(each)) {
            view->setShowsKeyHints(escapeWorks);
        }
    }
}

void OverlayController::promiseKeptFocus(bool kept) {
    for (const OverlayPanel* panel : std::as_const(m_panels)) {
        if (OverlayView* view = viewOf(panel)) {
            view->setKeepsKeyboardFocus(kept);
        }
    }
}

void OverlayController::setReadiness(const OverlayReadiness& readiness) {
    for (const OverlayPanel* panel : std::as_const(m_panels)) {
        if (OverlayView* view = viewOf(panel)) {
            view->setReadiness(readiness);
        }
    }
}

void OverlayController::handleKey(OverlayKey key, const OverlayAction& primaryAction,
                                  const ActionHandler& onAction) const {
    if (!onAction) {
        return;
    }
    switch (key) {
    case OverlayKey::escape:
        onAction(OverlayAction::dismiss());
        return;
    case OverlayKey::returnKey:
    case OverlayKey::space: {
        const DetectedLink* link = primaryAction.joinLink();
        // Until the overlay has armed, a key meant for another window must not join a meeting.
        const OverlayView* keyView = m_panels.isEmpty() ? nullptr : viewOf(m_panels.constFirst());
        if (link != nullptr && keyView != nullptr && keyView->isArmed()) {
            onAction(OverlayAction::join(*link));
        }
        return;
    }
    }
}

void OverlayController::hide() {
    m_focusCheck.cancel();
    m_clickCheck.cancel();
    disconnect(m_focusFollow);
    m_focusFollow = {};
    m_keyMonitor.stop();
    const QList<OverlayPanel*> panels = std::exchange(m_panels, {});
    for (OverlayPanel* panel : panels) {
        if (OverlayView* view = viewOf(panel)) {
            view->deactivate();
        }
        panel->orderOut();
        panel->setContentView(nullptr);
        // Later, not now: hide() may run inside a handler called from one of these widgets.
        panel->deleteLater();
    }
}

} // namespace orvel

#pragma once

#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OverlayKit/OverlayContent.h"
#include "OverlayKit/OverlayFocusProbe.h"
#include "OverlayKit/OverlayKeyMonitor.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace orvel {

class OverlayPanel;
class ScreenList;
class OverlayView;
class Scheduler;

// Puts the takeover on the screens: one panel per screen (or on the main screen only), each
// hosting an overlay view, and while it is up reads Escape, Return and Space from the keyboard.
// Every button press and key answer goes to the handler given to `show` as an OverlayAction.
// Main thread only.
class OverlayController final : public QObject {
    Q_OBJECT
public:
    using ActionHandler = std::function<void(const OverlayAction&)>;

    // How long after showing the keyboard's whereabouts are checked: within it the window
    // manager has mapped the panels and, if it does, handed one of them the keyboard.
    static constexpr TimeInterval focusCheckDelay = 0.5;

    // `scheduler` runs each view's arming and countdown, `now` is the clock the countdown
    // reads; `screens` are the screens to cover; `focus` tells where the keyboard is (the
    // running desktop's when null).
    OverlayController(Scheduler& scheduler, std::function<Date()> now, const ScreenList& screens,
                      std::unique_ptr<OverlayFocusProbe> focus = nullptr,
                      QObject* parent = nullptr);
    // Takes down what is shown.
    ~OverlayController() override;

    // Options read at the next `show`.
    [[nodiscard]] double scrimOpacity() const { return m_scrimOpacity; }
    void setScrimOpacity(double opacity) { m_scrimOpacity = opacity; }
    [[nodiscard]] double armingDelay() const { return m_armingDelay; }
    void setArmingDelay(double seconds) { m_armingDelay = seconds; }
    [[nodiscard]] bool primaryScreenOnly() const { return m_primaryScreenOnly; }
    void setPrimaryScreenOnly(bool primaryOnly) { m_primaryScreenOnly = primaryOnly; }

    // Replaces whatever is shown with a fresh overlay of `content`; each view starts a new
    // arming. Escape answers `dismiss`; Return and Space answer `join` when the primary action
    // is a join and the overlay is armed, and nothing otherwise. Where the keys are read without
    // the focus, Return and Space count only once the user has clicked the overlay (which then
    // takes the focus): typed into another window, they stay that window's. When no panel could be
    // made (no screen), nothing is shown and no key is read. The views say that the focus was
    // not taken only once it was checked (focusCheckDelay after showing) that no panel has the
    // keyboard, and stop saying so if one later takes it without the user's click.
    void show(const OverlayContent& content, const OverlayReadiness& readiness,
              ActionHandler onAction);
    // Hands a newer readiness to every view shown; nothing when nothing is shown.
    void setReadiness(const OverlayReadiness& readiness);
    // Stops reading keys and takes every panel off the screen; its views answer nothing more.
    // Safe in either state, also from inside the action handler.
    void hide();
    [[nodiscard]] bool isVisible() const { return !m_panels.isEmpty(); }

    // The panels shown, in screen order; the first takes the keyboard unless the keys are read
    // without the focus (OverlayKeyMonitor::readsKeysWithoutFocus), when none does.
    [[nodiscard]] const QList<OverlayPanel*>& panels() const { return m_panels; }
    [[nodiscard]] OverlayView* viewOf(const OverlayPanel* panel) const;
    [[nodiscard]] const OverlayKeyMonitor& keyMonitor() const { return m_keyMonitor; }

private:
    void handleKey(OverlayKey key, const OverlayAction& primaryAction,
                   const ActionHandler& onAction) const;
    // Shows or withdraws every view's promise that the focus stays where it was.
    void checkFocus();
    // After a click asked for the keyboard: where the desktop still refuses it and Escape is not
    // read without it (a Wayland session), no key reaches the takeover, and its key hints go.
    void checkClickedFocus(const OverlayPanel* panel);
    void promiseKeptFocus(bool kept);

    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    const ScreenList& m_screens;
    QList<OverlayPanel*> m_panels;
    OverlayKeyMonitor m_keyMonitor;
    std::unique_ptr<OverlayFocusProbe> m_focus;
    TaskHandle m_focusCheck;
    TaskHandle m_clickCheck;
    QMetaObject::Connection m_focusFollow;
    double m_scrimOpacity = 0.94;
    double m_armingDelay = 1.2;
    bool m_primaryScreenOnly = false;
};

} // namespace orvel

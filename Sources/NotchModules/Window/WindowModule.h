#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchModules/Window/WindowFocusedView.h"
#include "OrvelBase/Scheduler.h"
#include "WindowKit/WindowPlacement.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// The notch tool that puts the user's window into one of six zones of its screen: a pane of six
// zone tiles reached from the Tools tab, and the one entry through which the window shortcuts
// place windows (also while the module is switched off). While the notch is open the window to
// move is the one that was active when it opened (the notch itself may hold the keyboard by
// then); a window of this process is never moved. A placement that fails is
// kept as the last failure and announced in the band for a few seconds; without trust for
// synthetic input the pane explains why its tiles are off.
class WindowModule : public NotchModule {
    Q_OBJECT

public:
    static constexpr double paneWidth = WindowFocusedView::paneWidth;
    static constexpr double trustedPaneHeight = 140;
    static constexpr double untrustedPaneHeight = 240;
    static constexpr TimeInterval eventDuration = 4;

    // `isTrusted` is asked afresh on every use; empty asks the mover's desktop.
    // `openAccessibilitySettings` is the banner button's; empty does nothing.
    WindowModule(Scheduler& scheduler, WindowMover mover, std::function<bool()> isTrusted = {},
                 std::function<void()> openAccessibilitySettings = {}, QObject* parent = nullptr);
    ~WindowModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override {}
    void deactivate() override {}
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override;
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    void activateTool(NotchController& controller) override;

    // MARK: placing
    // Places the remembered window while the notch is open, else the user's window in front; true
    // on success (or while the window manager still carries the request out). Does not consult
    // the switch.
    bool place(WindowZone zone);
    // What a tile of the pane does: the pane closes first (so the notch lets go of the
    // keyboard and covers nothing), then the window remembered before it closed is placed.
    void placeFromPane(WindowZone zone);

    // MARK: the window the user was in
    // Follows the notch: when the pointer reaches the calm notch and when it opens, the active
    // window is remembered, unless that is one of ours (the remembered one then stays); when it
    // closes the remembered window is let go.
    void followNotch(NotchController& controller);
    // Remembers the active window now, as when the notch opens.
    void rememberActiveWindow();
    void forgetRememberedWindow() { m_remembered.reset(); }
    [[nodiscard]] const std::optional<WindowMover::WindowID>& rememberedWindow() const {
        return m_remembered;
    }
    [[nodiscard]] bool isTrusted() const { return m_isTrusted(); }
    // Whether a Wayland window in front stays where it is (a Wayland session whose desktop lets
    // no application move its windows): the pane says so before a tile is tried.
    [[nodiscard]] bool waylandWindowsStay() const { return m_mover.waylandWindowsStay(); }
    [[nodiscard]] const std::optional<WindowPlacementFailure>& lastFailure() const {
        return m_lastFailure;
    }
    void openAccessibilitySettings() const;

    // The user's snap-on-drag setting, kept for the views; nothing else depends on it.
    [[nodiscard]] bool snapsOnDrag() const { return m_snapsOnDrag; }
    void setSnapsOnDrag(bool snaps);

    // What the pane's close request does (the notch coordinator collapses the notch).
    [[nodiscard]] const std::function<void()>& onClose() const { return m_onClose; }
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

private:
    bool placeWindow(WindowZone zone, std::optional<WindowMover::WindowID> window);
    void setLastFailure(std::optional<WindowPlacementFailure> failure);
    void emitFailureEvent();

    Scheduler& m_scheduler;
    WindowMover m_mover;
    std::function<bool()> m_isTrusted;
    std::function<void()> m_openAccessibilitySettings;
    QString m_displayName;
    std::optional<WindowPlacementFailure> m_lastFailure;
    bool m_snapsOnDrag = false;
    std::function<void()> m_onClose;
    std::optional<WindowMover::WindowID> m_remembered;
    bool m_notchOpen = false;
    // Each failure's take-back, never cancelled: it clears whatever event is pending when it
    // runs, also one a later failure raised.
    std::vector<TaskHandle> m_clears;
};

} // namespace orvel

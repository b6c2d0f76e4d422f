#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/MenuBarText.h"
#include "Platform/StatusItem/StatusItem.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace orvel {

// The pixel sizes the tray icon is drawn at; trays pick the one that fits their panel.
inline constexpr int statusItemIconSizes[] = {16, 22, 24, 32, 48, 64};

// The tray icon: the presentation's symbol, light with a dark rim so that it reads on light and
// dark panels alike; with `countdown` the symbol moves up and the text goes beneath it (for
// trays that draw no label). At 24 pixels and less the symbol is drawn in a simplified shape and
// the countdown in heavy light digits on a dark badge, without a halo. Drawn on the calling
// thread: off the interface thread, as Qt's raster engine may wait for the global thread pool.
[[nodiscard]] QList<QImage> statusItemIconImages(const QString& symbolName,
                                                 const QString& countdown = {});

// The countdown drawn into the icon where the tray shows no label: the leading part of the
// compact remaining time ("12dk", "1sa"), empty when nothing is counted or the style hides the
// countdown.
[[nodiscard]] QString statusItemIconCountdown(const CountdownState& state,
                                              const StatusBarStyle& style);

// The tray icon's images for the last symbol and countdown drawn. The presentation changes every
// minute while a meeting is counted, mostly in its text alone; the icon is drawn again only when
// its symbol or its countdown changes, off the interface thread: until the new images arrive the
// previous ones are shown (none before the first), and `onDrawn` runs on the scheduler's thread
// when they are there. Images still being drawn when the owner goes are dropped.
class StatusItemIcons {
public:
    // When a new drawing's paths are laid out: at once, on the calling thread, or in a later turn
    // of the scheduler's thread. Laid out later, what the caller shows meanwhile with the previous
    // images (the tray's label, the countdown itself) goes out first: the first layout on a
    // thread loads that thread's font faces, several milliseconds at the launch.
    enum class Layout { now, nextTurn };

    // `executor` is a thread of Qt's global pool when empty, where the drawing's fills are not
    // cut into slices for other threads.
    StatusItemIcons(Scheduler& scheduler, std::function<void()> onDrawn,
                    BackgroundExecutor executor = {}, Layout layout = Layout::now);

    // The images last drawn; starts drawing those for `symbolName` and `countdown` unless they
    // are the ones drawn or being drawn. Never waits for the drawing.
    [[nodiscard]] QList<QImage> images(const QString& symbolName, const QString& countdown);
    // How many times drawn images arrived.
    [[nodiscard]] int drawings() const { return m_drawings; }

private:
    void draw(const std::pair<QString, QString>& wanted);

    Scheduler& m_scheduler;
    Layout m_layout;
    std::function<void()> m_onDrawn;
    std::optional<std::pair<QString, QString>> m_drawn;
    // What is being drawn, while it is.
    std::optional<std::pair<QString, QString>> m_asked;
    QList<QImage> m_images;
    int m_drawings = 0;
    BackgroundRunner m_runner;
    // The layout waiting for its turn (Layout::nextTurn); cancelled by a newer wish and with the
    // owner.
    TaskHandle m_pendingLayout;
};

// What the tray item shows for a presentation: the text as its label and tool tip, the
// accessible name "Orvel, …", and the icon (with the countdown unless the tray is known to draw
// the label), taken from `icons` when given and drawn on the calling thread otherwise.
[[nodiscard]] StatusItemAppearance statusItemAppearance(const StatusBarPresentation& presentation,
                                                        const QString& iconCountdown,
                                                        bool trayDrawsLabel,
                                                        StatusItemIcons* icons = nullptr);

// The accessible name of the item for a presentation text.
[[nodiscard]] QString statusItemAccessibilityLabel(const QString& text);

} // namespace orvel

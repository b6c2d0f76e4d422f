#include "WindowKit/WindowPlacement.h"

#include "AXKit/AccessibilityTrust.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/WaylandWindows.h"
#include "Platform/Accessibility/WindowFrames.h"
#include "Platform/Screens/ScreenList.h"

#include <cmath>
#include <type_traits>

namespace orvel {

namespace {

const char* const module = "WindowKit";

// Halves away from zero, as the edges of a zone are meant to fall.
double whole(double value) {
    return std::round(value);
}

// Whether `point` lies in `rect`, its left and top edges included and its right and bottom
// edges left to the neighbour, so that a point on a shared edge belongs to one screen only.
bool holds(const QRect& rect, const QPointF& point) {
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y() &&
           point.y() < rect.y() + rect.height();
}

} // namespace

QString message(WindowPlacementFailure failure) {
    switch (failure) {
    case WindowPlacementFailure::notTrusted:
        return localized(module, QStringLiteral("Pencere yerleşimi X11 oturumu ister. Wayland "
                                                "oturumunda Orvel başka uygulamaların "
                                                "pencerelerini taşıyamaz."));
    case WindowPlacementFailure::noFocusedWindow:
        return localized(module,
                         QStringLiteral("Öndeki uygulamanın taşınabilir bir penceresi yok."));
    case WindowPlacementFailure::rejected:
        return localized(module, QStringLiteral("Pencere bu boyutu kabul etmedi."));
    case WindowPlacementFailure::waylandWindow:
        return localized(module, QStringLiteral("Öndeki pencere bir Wayland penceresi. Bu masaüstü "
                                                "Wayland pencerelerini uygulamalara taşıtmaz; "
                                                "yalnızca X11 pencereleri yerleştirilebilir."));
    }
    return {};
}

QRectF windowFrame(WindowZone zone, const QRectF& visibleFrame) {
    const double x = visibleFrame.x();
    const double y = visibleFrame.y();
    const double w = visibleFrame.width();
    const double h = visibleFrame.height();
    switch (zone) {
    case WindowZone::left:
        return {whole(x), whole(y), whole(w * 0.5), whole(h)};
    case WindowZone::right: {
        const double left = whole(x + w * 0.5);
        return {left, whole(y), whole(x + w) - left, whole(h)};
    }
    case WindowZone::top:
        return {whole(x), whole(y), whole(w), whole(h * 0.5)};
    case WindowZone::bottom: {
        const double top = whole(y + h * 0.5);
        return {whole(x), top, whole(w), whole(y + h) - top};
    }
    case WindowZone::full:
        return {whole(x), whole(y), whole(w), whole(h)};
    case WindowZone::center: {
        const double margin = 1.0 - windowCenterRatio;
        return {whole(x + w * margin * 0.5), whole(y + h * margin * 0.5),
                whole(w * windowCenterRatio), whole(h * windowCenterRatio)};
    }
    }
    return visibleFrame;
}

WindowMover::WindowMover(Accessibility& accessibility, WindowFrames& windows,
                         const ScreenList& screens, WaylandWindows* wayland)
    : m_accessibility(&accessibility)
    , m_windows(&windows)
    , m_screens(&screens)
    , m_wayland(wayland) {
    assertInterfaceThread();
}

static_assert(std::is_same_v<WindowMover::WindowID, WindowFrames::WindowID>);

std::optional<WindowMover::WindowID> WindowMover::frontWindow() const {
    return m_windows->frontWindow();
}

bool WindowMover::isOwnWindow(WindowID window) const {
    return m_windows->isOwnWindow(window);
}

std::optional<WindowMover::WindowID> WindowMover::activeUserWindow() const {
    const std::optional<WindowFrames::WindowID> front = m_windows->frontWindow();
    if (!front || m_windows->isOwnWindow(*front)) {
        return std::nullopt;
    }
    return front;
}

std::optional<WindowMover::WindowID> WindowMover::target(std::optional<WindowID> remembered) const {
    // The remembered window only while it is still there: a closed one gives way to the window
    // in front.
    if (remembered && !m_windows->isOwnWindow(*remembered) && m_windows->frame(*remembered)) {
        return remembered;
    }
    return activeUserWindow();
}

bool WindowMover::isTrusted() const {
    return AccessibilityTrust::isTrusted(*m_accessibility);
}

bool WindowMover::waylandWindowsStay() const {
    return m_wayland != nullptr && !m_wayland->canPlace();
}

void WindowMover::placeWaylandWindow(WindowZone zone,
                                     std::function<void(const Placed&)> done) const {
    if (!m_wayland->canPlace()) {
        done(std::unexpected(WindowPlacementFailure::waylandWindow));
        return;
    }
    // The desktop knows where the window is: it takes the target of the screen that holds it.
    QList<WaylandWindows::ScreenTarget> targets;
    const QList<ScreenReport> screens = m_screens->reports();
    const std::optional<qsizetype> main = m_screens->mainScreenIndex();
    for (qsizetype index = 0; index < screens.size(); ++index) {
        const WaylandWindows::ScreenTarget target{
            screens[index].geometry, windowFrame(zone, screens[index].availableGeometry).toRect()};
        // The main screen's first: the one taken when the window's midpoint is on none.
        if (main && *main == index) {
            targets.prepend(target);
        } else {
            targets.append(target);
        }
    }
    if (targets.isEmpty()) {
        done(std::unexpected(WindowPlacementFailure::noFocusedWindow));
        return;
    }
    m_wayland->placeActiveWindow(targets, [done = std::move(done)](std::optional<QRect> frame) {
        if (!frame) {
            done(std::unexpected(WindowPlacementFailure::noFocusedWindow));
            return;
        }
        done(*frame);
    });
}

void WindowMover::place(WindowZone zone, std::optional<WindowID> remembered,
                        std::function<void(const Placed&)> done) const {
    if (!isTrusted()) {
        done(std::unexpected(WindowPlacementFailure::notTrusted));
        return;
    }
    const std::optional<WindowFrames::WindowID> window = target(remembered);
    if (!window && m_wayland != nullptr) {
        placeWaylandWindow(zone, std::move(done));
        return;
    }
    if (!window) {
        done(std::unexpected(WindowPlacementFailure::noFocusedWindow));
        return;
    }

    // The screen that holds the window's midpoint; the main screen when the frame cannot be
    // read or the midpoint lies off every screen.
    const QList<ScreenReport> screens = m_screens->reports();
    std::optional<qsizetype> holder;
    if (const std::optional<QRect> current = m_windows->frame(*window)) {
        const QPointF midpoint(current->x() + current->width() / 2.0,
                               current->y() + current->height() / 2.0);
        for (qsizetype index = 0; index < screens.size(); ++index) {
            if (holds(screens[index].geometry, midpoint)) {
                holder = index;
                break;
            }
        }
    }
    if (!holder) {
        holder = m_screens->mainScreenIndex();
    }
    if (!holder || *holder < 0 || *holder >= screens.size()) {
        done(std::unexpected(WindowPlacementFailure::noFocusedWindow));
        return;
    }

    // The windowing system's coordinates already grow downwards from the top left, so the
    // available geometry needs no flip.
    const QRectF visible = screens[*holder].availableGeometry;
    // Read back only once the window manager has configured the window: read at once, it
    // would still be the frame from before the move.
    WindowFrames* windows = m_windows;
    const WindowFrames::WindowID id = *window;
    windows->requestFrame(id, windowFrame(zone, visible).toRect(),
                          [windows, id, done = std::move(done)] {
                              const std::optional<QRect> after = windows->frame(id);
                              if (!after) {
                                  done(std::unexpected(WindowPlacementFailure::rejected));
                                  return;
                              }
                              done(*after);
                          });
}

} // namespace orvel

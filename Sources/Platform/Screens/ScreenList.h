#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

class QScreen;

namespace orvel {

// A screen as the windowing system reports it: device-independent pixels of the virtual
// desktop, origin at the top left, y growing downwards (QScreen's geometry).
struct ScreenReport {
    // The output's name ("eDP-1", "HDMI-1").
    QString name;
    QRect geometry;
    // The geometry less the panels and docks that reserve room at the edges.
    QRect availableGeometry;
    // Device pixels per device-independent pixel.
    double scale = 1;
    // The band at the top edge that a camera housing keeps out of reach, and the strips beside
    // it; none on Linux screens, only fakes carry them.
    double topSafeAreaInset = 0;
    std::optional<QRect> auxiliaryTopLeftArea;
    std::optional<QRect> auxiliaryTopRightArea;
    // The Qt screen it stands for; null for a fake.
    QPointer<QScreen> screen;
};

// A screen in the screen space that layout code works in: the same units, origin at the bottom
// left of the main screen, y growing upwards, so that a screen's top edge is its frame's maximum
// y. Built from a report by ScreenSpace::describe, the one place where y is flipped.
struct ScreenDescription {
    QString name;
    QRectF frame;
    QRectF visibleFrame;
    double scale = 1;
    double topSafeAreaInset = 0;
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;
    // The display built into the machine (a laptop's panel), known from its output name.
    bool isBuiltIn = false;
    QPointer<QScreen> screen;
};

// Whether an output name belongs to a built-in panel: embedded DisplayPort ("eDP"), LVDS or
// DSI, as the kernel and the X server name them ("eDP-1", "eDP1", "LVDS-1", "DSI-1").
[[nodiscard]] bool isBuiltInOutputName(const QString& name);

// The flip between the windowing system's coordinates and the screen space. y' = H − y (for a
// rectangle, H − y − height), where H is the bottom edge of the main screen: the main screen's
// frame starts at y 0 in the screen space. The flip is its own inverse.
class ScreenSpace final {
public:
    ScreenSpace() = default;
    // The space whose main screen has `mainGeometry` in the windowing system's coordinates.
    [[nodiscard]] static ScreenSpace forMainScreen(const QRect& mainGeometry);

    [[nodiscard]] double flipHeight() const { return m_flipHeight; }
    [[nodiscard]] QRectF flipped(const QRectF& rect) const;
    [[nodiscard]] QPointF flipped(const QPointF& point) const;
    // A rectangle of the screen space as a window geometry of the windowing system: the origin
    // rounded to the nearest pixel, the size up to whole pixels.
    [[nodiscard]] QRect toPlatform(const QRectF& rect) const;

    [[nodiscard]] ScreenDescription describe(const ScreenReport& report) const;

private:
    explicit ScreenSpace(double flipHeight)
        : m_flipHeight(flipHeight) {}
    double m_flipHeight = 0;
};

// The one list of the screens: the takeover covers them, the notch picks its host among them.
// The system's screens by default; tests hand in their own (InProcessScreenList). Main thread
// only.
class ScreenList {
public:
    virtual ~ScreenList() = default;

    // Every screen, in the system's order.
    [[nodiscard]] virtual QList<ScreenReport> reports() const = 0;
    // The index of the main screen in `reports()`; none without screens.
    [[nodiscard]] virtual std::optional<qsizetype> mainScreenIndex() const = 0;
    // Where the pointer is, in the windowing system's coordinates.
    [[nodiscard]] virtual QPoint pointerPosition() const = 0;

    // The flip of this list: from its main screen (the identity's flip height 0 without one).
    [[nodiscard]] ScreenSpace space() const;
    // Every screen in the screen space, in the system's order.
    [[nodiscard]] QList<ScreenDescription> screens() const;
    [[nodiscard]] std::optional<ScreenDescription> mainScreen() const;
    // The pointer in the screen space.
    [[nodiscard]] QPointF pointerLocation() const;
    // The Qt screens (fakes left out), in the system's order, and the main one (or nullptr).
    [[nodiscard]] QList<QScreen*> platformScreens() const;
    [[nodiscard]] QScreen* primaryPlatformScreen() const;

    // The application's screens (QtScreenList).
    [[nodiscard]] static const ScreenList& system();
};

} // namespace orvel

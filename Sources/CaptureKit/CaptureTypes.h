#pragma once

#include "OrvelBase/Date.h"
#include "Platform/ScreenCapture/ScreenCaptureService.h"

#include <QHashFunctions>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>

namespace orvel {

class Calendar;

// What to capture: an area (points, in the screen space the selection overlay reports: origin at
// the bottom left of the main screen, y upwards), a whole display, or one window.
struct CaptureTarget {
    enum class Kind { area, screen, window };
    Kind kind = Kind::area;
    QRectF rect;
    std::uint32_t id = 0;

    [[nodiscard]] static CaptureTarget area(const QRectF& rect) { return {Kind::area, rect, 0}; }
    [[nodiscard]] static CaptureTarget screen(DisplayID displayID) {
        return {Kind::screen, {}, displayID};
    }
    [[nodiscard]] static CaptureTarget window(CaptureWindowID id) { return {Kind::window, {}, id}; }

    friend bool operator==(const CaptureTarget&, const CaptureTarget&) = default;
};

[[nodiscard]] size_t qHash(const CaptureTarget& target, size_t seed = 0);

// Why a capture failed; `message` is the user's text.
struct CaptureFailure {
    enum class Kind { notAuthorized, cancelled, noDisplay, system };
    Kind kind = Kind::system;
    // What went wrong, for `system` only.
    QString detail;

    [[nodiscard]] static CaptureFailure notAuthorized() { return {Kind::notAuthorized, {}}; }
    [[nodiscard]] static CaptureFailure cancelled() { return {Kind::cancelled, {}}; }
    [[nodiscard]] static CaptureFailure noDisplay() { return {Kind::noDisplay, {}}; }
    [[nodiscard]] static CaptureFailure system(QString detail) {
        return {Kind::system, std::move(detail)};
    }

    // Looked up in the current language each time.
    [[nodiscard]] QString message() const;

    friend bool operator==(const CaptureFailure&, const CaptureFailure&) = default;
};

[[nodiscard]] size_t qHash(const CaptureFailure& failure, size_t seed = 0);

// "Ekran 2025-03-07 09.05.03.png": the localized word, then the date and time of `at` in the
// calendar's time zone; a year below 1000 is padded to four digits, the rest to two.
[[nodiscard]] QString captureFileName(Date at, const Calendar& calendar);

// The rectangle two points span, whichever corners they are.
[[nodiscard]] QRectF captureRect(QPointF from, QPointF to);
// Whether both sides reach `minimumSide` (equal counts).
[[nodiscard]] bool isCaptureRectUsable(const QRectF& rect, double minimumSide);

// The sides under which an area counts as a slip of the mouse rather than a selection.
inline constexpr double minimumCaptureSide = 4;

// An area of the screen space as device pixels of the display whose frame is `displayFrame`,
// counted from that display's top-left corner: the origin rounded down, the size truncated, as
// the image's size is.
[[nodiscard]] QRect deviceSourceRect(const QRectF& area, const QRectF& displayFrame, double scale);

} // namespace orvel

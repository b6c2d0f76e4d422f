#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace orvel {

// A display's identifier: stable for as long as the output keeps its name.
using DisplayID = std::uint32_t;
// A window's identifier: the X window id.
using CaptureWindowID = std::uint32_t;

// A display that can be captured. The frame is in points (device-independent pixels) in the
// screen space: origin at the bottom left of the main screen, y growing upwards.
struct CaptureDisplay {
    DisplayID displayID = 0;
    QRectF frame;

    friend bool operator==(const CaptureDisplay&, const CaptureDisplay&) = default;
};

// A window on screen that can be captured; frame as for displays.
struct CaptureWindow {
    CaptureWindowID windowID = 0;
    QRectF frame;

    friend bool operator==(const CaptureWindow&, const CaptureWindow&) = default;
};

// What can be captured now, in the system's order.
struct ShareableContent {
    QList<CaptureDisplay> displays;
    QList<CaptureWindow> windows;

    friend bool operator==(const ShareableContent&, const ShareableContent&) = default;
};

// What one capture takes its pixels from: a whole display, or one window on its own.
struct CaptureFilter {
    enum class Kind { display, window };
    Kind kind = Kind::display;
    std::uint32_t id = 0;

    [[nodiscard]] static CaptureFilter display(DisplayID id) { return {Kind::display, id}; }
    [[nodiscard]] static CaptureFilter window(CaptureWindowID id) { return {Kind::window, id}; }
    friend bool operator==(const CaptureFilter&, const CaptureFilter&) = default;
};

// How one image is made from the filter's pixels.
struct CaptureConfiguration {
    // The part of a display to take, in that display's device pixels with the origin at its
    // top-left corner; the whole display when none. Ignored for a window.
    std::optional<QRect> sourceRect;
    // The size of the image in pixels; the pixels taken are scaled to it when they differ.
    int width = 0;
    int height = 0;
    bool showsCursor = true;
    bool capturesBestResolution = false;

    friend bool operator==(const CaptureConfiguration&, const CaptureConfiguration&) = default;
};

// The desktop's screen pixels: what can be captured, and one image of a part of it. Interface
// thread only.
class ScreenCaptureService {
public:
    virtual ~ScreenCaptureService() = default;

    // The displays and windows on screen; a text describing why when they cannot be read.
    [[nodiscard]] virtual std::expected<ShareableContent, QString> shareableContent() = 0;
    // Device pixels per point of the screen that shows the display; none when no screen does.
    [[nodiscard]] virtual std::optional<double> backingScale(DisplayID display) const = 0;
    // The display of the main screen; none without screens.
    [[nodiscard]] virtual std::optional<DisplayID> mainDisplayID() const = 0;
    // One image of `filter` as `configuration` asks; a text describing why when it fails.
    [[nodiscard]] virtual std::expected<QImage, QString>
    captureImage(const CaptureFilter& filter, const CaptureConfiguration& configuration) = 0;
};

} // namespace orvel

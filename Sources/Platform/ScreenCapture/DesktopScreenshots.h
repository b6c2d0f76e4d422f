#pragma once

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

namespace orvel {

// Pictures the desktop itself takes and hands over as a file. In a Wayland session only the
// compositor sees every window, so this is the one way to the screen's pixels there; the
// desktop shows its own dialog and lets the user choose what to take. Interface thread only.
class DesktopScreenshots {
public:
    // Why no picture came.
    struct Failure {
        enum class Kind {
            // The user dismissed the desktop's dialog.
            cancelled,
            // The desktop's service answered, but with an error.
            failed,
            // No service takes screenshots for applications, or it left before it answered.
            unavailable,
        };
        Kind kind = Kind::failed;
        // What the service said, for the log.
        QString detail;

        friend bool operator==(const Failure&, const Failure&) = default;
    };
    // Where the desktop put the picture (a file, as the desktop names it: reading it may still
    // fail), or why there is none.
    using Completion = std::function<void(std::expected<QUrl, Failure>)>;

    virtual ~DesktopScreenshots() = default;

    // Asks for one picture: with `interactive` the desktop lets the user choose the area (and may
    // ask first), otherwise it takes the whole screen at once. `parentWindow` names the window
    // the picture is asked from, as the desktop's portal takes it ("x11:<id in hex>"; empty for
    // none): the desktop's dialog opens over it, in front, instead of wherever the desktop puts
    // a window nobody asked for. The completion runs exactly once, later, on the interface
    // thread (never inside this call), however long the user takes.
    virtual void takeScreenshot(bool interactive, const QString& parentWindow,
                                Completion completion) = 0;
};

} // namespace orvel

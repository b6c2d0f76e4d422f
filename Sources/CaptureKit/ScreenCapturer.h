#pragma once

#include "CaptureKit/CaptureTypes.h"
#include "Platform/ScreenCapture/DesktopScreenshots.h"
#include "Platform/ScreenCapture/ScreenCaptureService.h"

#include <QByteArray>
#include <QImage>

#include <expected>
#include <functional>
#include <memory>

namespace orvel {

// Turns a capture target into the PNG bytes of one image. Keeps no state between captures, so
// captures do not disturb each other. Interface thread only.
//
// Where only the desktop can read the screen (a Wayland session), the capture goes through the
// desktop's own screenshot service instead: it chooses the area with the user and hands over a
// file, which readPicture() turns into the image.
class ScreenCapturer final {
public:
    // Captures from `service` (required), or through `desktop` when there is one.
    explicit ScreenCapturer(std::shared_ptr<ScreenCaptureService> service,
                            std::shared_ptr<DesktopScreenshots> desktop = nullptr);

    // The PNG bytes of the target: grab() and encode() in one go.
    [[nodiscard]] std::expected<QByteArray, CaptureFailure> capture(const CaptureTarget& target);
    // The pixels of the target (interface thread: the screens are read there).
    [[nodiscard]] std::expected<QImage, CaptureFailure> grab(const CaptureTarget& target);
    // The image as PNG; any thread, so that a large screen is encoded off the interface thread.
    [[nodiscard]] static std::expected<QByteArray, CaptureFailure> encode(const QImage& image);

    [[nodiscard]] ScreenCaptureService& service() const { return *m_service; }

    // Whether captures go through the desktop's screenshot service, which then also chooses the
    // area.
    [[nodiscard]] bool capturesThroughDesktop() const { return m_desktop != nullptr; }
    // Asks the desktop for one picture (interactive: the user chooses the area in the desktop's
    // dialog; otherwise the whole screen), from the window `parentWindow` names (see
    // DesktopScreenshots::takeScreenshot). The completion runs once, later, on the interface
    // thread, with the picture's file or why there is none; a cancelled dialog is `cancelled`.
    // Only with capturesThroughDesktop().
    void captureThroughDesktop(bool interactive, const QString& parentWindow,
                               std::function<void(std::expected<QUrl, CaptureFailure>)> completion);
    // The picture in the desktop's file; any thread, as decoding a large screen takes a while.
    [[nodiscard]] static std::expected<QImage, CaptureFailure> readPicture(const QUrl& file);

    // Device pixels per point of a display: its screen's, or 2 when no screen shows it.
    [[nodiscard]] double scale(DisplayID display) const;

private:
    std::shared_ptr<ScreenCaptureService> m_service;
    std::shared_ptr<DesktopScreenshots> m_desktop;
};

} // namespace orvel

#pragma once

#include "CaptureKit/CaptureTypes.h"
#include "Platform/ScreenCapture/ScreenCaptureService.h"

#include <QByteArray>
#include <QImage>

#include <expected>
#include <memory>

namespace orvel {

// Turns a capture target into the PNG bytes of one image. Keeps no state between captures, so
// captures do not disturb each other. Interface thread only.
class ScreenCapturer final {
public:
    // Captures from `service` (required).
    explicit ScreenCapturer(std::shared_ptr<ScreenCaptureService> service);

    // The PNG bytes of the target: grab() and encode() in one go.
    [[nodiscard]] std::expected<QByteArray, CaptureFailure> capture(const CaptureTarget& target);
    // The pixels of the target (interface thread: the screens are read there).
    [[nodiscard]] std::expected<QImage, CaptureFailure> grab(const CaptureTarget& target);
    // The image as PNG; any thread, so that a large screen is encoded off the interface thread.
    [[nodiscard]] static std::expected<QByteArray, CaptureFailure> encode(const QImage& image);

    [[nodiscard]] ScreenCaptureService& service() const { return *m_service; }

    // Device pixels per point of a display: its screen's, or 2 when no screen shows it.
    [[nodiscard]] double scale(DisplayID display) const;

private:
    std::shared_ptr<ScreenCaptureService> m_service;
};

} // namespace orvel

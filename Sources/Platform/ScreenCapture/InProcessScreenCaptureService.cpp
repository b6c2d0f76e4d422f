/*
 * Answers screen capture questions from values set beforehand, without touching a real screen.
 * Reads of the content are counted and capture requests are stored, so a caller's behaviour can be
 * checked afterwards. The methods assert the interface thread.
 */
#include "Platform/ScreenCapture/InProcessScreenCaptureService.h"

#include "OrvelBase/InterfaceThread.h"

namespace orvel {

std::expected<ShareableContent, QString> InProcessScreenCaptureService::shareableContent() {
    assertInterfaceThread();
    // Counted before the failure check, so failed reads count too.
    ++m_contentReads;
    if (m_contentFailure) {
        return std::unexpected(*m_contentFailure);
    }
    return m_content;
}

std::optional<double> InProcessScreenCaptureService::backingScale(DisplayID display) const {
    assertInterfaceThread();
    const auto found = m_scales.constFind(display);
    if (found == m_scales.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<DisplayID> InProcessScreenCaptureService::mainDisplayID() const {
    assertInterfaceThread();
    return m_main;
}

std::expected<QImage, QString>
InProcessScreenCaptureService::captureImage(const CaptureFilter& filter,
                                            const CaptureConfiguration& configuration) {
    assertInterfaceThread();
    // Recorded first, so requests that end in a failure are listed as well.
    m_requests.append({filter, configuration});
    if (m_captureFailure) {
        return std::unexpected(*m_captureFailure);
    }
    // A set image is returned as it is, whatever size the configuration asks for.
    if (!m_image.isNull()) {
        return m_image;
    }
    if (configuration.width <= 0 || configuration.height <= 0) {
        return QImage();
    }
    QImage image(configuration.width, configuration.height, QImage::Format_ARGB32);
    image.fill(m_fill);
    return image;
}

} // namespace orvel

#pragma once

#include "Platform/ScreenCapture/ScreenCaptureService.h"

#include <QHash>

namespace orvel {

// Screens the test describes. Each capture is recorded and answered with a plain image of the
// configured size (or the failure the test set), so that callers can be checked by what they
// asked for.
class InProcessScreenCaptureService final : public ScreenCaptureService {
public:
    struct Request {
        CaptureFilter filter;
        CaptureConfiguration configuration;
    };

    [[nodiscard]] std::expected<ShareableContent, QString> shareableContent() override;
    [[nodiscard]] std::optional<double> backingScale(DisplayID display) const override;
    [[nodiscard]] std::optional<DisplayID> mainDisplayID() const override;
    [[nodiscard]] std::expected<QImage, QString>
    captureImage(const CaptureFilter& filter, const CaptureConfiguration& configuration) override;

    void setContent(ShareableContent content) { m_content = std::move(content); }
    // A failure to report when the content is read (none: the content is readable).
    void setContentFailure(std::optional<QString> failure) {
        m_contentFailure = std::move(failure);
    }
    void setBackingScale(DisplayID display, double scale) { m_scales.insert(display, scale); }
    void setMainDisplayID(std::optional<DisplayID> display) { m_main = display; }
    // A failure to report for the next captures (none: they succeed).
    void setCaptureFailure(std::optional<QString> failure) {
        m_captureFailure = std::move(failure);
    }
    // The image every capture returns; a null image makes one filled with `fill`.
    void setImage(QImage image) { m_image = std::move(image); }
    void setFill(QColor fill) { m_fill = fill; }

    [[nodiscard]] int contentReads() const { return m_contentReads; }
    [[nodiscard]] const QList<Request>& requests() const { return m_requests; }

private:
    ShareableContent m_content;
    std::optional<QString> m_contentFailure;
    QHash<DisplayID, double> m_scales;
    std::optional<DisplayID> m_main;
    std::optional<QString> m_captureFailure;
    QImage m_image;
    QColor m_fill = Qt::darkCyan;
    int m_contentReads = 0;
    QList<Request> m_requests;
};

} // namespace orvel

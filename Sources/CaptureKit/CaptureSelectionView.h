#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

// The drawing surface of one overlay window: dims its screen, leaves the dragged rectangle clear
// with a thin border and its size beneath it, and reports the selection once the button is
// released (nothing for a selection too small on either side, or for Escape). Points are the
// widget's own (top left, y downwards); what it reports is in the screen space, from
// `screenFrame` (its screen's frame there: origin at the bottom left of the main screen, y
// upwards).
class CaptureSelectionView final : public QWidget {
    Q_OBJECT
public:
    using Finish = std::function<void(std::optional<QRectF>)>;

    CaptureSelectionView(const QRectF& screenFrame, QWidget* parent = nullptr);

    void setOnFinish(Finish onFinish) { m_onFinish = std::move(onFinish); }
    [[nodiscard]] const QRectF& screenFrame() const { return m_screenFrame; }
    [[nodiscard]] const std::optional<QPointF>& start() const { return m_start; }
    [[nodiscard]] const std::optional<QPointF>& current() const { return m_current; }
    // The rectangle being dragged, in the view's points; none while no drag runs.
    [[nodiscard]] std::optional<QRectF> selection() const;

    // What the screen showed when the overlay came up, drawn beneath the dimming where the
    // windows beneath cannot show through (no compositing manager); none: see-through.
    void setBackdrop(QImage backdrop) { m_backdrop = std::move(backdrop); }
    [[nodiscard]] const QImage& backdrop() const { return m_backdrop; }

    // A rectangle of the view in the screen space.
    [[nodiscard]] QRectF toScreenSpace(const QRectF& rect) const;

    // "640 × 480": each side truncated to whole points.
    [[nodiscard]] static QString measurementText(const QSizeF& size);
    // Where the size label's box goes (view points): centred 10 points under the selection, but
    // never closer than 4 points to the view's bottom edge (there it covers the selection).
    [[nodiscard]] static QRectF measurementBox(const QRectF& selection, const QSizeF& textSize,
                                               double viewHeight);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF m_screenFrame;
    Finish m_onFinish;
    std::optional<QPointF> m_start;
    std::optional<QPointF> m_current;
    QImage m_backdrop;
};

} // namespace orvel

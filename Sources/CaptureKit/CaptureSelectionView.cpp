/*
 * Turns a mouse drag over one screen into a rectangle, and paints the dimming, the border and the
 * size label while it lasts. A press sets both ends of the drag, moves shift the second end, and
 * the release takes the rectangle between them, clears both ends and only then calls the finish
 * callback. Escape calls the same callback with nothing. Painting derives the rectangle from the
 * same two points, so each mouse handler that changes them requests a repaint. Coordinates stay
 * the widget's own until the release converts them.
 */
#include "CaptureKit/CaptureSelectionView.h"

#include "CaptureKit/CaptureTypes.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace orvel {

namespace {

// Digits of one width, so the label does not shiver while the size changes.
QFont measurementFont() {
    return ovSystemFont(11, QFont::Medium, OvFontDesign::monospaced);
}

} // namespace

CaptureSelectionView::CaptureSelectionView(const QRectF& screenFrame, QWidget* parent)
    : QWidget(parent)
    , m_screenFrame(screenFrame) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Lets a click or Tab bring the keyboard here; without focus the Escape handler would get no
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
}

std::optional<QRectF> CaptureSelectionView::selection() const {
    if (!m_start || !m_current) {
        return std::nullopt;
    }
    return captureRect(*m_start, *m_current);
}

// The y axis flips, so the rectangle's lower edge becomes its origin: with a frame of 1440 × 900
// at (0, 0), a rectangle at (100, 50) sized 200 × 100 lands at y = 900 - 50 - 100 = 750.
QRectF CaptureSelectionView::toScreenSpace(const QRectF& rect) const {
    const double top = m_screenFrame.y() + m_screenFrame.height();
    return {QPointF(m_screenFrame.x() + rect.x(), top - rect.y() - rect.height()), rect.size()};
}

QString CaptureSelectionView::measurementText(const QSizeF& size) {
    return QStringLiteral("%1 × %2")
        .arg(static_cast<long long>(size.width()))
        .arg(static_cast<long long>(size.height()));
}

QRectF CaptureSelectionView::measurementBox(const QRectF& selection, const QSizeF& textSize,
                                            double viewHeight) {
    const QSizeF box(textSize.width() + 12, textSize.height() + 6);
    const double x = selection.center().x() - textSize.width() / 2 - 6;
    // In a view 900 high with a box 20 high the limit is 876: a selection ending at 250 puts the
    // box at 260, one ending at 890 gets 876 instead of 900.
    const double y = std::min(selection.bottom() + 10, viewHeight - 4 - box.height());
    return {QPointF(x, y), box};
}

void CaptureSelectionView::mousePressEvent(QMouseEvent* event) {
    m_start = event->position();
    m_current = event->position();
    update();
}

void CaptureSelectionView::mouseMoveEvent(QMouseEvent* event) {
    // Moves can still arrive after a drag has ended, while another button is held.
    if (!m_start) {
        return;
    }
    m_current = event->position();
    update();
}

void CaptureSelectionView::mouseReleaseEvent(QMouseEvent*) {
    // The selection ends at the last point dragged to, not where the button came up.
    std::optional<QRectF> chosen;
    // A plain click gives a 0 × 0 rectangle, which fails this test; the callback still runs, with
    // nothing.
    if (const std::optional<QRectF> rect = selection();
        rect && isCaptureRectUsable(*rect, minimumCaptureSide)) {
        chosen = toScreenSpace(*rect);
    }
    // Cleared before the callback, because no member may be touched once it has run.
    m_start.reset();
    m_current.reset();
    update();
    if (m_onFinish) {
        // A copy: finishing may destroy this view's window.
        const Finish finish = m_onFinish;
        finish(chosen);
    }
}

void CaptureSelectionView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        // The base class ignores the key, which lets it travel on to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_onFinish) {
        const Finish finish = m_onFinish;
        finish(std::nullopt);
    }
}

void CaptureSelectionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor dimming(0, 0, 0, qRound(0.32 * 255));
    const std::optional<QRectF> chosen = selection();
    if (!m_backdrop.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_backdrop);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QRegion dimmed(rect());
        if (chosen) {
            // Rounded outwards to whole pixels, so a selection from 10.4 to 20.6 keeps 10 to 21
            // undimmed.
            dimmed -= QRegion(chosen->toAlignedRect());
        }
        painter.setClipRegion(dimmed);
        painter.fillRect(rect(), dimming);
        painter.setClipping(false);
    } else {
        // Source mode replaces pixels, alpha included. Blended normally, the transparent fill
        // below would change nothing and the selection would stay dimmed.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), dimming);
        if (chosen) {
            painter.fillRect(*chosen, Qt::transparent);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!chosen) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen border(QColor(255, 255, 255, qRound(0.9 * 255)));
    border.setWidthF(1);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // The half-point inset keeps the one-point line inside the selection: an edge at 100 is
    // stroked from 100 to 101.
    painter.drawRect(chosen->adjusted(0.5, 0.5, -0.5, -0.5));

    const QString text = measurementText(chosen->size());
    const QFont font = measurementFont();
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QRectF box = measurementBox(*chosen, textSize, height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath background;
    background.addRoundedRect(box, 4, 4);
    painter.fillPath(background, QColor(0, 0, 0, qRound(0.75 * 255)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The offset of 6 and 3 is half of the 12 and 6 that measurementBox() adds around the text.
    painter.drawText(QRectF(box.topLeft() + QPointF(6, 3), textSize), Qt::AlignLeft | Qt::AlignTop,
                     text);
}

} // namespace orvel

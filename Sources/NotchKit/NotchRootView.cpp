#include "NotchKit/NotchRootView.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchMeasurement.h"
#include "NotchKit/NotchPanel.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Motion.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace orvel {

namespace {

// One animation step per frame of a 60 Hz display.
constexpr TimeInterval frameInterval = 1.0 / 60.0;
// Sums of frame intervals miss an animation's end by a rounding error.
constexpr TimeInterval timeEpsilon = 1e-9;
// The flare drawn before the first measurement.
constexpr double unmeasuredFlare = 6;
// Content faded in by less than this changes no pixel of an 8-bit surface.
constexpr double invisibleOpacity = 0.5 / 255;
// How far below the notch's bottom edge the handle's bottom edge hangs.
constexpr double handleDrop = 30;

constexpr double barWidth = 34;
constexpr double barHeight = 3;
constexpr double handleSpacing = 5;
constexpr double labelPaddingX = 7;
constexpr double labelPaddingY = 3;

double mix(double from, double to, double progress) {
    return from + (to - from) * progress;
}

} // namespace

// Fades the content in. Qt's opacity effect renders a widget's whole tree into a new pixmap for
// every frame; this one keeps its rendering until something in the content is marked dirty, so a
// fade costs one rendering of the content and a blend per frame. Qt keeps each rendering of an
// effect's widget in its pixmap cache and drops it when the widget or anything in it is marked
// dirty: once the copy kept here is the only one left, the content has changed. (Were Qt to stop
// caching, every copy would look unshared and each frame would render anew, as its own does.)
class NotchContentFade final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setOpacity(double opacity) {
        if (opacity != m_opacity) {
            m_opacity = opacity;
            update();
        }
    }

protected:
    void draw(QPainter* painter) override {
        if (m_opacity <= 0) {
            return;
        }
        const QTransform transform = painter->worldTransform();
        if (m_rendering.isNull() || m_rendering.isDetached() || transform != m_renderedUnder) {
            m_rendering = sourcePixmap(Qt::DeviceCoordinates, &m_offset, QGraphicsEffect::NoPad);
            m_renderedUnder = transform;
        }
        if (m_rendering.isNull()) {
            return;
        }
        painter->save();
        painter->setOpacity(m_opacity);
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(m_offset, m_rendering);
        painter->restore();
    }

    void sourceChanged(ChangeFlags) override { m_rendering = QPixmap(); }

private:
    double m_opacity = 0;
    QPixmap m_rendering;
    QPoint m_offset;
    QTransform m_renderedUnder;
};

NotchHandle::NotchHandle(QWidget* parent)
    : QWidget(parent)
    , m_label(new OvMonoLabel(localized("NotchKit", QStringLiteral("Aç: tıkla")), 9, 0.14,
                              Ov::Ink::c400(), this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setVisible(false);
    resize(sizeHint());
    const QSize label = m_label->sizeHint();
    m_label->setGeometry(static_cast<int>((width() - label.width()) / 2),
                         static_cast<int>(barHeight + handleSpacing + labelPaddingY), label.width(),
                         label.height());
}

QSize NotchHandle::sizeHint() const {
    const QSize label = m_label->sizeHint();
    const double width = std::max(barWidth, label.width() + 2 * labelPaddingX);
    const double height = barHeight + handleSpacing + label.height() + 2 * labelPaddingY;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void NotchHandle::setOpacity(double opacity) {
    if (opacity != m_opacity) {
        m_opacity = opacity;
        update();
    }
}

void NotchHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    const QRectF bar((width() - barWidth) / 2, 0, barWidth, barHeight);
    painter.fillPath(ovContinuousRoundedRect(bar, 2), ovAccent(this).color());
    const QRectF plate(0, barHeight + handleSpacing, width(), height() - barHeight - handleSpacing);
    QColor black(Qt::black);
    black.setAlphaF(0.78F);
    painter.fillPath(ovContinuousRoundedRect(plate, 4), black);
    painter.translate(m_label->pos());
    m_label->paint(painter);
}

bool NotchHandle::event(QEvent* event) {
    if (event->type() == OvEnvironmentChangeEvent::eventType()) {
        update();
    }
    return QWidget::event(event);
}

NotchRootView::NotchRootView(NotchController& controller, Scheduler& scheduler, Content content,
                             QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_scheduler(scheduler)
    , m_content(std::move(content))
    , m_contentFrame(new QWidget(this))
    , m_handle(new NotchHandle(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setOvSurface(this, OvSurfaceKind::dark);
    m_handle->setOpacity(0);
    m_handle->hide();

    m_contentFrame->setMouseTracking(true);

    m_shown = controller.presentation();
    if (m_content) {
        m_contentView = m_content(m_shown);
        if (m_contentView != nullptr) {
            m_contentView->setParent(m_contentFrame);
            m_contentView->setMouseTracking(true);
            m_contentView->show();
        }
    }
    // After the content: what it asks of the controller (a band row) is in the first frame.
    m_drawn = targetFrame();
    m_from = m_to = m_drawn;

    connect(&controller, &NotchController::presentationChanged, this,
            &NotchRootView::presentationChanged);
    for (auto signal : {&NotchController::focusedSizeChanged, &NotchController::geometryChanged,
                        &NotchController::bandRowHeightChanged}) {
        connect(&controller, signal, this, &NotchRootView::startAnimation);
    }
    connect(&controller, &NotchController::hoveringChanged, this,
            &NotchRootView::handleVisibilityChanged);
    connect(&controller, &NotchController::showsHoverHandleWhenHoveringChanged, this,
            &NotchRootView::handleVisibilityChanged);
    layoutChildren();
}

NotchRootView::~NotchRootView() = default;

NotchRootView::Frame NotchRootView::targetFrame() const {
    const std::optional<NotchGeometry>& geometry = m_controller.geometry();
    return {m_controller.currentSize(), notchBottomRadius(m_controller.presentation()),
            geometry ? geometry->cornerRadius() : unmeasuredFlare};
}

QRectF NotchRootView::notchRect() const {
    return {(width() - m_drawn.size.width()) / 2, 0, m_drawn.size.width(), m_drawn.size.height()};
}

bool NotchRootView::isInteractive(const QPointF& point) const {
    return notchInteractionPath(QRectF(rect()), m_controller.currentSize()).contains(point);
}

void NotchRootView::presentationChanged() {
    const NotchPresentation presentation = m_controller.presentation();
    if (presentation != m_shown) {
        m_shown = presentation;
        QWidget* next = m_content ? m_content(presentation) : nullptr;
        // Content handed back as it is (the open notch moving to another tab) stays; it fades in
        // again all the same.
        if (m_contentView != nullptr && m_contentView != next) {
            m_contentView->hide();
            m_contentView->deleteLater();
        }
        m_contentView = next;
        m_contentOpacity = nullptr;
        if (m_contentView != nullptr) {
            m_contentView->setParent(m_contentFrame);
            m_contentView->setMouseTracking(true);
            // The new content fades in while the surface moves to its new size.
            m_contentOpacity = new NotchContentFade(m_contentView);
            m_contentAwaitsFrame = true;
            m_contentView->setGraphicsEffect(m_contentOpacity);
            m_contentView->show();
            m_handle->raise();
        }
    }
    startAnimation();
    handleVisibilityChanged();
}

void NotchRootView::startAnimation() {
    m_from = m_drawn;
    m_to = targetFrame();
    // A window cut to the notch as drawn takes the pointer only there: a notch that grows while
    // no compositing manager runs takes its new outline at once (the content still fades in),
    // so that a click where its content will be is not lost to the window beneath.
    if (const auto* panel = qobject_cast<const NotchPanel*>(window());
        panel != nullptr && panel->isCutToDrawnRegion() &&
        (m_to.size.width() > m_drawn.size.width() || m_to.size.height() > m_drawn.size.height())) {
        m_from = m_to;
    }
    m_surfaceStart = m_scheduler.monotonicNow();
    m_surfaceMoving = true;
    step();
}

void NotchRootView::handleVisibilityChanged() {
    const double target = m_controller.showsHoverHandle() ? 1 : 0;
    if (target == m_handleTo) {
        return;
    }
    m_handleFrom = m_handleOpacity;
    m_handleTo = target;
    m_handleStart = m_scheduler.monotonicNow();
    m_handleMoving = true;
    m_handle->show();
    step();
}

void NotchRootView::step() {
    const TimeInterval now = m_scheduler.monotonicNow();
    const bool surfaceWasMoving = m_surfaceMoving;
    const QRect drawnBefore = drawnBounds();
    if (m_surfaceMoving) {
        const double elapsed = now - m_surfaceStart;
        const double progress = OvMotion::surface().progressAt(elapsed);
        m_drawn.size = QSizeF(mix(m_from.size.width(), m_to.size.width(), progress),
                              mix(m_from.size.height(), m_to.size.height(), progress));
        m_drawn.bottomRadius = mix(m_from.bottomRadius, m_to.bottomRadius, progress);
        m_drawn.topRadius = mix(m_from.topRadius, m_to.topRadius, progress);
        if (m_contentOpacity != nullptr) {
            // New content stays out of the picture until the fade's first frame. The steps
            // before it (the change's own, and those of whatever else the change moves: the band
            // row's height, the hover handle) land a fraction of a millisecond into the fade:
            // drawn then, the whole content would be rendered, in the turns that build it and
            // grow the window, for a frame that shows next to none of it. At zero the effect
            // skips it.
            m_contentOpacity->setOpacity(
                m_contentAwaitsFrame || progress < invisibleOpacity ? 0 : progress);
        }
        if (elapsed >= OvMotion::surface().duration - timeEpsilon) {
            m_drawn = m_to;
            m_surfaceMoving = false;
            if (m_contentView != nullptr) {
                // Fully shown: drawn directly again, without the effect's extra pass.
                m_contentView->setGraphicsEffect(nullptr);
                m_contentOpacity = nullptr;
            }
        }
    }
    if (m_handleMoving) {
        const double elapsed = now - m_handleStart;
        m_handleOpacity = mix(m_handleFrom, m_handleTo, OvMotion::glyph().progressAt(elapsed));
        if (elapsed >= OvMotion::glyph().duration - timeEpsilon) {
            m_handleOpacity = m_handleTo;
            m_handleMoving = false;
            m_handle->setVisible(m_handleTo > 0);
        }
        m_handle->setOpacity(m_handleOpacity);
    }
    layoutChildren();
    // Only where the outline was or now is: the rest of the window is clear in both frames, and
    // the whole of it, painted and sent to the window system each frame, cost the expanded canvas
    // several milliseconds a frame. The handle and the content repaint themselves.
    if (surfaceWasMoving) {
        update(QRegion(drawnBefore).united(drawnBounds()));
    }
    if (m_surfaceMoving || m_handleMoving) {
        // The last step lands on the end of the animation, not a frame past it.
        TimeInterval remaining = frameInterval;
        if (m_surfaceMoving) {
            remaining = std::min(remaining, m_surfaceStart + OvMotion::surface().duration - now);
        }
        if (m_handleMoving) {
            remaining = std::min(remaining, m_handleStart + OvMotion::glyph().duration - now);
        }
        m_tick = m_scheduler.after(std::max(remaining, 0.0), [this] {
            m_contentAwaitsFrame = false;
            step();
        });
    } else {
        m_tick.cancel();
    }
    if (surfaceWasMoving && !m_surfaceMoving) {
        m_controller.surfaceSettled();
    }
}

QRect NotchRootView::drawnBounds() const {
    // The antialiased edge reaches into the pixels around the outline's own.
    return drawnShape().path(notchRect()).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

void NotchRootView::layoutChildren() {
    const QRectF notch = notchRect();
    if (m_contentView != nullptr) {
        // The content stands where it will stay and the moving surface uncovers it: a click on
        // what is shown lands on it, never on whatever passes under the pointer meanwhile. The
        // outline is the frame's mask, not the content's: a new mask marks its widget dirty,
        // which would drop the fading content's rendering at every frame.
        const QRect place =
            QRectF((width() - m_to.size.width()) / 2, 0, m_to.size.width(), m_to.size.height())
                .toAlignedRect();
        m_contentFrame->setGeometry(place);
        m_contentFrame->setMask(QRegion(
            drawnShape().path(notch.translated(-place.topLeft())).toFillPolygon().toPolygon()));
        // Set only when it moves: setting a geometry, even the same one, marks the widget dirty.
        if (m_contentView->geometry() != m_contentFrame->rect()) {
            m_contentView->setGeometry(m_contentFrame->rect());
        }
    }
    // The handle's bottom edge hangs below the notch's; it rises into place as it fades in.
    const QSize handleSize = m_handle->sizeHint();
    const double rise = OvMotion::entranceTransition().offset.y() * (1 - m_handleOpacity);
    m_handle->setGeometry(
        static_cast<int>(std::round((width() - handleSize.width()) / 2.0)),
        static_cast<int>(std::round(notch.bottom() + handleDrop - handleSize.height() + rise)),
        handleSize.width(), handleSize.height());
}

void NotchRootView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const NotchShape shape = drawnShape();
    const QRectF notch = notchRect();
    // Most repaints are of something inside the notch (the countdown's label, each second): where
    // the outline is solid, filling the repainted rectangles is the same picture as filling the
    // whole antialiased outline, at a fraction of the cost.
    if (const QRegion& repainted = event->region();
        (repainted - shape.solidPixels(notch)).isEmpty()) {
        for (const QRect& each : repainted) {
            painter.fillRect(each, Qt::black);
        }
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape.path(notch), Qt::black);
}

void NotchRootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void NotchRootView::mousePressEvent(QMouseEvent* event) {
    m_pressedInside = event->button() == Qt::LeftButton && isInteractive(event->position());
    event->setAccepted(m_pressedInside);
}

void NotchRootView::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped =
        m_pressedInside && event->button() == Qt::LeftButton && isInteractive(event->position());
    m_pressedInside = false;
    if (tapped) {
        m_controller.toggleExpanded();
    }
    event->setAccepted(tapped);
}

void NotchRootView::mouseMoveEvent(QMouseEvent* event) {
    m_controller.hoverChanged(isInteractive(event->position()));
    event->ignore();
}

void NotchRootView::leaveEvent(QEvent* event) {
    m_controller.hoverChanged(false);
    QWidget::leaveEvent(event);
}

bool NotchRootView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        watchWindow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void NotchRootView::watchWindow() {
    QWindow* window = this->window()->windowHandle();
    if (window == m_watchedWindow) {
        return;
    }
    if (m_watchedWindow != nullptr) {
        m_watchedWindow->removeEventFilter(this);
    }
    m_watchedWindow = window;
    if (window != nullptr) {
        window->installEventFilter(this);
    }
}

bool NotchRootView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove: {
            // Window coordinates are the top-level widget's.
            const QPointF position = static_cast<QSinglePointEvent*>(event)->position();
            m_controller.hoverChanged(isInteractive(mapFrom(window(), position)));
            break;
        }
        case QEvent::Leave:
            m_controller.hoverChanged(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvel

#include "OrvelUI/Notch/NotchActivityView.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// The gap beside the housing when the screen has one, and its stand-in without.
constexpr double notchClearance = 8;
constexpr double gapWithoutNotch = 40;

} // namespace

// --- Indeterminate bar -----------------------------------------------------------------------

NotchIndeterminateBar::NotchIndeterminateBar(double width, double height, const QColor& tint,
                                             QWidget* parent)
    : OvComponent(parent)
    , m_width(width)
    , m_height(height)
    , m_tint(tint)
    , m_sweep(new OvAnimatedValue(0, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_sweep, &OvAnimatedValue::valueChanged, this, [this] { update(); });
}

bool NotchIndeterminateBar::isSweeping() const {
    return m_sweep->state() == QAbstractAnimation::Running;
}

QRectF NotchIndeterminateBar::segmentRect() const {
    const double segment = m_width * segmentShare;
    // The segment enters from beyond the left end and leaves beyond the right one; the track
    // clips it.
    const double x = -segment + (m_width + segment) * m_sweep->value();
    return {x, 0, segment, m_height};
}

QSize NotchIndeterminateBar::sizeHint() const {
    return {static_cast<int>(std::ceil(m_width)), static_cast<int>(std::ceil(m_height))};
}

void NotchIndeterminateBar::paint(QPainter& painter) const {
    const QRectF track(0, (height() - m_height) / 2, m_width, m_height);
    const QPainterPath trackPath = m_track.path(track);
    painter.fillPath(trackPath, ovWithOpacity(QColor(Qt::white), 0.12));
    painter.setClipPath(trackPath);
    const QRectF segment = segmentRect().translated(0, track.y());
    painter.fillPath(m_segment.path(segment), m_tint);
}

void NotchIndeterminateBar::showEvent(QShowEvent* event) {
    OvComponent::showEvent(event);
    m_sweep->jumpTo(0);
    m_sweep->animateTo(1, OvAnimation::easeInOut(sweepDuration).repeatedForever(false));
}

void NotchIndeterminateBar::hideEvent(QHideEvent* event) {
    m_sweep->jumpTo(0);
    OvComponent::hideEvent(event);
}

// --- Activity band ---------------------------------------------------------------------------

NotchActivityView::NotchActivityView(NotchController& controller, const NotchActivity& activity,
                                     QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_activity(activity) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&controller, &NotchController::geometryChanged, this, &NotchActivityView::rebuild);
    rebuild();
}

NotchActivityView::~NotchActivityView() = default;

void NotchActivityView::setActivity(const NotchActivity& activity) {
    if (activity != m_activity) {
        m_activity = activity;
        rebuild();
    }
}

double NotchActivityView::minimumGap() const {
    const std::optional<NotchGeometry>& geometry = m_controller.geometry();
    if (geometry && geometry->hasNotch) {
        return geometry->notchWidth + notchClearance;
    }
    return gapWithoutNotch;
}

bool NotchActivityView::event(QEvent* event) {
    if (event->type() == OvEnvironmentChangeEvent::eventType() &&
        static_cast<OvEnvironmentChangeEvent*>(event)->changed() ==
            OvEnvironmentChangeEvent::Value::accent) {
        rebuild();
    }
    return QWidget::event(event);
}

void NotchActivityView::rebuild() {
    delete m_content.data();
    const OvAccent accent = ovAccent(this);

    auto* content = new QWidget(this);
    m_content = content;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(static_cast<int>(horizontalPadding), 0,
                            static_cast<int>(horizontalPadding), 0);
    row->setSpacing(0);

    m_leading = new QWidget(content);
    m_leading->setMaximumWidth(static_cast<int>(leadingMaximumWidth));
    auto* leading = new QHBoxLayout(m_leading);
    leading->setContentsMargins(0, 0, 0, 0);
    leading->setSpacing(9);
    m_symbol = new NotchSymbol(m_activity.systemImage, 13, accent.soft());
    leading->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_title = new NotchText(m_activity.title, Ov::UI::controlStrong(), Ov::Paper::c100(), 1, 1);
    m_title->setElideMode(Qt::ElideMiddle);
    leading->addWidget(m_title, 1, Qt::AlignVCenter);
    row->addWidget(m_leading, 0, Qt::AlignVCenter);

    // Grows, never shrinks below the clearance: a narrow band squeezes the title instead.
    row->addSpacerItem(new QSpacerItem(static_cast<int>(std::ceil(minimumGap())), 0,
                                       QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    m_trailing = new QWidget(content);
    auto* trailing = new QHBoxLayout(m_trailing);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(10);
    m_detail = nullptr;
    m_progress = nullptr;
    m_indeterminate = nullptr;
    if (m_activity.detail) {
        m_detail = new OvMonoLabel(*m_activity.detail, 9, 0.14, Ov::Ink::c400());
        trailing->addWidget(m_detail, 0, Qt::AlignVCenter);
    }
    if (m_activity.progress) {
        m_progress = new OvProgressBar(*m_activity.progress, progressWidth, 4, accent.color());
        trailing->addWidget(m_progress, 0, Qt::AlignVCenter);
    } else {
        m_indeterminate = new NotchIndeterminateBar(progressWidth, 4, accent.color());
        trailing->addWidget(m_indeterminate, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);

    layout()->addWidget(content);
    content->show();
}

} // namespace orvel

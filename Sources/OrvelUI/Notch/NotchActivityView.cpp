/*
 * Lays out the notch's activity band and draws the sweeping bar it shows for progress without a
 * value. The band's widgets are made in the constructor; after that setActivity() stores a changed
 * activity and apply() pushes it into them. Accent and gap follow their own paths, through event()
 * and the controller's geometryChanged signal. The sweep hangs on one animated phase from 0 to 1:
 * a change of phase repaints the bar, paint() turns it into a position, and showing the bar starts
 * it from 0.
 */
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

// With a width of 90 the segment is 27 wide: phase 0 puts its left edge at -27, 0.5 at 31.5 and 1
// at 90. Both ends lie just outside the track, so the jump back to the start is not seen.
QRectF NotchIndeterminateBar::segmentRect() const {
    const double segment = m_width * segmentShare;
    // The segment enters from beyond the left end and leaves beyond the right one; the track
    // clips it.
    const double x = -segment + (m_width + segment) * m_sweep->value();
    return {x, 0, segment, m_height};
}

QSize NotchIndeterminateBar::sizeHint() const {
    // Rounded up, so a fractional size is not cut off at the edge.
    return {static_cast<int>(std::ceil(m_width)), static_cast<int>(std::ceil(m_height))};
}

void NotchIndeterminateBar::paint(QPainter& painter) const {
    // Centred vertically, because the widget can be given more height than the bar has.
    const QRectF track(0, (height() - m_height) / 2, m_width, m_height);
    const QPainterPath trackPath = m_track.path(track);
    painter.fillPath(trackPath, ovWithOpacity(QColor(Qt::white), 0.12));
    // The clip has to be set before the segment is filled, since the segment lies partly outside
    // the track at both ends of the sweep.
    painter.setClipPath(trackPath);
    // segmentRect() has its top at 0, so it is moved down to the centred track.
    const QRectF segment = segmentRect().translated(0, track.y());
    painter.fillPath(m_segment.path(segment), m_tint);
}

void NotchIndeterminateBar::setTint(const QColor& tint) {
    if (tint != m_tint) {
        m_tint = tint;
        update();
    }
}

void NotchIndeterminateBar::showEvent(QShowEvent* event) {
    OvComponent::showEvent(event);
    // Back to the left end first, so a bar shown again does not resume in the middle of a sweep.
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

    // Every part the band may show, made once; an activity hides those it has none of.
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    m_row = row;
    row->setContentsMargins(static_cast<int>(horizontalPadding), 0,
                            static_cast<int>(horizontalPadding), 0);
    row->setSpacing(0);

    m_leading = new QWidget(content);
    m_leading->setMaximumWidth(static_cast<int>(leadingMaximumWidth));
    auto* leading = new QHBoxLayout(m_leading);
    leading->setContentsMargins(0, 0, 0, 0);
    leading->setSpacing(9);
    // The invalid colour here, as in the two bars below, is a placeholder that applyAccent()
    // replaces before the constructor ends.
    m_symbol = new NotchSymbol(m_activity.systemImage, 13, QColor());
    leading->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_title = new NotchText(m_activity.title, Ov::UI::controlStrong(), Ov::Paper::c100(), 1, 1);
    m_title->setElideMode(Qt::ElideMiddle);
    leading->addWidget(m_title, 1, Qt::AlignVCenter);
    row->addWidget(m_leading, 0, Qt::AlignVCenter);

    // Grows, never shrinks below the clearance: a narrow band squeezes the title instead.
    m_gap = new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    row->addSpacerItem(m_gap);

    m_trailing = new QWidget(content);
    auto* trailing = new QHBoxLayout(m_trailing);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(10);
    m_detail = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c400());
    trailing->addWidget(m_detail, 0, Qt::AlignVCenter);
    m_progress = new OvProgressBar(m_activity.progress.value_or(0), progressWidth, 4, QColor());
    trailing->addWidget(m_progress, 0, Qt::AlignVCenter);
    m_indeterminate = new NotchIndeterminateBar(progressWidth, 4, QColor());
    trailing->addWidget(m_indeterminate, 0, Qt::AlignVCenter);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    layout->addWidget(content);

    // Connected for later changes only; the direct call below sets the gap for the geometry the
    // controller already has.
    connect(&controller, &NotchController::geometryChanged, this, &NotchActivityView::updateGap);
    updateGap();
    applyAccent();
    apply();
}

NotchActivityView::~NotchActivityView() = default;

// An equal activity is ignored, so repeating one does not touch the widgets or disturb a fill
// under way.
void NotchActivityView::setActivity(const NotchActivity& activity) {
    if (activity != m_activity) {
        m_activity = activity;
        apply();
    }
}

OvMonoLabel* NotchActivityView::detailLabel() const {
    return m_activity.detail ? m_detail : nullptr;
}

OvProgressBar* NotchActivityView::progressBar() const {
    return m_activity.progress ? m_progress : nullptr;
}

// The opposite condition to progressBar(), so for a given activity one of the two is null and the
// other is not.
NotchIndeterminateBar* NotchActivityView::indeterminateBar() const {
    return m_activity.progress ? nullptr : m_indeterminate;
}

double NotchActivityView::minimumGap() const {
    const std::optional<NotchGeometry>& geometry = m_controller.geometry();
    if (geometry && geometry->hasNotch) {
        return geometry->notchWidth + notchClearance;
    }
    return gapWithoutNotch;
}

bool NotchActivityView::event(QEvent* event) {
    // The type is compared first because the cast is valid only for that event. The event still
    // goes on to QWidget afterwards.
    if (event->type() == OvEnvironmentChangeEvent::eventType() &&
        static_cast<OvEnvironmentChangeEvent*>(event)->changed() ==
            OvEnvironmentChangeEvent::Value::accent) {
        applyAccent();
    }
    return QWidget::event(event);
}

void NotchActivityView::updateGap() {
    // Rounded up to keep the full clearance: a housing 200.5 wide needs 208.5 and gets 209.
    // Resizing a spacer does not tell its layout, so the row must be invalidated or it would keep
    // using the old width.
    m_gap->changeSize(static_cast<int>(std::ceil(minimumGap())), 0, QSizePolicy::MinimumExpanding,
                      QSizePolicy::Minimum);
    m_row->invalidate();
}

void NotchActivityView::applyAccent() {
    const OvAccent accent = ovAccent(this);
    m_symbol->setColor(accent.soft());
    m_progress->setTint(accent.color());
    m_indeterminate->setTint(accent.color());
}

void NotchActivityView::apply() {
    m_symbol->setName(m_activity.systemImage);
    m_title->setText(m_activity.title);
    // Without a detail the label keeps its old text, which is not seen because setShown() below
    // hides it.
    if (m_activity.detail) {
        m_detail->setText(*m_activity.detail);
    }
    if (m_activity.progress) {
        // Read before setShown() below can make the bar visible; afterwards a bar that has just
        // appeared could not be told from one already showing. The value is set before the jump
        // because fraction() must already be the new one.
        const bool appears = m_progress->isHidden();
        m_progress->setValue(*m_activity.progress);
        if (appears) {
            // A bar that appears stands at its value, as one made for it would.
            m_progress->fillAnimation().jumpTo(m_progress->fraction());
        }
    }
    setShown({{m_detail, m_activity.detail.has_value()},
              {m_progress, m_activity.progress.has_value()},
              {m_indeterminate, !m_activity.progress.has_value()}});
}

} // namespace orvel

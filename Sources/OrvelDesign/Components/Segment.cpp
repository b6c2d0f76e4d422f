/*
 * Draws a segmented control as a capsule track with one child widget per option. A click runs the
 * option's action, which calls back into the control: it writes the choice through the virtual
 * choose() and then re-reads the selection for all options. Each option holds a selected flag,
 * which switches its font weight at once, and an animated value from 0 to 1, which fades its fill
 * and text colour. The control places its options by hand from their size hints, again on each
 * resize.
 */
#include "OrvelDesign/Components/Segment.h"

#include "OrvelDesign/Typography.h"

#include <QPainter>

#include <cmath>

namespace orvel {

namespace {

const QFont& optionFont(bool selected) {
    static const QFont strong = ovSystemFont(12, QFont::DemiBold);
    static const QFont medium = ovSystemFont(12, QFont::Medium);
    return selected ? strong : medium;
}

QColor activeText(OvSurfaceKind surface) {
    return surface == OvSurfaceKind::light ? Ov::Paper::c100() : Ov::Ink::c900();
}

QColor activeFill(OvSurfaceKind surface) {
    return surface == OvSurfaceKind::light ? Ov::Ink::c900() : Ov::Paper::c100();
}

} // namespace

// Prepares the title in both weights up front, so a selection change only picks the other one at
// paint time. The action may hold a bare pointer to the control because the control is this
// widget's parent and destroys it.
OvSegmentOption::OvSegmentOption(OvSegmentBase* control, int index, const QString& title)
    : OvComponent(control)
    , m_selection(new OvAnimatedValue(0, this)) {
    m_regular.prepare(title, optionFont(false));
    m_strong.prepare(title, optionFont(true));
    setAccessibleName(title);
    setAction([control, index] { control->optionClicked(index); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_selection, &OvAnimatedValue::valueChanged, this, [this] { update(); });
}

// The flag changes before the accessibility event is sent, so a client asking for the state in
// response sees the new one. An unchanged flag returns early, which lets readSelection call this
// for all options without extra events.
void OvSegmentOption::setSelected(bool selected, bool animated) {
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    if (animated) {
        m_selection->animateTo(selected ? 1 : 0, OvMotion::control());
    } else {
        m_selection->jumpTo(selected ? 1 : 0);
    }
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QColor OvSegmentOption::textColor() const {
    const OvSurfaceKind surface = ovSurface(this);
    return ovBlend(OvRole::textMuted(surface), activeText(surface), m_selection->value());
}

QColor OvSegmentOption::fillColor() const {
    QColor fill = activeFill(ovSurface(this));
    // Scales the alpha by the animated value: 0 leaves the capsule invisible, 0.5 half as opaque
    // as its full colour.
    fill.setAlphaF(static_cast<float>(fill.alphaF() * m_selection->value()));
    return fill;
}

const QFont& OvSegmentOption::titleFont() const {
    return optionFont(m_selected);
}

QSize OvSegmentOption::sizeHint() const {
    // Sized for the semibold title so that selecting an option does not shift the row.
    const QSizeF text = m_strong.size();
    return QSize(static_cast<int>(std::ceil(text.width() + 2 * horizontalPadding)),
                 static_cast<int>(std::ceil(text.height() + 2 * verticalPadding)));
}

// Tests the same capsule path that paint fills, so the clickable area matches the drawn one.
bool OvSegmentOption::hitTest(const QPointF& point) const {
    return m_capsule.path(rect()).contains(point);
}

void OvSegmentOption::paint(QPainter& painter) const {
    const QRectF bounds = rect();
    painter.fillPath(m_capsule.path(bounds), fillColor());
    const OvPreparedText& text = m_selected ? m_strong : m_regular;
    text.draw(painter,
              QPointF((bounds.width() - text.size().width()) / 2,
                      (bounds.height() - text.size().height()) / 2),
              textColor());
}

// Does not read the selection here: isSelectedOption is pure virtual and the derived part does not
// exist yet, so the derived constructor calls readSelection once its members are ready.
OvSegmentBase::OvSegmentBase(const QStringList& titles, QWidget* parent)
    : OvComponent(parent) {
    for (int index = 0; index < titles.size(); ++index) {
        m_options.append(new OvSegmentOption(this, index, titles.at(index)));
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layoutOptions();
}

// Reads the options' flags, not the binding, so it reflects the last reading. If several options
// are selected, the first one wins.
int OvSegmentBase::selectedIndex() const {
    for (int index = 0; index < optionCount(); ++index) {
        if (m_options.at(index)->isSelected()) {
            return index;
        }
    }
    return -1;
}

void OvSegmentBase::refresh() {
    readSelection(true);
}

void OvSegmentBase::readSelection(bool animated) {
    for (int index = 0; index < optionCount(); ++index) {
        m_options.at(index)->setSelected(isSelectedOption(index), animated);
    }
}

// The highlight follows what the storage holds after the write, so a setter that ignores the value
// leaves the old option selected.
void OvSegmentBase::optionClicked(int index) {
    choose(index);
    refresh();
}

QColor OvSegmentBase::trackColor() const {
    return OvRole::fillQuiet(ovSurface(this));
}

// Widths add up and the tallest option sets the height: options of 60x25 and 70x25 give 136x31
// with the padding of 3 on each side.
QSize OvSegmentBase::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const OvSegmentOption* option : m_options) {
        const QSize hint = option->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
    }
    const int padding = static_cast<int>(2 * trackPadding);
    return QSize(width + padding, height + padding);
}

void OvSegmentBase::layoutOptions() {
    const int rowHeight = height() - static_cast<int>(2 * trackPadding);
    int left = static_cast<int>(trackPadding);
    for (OvSegmentOption* option : m_options) {
        const QSize hint = option->sizeHint();
        // Centres each option in the padded row: with a control height of 41 the row is 35, so a
        // 25-high option gets top 3 + 5 = 8.
        const int top = static_cast<int>(trackPadding) + (rowHeight - hint.height()) / 2;
        option->setGeometry(left, top, hint.width(), hint.height());
        left += hint.width();
    }
}

void OvSegmentBase::resizeEvent(QResizeEvent* event) {
    OvComponent::resizeEvent(event);
    layoutOptions();
}

void OvSegmentBase::paint(QPainter& painter) const {
    painter.fillPath(m_track.path(rect()), trackColor());
}

} // namespace orvel

/*
 * Lays the band out as a leading side, a fixed gap and a trailing side, and fills the sides with
 * views that modules supply. Changes in the registry lead to followGlyphs, which reads both glyph
 * lists again and lets the keyed widgets keep, make or drop views; changes of geometry lead to
 * updateGap. m_countdown decides what the leading side holds: showCountdown and followGlyphs both
 * read it, so it has to be set before either runs.
 */
#include "OrvelUI/Notch/NotchCalmView.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/PanelWidgets.h"

#include <QHBoxLayout>
#include <QSpacerItem>

#include <cmath>

namespace orvel {

namespace {

// One row of glyphs: a glyph's view stays while the glyph is shown.
NotchKeyedWidgets<NotchModuleValue<NotchGlyph>>::Parts glyphRow(QWidget*& row) {
    // The row is captured by reference because the constructor's initialiser list calls this while
    // the row pointers are still null. The pointer is read when a view is made, so the rows must
    // exist before the first apply.
    return {
        [](const NotchModuleValue<NotchGlyph>& glyph) {
            // The module's id is part of the key so that equal glyph ids of two modules stay
            // apart: "a/x" and "b/x".
            return glyph.module->id() + QLatin1Char('/') + glyph.value.id;
        },
        [&row](const NotchModuleValue<NotchGlyph>& glyph) {
            QWidget* view = glyph.module->glyphView(row);
            // A module may have no view for its glyph. An empty widget stands in, so each key
            // still has a widget to place.
            if (view == nullptr) {
                view = new QWidget(row);
                view->setFixedSize(0, 0);
            }
            return view;
        },
        {},
    };
}

// These are the glyphs' own ids without the module's, so unlike the keys they can repeat.
QStringList glyphIDs(const QList<NotchModuleValue<NotchGlyph>>& glyphs) {
    QStringList ids;
    for (const auto& glyph : glyphs) {
        ids.append(glyph.value.id);
    }
    return ids;
}

QWidget* makeRow(QWidget* parent, int spacing) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return row;
}

} // namespace

NotchCalmView::NotchCalmView(NotchController& controller, NotchModuleRegistry& registry,
                             std::optional<QString> countdown, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_registry(registry)
    , m_countdown(std::move(countdown))
    , m_leadingGlyphs(glyphRow(m_leadingGlyphRow))
    , m_trailingGlyphs(glyphRow(m_trailing)) {
    assertInterfaceThread();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    // No spacing here, so the room between the sides comes from m_gap alone.
    layout->setSpacing(0);
    // The left holds the countdown or the glyphs, one of them shown.
    m_leading = makeRow(this, 0);
    m_countdownRow = makeRow(m_leading, 4);
    m_leading->layout()->addWidget(m_countdownRow);
    m_leadingGlyphRow = makeRow(m_leading, 7);
    m_leading->layout()->addWidget(m_leadingGlyphRow);
    layout->addWidget(m_leading, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // Zero wide until updateGap sets it at the end of the constructor. The layout owns the spacer.
    m_gap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addSpacerItem(m_gap);
    m_trailing = makeRow(this, 7);
    // The right-hand glyphs draw in 11-point system type and muted ink unless they choose
    // otherwise.
    m_trailing->setFont(ovSystemFont(11));
    // Both text roles are set because Qt widgets differ in the one they draw with; a QLabel uses
    // WindowText. Child views inherit the palette from the row.
    QPalette muted = m_trailing->palette();
    muted.setColor(QPalette::WindowText, Ov::Ink::c400());
    muted.setColor(QPalette::Text, Ov::Ink::c400());
    m_trailing->setPalette(muted);
    layout->addWidget(m_trailing, 1, Qt::AlignRight | Qt::AlignVCenter);

    connect(&m_registry, &NotchModuleRegistry::modulesChanged, this, &NotchCalmView::followGlyphs);
    connect(&m_registry, &NotchModuleRegistry::moduleChanged, this, &NotchCalmView::followGlyphs);
    connect(&m_registry, &NotchModuleRegistry::maximumGlyphsPerSideChanged, this,
            &NotchCalmView::followGlyphs);
    connect(&m_controller, &NotchController::geometryChanged, this, &NotchCalmView::updateGap);
    // The signals report only later changes, so the first state is read here.
    showCountdown();
    followGlyphs();
    updateGap();
}

NotchCalmView::~NotchCalmView() = default;

void NotchCalmView::setCountdown(const std::optional<QString>& countdown) {
    assertInterfaceThread();
    if (countdown == m_countdown) {
        return;
    }
    const bool shownBefore = m_countdown.has_value();
    m_countdown = countdown;
    // From one text to another only the label changes. It exists by now, because showCountdown
    // made it when the countdown first appeared.
    if (m_countdown && shownBefore) {
        m_countdownLabel->setText(*m_countdown);
        return;
    }
    // What goes is hidden before what comes shows.
    if (m_countdown) {
        followGlyphs();
        showCountdown();
    } else {
        showCountdown();
        followGlyphs();
    }
}

// A hidden label keeps its last text, so m_countdown is asked first whether there is a countdown
// at all.
std::optional<QString> NotchCalmView::countdownText() const {
    if (!m_countdown) {
        return std::nullopt;
    }
    return m_countdownLabel->text();
}

bool NotchCalmView::event(QEvent* event) {
    // The dot and the countdown are drawn in the accent.
    if (event->type() == OvEnvironmentChangeEvent::eventType() &&
        static_cast<OvEnvironmentChangeEvent*>(event)->changed() ==
            OvEnvironmentChangeEvent::Value::accent &&
        m_countdown) {
        // The colours are handed over when the parts are made, so a new accent means making them
        // again. Without a countdown nothing is needed: the next one is made in the accent of that
        // moment.
        showCountdown();
    }
    return QWidget::event(event);
}

int NotchCalmView::gapWidth() const {
    return m_gap->sizeHint().width();
}

// The dot and the countdown in the accent of now; hidden without a countdown.
void NotchCalmView::showCountdown() {
    if (!m_countdown) {
        m_countdownRow->hide();
        return;
    }
    // Both are null the first time, which delete accepts. Deleting a widget also takes it out of
    // its layout, so the new pair does not end up beside the old one.
    delete m_countdownMark;
    delete m_countdownLabel;
    const OvAccent accent = ovAccent(this);
    m_countdownMark = new ColorMark(QSize(6, 6), 3, accent.color(), 1, m_countdownRow);
    m_countdownLabel =
        new NotchLabel(*m_countdown, Ov::Mono::xxs(), accent.soft(), true, m_countdownRow);
    m_countdownRow->layout()->addWidget(m_countdownMark);
    m_countdownRow->layout()->addWidget(m_countdownLabel);
    // On a change of accent the row is already visible, and a widget made under a visible parent
    // starts out hidden.
    m_countdownMark->show();
    m_countdownLabel->show();
    m_countdownRow->show();
}

void NotchCalmView::followGlyphs() {
    // The countdown stands in place of the left-hand glyphs.
    const auto leading = m_countdown ? QList<NotchModuleValue<NotchGlyph>>()
                                     : m_registry.glyphs(NotchGlyph::Side::leading);
    m_leadingGlyphRow->setVisible(!m_countdown);
    if (m_leadingGlyphs.apply(leading)) {
        placeInOrder(*static_cast<QHBoxLayout*>(m_leadingGlyphRow->layout()),
                     m_leadingGlyphs.widgets());
    }
    // Set whatever apply returned, so the ids match the list just read; with a countdown they are
    // empty.
    m_leadingIDs = glyphIDs(leading);
    const auto trailing = m_registry.glyphs(NotchGlyph::Side::trailing);
    if (m_trailingGlyphs.apply(trailing)) {
        placeInOrder(*static_cast<QHBoxLayout*>(m_trailing->layout()), m_trailingGlyphs.widgets());
    }
    m_trailingIDs = glyphIDs(trailing);
}

void NotchCalmView::updateGap() {
    // Rounded up so that the gap is not narrower than asked: 184.5 becomes 185.
    m_gap->changeSize(int(std::ceil(notchGapWidth(m_controller.geometry()))), 0, QSizePolicy::Fixed,
                      QSizePolicy::Minimum);
    // A spacer does not tell its layout about a new size; without this the old gap would stay
    // until something else caused a new layout.
    layout()->invalidate();
}

} // namespace orvel

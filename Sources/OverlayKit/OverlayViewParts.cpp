/*
 * Draws the pieces the overlay view places: action buttons, readiness rows, attendee rows and the
 * agenda block. The size hints and the title and name rectangles are computed from the same font
 * metrics and spacing constants that painting uses, so a change to a font or gap has to reach
 * both. Buttons and readiness rows share one mouse path: a left press is remembered, and a release
 * inside the widget goes through click() to the stored action. Buttons start disabled and answer
 * only once setArming() reports them armed, while readiness rows have no such gate. The agenda
 * block paints only its rule and leaves the text to a child block.
 */
#include "OverlayKit/OverlayViewParts.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/AttendeeSummary.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Rounds up, never to nearest, so that a fractional text width is not cut by a whole-pixel widget:
// 80.2 by 17.5 becomes 81 by 18.
QSize ceiled(double width, double height) {
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

} // namespace

// MARK: - Buttons

namespace {

// Used by sizeHint(), titleRect() and paintEvent() alike; a gap changed in only one of them would
// shift the title or glyph out of the measured width.
constexpr double primaryHorizontalInset = 20;
constexpr double primaryVerticalInset = 12;
constexpr double primarySpacing = 9;
constexpr double primarySymbolSize = 13;
constexpr double secondaryHorizontalInset = 16;
constexpr double secondaryVerticalInset = 11;
constexpr double buttonRadius = 6;
const QString returnGlyph = QString(QChar(0x23CE));

} // namespace

OverlayButton::OverlayButton(Style style, const QString& title, std::function<void()> action,
                             QWidget* parent)
    : QWidget(parent)
    , m_style(style)
    , m_title(title)
    , m_action(std::move(action))
    , m_titleFont(style == Style::primary ? Ov::UI::strong() : Ov::UI::controlMedium())
    , m_returnFont(Ov::Mono::xs()) {
    setObjectName(style == Style::primary ? QStringLiteral("primaryButton")
                                          : QStringLiteral("secondaryButton"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(title);
    // Agrees with m_armed, which starts false. Until setArming() enables the button, Qt hands it
    // no mouse presses and click() returns without acting.
    setEnabled(false);
}

// A secondary button is its title plus 32 across and 22 down. A primary one lines up symbol, title
// and return glyph: 20 + symbol + 9 + title + 9 + glyph + 20, so 58 beyond the three parts, and 24
// more than the tallest of them in height.
QSize OverlayButton::sizeHint() const {
    const QFontMetricsF titleMetrics(m_titleFont);
    if (m_style == Style::secondary) {
        return ceiled(titleMetrics.horizontalAdvance(m_title) + 2 * secondaryHorizontalInset,
                      titleMetrics.height() + 2 * secondaryVerticalInset);
    }
    const QFontMetricsF returnMetrics(m_returnFont);
    const double symbol = ovSymbolSide(primarySymbolSize);
    const double width = symbol + primarySpacing + titleMetrics.horizontalAdvance(m_title) +
                         primarySpacing + returnMetrics.horizontalAdvance(returnGlyph);
    const double height = std::max({symbol, titleMetrics.height(), returnMetrics.height()});
    return ceiled(width + 2 * primaryHorizontalInset, height + 2 * primaryVerticalInset);
}

// The contents start from the leading inset and are not centred across, so extra width given by
// the layout stays empty on the right. The width is the title's natural one, without clipping;
// paintEvent() sets the return glyph after its right edge.
QRectF OverlayButton::titleRect() const {
    const QFontMetricsF metrics(m_titleFont);
    const double top = (height() - metrics.height()) / 2;
    const double left =
        m_style == Style::secondary
            ? secondaryHorizontalInset
            : primaryHorizontalInset + ovSymbolSide(primarySymbolSize) + primarySpacing;
    return QRectF(left, top, metrics.horizontalAdvance(m_title), metrics.height());
}

// With a width of 200 and a progress of 0.25 the band is 50 wide. It drops to 0 on arming whatever
// the progress then is.
double OverlayButton::bandWidth() const {
    return m_style == Style::primary && !m_armed ? width() * m_progress : 0;
}

// Enabled state and drawn opacity both follow `armed`, so they change together here. An unchanged
// pair returns early and saves a repaint; a first call with false and 0 is such a case and leaves
// the button disabled as built.
void OverlayButton::setArming(bool armed, double progress) {
    if (armed == m_armed && progress == m_progress) {
        return;
    }
    m_armed = armed;
    m_progress = progress;
    setEnabled(armed);
    update();
}

void OverlayButton::click() {
    if (isEnabled() && m_action) {
        m_action();
    }
}

void OverlayButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to all that is drawn below, so while disarmed the fill, the band and the title fade
    // together.
    painter.setOpacity(drawnOpacity());
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    if (m_style == Style::secondary) {
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.08)));
        painter.drawPath(ovContinuousRoundedRect(bounds, buttonRadius));
        painter.setFont(m_titleFont);
        painter.setPen(Ov::Ink::c100());
        const QRectF title = titleRect();
        // drawText() with a point takes the baseline, not the top of the text, hence the ascent
        // added to the rectangle's top.
        painter.drawText(QPointF(title.left(), title.top() + QFontMetricsF(m_titleFont).ascent()),
                         m_title);
        return;
    }
    painter.setBrush(Ov::Vermilion::c500());
    painter.drawPath(ovContinuousRoundedRect(bounds, buttonRadius));
    // Painted after the fill and before symbol and title, so that it tints the background without
    // covering them.
    if (const double band = bandWidth(); band > 0) {
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.1)));
        painter.drawPath(
            ovContinuousRoundedRect(QRectF(0, 0, band, bounds.height()), buttonRadius));
    }
    const double symbol = ovSymbolSide(primarySymbolSize);
    ovDrawSymbol(painter, QStringLiteral("video.fill"),
                 QRectF(primaryHorizontalInset, (bounds.height() - symbol) / 2, symbol, symbol),
                 Qt::white);
    const QRectF title = titleRect();
    painter.setFont(m_titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(title.left(), title.top() + QFontMetricsF(m_titleFont).ascent()),
                     m_title);
    const QFontMetricsF returnMetrics(m_returnFont);
    // setOpacity() replaces the earlier value instead of multiplying it, so the arming opacity has
    // to be included again: 0.7 when armed, 0.55 * 0.7 = 0.385 when not.
    painter.setOpacity(drawnOpacity() * 0.7);
    painter.setFont(m_returnFont);
    painter.drawText(
        QPointF(title.right() + primarySpacing,
                (bounds.height() - returnMetrics.height()) / 2 + returnMetrics.ascent()),
        returnGlyph);
}

void OverlayButton::mousePressEvent(QMouseEvent* event) {
    // Assigned on every press, so pressing another button while the left one is held cancels the
    // pending click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void OverlayButton::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the button before letting go cancels the click.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint());
    // Reset before click(), so the action finds the button already released; nothing of the widget
    // is used here after the action returns.
    m_pressed = false;
    event->accept();
    if (clicked) {
        click();
    }
}

// MARK: - Readiness row

namespace {

// The symbol is centred in a box 18 wide whatever its own width, so the titles of all rows start
// at the same 18 + 10 = 28.
constexpr double readinessSymbolSize = 13;
constexpr double readinessSymbolBox = 18;
constexpr double readinessSpacing = 10;
constexpr double readinessArrowSize = 10;

} // namespace

OverlayReadinessRow::OverlayReadinessRow(const QString& title, const QString& systemImage,
                                         std::optional<bool> isReady, std::function<void()> action,
                                         QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_systemImage(systemImage)
    , m_ready(isReady)
    , m_action(std::move(action)) {
    setObjectName(QStringLiteral("readinessRow"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(title);
}

QColor OverlayReadinessRow::tint() const {
    // Asks whether a state is known at all, not whether it is true; only after this may the
    // optional be dereferenced.
    if (!m_ready) {
        return Ov::Ink::c300();
    }
    return *m_ready ? OvOn::green() : OvOn::amber();
}

const QFont& OverlayReadinessRow::titleFont() const {
    return Ov::UI::body();
}

QRectF OverlayReadinessRow::titleRect() const {
    const QFontMetricsF metrics(titleFont());
    return QRectF(readinessSymbolBox + readinessSpacing, (height() - metrics.height()) / 2,
                  metrics.horizontalAdvance(m_title), metrics.height());
}

// The arrow and its gap count only when there is an action, matching the condition in
// paintEvent(). The height looks at the text and the leading symbol alone.
QSize OverlayReadinessRow::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    double width = readinessSymbolBox + readinessSpacing + metrics.horizontalAdvance(m_title);
    if (m_action) {
        width += readinessSpacing + ovSymbolSide(readinessArrowSize);
    }
    return ceiled(width, std::max(metrics.height(), ovSymbolSide(readinessSymbolSize)));
}

void OverlayReadinessRow::click() {
    if (m_action) {
        m_action();
    }
}

void OverlayReadinessRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint();
    const double symbol = ovSymbolSide(readinessSymbolSize);
    ovDrawSymbol(painter, m_systemImage,
                 QRectF((readinessSymbolBox - symbol) / 2, (height() - symbol) / 2, symbol, symbol),
                 color);
    const QRectF title = titleRect();
    painter.setFont(titleFont());
    painter.setPen(color);
    painter.drawText(QPointF(title.left(), title.top() + QFontMetricsF(titleFont()).ascent()),
                     m_title);
    if (m_action) {
        const double arrow = ovSymbolSide(readinessArrowSize);
        // Dims the arrow only; it is drawn last, so the opacity need not be restored.
        painter.setOpacity(0.7);
        ovDrawSymbol(painter, QStringLiteral("arrow.up.right"),
                     QRectF(title.right() + readinessSpacing, (height() - arrow) / 2, arrow, arrow),
                     color, OvSymbolWeight::semibold);
    }
}

void OverlayReadinessRow::mousePressEvent(QMouseEvent* event) {
    // Without an action no press is remembered, yet the event is still accepted, so a click on a
    // plain row does not pass to the parent widget.
    m_pressed = m_action && event->button() == Qt::LeftButton;
    event->accept();
}

void OverlayReadinessRow::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked = m_pressed && event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (clicked) {
        click();
    }
}

// MARK: - Attendee row

OverlayAttendeeRow::OverlayAttendeeRow(const MeetingAttendee& attendee, QWidget* parent)
    : QWidget(parent)
    , m_attendee(attendee) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(attendee.name + QStringLiteral(", ") + attendeeStatusLabel(attendee.status));
    // For everyone else m_organizer stays null, which nameRect(), sizeHint() and resizeEvent()
    // test before reserving room for the label.
    if (attendee.isOrganizer) {
        // The monospaced caption size, light enough to read on the dark ground.
        m_organizer = new OvMonoLabel(localized("OverlayKit", QStringLiteral("düzenleyen")),
                                      ovFontSize(Ov::Mono::xs()), 0.14, Ov::Ink::c400(), this);
    }
}

QColor OverlayAttendeeRow::dotColor() const {
    switch (m_attendee.status) {
    case ParticipantStatus::accepted:
        return OvOn::green();
    case ParticipantStatus::declined:
        return OvOn::crimson();
    case ParticipantStatus::tentative:
        return OvOn::amber();
    // An unknown answer and a pending one look the same: both leave the switch for the neutral
    // grey. With no default branch, compilers can warn when a status is added and not handled.
    case ParticipantStatus::unknown:
    case ParticipantStatus::pending:
        break;
    }
    return Ov::Ink::c600();
}

QColor OverlayAttendeeRow::nameColor() const {
    return m_attendee.status == ParticipantStatus::declined ? Ov::Ink::c500() : Ov::Ink::c100();
}

const QFont& OverlayAttendeeRow::nameFont() const {
    return Ov::UI::body();
}

// The name gets its natural width or what the dot and organizer label leave, whichever is smaller.
// In a row 200 wide with a label of 60, 200 - 16 - 69 = 115 remain: a name of 150 is cut to 115,
// one of 80 keeps 80. The lower bound of 0 keeps a very narrow row from yielding a negative width.
QRectF OverlayAttendeeRow::nameRect() const {
    const QFontMetricsF metrics(nameFont());
    const double left = dotDiameter + spacing;
    double available = width() - left;
    if (m_organizer != nullptr) {
        available -= spacing + m_organizer->sizeHint().width();
    }
    const double natural = metrics.horizontalAdvance(m_attendee.name);
    return QRectF(left, (height() - metrics.height()) / 2,
                  std::max(0.0, std::min(natural, available)), metrics.height());
}

QString OverlayAttendeeRow::shownName() const {
    // A name that fits has a rectangle exactly as wide as its text; the extra half pixel keeps
    // rounding from eliding it.
    return QFontMetricsF(nameFont())
        .elidedText(m_attendee.name, Qt::ElideRight, nameRect().width() + 0.5);
}

// Asks for room for the uncut name; eliding happens only when the row is then made narrower.
QSize OverlayAttendeeRow::sizeHint() const {
    const QFontMetricsF metrics(nameFont());
    double width = dotDiameter + spacing + metrics.horizontalAdvance(m_attendee.name);
    double height = metrics.height();
    if (m_organizer != nullptr) {
        width += spacing + m_organizer->sizeHint().width();
        height = std::max<double>(height, m_organizer->sizeHint().height());
    }
    return ceiled(width, height);
}

void OverlayAttendeeRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_organizer != nullptr) {
        const QSize label = m_organizer->sizeHint();
        // The label follows the name's right end, not the row's edge, so it must be placed again
        // whenever the width changes how much of the name shows. In the cut example of nameRect()
        // it starts at 16 + 115 + 9 = 140 and ends exactly at 200.
        m_organizer->setGeometry(qRound(nameRect().right() + spacing),
                                 (height() - label.height()) / 2, label.width(), label.height());
    }
}

void OverlayAttendeeRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(QRectF(0, (height() - dotDiameter) / 2, dotDiameter, dotDiameter));
    const QRectF name = nameRect();
    painter.setFont(nameFont());
    painter.setPen(nameColor());
    painter.drawText(QPointF(name.left(), name.top() + QFontMetricsF(nameFont()).ascent()),
                     shownName());
}

// MARK: - Agenda

OverlayAgendaBlock::OverlayAgendaBlock(const QString& agenda, QWidget* parent)
    : QWidget(parent)
    , m_text(new OverlayTextBlock(agenda, Ov::UI::body(), Ov::Ink::c300(), 4, this)) {
    setFocusPolicy(Qt::NoFocus);
}

// Measures the text at the width it will really have: 400 for the block leaves 384. The returned
// height holds only if the block is then given that same width.
double OverlayAgendaBlock::prepare(double width) {
    return m_text->prepare(std::max(0.0, width - textInset));
}

void OverlayAgendaBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Takes off the same inset as prepare(), so the text wraps as it was measured.
    m_text->setGeometry(static_cast<int>(textInset), 0, width() - static_cast<int>(textInset),
                        height());
}

void OverlayAgendaBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The rule takes 1.5 of the 16 inset, leaving 14.5 clear before the text.
    painter.fillRect(QRectF(0, 0, ruleWidth, height()), Ov::Ink::c700());
}

} // namespace orvel

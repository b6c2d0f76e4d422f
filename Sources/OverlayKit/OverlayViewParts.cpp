#include "OverlayKit/OverlayViewParts.h"

#include "OrvelCore/AttendeeSummary.h"
#include "OrvelCore/Localization.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

const QChar ellipsis(0x2026);

QSize ceiled(double width, double height) {
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QString withoutTrailingBreaks(QString line) {
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator)) {
        line.chop(1);
    }
    return line;
}

} // namespace

// MARK: - Text block

OverlayTextBlock::OverlayTextBlock(const QString& text, const QFont& font, const QColor& color,
                                   int lineLimit, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_lineLimit(lineLimit),
      m_shownFont(font) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text);
}

QFont OverlayTextBlock::scaledFont(double scale) const {
    QFont font = m_font;
    font.setPointSizeF(m_font.pointSizeF() * scale);
    return font;
}

OverlayTextBlock::Layout OverlayTextBlock::layOut(const QFont& font, double width,
                                                  double maximumHeight, bool mayElide) const {
    // Line feeds are hard breaks; QTextLayout takes the Unicode line separator for those.
    QString prepared = m_text;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    struct Span {
        int start;
        int length;
        double height;
    };
    std::vector<Span> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1.0));
        spans.push_back({line.textStart(), line.textLength(), line.height()});
    }
    layout.endLayout();

    const double lineHeight = QFontMetricsF(font).height();
    qsizetype allowed = m_lineLimit > 0 ? m_lineLimit : static_cast<qsizetype>(spans.size());
    if (std::isfinite(maximumHeight)) {
        allowed = std::min(allowed, std::max<qsizetype>(
                                        1, static_cast<qsizetype>(maximumHeight / lineHeight)));
    }

    Layout result;
    const auto count = static_cast<qsizetype>(spans.size());
    const qsizetype shown = std::min(count, allowed);
    for (qsizetype index = 0; index < shown; ++index) {
        const Span& span = spans[static_cast<std::size_t>(index)];
        result.lines.append(withoutTrailingBreaks(prepared.mid(span.start, span.length)));
    }
    result.fits = count <= allowed;
    if (!result.fits && mayElide && shown > 0) {
        // The last line shown ends in "…": the rest of its paragraph, cut to the width, or the
        // whole remainder of the paragraph followed by "…" when later paragraphs are left out.
        const Span& last = spans[static_cast<std::size_t>(shown - 1)];
        qsizetype paragraphEnd = prepared.indexOf(QChar::LineSeparator, last.start);
        if (paragraphEnd < 0) {
            paragraphEnd = prepared.size();
        }
        const QString rest = prepared.mid(last.start, paragraphEnd - last.start).trimmed();
        const bool laterParagraphs = paragraphEnd < prepared.size();
        const QFontMetricsF metrics(font);
        QString line = metrics.elidedText(rest, Qt::ElideRight, width);
        if (laterParagraphs && !line.endsWith(ellipsis)) {
            line = metrics.elidedText(rest + ellipsis, Qt::ElideRight, width);
            if (!line.endsWith(ellipsis)) {
                line.append(ellipsis);
            }
        }
        result.lines.last() = line;
        result.elided = true;
    }
    result.height = static_cast<double>(result.lines.size()) * lineHeight;
    result.fits = result.fits && result.height <= maximumHeight + 0.01;
    return result;
}

double OverlayTextBlock::prepare(double width, double maximumHeight) {
    m_width = width;
    m_scale = 1;
    Layout layout = layOut(m_font, width, maximumHeight, false);
    if (!layout.fits && m_minimumScale < 1) {
        const Layout smallest = layOut(scaledFont(m_minimumScale), width, maximumHeight, false);
        if (!smallest.fits) {
            m_scale = m_minimumScale;
        } else {
            // The largest size at which the whole text fits, to a hundredth of the size.
            double low = m_minimumScale;
            double high = 1;
            while (high - low > 0.005) {
                const double middle = (low + high) / 2;
                if (layOut(scaledFont(middle), width, maximumHeight, false).fits) {
                    low = middle;
                } else {
                    high = middle;
                }
            }
            m_scale = low;
        }
    }
    m_shownFont = m_scale == 1 ? m_font : scaledFont(m_scale);
    layout = layOut(m_shownFont, width, maximumHeight, true);
    m_lines = layout.lines;
    m_elided = layout.elided;
    m_height = layout.height;
    updateGeometry();
    update();
    return m_height;
}

double OverlayTextBlock::naturalHeight(double width) const {
    return layOut(m_font, width, std::numeric_limits<double>::infinity(), true).height;
}

QSize OverlayTextBlock::sizeHint() const { return ceiled(m_width, m_height); }

void OverlayTextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_shownFont);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_shownFont);
    double y = metrics.ascent();
    for (const QString& line : m_lines) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.height();
    }
}

// MARK: - Countdown

OverlayCountdownLabel::OverlayCountdownLabel(const QFont& font, const QColor& color,
                                             QWidget* parent)
    : QWidget(parent), m_font(font), m_color(color) {
    setFocusPolicy(Qt::NoFocus);
    const QFontMetricsF metrics(font);
    for (char digit = '0'; digit <= '9'; ++digit) {
        m_digitWidth = std::max(m_digitWidth, metrics.horizontalAdvance(QLatin1Char(digit)));
    }
}

void OverlayCountdownLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    const bool resized = textWidth(text) != textWidth(m_text);
    m_text = text;
    setAccessibleName(text);
    if (resized) {
        updateGeometry();
        resize(sizeHint());
    }
    update();
}

double OverlayCountdownLabel::textWidth(const QString& text) const {
    const QFontMetricsF metrics(m_font);
    double width = 0;
    for (const QChar character : text) {
        width += character.isDigit() ? m_digitWidth : metrics.horizontalAdvance(character);
    }
    return width;
}

QSize OverlayCountdownLabel::sizeHint() const {
    return ceiled(textWidth(m_text), QFontMetricsF(m_font).height());
}

void OverlayCountdownLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_font);
    double x = 0;
    for (const QChar character : m_text) {
        const double advance = metrics.horizontalAdvance(character);
        const double cell = character.isDigit() ? m_digitWidth : advance;
        painter.drawText(QPointF(x + (cell - advance) / 2, metrics.ascent()), QString(character));
        x += cell;
    }
}

// MARK: - Buttons

namespace {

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
    : QWidget(parent), m_style(style), m_title(title), m_action(std::move(action)),
      m_titleFont(style == Style::primary ? Ov::UI::strong() : Ov::UI::controlMedium()),
      m_returnFont(Ov::Mono::xs()) {
    setObjectName(style == Style::primary ? QStringLiteral("primaryButton")
                                          : QStringLiteral("secondaryButton"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(title);
    setEnabled(false);
}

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

QRectF OverlayButton::titleRect() const {
    const QFontMetricsF metrics(m_titleFont);
    const double top = (height() - metrics.height()) / 2;
    const double left = m_style == Style::secondary
                            ? secondaryHorizontalInset
                            : primaryHorizontalInset + ovSymbolSide(primarySymbolSize) +
                                  primarySpacing;
    return QRectF(left, top, metrics.horizontalAdvance(m_title), metrics.height());
}

double OverlayButton::bandWidth() const {
    return m_style == Style::primary && !m_armed ? width() * m_progress : 0;
}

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
    painter.setOpacity(drawnOpacity());
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    if (m_style == Style::secondary) {
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.08)));
        painter.drawRoundedRect(bounds, buttonRadius, buttonRadius);
        painter.setFont(m_titleFont);
        painter.setPen(Ov::Ink::c100());
        const QRectF title = titleRect();
        painter.drawText(QPointF(title.left(), title.top() + QFontMetricsF(m_titleFont).ascent()),
                         m_title);
        return;
    }
    painter.setBrush(Ov::Vermilion::c500());
    painter.drawRoundedRect(bounds, buttonRadius, buttonRadius);
    if (const double band = bandWidth(); band > 0) {
        painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.1)));
        painter.drawRoundedRect(QRectF(0, 0, band, bounds.height()), buttonRadius, buttonRadius);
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
    painter.setOpacity(drawnOpacity() * 0.7);
    painter.setFont(m_returnFont);
    painter.drawText(QPointF(title.right() + primarySpacing,
                             (bounds.height() - returnMetrics.height()) / 2 + returnMetrics.ascent()),
                     returnGlyph);
}

void OverlayButton::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void OverlayButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked = m_pressed && event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (clicked) {
        click();
    }
}

// MARK: - Readiness row

namespace {

constexpr double readinessSymbolSize = 13;
constexpr double readinessSymbolBox = 18;
constexpr double readinessSpacing = 10;
constexpr double readinessArrowSize = 10;

} // namespace

OverlayReadinessRow::OverlayReadinessRow(const QString& title, const QString& systemImage,
                                         bool isReady, std::function<void()> action,
                                         QWidget* parent)
    : QWidget(parent), m_title(title), m_systemImage(systemImage), m_ready(isReady),
      m_action(std::move(action)) {
    setObjectName(QStringLiteral("readinessRow"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(title);
}

QColor OverlayReadinessRow::tint() const { return m_ready ? OvOn::green() : OvOn::amber(); }

const QFont& OverlayReadinessRow::titleFont() const { return Ov::UI::body(); }

QRectF OverlayReadinessRow::titleRect() const {
    const QFontMetricsF metrics(titleFont());
    return QRectF(readinessSymbolBox + readinessSpacing, (height() - metrics.height()) / 2,
                  metrics.horizontalAdvance(m_title), metrics.height());
}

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
        painter.setOpacity(0.7);
        ovDrawSymbol(painter, QStringLiteral("arrow.up.right"),
                     QRectF(title.right() + readinessSpacing, (height() - arrow) / 2, arrow, arrow),
                     color);
    }
}

void OverlayReadinessRow::mousePressEvent(QMouseEvent* event) {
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
    : QWidget(parent), m_attendee(attendee) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(attendee.name + QStringLiteral(", ") + attendeeStatusLabel(attendee.status));
    if (attendee.isOrganizer) {
        m_organizer = new OvMonoLabel(localized("OverlayKit", QStringLiteral("düzenleyen")), 9,
                                      0.14, Ov::Ink::c600(), this);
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
    case ParticipantStatus::unknown:
    case ParticipantStatus::pending:
        break;
    }
    return Ov::Ink::c600();
}

QColor OverlayAttendeeRow::nameColor() const {
    return m_attendee.status == ParticipantStatus::declined ? Ov::Ink::c500() : Ov::Ink::c100();
}

const QFont& OverlayAttendeeRow::nameFont() const { return Ov::UI::body(); }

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
    return QFontMetricsF(nameFont()).elidedText(m_attendee.name, Qt::ElideRight,
                                                nameRect().width() + 0.5);
}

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
    : QWidget(parent), m_text(new OverlayTextBlock(agenda, Ov::UI::body(), Ov::Ink::c300(), 4, this)) {
    setFocusPolicy(Qt::NoFocus);
}

double OverlayAgendaBlock::prepare(double width) {
    return m_text->prepare(std::max(0.0, width - textInset));
}

void OverlayAgendaBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_text->setGeometry(static_cast<int>(textInset), 0, width() - static_cast<int>(textInset),
                        height());
}

void OverlayAgendaBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, ruleWidth, height()), Ov::Ink::c700());
}

} // namespace orvel

/*
 * Provides the small widgets the panel is put together from: an amber warning label, a text line,
 * a symbol, a coloured mark, a join button with a menu and a footer button. The widgets that paint
 * themselves keep what they show in members or in the base widget, and paintEvent() draws from
 * there, so a setter stores the new value and asks for a repaint. Sizes computed from fonts and
 * symbols are rounded up to whole pixels so that nothing is clipped by a fraction.
 */
#include "OrvelUI/PanelWidgets.h"

#include "MeetingLinks/MeetingProvider.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvel {

QLabel* calendarTroubleLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Ov::UI::caption());
    // The palette is copied, changed and set back, so the label's other colour roles stay as they
    // were.
    QPalette amber = label->palette();
    amber.setColor(QPalette::WindowText, Ov::Amber::c600());
    label->setPalette(amber);
    label->setWordWrap(true);
    // QLabel would otherwise guess the format and could render text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// MARK: TextLine

TextLine::TextLine(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color) {
    // The font is kept in the widget itself: shownText(), both size hints and paintEvent() read
    // font(), so measuring and drawing agree.
    setFont(font);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

// Works out the cut on each call from the current width and font, so nothing has to be refreshed
// on resize. A text 120.4 wide gets a hint of 121 and is shown whole there; at 120 it is cut.
QString TextLine::shownText() const {
    const QFontMetricsF metrics(font());
    // Measured the way sizeHint() is, so a line given its ideal width is never shortened.
    if (metrics.horizontalAdvance(m_text) <= width()) {
        return m_text;
    }
    return metrics.elidedText(m_text, Qt::ElideRight, width());
}

QSize TextLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))),
                 int(std::ceil(metrics.height())));
}

QSize TextLine::minimumSizeHint() const {
    // A zero minimum width lets a layout squeeze the line below its text, which shownText() then
    // shortens. The height does not give way.
    return QSize(0, int(std::ceil(QFontMetricsF(font()).height())));
}

void TextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(m_color);
    painter.drawText(rect(), int(m_alignment), shownText());
}

// MARK: SymbolGlyph

SymbolGlyph::SymbolGlyph(const QString& name, double pointSize, const QColor& color,
                         QWidget* parent, OvSymbolWeight weight)
    : QWidget(parent)
    , m_name(name)
    , m_side(ovSymbolSide(pointSize))
    , m_color(color)
    , m_weight(weight) {
    // The members are already initialised here, so sizeHint() can read m_side. The size is set
    // just this once, which is why setSymbol() needs a repaint but no new layout.
    setFixedSize(sizeHint());
    setAccessibleName(QString());
}

void SymbolGlyph::setSymbol(const QString& name, const QColor& color) {
    if (name == m_name && color == m_color) {
        return;
    }
    m_name = name;
    m_color = color;
    update();
}

QSize SymbolGlyph::sizeHint() const {
    const int side = int(std::ceil(m_side));
    return QSize(side, side);
}

void SymbolGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ovDrawSymbol(painter, m_name, QRectF(rect()), m_color, m_weight);
}

// MARK: ColorMark

ColorMark::ColorMark(QSize size, double radius, const QColor& color, double opacity,
                     QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_color(color)
    , m_opacity(opacity) {
    setFixedSize(size);
}

void ColorMark::setColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void ColorMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter's opacity multiplies the colour's own alpha, so m_color stays as given and
    // color() returns it unblended.
    painter.setOpacity(m_opacity);
    painter.fillPath(ovContinuousRoundedRect(QRectF(rect()), m_radius), m_color);
}

// MARK: JoinMenuButton

namespace {
// sizeHint() and paintEvent() both build on these values and must change together. Without a
// symbol the button is the text plus 2 * 4 + 4 + 9 = 21 wide; a symbol adds 14 + 4 = 18.
constexpr double joinSymbolSide = 14;
constexpr double joinChevronSide = 9;
constexpr double joinGap = 4;
constexpr double joinPaddingX = 4;
constexpr double joinPaddingY = 2;
} // namespace

JoinMenuButton::JoinMenuButton(const QString& title, const QList<DetectedLink>& links,
                               const QFont& font, std::function<void(const DetectedLink&)> onJoin,
                               QWidget* parent, std::optional<QString> symbol)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
    , m_links(links)
    , m_symbol(std::move(symbol)) {
    setText(title);
    setFont(font);
    // With auto-raise, QToolButton repaints as the pointer enters and leaves, so paintEvent() can
    // pick its ink from underMouse().
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    // One callback object is shared by the handlers of all entries instead of being copied for
    // each link.
    auto shared = std::make_shared<std::function<void(const DetectedLink&)>>(std::move(onJoin));
    for (const DetectedLink& link : links) {
        QAction* action = m_menu->addAction(displayName(link.provider));
        action->setData(link.id());
        // The link is captured by value because the handler runs long after the constructor's
        // arguments are gone. With the button as context, the connection ends when the button is
        // destroyed.
        connect(action, &QAction::triggered, this, [shared, link] {
            // Calling an empty std::function throws, so without a callback choosing an entry does
            // nothing.
            if (*shared) {
                (*shared)(link);
            }
        });
    }
    // Opened without a nested event loop, so the panel keeps following the model while the
    // menu is open.
    connect(this, &QToolButton::clicked, this,
            [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
}

QSize JoinMenuButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    double width = 2 * joinPaddingX + metrics.horizontalAdvance(text()) + joinGap + joinChevronSide;
    if (m_symbol) {
        width += joinSymbolSide + joinGap;
    }
    // The symbol's 14 is the least content height even when no symbol is set, so buttons with and
    // without one are equally tall in the same font. A font height of 12 gives 14 + 4 = 18, one of
    // 17 gives 21.
    const double height = std::max(metrics.height(), joinSymbolSide) + 2 * joinPaddingY;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void JoinMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const double middle = height() / 2.0;
    double x = joinPaddingX;
    if (m_symbol) {
        ovDrawSymbol(painter, *m_symbol,
                     QRectF(x, middle - joinSymbolSide / 2, joinSymbolSide, joinSymbolSide),
                     ovAccent(this).color());
        x += joinSymbolSide + joinGap;
    }
    const QColor ink = underMouse() ? Ov::Ink::c600() : Ov::Ink::c900();
    painter.setFont(font());
    painter.setPen(ink);
    // drawText() with a point takes the baseline, hence the ascent added to the top of the centred
    // line. With height 21, font height 17 and ascent 13 it lies at 10.5 - 8.5 + 13 = 15.
    painter.drawText(QPointF(x, middle - metrics.height() / 2 + metrics.ascent()), text());
    x += metrics.horizontalAdvance(text()) + joinGap;
    ovDrawSymbol(painter, u"chevron.down",
                 QRectF(x, middle - joinChevronSide / 2 + 1, joinChevronSide, joinChevronSide), ink,
                 OvSymbolWeight::semibold);
}

QToolButton* makeFooterButton(const QString& title, std::function<void()> action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setFont(Ov::UI::control());
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; color: %1; }"
                                         "QToolButton:hover { color: %2; }")
                              .arg(Ov::Ink::c900().name(), Ov::Ink::c600().name()));
    // The button is the context too, and the moved action lives in the connection, so it goes away
    // with the button. An empty action leaves the click without effect.
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    return button;
}

} // namespace orvel

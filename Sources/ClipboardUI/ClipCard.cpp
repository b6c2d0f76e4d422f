/*
 * Builds and paints the card of one clip, with free functions that choose its shown text, age
 * wording and swatch colour. The constructor shortens the preview, wraps it once and stores the
 * lines, so a repaint only draws them. The age sits in a child label, which is refreshed at
 * construction and on each show rather than by a timer. Painting runs down from the top for the
 * marks and preview, and up from that label for the application name. Activation and deletion go
 * to the callbacks handed in.
 */
#include "ClipboardUI/ClipCard.h"

#include "ClipboardKit/CaptureDecision.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Color.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace orvel {

namespace {

constexpr const char* texts = "ClipboardUI";
constexpr double stackSpacing = 6;
constexpr double markSide = 16;
// Two lines of the card's width hold far fewer characters than this; the third line is kept so
// the second one knows whether to end with an ellipsis.
constexpr qsizetype cardPrefixCharacters = 400;
constexpr qsizetype cardPrefixLines = 3;
// Characters after a cut looked at to find the grapheme boundary (far more than any cluster).
constexpr qsizetype graphemeContext = 32;

Date systemNow() {
    return Date::fromQDateTime(QDateTime::currentDateTimeUtc());
}

QColor white(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Lays `text` out in lines of `width`, line breaks kept; when it needs more than
// `maximumLines`, the last line shown holds the rest cut with an ellipsis. `cut` says the text is
// only the beginning of a longer one, so its last line ends with an ellipsis in any case.
QStringList wrapped(const QString& text, const QFont& font, double width, int maximumLines,
                    bool cut) {
    QString flat = text;
    flat.replace(u'\t', u' ');
    // QTextLayout breaks a line at the line separator, not at '\n'. Both replacements swap one
    // character for one, so the positions the layout reports still fit `flat`.
    flat.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine(), which starts where this line ended.
        line.setLineWidth(width);
        lines.append(line);
    }
    layout.endLayout();
    QStringList shown;
    const auto lineText = [&](const QTextLine& line, bool toEnd) {
        // A length of -1 takes everything from this line to the end of the text, so that the
        // ellipsis replaces the real continuation.
        QString part = flat.mid(line.textStart(), toEnd ? -1 : line.textLength());
        if (!toEnd) {
            part.remove(QChar::LineSeparator);
        }
        return part;
    };
    for (qsizetype index = 0; index < lines.size() && index < maximumLines; ++index) {
        // True only when lines are left over. With a maximum of 2 and three laid out, the second
        // line takes in the third and is shortened to the width; with exactly two, both are shown
        // whole.
        const bool last = index == maximumLines - 1 && lines.size() > maximumLines;
        QString part = lineText(lines[index], last);
        if (last) {
            part.replace(QChar::LineSeparator, u' ');
            part = QFontMetricsF(font).elidedText(part, Qt::ElideRight, width);
        }
        shown.append(part.trimmed());
    }
    // Covers a shortened text whose lines all fitted. The ellipsis is added first and the line is
    // then elided again, so it still fits the width; a line that already ends with one is left
    // alone.
    if (cut && !shown.isEmpty() && !shown.last().endsWith(QChar(0x2026))) {
        shown.last() =
            QFontMetricsF(font).elidedText(shown.last() + QChar(0x2026), Qt::ElideRight, width);
    }
    return shown;
}

} // namespace

ClipTextPrefix clipTextPrefix(const QString& text, qsizetype characters, qsizetype lines) {
    // Lengths here count UTF-16 units, and a negative limit is treated as 0.
    qsizetype end = std::min(text.size(), std::max<qsizetype>(characters, 0));
    qsizetype lineBreaks = 0;
    for (qsizetype index = 0; index < end; ++index) {
        // The break that completes the last allowed line is where the text ends. For "a\nb\nc\nd"
        // and 3 lines that is the third break, at index 5, which leaves "a\nb\nc".
        if (text[index] == u'\n' && ++lineBreaks >= lines) {
            end = index;
            break;
        }
    }
    if (end >= text.size()) {
        return {text, false};
    }
    // Only a window around the cut is analysed: the whole text may be megabytes long.
    const QString window = text.left(end + graphemeContext);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(end);
    // A cut inside a cluster, such as between the halves of a surrogate pair, moves back to the
    // cluster's start and drops it whole. If the cluster begins the text, the prefix is empty.
    if (!finder.isAtBoundary()) {
        const qsizetype previous = finder.toPreviousBoundary();
        end = previous < 0 ? 0 : previous;
    }
    return {text.left(end), true};
}

QString clipRelativeTime(Date now, Date copiedAt) {
    // Limits are tested from the smallest up and the result is truncated: 3599 seconds read as 59
    // minutes, 3600 as 1 hour. Days are spans of 24 hours rather than calendar days, so "dün"
    // covers 86400 up to 172800 seconds, where "2 gün" begins.
    const double elapsed = now - copiedAt;
    if (elapsed < 60) {
        return localized(texts, QStringLiteral("şimdi"));
    }
    if (elapsed < 3600) {
        return localizedFormat(texts, QStringLiteral("%lld dk"),
                               {static_cast<std::int64_t>(std::trunc(elapsed / 60))});
    }
    if (elapsed < 86400) {
        return localizedFormat(texts, QStringLiteral("%lld sa"),
                               {static_cast<std::int64_t>(std::trunc(elapsed / 3600))});
    }
    if (elapsed < 172800) {
        return localized(texts, QStringLiteral("dün"));
    }
    return localizedFormat(texts, QStringLiteral("%lld gün"),
                           {static_cast<std::int64_t>(std::trunc(elapsed / 86400))});
}

std::optional<QColor> clipSwatchColor(const ClipItem& item) {
    if (item.kind != ClipKind::color) {
        return std::nullopt;
    }
    // Either conversion may refuse the text; a colour clip without a readable colour then shows
    // its kind symbol like the others.
    const std::optional<QString> hex = colorHex(item.preview);
    if (!hex) {
        return std::nullopt;
    }
    const std::optional<OvRGB> rgb = OvRGB::fromHex(*hex);
    if (!rgb) {
        return std::nullopt;
    }
    return rgb->color();
}

// An empty `now` is replaced by the system clock here, before refreshTime() at the end of the body
// calls it.
ClipCard::ClipCard(ClipItem item, bool isSelected, std::function<void()> onActivate,
                   std::function<void()> onDelete, std::function<Date()> now, QWidget* parent)
    : OvComponent(parent)
    , m_item(std::move(item))
    , m_isSelected(isSelected)
    , m_onDelete(std::move(onDelete))
    , m_now(now ? std::move(now) : &systemNow)
    , m_time(new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c600(), this)) {
    setAction(std::move(onActivate));
    setFixedSize(sizeHint());
    const ClipTextPrefix prefix =
        clipTextPrefix(m_item.preview, cardPrefixCharacters, cardPrefixLines);
    m_shownText = prefix.text;
    // The lines get 132 - 2 * 12 = 108 of the card's width. Passing `cut` on makes a shortened
    // text end with an ellipsis even when its beginning fits.
    m_previewLines =
        wrapped(prefix.text, Ov::UI::captionMedium(), width - 2 * inset, 2, prefix.cut);
    setAccessibleName(m_shownText);
    // Clicks on the label must reach the card beneath, which is one button as a whole.
    m_time->setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshTime();
}

QSize ClipCard::sizeHint() const {
    return {static_cast<int>(width), static_cast<int>(height)};
}

QString ClipCard::kindSymbol() const {
    // Uses the same test as paint(), so the answer matches the mark that is drawn.
    return clipSwatchColor(m_item) ? QString() : systemImage(m_item.kind);
}

QString ClipCard::relativeTime() const {
    return clipRelativeTime(m_now(), m_item.copiedAt);
}

QStringList ClipCard::previewLines() const {
    return m_previewLines;
}

void ClipCard::setSelected(bool selected) {
    if (m_isSelected != selected) {
        m_isSelected = selected;
        update();
    }
}

QColor ClipCard::outlineColor() const {
    return m_isSelected ? ovAccent(this).base.color() : QColor(Qt::transparent);
}

void ClipCard::refreshTime() {
    // The text goes in first because the label's size depends on it. The label is then placed with
    // its bottom edge at 112 - 12 = 100.
    m_time->setText(relativeTime());
    const QSize size = m_time->sizeHint();
    m_time->setGeometry(static_cast<int>(inset), static_cast<int>(height - inset) - size.height(),
                        size.width(), size.height());
}

void ClipCard::showEvent(QShowEvent* event) {
    // A card that was hidden for a while would otherwise come back with an old age.
    refreshTime();
    OvComponent::showEvent(event);
}

bool ClipCard::hitTest(const QPointF& point) const {
    // The full rectangle reacts, including the corners that the rounded background leaves empty.
    return QRectF(0, 0, width, height).contains(point);
}

// The menu belongs to `parent` and does not delete itself; a caller that shows it once has to
// arrange that, as contextMenuEvent() does.
QMenu* ClipCard::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The card sits in a scroll area styled transparent, which a menu would otherwise inherit
    // (dark text on no background): the menu brings its own colours, light on dark like the notch.
    const QColor accent = ovAccent(this).base.color();
    menu->setStyleSheet(
        QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 4px; }"
                       " QMenu::item { background-color: transparent; padding: 5px 16px;"
                       " border-radius: 4px; }"
                       " QMenu::item:selected { background-color: %4; color: %5; }")
            .arg(Ov::Ink::c800().name(), Ov::Paper::c100().name(), Ov::Ink::c600().name(),
                 accent.name(), Ov::Paper::c000().name()));
    QAction* remove = menu->addAction(localized(texts, QStringLiteral("Panodan sil")));
    // With the card as context object, the connection ends when the card is destroyed, so the
    // callback never runs on a dead card.
    connect(remove, &QAction::triggered, this, [this] {
        if (m_onDelete) {
            m_onDelete();
        }
    });
    return menu;
}

void ClipCard::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so the menu must free itself on closing; otherwise each secondary
    // click would leave one more child on the card.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void ClipCard::paint(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width, height);
    // The opacity rises from 0.06 at rest to 0.10 at a hover progress of 1.
    painter.fillPath(m_shape.path(bounds), white(0.06 + 0.04 * hoverProgress()));
    if (m_isSelected) {
        // Stroked along the inside of the edge.
        painter.setPen(QPen(outlineColor(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset of 0.75 is half the pen's 1.5, which keeps the stroke inside the card. The
        // outline's corner radius is reduced by the same 0.75 so that it follows the background's
        // corners.
        painter.drawPath(m_outline.path(bounds.adjusted(0.75, 0.75, -0.75, -0.75)));
    }

    const double contentWidth = width - 2 * inset;
    double y = inset;
    // Header: the kind mark, then the pin mark at the far end.
    const QRectF mark(inset, y, markSide, markSide);
    if (const std::optional<QColor> swatch = clipSwatchColor(m_item)) {
        painter.fillPath(m_swatch.path(mark), *swatch);
    } else {
        ovDrawSymbol(painter, ovSymbolDrawing(systemImage(m_item.kind), OvSymbolWeight::medium),
                     mark.adjusted(2, 2, -2, -2), Ov::Ink::c300());
    }
    if (m_item.isPinned()) {
        const double side = ovSymbolSide(9);
        // The pin's right edge is at 12 + 108 = 120, and it is centred on the height of the kind
        // mark.
        const QRectF pin(inset + contentWidth - side, y + (markSide - side) / 2, side, side);
        ovDrawSymbol(painter, ovSymbolDrawing(QStringLiteral("pin.fill")), pin,
                     ovAccent(this).soft());
    }
    // The preview starts at 12 + 16 + 6 = 34.
    y += markSide + stackSpacing;

    // Preview, at most two lines.
    const QFont& previewFont = Ov::UI::captionMedium();
    const QFontMetricsF previewMetrics(previewFont);
    painter.setFont(previewFont);
    painter.setPen(Ov::Paper::c100());
    for (const QString& line : m_previewLines) {
        // drawText() takes the baseline, so the ascent is added to the top of the line.
        painter.drawText(QPointF(inset, y + previewMetrics.ascent()), line);
        y += previewMetrics.lineSpacing();
    }

    // Source application just above the relative time at the bottom.
    if (m_item.sourceAppName) {
        const QFont& font = Ov::UI::caption();
        const QFontMetricsF metrics(font);
        // Measured from the label's own size hint, as in refreshTime(), so the name stays one
        // spacing above the age whatever the label's font height.
        const double timeTop = height - inset - m_time->sizeHint().height();
        const double top = timeTop - stackSpacing - metrics.height();
        painter.setFont(font);
        painter.setPen(Ov::Ink::c500());
        painter.drawText(QPointF(inset, top + metrics.ascent()),
                         metrics.elidedText(*m_item.sourceAppName, Qt::ElideRight, contentWidth));
    }
}

} // namespace orvel

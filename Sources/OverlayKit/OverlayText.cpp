/*
 * Draws the takeover's text: a block that wraps, shrinks and elides to fit its space, and a
 * countdown whose characters roll when they change. The block does its work in prepare, which
 * tries sizes through layOut and keeps the chosen font, lines and height; sizeHint and painting
 * only read these, so prepare must run first, and again after a new text. The countdown keeps its
 * old and new text and one animated value going from 0 to 1, from which its painting is worked
 * out.
 */
#include "OverlayKit/OverlayText.h"

#include "OrvelDesign/Motion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvel {

namespace {

const QChar ellipsis(0x2026);

// Rounds up so that a fraction of a pixel is not cut off: 120.2 by 31.5 becomes 121 by 32.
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
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_lineLimit(lineLimit)
    , m_shownFont(font) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text);
}

void OverlayTextBlock::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
}

// Scales from m_font, not from the font last shown, so repeated calls do not shrink the text
// further. The font must be sized in points, as pointSizeF() is -1 for one sized in pixels.
QFont OverlayTextBlock::scaledFont(double scale) const {
    QFont font = m_font;
    font.setPointSizeF(m_font.pointSizeF() * scale);
    return font;
}

// Wraps the text at `width`, then keeps as many lines as the line limit and the height allow. It
// changes no member, so prepare can try one size after another.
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
    // A limit of zero or less means no limit.
    qsizetype allowed = m_lineLimit > 0 ? m_lineLimit : static_cast<qsizetype>(spans.size());
    // An infinite height is skipped, as it cannot be converted to an integer. Otherwise whole
    // lines are counted, with one as the minimum: a height of 50 with lines of 20 allows 2.
    if (std::isfinite(maximumHeight)) {
        allowed = std::min(
            allowed, std::max<qsizetype>(1, static_cast<qsizetype>(maximumHeight / lineHeight)));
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
        // Searching from the start of the last line shown finds the end of its own paragraph;
        // without a further break, that is the end of the text.
        qsizetype paragraphEnd = prepared.indexOf(QChar::LineSeparator, last.start);
        if (paragraphEnd < 0) {
            paragraphEnd = prepared.size();
        }
        const QString rest = prepared.mid(last.start, paragraphEnd - last.start).trimmed();
        const bool laterParagraphs = paragraphEnd < prepared.size();
        const QFontMetricsF metrics(font);
        QString line = metrics.elidedText(rest, Qt::ElideRight, width);
        // Here the rest of the paragraph fitted the width and so got no mark, though more text
        // follows. With "One" and "Two" as paragraphs and a limit of one line, "One" becomes
        // "One…".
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
    // Catches the one line that is kept even when it is too tall: 20 high in a space of 15 does
    // not fit. The 0.01 absorbs rounding.
    result.fits = result.fits && result.height <= maximumHeight + 0.01;
    return result;
}

// Tries the full size, then the smallest, and searches between them only when the first fails and
// the second fits. Returns the height of the lines to be drawn.
double OverlayTextBlock::prepare(double width, double maximumHeight) {
    m_width = width;
    m_scale = 1;
    Layout layout = layOut(m_font, width, maximumHeight, false);
    if (!layout.fits && m_minimumScale < 1) {
        const Layout smallest = layOut(scaledFont(m_minimumScale), width, maximumHeight, false);
        if (!smallest.fits) {
            // Not even the smallest size holds everything, so it is used and the final layout
            // shortens the text.
            m_scale = m_minimumScale;
        } else {
            // The largest size at which the whole text fits, to a hundredth of the size.
            double low = m_minimumScale;
            double high = 1;
            // `low` is a size that fits and `high` one that does not, and each step halves the
            // gap. From 0.5 to 1 this takes seven layouts, the last gap being about 0.004.
            while (high - low > 0.005) {
                const double middle = (low + high) / 2;
                if (layOut(scaledFont(middle), width, maximumHeight, false).fits) {
                    low = middle;
                } else {
                    high = middle;
                }
            }
            // Of the two bounds only `low` is known to fit.
            m_scale = low;
        }
    }
    m_shownFont = m_scale == 1 ? m_font : scaledFont(m_scale);
    // Eliding is allowed only now: in the trials above it would be wasted, as they read nothing
    // but `fits`.
    layout = layOut(m_shownFont, width, maximumHeight, true);
    m_lines = layout.lines;
    m_elided = layout.elided;
    m_height = layout.height;
    updateGeometry();
    update();
    return m_height;
}

// The height at full size with no height limit. The line limit still counts, and what prepare has
// stored stays untouched.
double OverlayTextBlock::naturalHeight(double width) const {
    return layOut(m_font, width, std::numeric_limits<double>::infinity(), true).height;
}

QSize OverlayTextBlock::sizeHint() const {
    return ceiled(m_width, m_height);
}

void OverlayTextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_shownFont);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_shownFont);
    // drawText takes the baseline, so the first line starts one ascent down. The step between
    // lines is the same font height layOut used for the total.
    double y = metrics.ascent();
    for (const QString& line : m_lines) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.height();
    }
}

// MARK: - Countdown

OverlayCountdownLabel::OverlayCountdownLabel(const QFont& font, const QColor& color,
                                             QWidget* parent)
    : QWidget(parent)
    , m_font(font)
    , m_color(color)
    , m_transition(new OvAnimatedValue(1, this)) {
    setFocusPolicy(Qt::NoFocus);
    const QFontMetricsF metrics(font);
    // Every digit gets a cell as wide as the widest one, so the text does not shift sideways as
    // the digits change.
    for (char digit = '0'; digit <= '9'; ++digit) {
        m_digitWidth = std::max(m_digitWidth, metrics.horizontalAdvance(QLatin1Char(digit)));
    }
    connect(m_transition, &OvAnimatedValue::valueChanged, this,
            qOverload<>(&OverlayCountdownLabel::update));
    // While rolling the label is as wide as the wider of the two texts, then fits the new one.
    connect(m_transition, &QAbstractAnimation::finished, this, [this] {
        updateGeometry();
        resize(sizeHint());
    });
}

void OverlayCountdownLabel::setText(const QString& text) {
    // Setting the same text again must not restart the roll.
    if (text == m_text) {
        return;
    }
    const bool first = m_text.isEmpty();
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    // The first text has nothing to roll from and appears at once.
    if (first) {
        m_transition->jumpTo(1);
    } else {
        // Started before the resize below, because sizeHint counts the old text only while the
        // animation runs. A change in mid-roll starts over from the latest text and drops the
        // older one.
        m_transition->jumpTo(0);
        m_transition->animateTo(1, OvMotion::glyph());
    }
    updateGeometry();
    resize(sizeHint());
    update();
}

// Must use the same cells as drawText, or the text would not match the label's width.
double OverlayCountdownLabel::textWidth(const QString& text) const {
    const QFontMetricsF metrics(m_font);
    double width = 0;
    for (const QChar character : text) {
        width += character.isDigit() ? m_digitWidth : metrics.horizontalAdvance(character);
    }
    return width;
}

QSize OverlayCountdownLabel::sizeHint() const {
    double width = textWidth(m_text);
    if (m_transition->value() < 1 && m_transition->state() == QAbstractAnimation::Running) {
        width = std::max(width, textWidth(m_previous));
    }
    return ceiled(width, QFontMetricsF(m_font).height());
}

// Draws each character centred in its cell: a digit 8 wide in a cell of 10 starts 1 in. With
// `changedOnly`, characters equal to those at the same place in `other` stay opaque and unmoved;
// places beyond the end of `other` count as changed.
void OverlayCountdownLabel::drawText(QPainter& painter, const QString& text, const QString& other,
                                     double opacity, double offset, bool changedOnly) const {
    const QFontMetricsF metrics(m_font);
    double x = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        const double advance = metrics.horizontalAdvance(character);
        const double cell = character.isDigit() ? m_digitWidth : advance;
        const bool changed = !changedOnly || index >= other.size() || other.at(index) != character;
        painter.setOpacity(changed ? opacity : 1.0);
        painter.drawText(
            QPointF(x + (cell - advance) / 2, metrics.ascent() + (changed ? offset : 0)),
            QString(character));
        x += cell;
    }
}

void OverlayCountdownLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(rect());
    painter.setFont(m_font);
    painter.setPen(m_color);
    // Keeps the opacities worked out from it between 0 and 1.
    const double progress = std::clamp(m_transition->value(), 0.0, 1.0);
    // The old text moves up and fades while the new one comes up from below. With a font height of
    // 40 the way is 12: at progress 0.25 the old text is 3 up at opacity 0.75, the new one 9 down
    // at 0.25.
    const double rise = QFontMetricsF(m_font).height() * 0.3;
    if (progress >= 1 || m_previous.isEmpty()) {
        drawText(painter, m_text, m_text, 1, 0, false);
        return;
    }
    // Same length: only the digits that differ roll; otherwise the whole text does.
    const bool sameShape = m_previous.size() == m_text.size();
    drawText(painter, m_previous, m_text, 1 - progress, -rise * progress, sameShape);
    if (sameShape) {
        // The unchanged characters were drawn with the old text.
        const QFontMetricsF metrics(m_font);
        double x = 0;
        for (qsizetype index = 0; index < m_text.size(); ++index) {
            const QChar character = m_text.at(index);
            const double advance = metrics.horizontalAdvance(character);
            const double cell = character.isDigit() ? m_digitWidth : advance;
            // Both texts have the same length here, so the index is valid in each. The cells match
            // those of drawText, which puts a new digit exactly where the old one was.
            if (m_previous.at(index) != character) {
                painter.setOpacity(progress);
                painter.drawText(
                    QPointF(x + (cell - advance) / 2, metrics.ascent() + rise * (1 - progress)),
                    QString(character));
            }
            x += cell;
        }
    } else {
        drawText(painter, m_text, m_previous, progress, rise * (1 - progress), false);
    }
}

} // namespace orvel

/*
 * Turns a day's meetings, given as fractions of the strip, into rounded blocks on a track and
 * paints them with a current-time marker. Geometry and elided titles are kept in a cache with one
 * entry per block, in block order. Painting and the block queries first check that cache, which is
 * rebuilt when the width differs from the recorded one or a setter has invalidated it. The marker
 * and the track and marker colours are worked out on demand, so moving the time needs no new
 * layout.
 */
#include "OrvelDesign/Components/DayStrip.h"

#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Typography.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvel {

namespace {

// paint clips titles to the plain block rectangle, which holds only while this is true. With
// radius 5 and inset 8, the reach factor must stay below 1.6.
static_assert(ovContinuousCornerReach * OvDayStrip::blockRadius < OvDayStrip::titleInset,
              "a block's title must stay clear of its corners");

double clampedFraction(double fraction) {
    if (std::isnan(fraction) || fraction < 0) {
        return 0;
    }
    return fraction > 1 ? 1 : fraction;
}

const QFont& titleFont() {
    static const QFont font = ovSystemFont(11, QFont::DemiBold);
    return font;
}

} // namespace

bool operator==(const OvDayStripBlock& lhs, const OvDayStripBlock& rhs) {
    return text::canonicallyEqual(lhs.id, rhs.id) && text::canonicallyEqual(lhs.title, rhs.title) &&
           lhs.startFraction == rhs.startFraction && lhs.widthFraction == rhs.widthFraction &&
           lhs.lane == rhs.lane && lhs.color == rhs.color;
}

// Covers the same fields as operator==, since equal blocks must hash alike; a field added to one
// belongs in the other.
std::size_t qHash(const OvDayStripBlock& block, std::size_t seed) {
    seed = hashing::text(seed, block.id);
    seed = hashing::text(seed, block.title);
    seed = hashing::real(seed, block.startFraction);
    seed = hashing::real(seed, block.widthFraction);
    seed = hashing::plain(seed, block.lane);
    return hashing::plain(seed, static_cast<quint64>(block.color.rgba64()));
}

OvDayStripPlacement ovDayStripLayout(double startFraction, double widthFraction, double width,
                                     double minimumWidth) {
    const double total = (std::isnan(width) || width < 0) ? 0 : width;
    const double x = clampedFraction(startFraction) * total;
    const double floor = std::min(total, minimumWidth);
    const double candidate = std::max(clampedFraction(widthFraction) * total, floor);
    const double result = std::min(candidate, total - x);
    return OvDayStripPlacement{x, result < 0 ? 0 : result};
}

OvDayStrip::OvDayStrip(QList<OvDayStripBlock> blocks, std::optional<double> nowFraction,
                       double height, int laneCount, bool showsTitles, QWidget* parent)
    : OvComponent(parent)
    , m_blocks(std::move(blocks))
    , m_nowFraction(nowFraction)
    , m_height(height)
    , m_laneCount(std::max(1, laneCount))
    , m_showsTitles(showsTitles) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reserves the marker's reach above and below: a strip height of 24 fixes the widget at 36. As
    // the height never changes afterwards, the layout depends on the width alone.
    setFixedHeight(static_cast<int>(std::ceil(height + markerReach.top() + markerReach.bottom())));
}

void OvDayStrip::setBlocks(QList<OvDayStripBlock> blocks) {
    m_blocks = std::move(blocks);
    // No widget width equals -1, so the next query or paint rebuilds the cache. Without this,
    // m_placed would keep its old length, and paint could index past the end of a shorter block
    // list.
    m_layoutWidth = -1;
    update();
}

void OvDayStrip::setNowFraction(std::optional<double> nowFraction) {
    m_nowFraction = nowFraction;
    update();
}

void OvDayStrip::setLaneCount(int laneCount) {
    // At least one lane keeps laneHeight from dividing by zero. Clamping before the comparison
    // makes 0 on a one-lane strip count as no change.
    laneCount = std::max(1, laneCount);
    if (laneCount == m_laneCount) {
        return;
    }
    m_laneCount = laneCount;
    m_layoutWidth = -1;
    update();
}

QRectF OvDayStrip::stripRect() const {
    return QRectF(markerReach.left(), markerReach.top(),
                  std::max(0.0, width() - markerReach.left() - markerReach.right()), m_height);
}

void OvDayStrip::ensureLayout() const {
    if (m_layoutWidth != width()) {
        relayout();
    }
}

void OvDayStrip::relayout() const {
    m_layoutWidth = width();
    const QRectF strip = stripRect();
    m_trackShape = ovContinuousRoundedRect(strip, trackRadius);
    const double row = laneHeight();
    const QFontMetricsF metrics(titleFont());
    // Resizing keeps old entries, so the loop has to overwrite every field, including clearing the
    // title when titles are off.
    m_placed.resize(static_cast<std::size_t>(m_blocks.size()));
    for (qsizetype index = 0; index < m_blocks.size(); ++index) {
        const OvDayStripBlock& block = m_blocks.at(index);
        Placed& placed = m_placed[static_cast<std::size_t>(index)];
        const OvDayStripPlacement at = ovDayStripLayout(block.startFraction, block.widthFraction,
                                                        strip.width(), minimumBlockWidth);
        // The lane is used as given and must lie between 0 and laneCount - 1 to stay on the track.
        // With height 24 and three lanes, lane 2 starts 16 below the track's top.
        placed.rect = QRectF(strip.left() + at.x, strip.top() + row * block.lane, at.width, row);
        placed.shape = ovContinuousRoundedRect(placed.rect, blockRadius);
        if (m_showsTitles) {
            const double room = std::max(0.0, at.width - 2 * titleInset);
            const QString shown = metrics.elidedText(block.title, Qt::ElideRight, room);
            // Plain text keeps a title containing markup characters from being interpreted as rich
            // text. Preparing with the font that paint sets lets the text layout be reused when
            // drawing.
            placed.title.setTextFormat(Qt::PlainText);
            placed.title.setPerformanceHint(QStaticText::AggressiveCaching);
            placed.title.setText(shown);
            placed.title.prepare(QTransform(), titleFont());
            placed.titleSize = QSizeF(metrics.horizontalAdvance(shown), metrics.height());
        } else {
            placed.title = QStaticText();
            placed.titleSize = {};
        }
    }
}

QRectF OvDayStrip::blockRect(int index) const {
    ensureLayout();
    // The bounds-checked access throws for an index without a block; a negative one becomes a huge
    // unsigned value and throws too.
    return m_placed.at(static_cast<std::size_t>(index)).rect;
}

QString OvDayStrip::shownTitle(int index) const {
    ensureLayout();
    return m_placed.at(static_cast<std::size_t>(index)).title.text();
}

std::optional<QRectF> OvDayStrip::markerRect() const {
    if (!m_nowFraction) {
        return std::nullopt;
    }
    const QRectF strip = stripRect();
    // The side margins hold half the marker at either end: in a widget 242 wide, fraction 0 covers
    // 0 to 2 and fraction 1 covers 240 to 242.
    const double centre = strip.left() + clampedFraction(*m_nowFraction) * strip.width();
    return QRectF(centre - markerWidth / 2, strip.top() - markerReach.top(), markerWidth,
                  m_height + markerReach.top() + markerReach.bottom());
}

QColor OvDayStrip::trackColor() const {
    return ovSurface(this) == OvSurfaceKind::light ? Ov::Paper::c300()
                                                   : ovWithOpacity(QColor(Qt::white), 0.05);
}

QColor OvDayStrip::markerColor() const {
    return OvRole::textStrong(ovSurface(this));
}

QSize OvDayStrip::sizeHint() const {
    return QSize(240,
                 static_cast<int>(std::ceil(m_height + markerReach.top() + markerReach.bottom())));
}

void OvDayStrip::paint(QPainter& painter) const {
    ensureLayout();
    painter.fillPath(m_trackShape, trackColor());

    for (std::size_t index = 0; index < m_placed.size(); ++index) {
        const Placed& placed = m_placed[index];
        // A block starting at the right edge has no width left and is skipped, title included.
        if (placed.rect.width() <= 0) {
            continue;
        }
        painter.fillPath(placed.shape, m_blocks.at(static_cast<qsizetype>(index)).color);
        if (m_showsTitles && !placed.title.text().isEmpty()) {
            // The title never shows outside its block. Elided to the room between the insets, it
            // stays clear of the corners (they reach less than the inset along the edge), so the
            // block's rectangle clips as tightly as its outline would, at a fraction of the cost.
            painter.setClipRect(placed.rect);
            painter.setPen(Ov::Ink::c900());
            painter.setFont(titleFont());
            painter.drawStaticText(
                QPointF(placed.rect.left() + titleInset,
                        placed.rect.center().y() - placed.titleSize.height() / 2),
                placed.title);
            // The clip must be lifted before the next block and the marker, which both lie outside
            // this rectangle.
            painter.setClipping(false);
            painter.setPen(Qt::NoPen);
        }
    }

    // Drawn last so that it stays visible across the blocks.
    if (const auto marker = markerRect()) {
        painter.fillRect(*marker, markerColor());
    }
}

} // namespace orvel

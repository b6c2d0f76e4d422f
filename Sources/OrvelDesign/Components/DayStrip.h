#pragma once

#include "OrvelDesign/Components/Component.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPainterPath>
#include <QStaticText>

#include <cstddef>
#include <optional>
#include <vector>

namespace orvel {

// One meeting on the day strip; fractions are of the strip's width and are clamped by the
// layout, not here.
struct OvDayStripBlock {
    QString id;
    QString title;
    double startFraction = 0;
    double widthFraction = 0;
    int lane = 0;
    QColor color;

    friend bool operator==(const OvDayStripBlock& lhs, const OvDayStripBlock& rhs);
};

[[nodiscard]] std::size_t qHash(const OvDayStripBlock& block, std::size_t seed = 0);

struct OvDayStripPlacement {
    double x = 0;
    double width = 0;

    friend bool operator==(const OvDayStripPlacement&, const OvDayStripPlacement&) = default;
};

// A block's left edge and width in points: never narrower than the minimum (or the whole strip
// when that is narrower), never past the right edge.
[[nodiscard]] OvDayStripPlacement ovDayStripLayout(double startFraction, double widthFraction,
                                                   double width, double minimumWidth);

// The small timeline of one day: a rounded track, one rounded block per meeting in its lane,
// optional titles and a marker at the current time. The marker reaches 6 points above and below
// the track and 1 point to either side of its position, so the widget reserves that much room
// around the track (markerReach) instead of cutting the marker off.
class OvDayStrip final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double trackRadius = 6;
    static constexpr double blockRadius = 5;
    static constexpr double minimumBlockWidth = 6;
    static constexpr double titleInset = 8;
    static constexpr double markerWidth = 2;
    static constexpr QMarginsF markerReach{1, 6, 1, 6};

    OvDayStrip(QList<OvDayStripBlock> blocks, std::optional<double> nowFraction, double height,
               int laneCount, bool showsTitles, QWidget* parent = nullptr);

    [[nodiscard]] const QList<OvDayStripBlock>& blocks() const { return m_blocks; }
    [[nodiscard]] std::optional<double> nowFraction() const { return m_nowFraction; }
    [[nodiscard]] double stripHeight() const { return m_height; }
    [[nodiscard]] int laneCount() const { return m_laneCount; }
    [[nodiscard]] bool showsTitles() const { return m_showsTitles; }
    [[nodiscard]] double laneHeight() const { return m_height / m_laneCount; }

    void setBlocks(QList<OvDayStripBlock> blocks);
    void setNowFraction(std::optional<double> nowFraction);
    // The lanes share the strip's height: more lanes, thinner blocks.
    void setLaneCount(int laneCount);

    // The track, in widget coordinates.
    [[nodiscard]] QRectF stripRect() const;
    [[nodiscard]] QRectF blockRect(int index) const;
    // The title as drawn (elided to fit), empty when titles are off.
    [[nodiscard]] QString shownTitle(int index) const;
    [[nodiscard]] std::optional<QRectF> markerRect() const;
    [[nodiscard]] QColor trackColor() const;
    [[nodiscard]] QColor markerColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }

private:
    struct Placed {
        QRectF rect;
        QPainterPath shape;
        QStaticText title;
        QSizeF titleSize;
    };
    // Lays the blocks out for the current width once; painting then only draws.
    void ensureLayout() const;
    void relayout() const;

    QList<OvDayStripBlock> m_blocks;
    std::optional<double> m_nowFraction;
    double m_height;
    int m_laneCount;
    bool m_showsTitles;
    mutable std::vector<Placed> m_placed;
    mutable QPainterPath m_trackShape;
    mutable double m_layoutWidth = -1;
};

} // namespace orvel

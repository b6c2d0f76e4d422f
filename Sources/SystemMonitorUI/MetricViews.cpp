/*
 * Turns metric readings into what the dashboard shows. Free functions choose the rows, rank the
 * processes and word the alerts, while small widgets draw bars and a history curve or lay out an
 * alert. The drawn widgets keep their last value and ask for a repaint only when a setter receives
 * a different one. Their geometry is worked out in separate functions that clamp the input, so
 * out-of-range or NaN values still give a drawable shape.
 */
#include "SystemMonitorUI/MetricViews.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Numeric.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "SystemMonitorUI/Texts.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvel {

// The order of the checks is the order of the rows. A metric without a reading gets no row, so an
// empty snapshot gives an empty list.
QList<DashboardRow> dashboardRows(const MetricsSnapshot& snapshot) {
    QList<DashboardRow> rows;
    if (snapshot.cpu) {
        rows.append(DashboardRow::cpu);
    }
    if (snapshot.memory) {
        rows.append(DashboardRow::memory);
    }
    if (snapshot.disk) {
        rows.append(DashboardRow::disk);
    }
    if (snapshot.network) {
        rows.append(DashboardRow::network);
    }
    // A battery reading can exist and still say that no battery is present, so both are checked.
    if (snapshot.battery && snapshot.battery->isPresent) {
        rows.append(DashboardRow::battery);
    }
    if (!snapshot.processes.isEmpty()) {
        rows.append(DashboardRow::processes);
    }
    return rows;
}

// Both shares are needed, since the cluster bar draws the two side by side and has no form for one
// alone.
bool showsCoreCluster(const CPUReading& reading) {
    return reading.performance.has_value() && reading.efficiency.has_value();
}

QList<ProcessReading> topProcesses(const QList<ProcessReading>& processes, int limit) {
    if (limit <= 0) {
        return {};
    }
    // Sorts a copy, leaving the caller's list in its order.
    QList<ProcessReading> sorted = processes;
    // Stable, so that processes with equal shares keep their incoming order and do not swap places
    // at random. With a limit of 2, shares of 0.1, 0.4 and 0.4 give the two at 0.4 in the order
    // they came.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const ProcessReading& lhs, const ProcessReading& rhs) { return lhs.cpu > rhs.cpu; });
    if (sorted.size() > limit) {
        sorted.resize(limit);
    }
    return sorted;
}

// The alert's value is a fraction, so 0.42 is worded as 42 percent. In the format strings %%
// stands for the sign itself, which Turkish puts before the number: %42.
QString alertMessage(const MetricAlert& alert) {
    const std::int64_t percent = saturatingInt64(roundHalfAwayFromZero(alert.value * 100));
    switch (alert.metric) {
    case MetricID::cpu:
        return localizedFormat(module, QStringLiteral("İşlemci uzun süredir yüksek — %%%lld"),
                               {percent});
    case MetricID::memory:
        return localized(module, QStringLiteral("Bellek baskısı kritik"));
    case MetricID::disk:
        return localizedFormat(module, QStringLiteral("Diskte yalnızca %%%lld yer kaldı"),
                               {percent});
    case MetricID::battery:
        return localizedFormat(module, QStringLiteral("Pil %%%lld"), {percent});
    // Listed by name instead of under a default, so that the compiler can warn when a new metric
    // is not handled. These two have no message and give an empty string.
    case MetricID::processes:
    case MetricID::network:
        break;
    }
    return {};
}

// MARK: MetricBar

MetricBar::MetricBar(double fraction, const QColor& tint, double width, QWidget* parent)
    : OvComponent(parent)
    , m_fraction(fraction)
    , m_tint(tint)
    , m_width(width) {
    // A positive width fixes the bar's size, rounded up to whole pixels. Zero or less lets the
    // layout stretch it.
    if (width > 0) {
        setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(height));
    } else {
        setFixedHeight(static_cast<int>(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

double MetricBar::fillWidth(double fraction, double width) {
    // std::clamp keeps NaN, which max(2, …) then turns into the sliver.
    const double share = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // The fill is never narrower than 2, so even an empty bar shows its tint. Of a width of 68, a
    // share of 0.5 fills 34, while 0.01 would fill 0.68 and is raised to 2.
    return std::max(2.0, width * share);
}

void MetricBar::setFraction(double fraction) {
    // NaN never equals itself; a bar that shows the sliver for it keeps showing it.
    if (fraction == m_fraction || (std::isnan(fraction) && std::isnan(m_fraction))) {
        return;
    }
    m_fraction = fraction;
    update();
}

void MetricBar::setTint(const QColor& tint) {
    if (tint != m_tint) {
        m_tint = tint;
        update();
    }
}

QSize MetricBar::sizeHint() const {
    // 100 is only a suggestion for a bar without a fixed width, whose size policy lets it expand.
    return QSize(m_width > 0 ? static_cast<int>(std::ceil(m_width)) : 100,
                 static_cast<int>(height));
}

void MetricBar::paint(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Uses the widget's actual width, not the requested one, because a stretching bar learns its
    // width from the layout.
    const double w = width();
    const double radius = height / 2;
    // The track is white at 8 percent opacity: 0.08 × 255 = 20.4, rounded to an alpha of 20.
    painter.setBrush(QColor(255, 255, 255, static_cast<int>(std::lround(0.08 * 255))));
    painter.drawRoundedRect(QRectF(0, 0, w, height), radius, radius);
    painter.setBrush(m_tint);
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(m_fraction, w), height), radius, radius);
}

// MARK: CoreClusterBar

namespace {
// Hands the bar back through the last parameter so that the caller can update it later. The row is
// the parent of both label and bar and deletes them with itself.
QWidget* labelledBar(const QString& label, double value, QWidget* parent, MetricBar** bar) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new NotchText(label, Ov::Mono::label(), Ov::Ink::c500(), 1, 1, row), 0,
                      Qt::AlignVCenter);
    *bar = new MetricBar(value, Ov::Ink::c300(), 68, row);
    layout->addWidget(*bar, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

CoreClusterBar::CoreClusterBar(double performance, double efficiency, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(
        labelledBar(localized(module, QStringLiteral("P")), performance, this, &m_performance), 0,
        Qt::AlignVCenter);
    layout->addWidget(
        labelledBar(localized(module, QStringLiteral("E")), efficiency, this, &m_efficiency), 0,
        Qt::AlignVCenter);
    // Takes up the spare width, so the two bars stay together at the leading edge.
    layout->addStretch(1);
}

// Updates the bars made in the constructor instead of building new ones; each repaints only if its
// own share changed.
void CoreClusterBar::setShares(double performance, double efficiency) {
    m_performance->setFraction(performance);
    m_efficiency->setFraction(efficiency);
}

// MARK: Sparkline

Sparkline::Sparkline(const QList<double>& values, const QColor& tint, QWidget* parent)
    : OvComponent(parent)
    , m_values(values)
    , m_tint(tint) {
    setFixedHeight(static_cast<int>(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Sparkline::setValues(const QList<double>& values) {
    if (values != m_values) {
        m_values = values;
        update();
    }
}

QPainterPath Sparkline::path(const QList<double>& values, const QSizeF& size) {
    QPainterPath line;
    const qsizetype count = values.size();
    // A line needs two points, and a single value would also make the division by count - 1 below
    // a division by zero.
    if (count < 2) {
        return line;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const double value = std::isnan(values[i]) ? 0.0 : std::clamp(values[i], 0.0, 1.0);
        // Spreads the points evenly from edge to edge and flips the vertical axis, as y grows
        // downwards. In a size of 100 by 20, the values 0, 0.5 and 1 land at (0, 20), (50, 10) and
        // (100, 0).
        const QPointF point(static_cast<double>(i) * size.width() / static_cast<double>(count - 1),
                            size.height() * (1 - value));
        if (i == 0) {
            line.moveTo(point);
        } else {
            line.lineTo(point);
        }
    }
    return line;
}

QSize Sparkline::sizeHint() const {
    return QSize(100, static_cast<int>(height));
}

void Sparkline::paint(QPainter& painter) const {
    const QPainterPath line = path(m_values, QSizeF(width(), height));
    // With fewer than two values the path has no elements, and nothing is painted.
    if (line.isEmpty()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_tint, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    // Without this, drawPath() would fill the area under the open line with whatever brush the
    // painter holds.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
}

// MARK: SystemAlertView

SystemAlertView::SystemAlertView(const MetricAlert& alert, QWidget* parent)
    : QWidget(parent)
    , m_alert(alert) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The symbol has no stretch and the text below has 1, so the message gets all the width that
    // remains. Both are set from the alert at construction.
    layout->addWidget(new NotchSymbol(systemImage(alert.metric), 12, Ov::Vermilion::c400(),
                                      OvSymbolWeight::regular, this),
                      0, Qt::AlignVCenter);
    layout->addWidget(
        new NotchText(alertMessage(alert), Ov::UI::captionMedium(), Ov::Ink::c100(), 1, 1, this), 1,
        Qt::AlignVCenter);
}

} // namespace orvel

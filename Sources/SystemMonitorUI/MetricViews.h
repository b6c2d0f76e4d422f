#pragma once

#include "OrvelDesign/Components/Component.h"
#include "SystemMetrics/MetricAlerts.h"
#include "SystemMetrics/MetricReadings.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace orvel {

// The rows of the system dashboard, in the dashboard's order (not MetricID's).
enum class DashboardRow { cpu, memory, disk, network, battery, processes };

// The rows `snapshot` can fill, in dashboard order: a row per reading it holds, the battery only
// when a battery is present, the processes only when the list is not empty.
[[nodiscard]] QList<DashboardRow> dashboardRows(const MetricsSnapshot& snapshot);

// Whether the reading carries both core-cluster shares.
[[nodiscard]] bool showsCoreCluster(const CPUReading& reading);

// The `limit` busiest processes, busiest first; equal ones keep their order. A limit below 1
// gives none.
[[nodiscard]] QList<ProcessReading> topProcesses(const QList<ProcessReading>& processes, int limit);

// The one-line message of a fired alert; empty for metrics that never alert.
[[nodiscard]] QString alertMessage(const MetricAlert& alert);

// A fraction as a thin capsule bar, 4 points high, over the whole width it is given; the fill
// is never narrower than 2 points and never wider than the bar.
class MetricBar final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double height = 4;

    // `width` fixes the bar's width; 0 lets the layout decide.
    MetricBar(double fraction, const QColor& tint, double width = 0, QWidget* parent = nullptr);

    [[nodiscard]] double fraction() const { return m_fraction; }
    [[nodiscard]] const QColor& tint() const { return m_tint; }
    // Redraws only on a change.
    void setFraction(double fraction);
    void setTint(const QColor& tint);
    // The fill's width in a bar `width` points wide; a fraction that is not a number draws the
    // 2-point sliver.
    [[nodiscard]] static double fillWidth(double fraction, double width);

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilityHidden() const override { return true; }

private:
    double m_fraction;
    QColor m_tint;
    double m_width;
};

// The performance and efficiency clusters' busy shares as two labelled 68-point bars.
class CoreClusterBar final : public QWidget {
    Q_OBJECT
public:
    CoreClusterBar(double performance, double efficiency, QWidget* parent = nullptr);
    void setShares(double performance, double efficiency);

private:
    MetricBar* m_performance = nullptr;
    MetricBar* m_efficiency = nullptr;
};

// A series of fractions, oldest first, as a line 22 points high over the whole width; fewer
// than two values draw nothing.
class Sparkline final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double height = 22;

    Sparkline(const QList<double>& values, const QColor& tint, QWidget* parent = nullptr);

    [[nodiscard]] const QList<double>& values() const { return m_values; }
    // Redraws only on a change.
    void setValues(const QList<double>& values);
    // The line through `values` in an area of `size`: 1 on the top edge, 0 on the bottom, the
    // first value on the leading edge and the last on the trailing edge.
    [[nodiscard]] static QPainterPath path(const QList<double>& values, const QSizeF& size);

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilityHidden() const override { return true; }

private:
    QList<double> m_values;
    QColor m_tint;
};

// The alert in the notch's hint band: the metric's symbol and the alert's message.
class SystemAlertView final : public QWidget {
    Q_OBJECT
public:
    explicit SystemAlertView(const MetricAlert& alert, QWidget* parent = nullptr);
    [[nodiscard]] const MetricAlert& alert() const { return m_alert; }

private:
    MetricAlert m_alert;
};

} // namespace orvel

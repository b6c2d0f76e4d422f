#pragma once

#include "SystemMetrics/MetricReadings.h"
#include "SystemMonitorUI/MetricViews.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvel {

class SystemMetricsStore;

// The pieces of the dashboard's rows that depend on a reading alone.
namespace dashboard {
// "baskı: normal · sıkıştırılmış 1,2 GB · swap yok".
[[nodiscard]] QString pressureText(const MemoryReading& memory);
// "şarjda", "pilde", "kalan 1 sa 5 dk", "şarjda · 45 dk".
[[nodiscard]] QString batteryDetail(const BatteryReading& battery);
// "2.4  1.9  1.7": one decimal each, a point whatever the language.
[[nodiscard]] QString loadAverageText(const LoadAverage& load);
// The bar colours: vermilion at critical pressure, and for a disk with 5 % free or less.
[[nodiscard]] QColor memoryTint(MemoryPressure pressure);
[[nodiscard]] QColor diskTint(const DiskReading& disk);
} // namespace dashboard

// The system monitor's full view, made for a 1060 × 300 pane: the processor (load averages,
// history, core clusters), memory, the disk, the network, the battery in a left column of 500
// points, and the five busiest processes beside it. It shows what the store holds and nothing
// else: a metric without a reading has no row. It asks for no data; whoever opens it asks for
// detail sampling. It follows the store once per published pass, changing its texts,
// bars and line in place; its widgets are built again only when the set of rows changes.
class SystemDashboardView final : public QWidget {
    Q_OBJECT
public:
    explicit SystemDashboardView(const SystemMetricsStore& store, QWidget* parent = nullptr);
    ~SystemDashboardView() override;

    // The left column and the process column (null while there are no processes).
    [[nodiscard]] QWidget* leftColumn() const { return m_left; }
    [[nodiscard]] QWidget* processColumn() const { return m_right; }

    // What decides which widgets the view holds: the rows, and within them the parts that come
    // and go (the load averages, the core clusters, the number of process lines).
    struct Structure {
        QList<DashboardRow> rows;
        bool hasLoadAverage = false;
        bool hasCoreCluster = false;
        qsizetype processLines = 0;
        friend bool operator==(const Structure&, const Structure&) = default;
    };
    [[nodiscard]] static Structure structure(const MetricsSnapshot& snapshot);

    // Update function of a part: shows the snapshot and the processor history.
    using Update = std::function<void(const MetricsSnapshot&, const QList<double>& cpuHistory)>;

private:
    void refresh();
    void rebuild(const Structure& structure);

    const SystemMetricsStore& m_store;
    QWidget* m_content = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    Structure m_structure;
    std::vector<Update> m_updates;
    QMetaObject::Connection m_watch;
};

} // namespace orvel

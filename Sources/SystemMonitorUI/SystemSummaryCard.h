#pragma once

#include "OrvelDesign/Components/Component.h"
#include "SystemMetrics/MetricReadings.h"

#include <QList>
#include <QMetaObject>
#include <QStringList>

#include <functional>

namespace orvel {

class NotchStat;
class SystemMetricsStore;

// The system monitor in the expanded notch's chrome row: processor, memory, download and upload
// as four small figures from `store`, changed in place on every snapshot. A click anywhere on
// the row calls `open` (whoever makes the card decides what opening the dashboard means). It
// asks for no data itself.
class SystemSummaryCard final : public OvComponent {
    Q_OBJECT
public:
    SystemSummaryCard(const SystemMetricsStore& store, std::function<void()> open,
                      QWidget* parent = nullptr);
    ~SystemSummaryCard() override;

    // The four figures for `snapshot`, "—" for those without a reading.
    [[nodiscard]] static QStringList values(const MetricsSnapshot& snapshot);
    // The symbols beside them.
    [[nodiscard]] static const QStringList& symbols();

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter&) const override {}
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Button; }

private:
    void refresh();

    const SystemMetricsStore& m_store;
    std::function<void()> m_open;
    QWidget* m_row = nullptr;
    QList<NotchStat*> m_stats;
    QMetaObject::Connection m_watch;
};

} // namespace orvel

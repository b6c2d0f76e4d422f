#pragma once

#include "NotchKit/NotchController.h"
#include "OrvelDesign/Components/Component.h"
#include "SystemMetrics/MetricReadings.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>

namespace orvel {

class SystemMonitorModule;

// The system monitor in the expanded notch's chrome row: processor, memory, download and upload
// as four small figures. A click anywhere on the row opens the dashboard (detail sampling, then
// the notch focused on the monitor). It asks for no data itself.
class SystemSummaryCard final : public OvComponent {
    Q_OBJECT
public:
    SystemSummaryCard(SystemMonitorModule& module, NotchController& controller,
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
    void rebuild();
    void open();

    SystemMonitorModule& m_module;
    QPointer<NotchController> m_controller;
    QWidget* m_row = nullptr;
    QMetaObject::Connection m_watch;
};

} // namespace orvel

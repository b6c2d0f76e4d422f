#pragma once

#include "OrvelCore/MetricRules.h"
#include "OrvelUI/Seams/SystemStatusItemSeam.h"
#include "SystemMetrics/MetricDemand.h"
#include "SystemMetrics/MetricReadings.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class StatusItem;
class SystemMetricsStore;

// The tray text of `metrics` on `snapshot`: their compact texts joined with one space.
[[nodiscard]] QString statusItemText(const QList<MetricID>& metrics,
                                     const MetricsSnapshot& snapshot);

// The item's pictures: the gauge, followed by `text` where the tray does not draw the label
// itself, at each height trays ask for. Light figures with a dark rim, legible on light and dark
// panels.
[[nodiscard]] QList<QImage> systemStatusItemImages(const QString& text);

// The optional second tray item: a gauge with the chosen metrics' figures (for example
// "12% 48%"), kept current from the shared metrics store. While installed it holds one glance
// demand for the metrics it shows and redraws on every published snapshot; while removed it
// holds nothing, so it causes no sampling. A click opens the dashboard in the notch through
// `onOpenDashboard`. The tray item itself is a StatusItem made by the application's factory
// under its own id. Interface thread only.
class SystemStatusItem final : public QObject, public SystemStatusItemSeam {
    Q_OBJECT
public:
    using MakeItem = std::function<std::unique_ptr<StatusItem>(const QString& id)>;
    // The tray id, beside the meeting item's.
    static constexpr const char* itemID = "orvel-system";

    // `makeItem` builds the tray item at each install; a null answer leaves the item out.
    SystemStatusItem(std::shared_ptr<SystemMetricsStore> store, MakeItem makeItem,
                     QObject* parent = nullptr);
    ~SystemStatusItem() override;

    [[nodiscard]] const QList<MetricID>& metrics() const { return m_metrics; }
    // A different list renews the demand and redraws (while installed).
    void setMetrics(const QList<MetricID>& metrics) override;
    void install() override;
    void remove() override;
    void setOnOpenDashboard(std::function<void()> onOpenDashboard) override {
        m_onOpenDashboard = std::move(onOpenDashboard);
    }
    [[nodiscard]] bool isInstalled() const { return m_statusItem != nullptr; }
    // What a click does: calls the dashboard handler, when there is one.
    void open();

    [[nodiscard]] StatusItem* statusItem() const { return m_statusItem.get(); }
    [[nodiscard]] const std::optional<DemandToken>& demandToken() const { return m_demandToken; }
    // The text shown now.
    [[nodiscard]] QString text() const;

private:
    void refreshDemand();
    void updateButton();

    std::shared_ptr<SystemMetricsStore> m_store;
    MakeItem m_makeItem;
    std::unique_ptr<StatusItem> m_statusItem;
    QMetaObject::Connection m_observation;
    QMetaObject::Connection m_capabilities;
    QMetaObject::Connection m_clicks;
    std::optional<DemandToken> m_demandToken;
    QList<MetricID> m_metrics{MetricID::cpu, MetricID::memory};
    std::function<void()> m_onOpenDashboard;
};

} // namespace orvel

#pragma once

#include "OrvelCore/MetricRules.h"
#include "Platform/StatusItem/StatusItem.h"
#include "SubsystemSeams/SystemStatusItemSeam.h"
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

// The tooltip of `metrics` on `snapshot`: each compact text after the name of its metric
// ("İşlemci 3% · Bellek 3% · Disk 74%"), so a reader knows which number is which.
[[nodiscard]] QString statusItemToolTip(const QList<MetricID>& metrics,
                                        const MetricsSnapshot& snapshot);

// The share (0 to 1) of each listed metric that has a compact form, in the same order as
// statusItemText; none where the snapshot has no reading.
[[nodiscard]] QList<std::optional<double>> statusItemLevels(const QList<MetricID>& metrics,
                                                            const MetricsSnapshot& snapshot);

// The item's pictures, square, at each size trays ask for (a tray that shows no label scales
// the picture into a slot of about 22 px, where figures would be a smear): the gauge without
// levels, otherwise one upright bar per level (at most three) filled from the bottom. Light
// with a dark rim, legible on light and dark panels.
[[nodiscard]] QList<QImage> systemStatusItemImages(const QList<std::optional<double>>& levels = {});
// What those pictures depend on, in whole pixels: equal lists give equal pictures.
[[nodiscard]] QList<int> systemStatusItemPicture(const QList<std::optional<double>>& levels);

// The optional second tray item: a gauge with the chosen metrics' figures (for example
// "12% 48%"), kept current from the shared metrics store. While installed it holds one glance
// demand for the metrics it shows and follows every published snapshot; while removed it
// holds nothing, so it causes no sampling. It hands the tray a new appearance only when what
// the tray shows changes, and draws its pictures again only when they would look different.
// A click opens the dashboard in the notch through `onOpenDashboard`. The tray item itself is a
// StatusItem made by the application's factory under its own id. Interface thread only.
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
    // What the tray item was last given (none since the install), and the pictures drawn last
    // with what they were drawn from.
    std::optional<StatusItemAppearance> m_shown;
    std::optional<QList<int>> m_picture;
    QList<QImage> m_images;
};

} // namespace orvel

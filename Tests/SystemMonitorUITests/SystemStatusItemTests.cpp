#include "MetricsFixture.h"
#include "SystemMonitorUI/SystemStatusItem.h"

#include "Platform/StatusItem/InProcessStatusItem.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::monitortest;

namespace {

class StatusItemTest : public ::testing::Test {
protected:
    MetricsFixture metrics;
    QList<QString> madeIDs;
    InProcessStatusItem* tray = nullptr;
    bool trayDrawsLabel = true;
    SystemStatusItem item{metrics.store, [this](const QString& id) {
                              madeIDs.append(id);
                              auto made = std::make_unique<InProcessStatusItem>(trayDrawsLabel);
                              tray = made.get();
                              return made;
                          }};
};

const QString dash = QString(QChar(0x2014));

} // namespace

TEST(StatusItemText, JoinsTheChosenMetricsWithASpace) {
    MetricsSnapshot noBattery = busyMachine();
    noBattery.battery = BatteryReading{};
    struct Case {
        QList<MetricID> metrics;
        MetricsSnapshot snapshot;
        QString expected;
    };
    const Case cases[] = {
        {{MetricID::cpu, MetricID::memory}, busyMachine(), QStringLiteral("34% 69%")},
        {{MetricID::cpu, MetricID::memory}, MetricsSnapshot(), dash + u' ' + dash},
        {{MetricID::battery}, noBattery, QString()},
        {{MetricID::disk, MetricID::battery, MetricID::network},
         busyMachine(),
         QStringLiteral("79% 76%")},
        {{}, busyMachine(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusItemText(c.metrics, c.snapshot), c.expected);
    }
}

TEST_F(StatusItemTest, InstalledItemHoldsOneGlanceDemandForItsMetrics) {
    item.setMetrics({MetricID::cpu, MetricID::processes, MetricID::network});
    EXPECT_FALSE(item.isInstalled());
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u) << "nothing while removed";

    item.install();
    item.install();
    EXPECT_EQ(madeIDs, QList<QString>({QStringLiteral("orvel-system")}));
    ASSERT_TRUE(item.isInstalled());
    EXPECT_TRUE(tray->isInstalled());
    EXPECT_TRUE(metrics.store->hasStarted());
    EXPECT_EQ(metrics.store->subscriptionCount(), 1u);
    EXPECT_EQ(metrics.store->demand(), MetricDemand::cpu | MetricDemand::network);
    EXPECT_EQ(metrics.store->pace(), MetricPace::glance);

    const std::optional<DemandToken> token = item.demandToken();
    item.setMetrics({MetricID::cpu, MetricID::processes, MetricID::network});
    EXPECT_EQ(item.demandToken(), token) << "the same list keeps the token";

    item.setMetrics({});
    EXPECT_FALSE(item.demandToken());
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u);
    EXPECT_EQ(tray->appearance().title, QStringLiteral("Orvel sistem ölçümü, "));

    item.remove();
    item.remove();
    EXPECT_FALSE(item.isInstalled());
    SystemStatusItem neverInstalled(metrics.store, {});
    neverInstalled.remove();
}

TEST_F(StatusItemTest, FollowsEverySnapshot) {
    item.install();
    EXPECT_EQ(tray->appearance().label, dash + u' ' + dash) << "before the first sample";
    const int before = tray->appearanceChanges();
    metrics.publish(busyMachine());
    EXPECT_EQ(tray->appearance().label, QStringLiteral("34% 69%"));
    EXPECT_EQ(tray->appearance().title, QStringLiteral("Orvel sistem ölçümü, 34% 69%"));
    EXPECT_GT(tray->appearanceChanges(), before);
    ASSERT_FALSE(tray->appearance().icon.isEmpty());

    item.remove();
    const int removed = tray == nullptr ? 0 : 1;
    (void)removed;
}

TEST_F(StatusItemTest, ClickOpensTheDashboardWhenAsked) {
    item.install();
    tray->click();
    int opened = 0;
    item.setOnOpenDashboard([&] { ++opened; });
    tray->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(StatusItemTest, DrawsTheFiguresIntoTheImageWhereTheTrayShowsNoLabel) {
    trayDrawsLabel = false;
    item.install();
    metrics.publish(busyMachine());
    const QList<QImage> images = tray->appearance().icon;
    ASSERT_FALSE(images.isEmpty());
    const QImage& large = images.last();
    EXPECT_GT(large.width(), large.height() * 2) << "gauge and text side by side";
    const QList<QImage> symbolOnly = systemStatusItemImages(QString());
    EXPECT_EQ(symbolOnly.last().width(), symbolOnly.last().height());

    // On a dark and a light panel, for a person to look at.
    for (const auto& [name, background] :
         {std::pair{QStringLiteral("Dark"), QColor(0x20, 0x20, 0x20)},
          std::pair{QStringLiteral("Light"), QColor(0xee, 0xee, 0xee)}}) {
        QImage panel(large.width() + 16, large.height() + 16, QImage::Format_ARGB32);
        panel.fill(background);
        QPainter painter(&panel);
        painter.drawImage(8, 8, large);
        painter.end();
        panel.save(QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR))
                       .filePath(QStringLiteral("SystemMonitor-StatusItem%1.png").arg(name)));
    }
}

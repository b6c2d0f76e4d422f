/*
 * Checks the helpers that turn a metrics snapshot into dashboard content, and the geometry and
 * painting of the small metric widgets. Rows, rankings, alert texts, bar widths and sparkline
 * paths are computed by plain functions, so those tests need neither a store nor a window. The
 * last test paints the widgets through render(), which also saves the pictures, and inspects a few
 * pixels and sizes.
 */
#include "MetricsFixture.h"
#include "SystemMonitorUI/MetricViews.h"

#include "OrvelDesign/Palette.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;
using namespace orvel::monitortest;

TEST(DashboardRows, FollowTheReadingsInDashboardOrder) {
    const MetricsSnapshot full = busyMachine();
    EXPECT_TRUE(dashboardRows(MetricsSnapshot()).isEmpty());
    EXPECT_EQ(dashboardRows(full),
              QList<DashboardRow>({DashboardRow::cpu, DashboardRow::memory, DashboardRow::disk,
                                   DashboardRow::network, DashboardRow::battery,
                                   DashboardRow::processes}));

    // The battery row needs a reading and a battery that is present. A reading with isPresent
    // false and a missing reading both drop the row.
    MetricsSnapshot noBattery = full;
    noBattery.battery->isPresent = false;
    EXPECT_FALSE(dashboardRows(noBattery).contains(DashboardRow::battery));
    noBattery.battery.reset();
    EXPECT_FALSE(dashboardRows(noBattery).contains(DashboardRow::battery));

    MetricsSnapshot onlyProcesses;
    onlyProcesses.processes = full.processes;
    EXPECT_EQ(dashboardRows(onlyProcesses), QList<DashboardRow>({DashboardRow::processes}));
}

TEST(DashboardRows, CoreClusterNeedsBothShares) {
    // Both optional shares after the total must be set; one alone is not enough to draw the pair
    // of bars, whatever the total says.
    EXPECT_TRUE(showsCoreCluster(CPUReading{0.3, 0.5, 0.1, {}, {}}));
    EXPECT_FALSE(showsCoreCluster(CPUReading{0.3, 0.5, {}, {}, {}}));
    EXPECT_FALSE(showsCoreCluster(CPUReading{0.3, {}, 0.1, {}, {}}));
    EXPECT_FALSE(showsCoreCluster(CPUReading{}));
}

TEST(DashboardRows, TopProcessesRankStablyByProcessorShare) {
    // Ids equal the positions in this list, so the expected order can be read off it: 1.42 is id
    // 4, the tie at 0.5 is ids 1 and 2, then 0.3 is id 6 and 0.2 is id 5. The tied entries must
    // keep their input order, or equal processes could swap places between passes.
    const double shares[] = {0.1, 0.5, 0.5, 0.0, 1.42, 0.2, 0.3};
    QList<ProcessReading> processes;
    for (int i = 0; i < 7; ++i) {
        processes.append(ProcessReading{i, QString::number(i), {}, shares[i], 0});
    }
    const auto ids = [](const QList<ProcessReading>& list) {
        QList<int> result;
        for (const ProcessReading& process : list) {
            result.append(process.id);
        }
        return result;
    };
    EXPECT_EQ(ids(topProcesses(processes, 5)), QList<int>({4, 1, 2, 6, 5}));
    // A limit beyond the seven entries returns them all, idle ones included; zero and negative
    // limits return an empty list.
    EXPECT_EQ(ids(topProcesses(processes, 10)), QList<int>({4, 1, 2, 6, 5, 0, 3}));
    EXPECT_TRUE(topProcesses(processes, 0).isEmpty());
    EXPECT_TRUE(topProcesses(processes, -3).isEmpty());
    EXPECT_EQ(processes[0].cpu, 0.1) << "the input is not changed";
}

TEST(DashboardRows, AlertMessagesNameTheMetricAndItsShare) {
    const QUuid id = QUuid::createUuid();
    struct Case {
        MetricID metric;
        double value;
        QString expected;
    };
    // Shares are rounded to whole percents: 0.934 gives 93 and 0.125, exactly halfway, gives 13.
    // The memory text ignores the value, so 1.0 and 0.2 read the same. Processes and network have
    // no message and yield an empty string.
    const Case cases[] = {
        {MetricID::cpu, 0.934, QStringLiteral("İşlemci uzun süredir yüksek — %93")},
        {MetricID::memory, 1.0, QStringLiteral("Bellek baskısı kritik")},
        {MetricID::memory, 0.2, QStringLiteral("Bellek baskısı kritik")},
        {MetricID::disk, 0.04, QStringLiteral("Diskte yalnızca %4 yer kaldı")},
        {MetricID::battery, 0.125, QStringLiteral("Pil %13")},
        {MetricID::processes, 0.5, QString()},
        {MetricID::network, 0.5, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(alertMessage(MetricAlert{id, c.metric, c.value}), c.expected);
    }
}

TEST(MetricViews, BarFillIsClampedWithATwoPointSliver) {
    struct Case {
        double fraction;
        double expected;
    };
    // The fraction is limited to 0 to 1, multiplied by the width and kept at 2 or more: 0.5 of 340
    // is 170, while 0.001 would be 0.34 and becomes 2. NaN needs its own care because it compares
    // false with every limit; it must end as the sliver too.
    const Case cases[] = {{0.5, 170},
                          {-0.3, 2},
                          {0, 2},
                          {1.7, 340},
                          {1.0, 340},
                          {0.001, 2},
                          {std::numeric_limits<double>::quiet_NaN(), 2},
                          {-std::numeric_limits<double>::infinity(), 2}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(MetricBar::fillWidth(c.fraction, 340), c.expected) << c.fraction;
    }
}

TEST(MetricViews, SparklineRunsFromTheLeadingToTheTrailingEdge) {
    // A line needs two points, so one value or none gives an empty path.
    EXPECT_TRUE(Sparkline::path({0.5}, QSizeF(100, 22)).isEmpty());
    EXPECT_TRUE(Sparkline::path({}, QSizeF(100, 22)).isEmpty());
    const QPainterPath line = Sparkline::path({0, 1}, QSizeF(100, 22));
    ASSERT_EQ(line.elementCount(), 2);
    EXPECT_EQ(QPointF(line.elementAt(0)), QPointF(0, 22));
    EXPECT_EQ(QPointF(line.elementAt(1)), QPointF(100, 0));
    // Values are clamped before plotting, and y grows downwards: 1.4 becomes 1 and lands on y 0,
    // -2 becomes 0 and lands on y 22, 0.5 lies at 11. Three values are spaced 100 / 2 = 50 apart.
    const QPainterPath clamped = Sparkline::path({1.4, -2, 0.5}, QSizeF(100, 22));
    EXPECT_EQ(QPointF(clamped.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(clamped.elementAt(1)), QPointF(50, 22));
    EXPECT_EQ(QPointF(clamped.elementAt(2)), QPointF(100, 11));
}

TEST(MetricViews, RendersBarsClustersSparklineAndAlert) {
    // The widgets here live on the stack. render() gives them a temporary parent and takes it away
    // again; otherwise the frame would delete an object it does not own.
    MetricBar half(0.5, Ov::Ink::c300(), 340);
    const QImage bar = render(half, QStringLiteral("SystemMonitor-MetricBar"));
    // Filled up to the middle, track beyond it.
    EXPECT_NE(bar.pixelColor(12 + 100, 14), bar.pixelColor(12 + 300, 14));

    CoreClusterBar clusters(0.62, 0.18);
    render(clusters, QStringLiteral("SystemMonitor-CoreClusterBar"));

    Sparkline line({0.1, 0.3, 0.25, 0.8, 0.6, 0.95, 0.4, 0.2}, Ov::Ink::c300());
    render(line, QStringLiteral("SystemMonitor-Sparkline"), QSize(420, 22));

    SystemAlertView alert(MetricAlert{QUuid::createUuid(), MetricID::cpu, 0.934});
    const QImage image = render(alert, QStringLiteral("SystemMonitor-AlertView"));
    // The image includes render()'s margin of 12 on each side, so the alert's own size hint has to
    // be wider than 126.
    EXPECT_GT(image.width(), 150);
}

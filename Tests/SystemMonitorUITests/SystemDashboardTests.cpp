/*
 * Tests the system dashboard and the summary card against a real metrics store fed by
 * MetricsFixture. Text and colour helpers are checked directly; the widgets are built on the store
 * and then read back through their child widgets. A test must hold a demand before it publishes,
 * because the store schedules no pass otherwise. Later passes reach an existing view by
 * themselves, and the tests tell an update in place from a rebuild by watching whether the old
 * widgets survive.
 */
#include "MetricsFixture.h"
#include "SystemMonitorUI/MetricViews.h"
#include "SystemMonitorUI/SystemDashboardView.h"
#include "SystemMonitorUI/SystemSummaryCard.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelDesign/Palette.h"

#include <QPointer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::monitortest;

namespace {

// Each test gets its own store, without a demand until it calls metrics.hold().
class DashboardTest : public ::testing::Test {
protected:
    MetricsFixture metrics;

    QStringList texts(const QWidget& root) {
        QStringList found;
        // The search covers all levels below the root, so texts inside nested rows and columns are
        // found as well. The result is a snapshot of strings: call it again after a pass to see
        // new figures.
        for (const NotchText* text : root.findChildren<NotchText*>()) {
            found.append(text->text());
        }
        return found;
    }
};

} // namespace

TEST(DashboardTexts, PressureLine) {
    // Sizes use decimal units and a decimal comma: 1'200'000'000 bytes are 1,2 GB, and a whole
    // 2'000'000'000 drops the fraction. Swap of zero is worded as none instead of 0 GB.
    MemoryReading memory{8, 16, 1'200'000'000, 0, MemoryPressure::normal};
    EXPECT_EQ(dashboard::pressureText(memory),
              QStringLiteral("baskı: normal · sıkıştırılmış 1,2 GB · swap yok"));
    memory.pressure = MemoryPressure::warning;
    memory.swapUsed = 2'000'000'000;
    EXPECT_EQ(dashboard::pressureText(memory),
              QStringLiteral("baskı: yükseliyor · sıkıştırılmış 1,2 GB · swap 2 GB"));
    memory.pressure = MemoryPressure::critical;
    EXPECT_TRUE(dashboard::pressureText(memory).startsWith(QStringLiteral("baskı: kritik")));
    // A warning changes the wording of the pressure line but keeps the normal colour; the alarm
    // colour is reserved for critical.
    EXPECT_EQ(dashboard::memoryTint(MemoryPressure::warning), Ov::Ink::c300());
    EXPECT_EQ(dashboard::memoryTint(MemoryPressure::critical), Ov::Vermilion::c500());
}

TEST(DashboardTexts, BatteryLineAndLoadAverages) {
    struct Case {
        bool charging;
        std::optional<int> minutes;
        QString expected;
    };
    // Hours appear from 60 minutes on, so 45 stays in minutes and 130 becomes 2 hours 10 minutes.
    // Without an estimate just the charging state is named.
    const Case cases[] = {
        {false, 45, QStringLiteral("kalan 45 dk")},
        {false, 60, QStringLiteral("kalan 1 sa 0 dk")},
        {true, 130, QStringLiteral("şarjda · 2 sa 10 dk")},
        {true, std::nullopt, QStringLiteral("şarjda")},
        {false, std::nullopt, QStringLiteral("pilde")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dashboard::batteryDetail(BatteryReading{50, c.charging, true, c.minutes}),
                  c.expected);
    }
    EXPECT_EQ(dashboard::loadAverageText(LoadAverage{2.4, 1.9, 1.7}),
              QStringLiteral("2.4  1.9  1.7"));
    // Load figures keep one decimal even when it is zero, and use a point where the sizes above
    // use a comma. 12.349 rounds down to 12.3 and 0.05 up to 0.1.
    EXPECT_EQ(dashboard::loadAverageText(LoadAverage{12.349, 0, 0.05}),
              QStringLiteral("12.3  0.0  0.1"));
}

TEST(DashboardTexts, DiskWarnsAtFivePercentFreeOrLess) {
    // The limit itself warns: 50 of 1000 is exactly 5 percent free, 51 is just above. A total of
    // zero has no meaningful share and is treated like a full disk.
    EXPECT_EQ(dashboard::diskTint(DiskReading{{}, 50, 1000}), Ov::Vermilion::c500());
    EXPECT_EQ(dashboard::diskTint(DiskReading{{}, 51, 1000}), Ov::Ink::c300());
    EXPECT_EQ(dashboard::diskTint(DiskReading{{}, 0, 0}), Ov::Vermilion::c500());
}

TEST_F(DashboardTest, EmptySnapshotShowsNothing) {
    // Nothing has demanded metrics, so the store has published no pass and the view starts from an
    // empty snapshot: no texts, and no process column at all.
    SystemDashboardView view(*metrics.store);
    EXPECT_TRUE(texts(view).isEmpty());
    EXPECT_EQ(view.processColumn(), nullptr);
}

TEST_F(DashboardTest, ShowsEveryRowAndTheFiveBusiestProcesses) {
    metrics.hold();
    // Seven passes with different shares give the CPU sparkline a history to draw. The unchanged
    // busyMachine() follows, so that the figures checked below are those of the latest pass.
    for (double share : {0.2, 0.45, 0.3, 0.6, 0.52, 0.41, 0.38}) {
        MetricsSnapshot snapshot = busyMachine();
        snapshot.cpu->total = share;
        metrics.publish(snapshot);
    }
    metrics.publish(busyMachine());
    SystemDashboardView view(*metrics.store);
    const QStringList shown = texts(view);
    // Two figures are derived: 412 GB free of 2000 GB leaves 79.4 percent used, shown as 79, and
    // 185 minutes become 3 hours 5 minutes.
    for (const QString& expected :
         {QStringLiteral("İŞLEMCİ"), QStringLiteral("34%"), QStringLiteral("2.4  1.9  1.7"),
          QStringLiteral("BELLEK"), QStringLiteral("Macintosh HD"),
          QStringLiteral("79% dolu · 412 GB boş"), QStringLiteral("↓ 1,4 MB/s"),
          QStringLiteral("↑ 142 KB/s"), QStringLiteral("76%"), QStringLiteral("kalan 3 sa 5 dk"),
          QStringLiteral("EN ÇOK YİYEN")}) {
        EXPECT_TRUE(shown.contains(expected))
            << qPrintable(expected) << " in " << qPrintable(shown.join(u'|'));
    }
    ASSERT_NE(view.processColumn(), nullptr);
    QStringList order;
    // Each process line carries its process id in its object name. Taking direct children alone
    // keeps widgets nested inside a line out of the list.
    for (const QWidget* line : view.processColumn()->findChildren<QWidget*>(
             QRegularExpression(QStringLiteral("^process-")), Qt::FindDirectChildrenOnly)) {
        order.append(line->objectName());
    }
    // Six processes are published but five lines fit, so 505 with the lowest share, 0.02, is
    // missing. 303 and 404 tie at 0.5 and stay in input order.
    EXPECT_EQ(order, QStringList({"process-202", "process-303", "process-404", "process-606",
                                  "process-101"}));
    render(view, QStringLiteral("SystemMonitor-Dashboard"), QSize(1060, 300));

    // Without a battery the battery row goes; the rest stays.
    MetricsSnapshot desktop = busyMachine();
    // A default BatteryReading is still a reading, but reports no battery as present. Resetting
    // one cluster share as well removes the core cluster, which needs both shares.
    desktop.battery = BatteryReading{};
    desktop.cpu->performance.reset();
    // The existing view is not touched by hand: it hears of the pass from the store, so the texts
    // must be collected again after this call.
    metrics.publish(desktop);
    const QStringList after = texts(view);
    EXPECT_FALSE(after.contains(QStringLiteral("kalan 3 sa 5 dk")));
    EXPECT_TRUE(after.contains(QStringLiteral("Macintosh HD")));
    render(view, QStringLiteral("SystemMonitor-DashboardDesktop"), QSize(1060, 300));
}

TEST_F(DashboardTest, ProcessesAloneLeaveTheLeftColumnEmpty) {
    metrics.hold();
    MetricsSnapshot snapshot;
    snapshot.processes = busyMachine().processes;
    metrics.publish(snapshot);
    SystemDashboardView view(*metrics.store);
    ASSERT_NE(view.processColumn(), nullptr);
    EXPECT_TRUE(view.leftColumn()->findChildren<NotchText*>().isEmpty());
    // The left column exists and keeps its width even with no rows in it, so the process column
    // does not move into its place.
    EXPECT_EQ(view.leftColumn()->width(), 500);
}

TEST_F(DashboardTest, SummaryCardFigures) {
    const QString dash = QString(QChar(0x2014));
    // A missing reading shows a dash, which is different from a reading of zero.
    EXPECT_EQ(SystemSummaryCard::values(MetricsSnapshot()), QStringList({dash, dash, dash, dash}));
    MetricsSnapshot network;
    network.network = NetworkReading{2'500, 1'000'000};
    // An empty memory reading has a total of 0; the share must come out as 0% and not as a
    // division by zero. The rates below switch units: 2'500 bytes stay in KB and 1'000'000 is
    // already 1,0 MB.
    network.memory = MemoryReading{};
    EXPECT_EQ(SystemSummaryCard::values(network), QStringList({dash, "0%", "2 KB/s", "1,0 MB/s"}));

    metrics.hold();
    metrics.publish(busyMachine());
    int opened = 0;
    SystemSummaryCard card(*metrics.store, [&] { ++opened; });
    EXPECT_EQ(card.toolTip(), QStringLiteral("Sistem panosunu aç"));
    const auto shown = [&] {
        QStringList values;
        // The figures are compared by position: processor, memory, download, upload. 11.8 of about
        // 17.18 billion bytes used gives the 69%.
        for (const NotchStat* stat : card.findChildren<NotchStat*>()) {
            values.append(stat->value());
        }
        return values;
    };
    EXPECT_EQ(shown(), QStringList({"34%", "69%", "1,4 MB/s", "142 KB/s"}));
    render(card, QStringLiteral("SystemMonitor-SummaryCard"));

    // A new snapshot changes the same four figures in place.
    QList<QPointer<NotchStat>> stats;
    // A QPointer turns null when its widget is deleted. Equal addresses alone would not prove
    // reuse, since a new widget could be allocated where an old one was.
    for (NotchStat* stat : card.findChildren<NotchStat*>()) {
        stats.append(stat);
    }
    MetricsSnapshot next = busyMachine();
    next.cpu->total = 0.71;
    next.network->downloadBytesPerSecond = 3'000;
    metrics.publish(next);
    EXPECT_EQ(shown(), QStringList({"71%", "69%", "3 KB/s", "142 KB/s"}));
    QList<QPointer<NotchStat>> after;
    for (NotchStat* stat : card.findChildren<NotchStat*>()) {
        after.append(stat);
    }
    EXPECT_EQ(after, stats) << "the same widgets";
    EXPECT_TRUE(std::ranges::none_of(stats, [](const QPointer<NotchStat>& stat) {
        return stat.isNull();
    })) << "none deleted";

    card.click();
    EXPECT_EQ(opened, 1);
}

// An open dashboard follows every pass (once a second) in place: the same widgets show the new
// figures, the line holds the pass's value as soon as the pass is shown, and the process lines
// follow the ranking. Only a change of the rows builds it again.
TEST_F(DashboardTest, PassesUpdateTheSameWidgetsUntilTheRowsChange) {
    metrics.hold();
    metrics.publish(busyMachine());
    SystemDashboardView view(*metrics.store);
    // Taken before the next pass, this list holds both the identity and the order of all child
    // widgets for the comparison further down.
    const QList<QWidget*> widgets = view.findChildren<QWidget*>();
    // Guarded: a widget built anew may reuse a deleted one's address.
    QList<QPointer<QWidget>> guarded;
    for (QWidget* widget : widgets) {
        guarded.append(widget);
    }
    // One deleted widget is enough to make this false, so it detects a partial rebuild as well as
    // a full one.
    const auto kept = [&] {
        return std::ranges::all_of(
            guarded, [](const QPointer<QWidget>& widget) { return !widget.isNull(); });
    };
    const QWidget* processColumn = view.processColumn();

    // The same readings are present as before, with other values, so the set of rows stays equal
    // and an update in place is expected. 40 GB free of 2000 GB is 2 percent, hence the 98% used
    // below.
    MetricsSnapshot next = busyMachine();
    next.cpu->total = 0.71;
    next.cpu->performance = 0.9;
    next.memory->pressure = MemoryPressure::critical;
    next.disk->free = 40'000'000'000;
    next.network->downloadBytesPerSecond = 3'000;
    next.battery->minutesRemaining = 45;
    next.processes[4].cpu = 2.5; // pipewire goes first
    metrics.publish(next);

    EXPECT_TRUE(kept()) << "no widget was deleted";
    EXPECT_EQ(view.findChildren<QWidget*>(), widgets) << "the same widgets, in the same order";
    EXPECT_EQ(view.processColumn(), processColumn);
    const QStringList shown = texts(view);
    for (const QString& expected : {QStringLiteral("71%"), QStringLiteral("98% dolu · 40 GB boş"),
                                    QStringLiteral("↓ 3 KB/s"), QStringLiteral("kalan 45 dk"),
                                    QStringLiteral("baskı: kritik · sıkıştırılmış 1,2 GB · "
                                                   "swap yok")}) {
        EXPECT_TRUE(shown.contains(expected))
            << qPrintable(expected) << " in " << qPrintable(shown.join(u'|'));
    }
    EXPECT_FALSE(shown.contains(QStringLiteral("34%")));
    const auto* line = view.findChild<Sparkline*>();
    ASSERT_NE(line, nullptr);
    // The history must already contain the pass when the view refreshes. If the store appended to
    // it after announcing the snapshot, the line would lag one value behind the 71% text.
    EXPECT_EQ(line->values(), metrics.store->cpuHistory().values());
    EXPECT_EQ(line->values().constLast(), 0.71) << "the pass just shown is on the line";
    QList<double> shares;
    for (const MetricBar* bar : view.findChildren<MetricBar*>()) {
        shares.append(bar->fraction());
    }
    EXPECT_TRUE(shares.contains(0.9)) << "the performance cluster's bar";
    QStringList order;
    for (const QWidget* process : view.processColumn()->findChildren<QWidget*>(
             QRegularExpression(QStringLiteral("^process-")), Qt::FindDirectChildrenOnly)) {
        order.append(process->objectName());
    }
    // The widgets and their order are unchanged, yet the first line now belongs to process 505.
    // Lines are therefore positions in the ranking that are refilled and renamed, not widgets tied
    // to one process.
    EXPECT_EQ(order.constFirst(), QStringLiteral("process-505"));

    // Fewer rows: built again, without the battery.
    MetricsSnapshot desktop = next;
    // Dropping the battery changes the set of rows, which is what forces the rebuild; pointers to
    // the old child widgets must not be used after this pass.
    desktop.battery = BatteryReading{};
    metrics.publish(desktop);
    EXPECT_FALSE(kept());
    EXPECT_FALSE(texts(view).contains(QStringLiteral("kalan 45 dk")));
    EXPECT_TRUE(texts(view).contains(QStringLiteral("71%")));
}

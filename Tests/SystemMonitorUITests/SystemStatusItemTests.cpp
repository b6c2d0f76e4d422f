/*
 * Checks how a set of chosen metrics becomes the label, tooltip, title and icon of a tray item.
 * The plain tests pass hand-made snapshots to the text, tooltip and level functions and compare
 * the results with tables. The fixture tests drive the whole path: a snapshot is published to the
 * metrics store, the item reacts, and the test reads the outcome from an in-process tray item.
 * Installing comes first in those tests, because the tray item they inspect is made only then.
 */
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
    // Each id the factory was called with, so a test can tell how many tray items were made as
    // well as under which name.
    QList<QString> madeIDs;
    // Not owned: the factory hands the object over to the item and keeps only this pointer. It is
    // null until the first install, and every new install points it at a new object.
    InProcessStatusItem* tray = nullptr;
    // Read when the factory runs, so a test has to set it before install(); a later change does
    // not reach a tray item already made.
    bool trayDrawsLabel = true;
    // Declared last because it is built from metrics.store and its factory writes to the members
    // above. Members are destroyed in reverse order, so the item goes while all of them still
    // exist.
    SystemStatusItem item{metrics.store, [this](const QString& id) {
                              madeIDs.append(id);
                              auto made = std::make_unique<InProcessStatusItem>(trayDrawsLabel);
                              tray = made.get();
                              return made;
                          }};
};

// The em dash that stands in for the figure of a metric with no reading yet.
const QString dash = QString(QChar(0x2014));

} // namespace

TEST(StatusItemText, JoinsTheChosenMetricsWithASpace) {
    MetricsSnapshot noBattery = busyMachine();
    // An empty battery reading is not the same as a missing one: the battery is then left out of
    // the text, whereas a metric that has not been read shows a dash.
    noBattery.battery = BatteryReading{};
    struct Case {
        QList<MetricID> metrics;
        MetricsSnapshot snapshot;
        QString expected;
    };
    // Network has no compact text, so disk, battery and network give two figures with one space
    // between them, and no stray separator at the end.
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
    // Processes is in the list to show that it adds nothing to the demand: only the processor and
    // network flags are expected below.
    item.setMetrics({MetricID::cpu, MetricID::processes, MetricID::network});
    EXPECT_FALSE(item.isInstalled());
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u) << "nothing while removed";

    item.install();
    // The second call must change nothing: one id recorded and one subscription held.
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

    // With nothing to show, the item gives its subscription back although it stays installed.
    item.setMetrics({});
    EXPECT_FALSE(item.demandToken());
    EXPECT_EQ(metrics.store->subscriptionCount(), 0u);
    EXPECT_EQ(tray->appearance().title, QStringLiteral("Orvel sistem ölçümü, "));

    item.remove();
    item.remove();
    EXPECT_FALSE(item.isInstalled());
    // An empty factory will do, since nothing is installed; remove() has to cope with having no
    // tray item.
    SystemStatusItem neverInstalled(metrics.store, {});
    neverInstalled.remove();
}

TEST_F(StatusItemTest, FollowsEverySnapshot) {
    item.install();
    // No metrics were set, so the two dashes also pin the default choice, processor and memory.
    EXPECT_EQ(tray->appearance().label, dash + u' ' + dash) << "before the first sample";
    const int before = tray->appearanceChanges();
    metrics.publish(busyMachine());
    EXPECT_EQ(tray->appearance().label, QStringLiteral("34% 69%"));
    EXPECT_EQ(tray->appearance().title,
              QStringLiteral("Orvel sistem ölçümü, İşlemci 34% · Bellek 69%"));
    EXPECT_GT(tray->appearanceChanges(), before);
    ASSERT_FALSE(tray->appearance().icon.isEmpty());

    item.remove();
    const int removed = tray == nullptr ? 0 : 1;
    (void)removed;
}

TEST_F(StatusItemTest, ClickOpensTheDashboardWhenAsked) {
    item.install();
    // A click before a handler is set must do no harm, and it is not delivered later: the count
    // ends at 1, not 2.
    tray->click();
    int opened = 0;
    item.setOnOpenDashboard([&] { ++opened; });
    tray->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(StatusItemTest, WithoutATrayLabelTheIconShowsTheLevelsAsBarsAndTheTooltipNamesThem) {
    trayDrawsLabel = false;
    item.install();
    metrics.publish(busyMachine()); // processor 34%, memory 69%
    const StatusItemAppearance appearance = tray->appearance();
    EXPECT_EQ(appearance.toolTipText, QStringLiteral("İşlemci 34% · Bellek 69%"));
    EXPECT_EQ(appearance.label, QStringLiteral("34% 69%"));
    ASSERT_FALSE(appearance.icon.isEmpty());
    // Blue is not looked at; a pixel counts when it is nearly opaque with strong red and green.
    const auto isLight = [](QRgb pixel) {
        return qAlpha(pixel) > 200 && qRed(pixel) > 200 && qGreen(pixel) > 200;
    };
    for (const QImage& image : appearance.icon) {
        SCOPED_TRACE(image.height());
        // Square, so a tray's small slot scales it evenly instead of squeezing a wide strip.
        EXPECT_EQ(image.width(), image.height());
        // The tallest light run in each half: the memory bar stands about twice the processor's.
        int left = 0;
        int right = 0;
        // Counts the light pixels of each column and keeps the highest count per half: the
        // processor's bar is on the left, the memory's on the right.
        for (int x = 0; x < image.width(); ++x) {
            int lit = 0;
            for (int y = 0; y < image.height(); ++y) {
                lit += isLight(image.pixel(x, y)) ? 1 : 0;
            }
            (x < image.width() / 2 ? left : right) =
                std::max(x < image.width() / 2 ? left : right, lit);
        }
        // Also keeps the division below from dividing by zero.
        ASSERT_GT(left, 0);
        // 0.69 / 0.34 is about 2.03, so ratios from about 1.58 to 2.48 pass; at small sizes a
        // bar's height is rounded to whole pixels, which shifts the ratio noticeably.
        EXPECT_NEAR(double(right) / left, 0.69 / 0.34, 0.45);
    }

    // At the sizes an XEmbed tray gives, on a dark and a light panel, for a person to look at
    // (also enlarged eightfold).
    for (const int side : {22, 30}) {
        // The list is indexed by position, 1 for 22 pixels and 3 for 30; the height check below
        // catches a change in the order of sizes.
        const QImage icon = systemStatusItemImages(statusItemLevels(
            {MetricID::cpu, MetricID::memory, MetricID::disk}, busyMachine()))[side == 22 ? 1 : 3];
        ASSERT_EQ(icon.height(), side);
        for (const auto& [name, background] :
             {std::pair{QStringLiteral("Dark"), QColor(0x20, 0x20, 0x20)},
              std::pair{QStringLiteral("Light"), QColor(0xee, 0xee, 0xee)}}) {
            QImage panel(side, side, QImage::Format_ARGB32);
            panel.fill(background);
            QPainter painter(&panel);
            painter.drawImage(0, 0, icon);
            // The painter must let go of the image before it is saved and scaled.
            painter.end();
            const QDir output(QStringLiteral(ORVEL_TEST_OUTPUT_DIR));
            panel.save(output.filePath(
                QStringLiteral("SystemMonitor-StatusItem%1-%2.png").arg(name).arg(side)));
            panel.scaled(side * 8, side * 8)
                .save(output.filePath(
                    QStringLiteral("SystemMonitor-StatusItem%1-%2-x8.png").arg(name).arg(side)));
        }
    }
}

TEST_F(StatusItemTest, WhereTheTrayDrawsTheLabelTheIconIsTheGauge) {
    item.install();
    metrics.publish(busyMachine());
    EXPECT_EQ(tray->appearance().label, QStringLiteral("34% 69%"));
    // Called without levels, the function gives the gauge; the lists are compared by picture
    // content.
    EXPECT_EQ(tray->appearance().icon, systemStatusItemImages());
}

// The tray is told only what changed, and the pictures, six sizes a pass, are drawn again only
// when they would come out different: a new figure that moves no bar by a pixel keeps them.
TEST_F(StatusItemTest, PicturesAreDrawnAgainOnlyWhenTheyWouldLookDifferent) {
    // A cache key stays with an image and its unchanged copies, while a newly drawn image gets
    // another even if its pixels are equal. Comparing keys therefore shows redrawing that a
    // comparison of pixels would miss.
    const auto keys = [this] {
        QList<qint64> found;
        for (const QImage& image : tray->appearance().icon) {
            found.append(image.cacheKey());
        }
        return found;
    };
    struct Step {
        double cpu;
        QString label;
        bool newPictures;
    };
    struct Case {
        bool drawsLabel;
        QList<Step> steps;
    };
    // 0.34 and 0.33 fill the same rows at every size; 0.9 does not.
    const Case cases[] = {
        {true,
         {{0.34, QStringLiteral("34% 69%"), false},
          {0.33, QStringLiteral("33% 69%"), false},
          {0.9, QStringLiteral("90% 69%"), false}}},
        {false,
         {{0.34, QStringLiteral("34% 69%"), false},
          {0.33, QStringLiteral("33% 69%"), false},
          {0.9, QStringLiteral("90% 69%"), true},
          {0.9, QStringLiteral("90% 69%"), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawsLabel);
        trayDrawsLabel = c.drawsLabel;
        // Each pass installs anew, so the factory makes a tray item with this case's setting; the
        // remove() at the end of the pass makes that possible.
        item.install();
        MetricsSnapshot snapshot = busyMachine();
        metrics.publish(snapshot);
        QList<qint64> before = keys();
        ASSERT_EQ(before.size(), 6);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.cpu);
            snapshot.cpu->total = step.cpu;
            metrics.publish(snapshot);
            EXPECT_EQ(tray->appearance().label, step.label);
            // Compared with the step before, not with the start: the second 0.9 expects no new
            // pictures because the first already drew them.
            EXPECT_EQ(keys() != before, step.newPictures);
            before = keys();
        }
        // The keys only tell whether pictures were replaced. This compares their content with a
        // fresh drawing, so pictures wrongly kept would fail here.
        EXPECT_EQ(tray->appearance().icon,
                  systemStatusItemImages(c.drawsLabel ? QList<std::optional<double>>()
                                                      : statusItemLevels(item.metrics(), snapshot)))
            << "the kept pictures are the ones the figures give";
        item.remove();
    }
}

TEST(StatusItemToolTip, NamesEachValueAndLeavesOutMetricsWithoutACompactForm) {
    MetricsSnapshot noBattery = busyMachine();
    noBattery.battery = BatteryReading{};
    struct Case {
        QList<MetricID> metrics;
        MetricsSnapshot snapshot;
        QString tooltip;
        // One entry for each metric that has a compact form, empty where there is no reading yet.
        // Disk is the used share: 1 - 412 / 2000 = 0.794, shown as 79%.
        QList<std::optional<double>> levels;
    };
    const Case cases[] = {
        {{MetricID::disk, MetricID::battery, MetricID::network},
         busyMachine(),
         QStringLiteral("Disk 79% · Pil 76%"),
         {1 - 412.0 / 2000.0, 0.76}},
        {{MetricID::cpu}, MetricsSnapshot(), QStringLiteral("İşlemci ") + dash, {std::nullopt}},
        {{MetricID::battery, MetricID::processes}, noBattery, QString(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusItemToolTip(c.metrics, c.snapshot), c.tooltip);
        const QList<std::optional<double>> levels = statusItemLevels(c.metrics, c.snapshot);
        // Stops the test on a mismatch, as the loop indexes both lists by the same position.
        ASSERT_EQ(levels.size(), c.levels.size());
        for (qsizetype index = 0; index < levels.size(); ++index) {
            ASSERT_EQ(levels[index].has_value(), c.levels[index].has_value());
            if (levels[index]) {
                EXPECT_NEAR(*levels[index], *c.levels[index], 1e-9);
            }
        }
    }
}

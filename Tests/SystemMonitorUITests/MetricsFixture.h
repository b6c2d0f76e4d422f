#pragma once

// A metrics store whose sources copy the readings a test sets, so that a test publishes the
// snapshot it wants through the store's real loop. The store runs on its own manual scheduler.

#include "OrvelBase/ManualScheduler.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "SystemMetrics/InProcessMetricSource.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <memory>

namespace orvel::monitortest {

class MetricsFixture {
public:
    MetricsFixture() {
        store = std::make_shared<SystemMetricsStore>(InProcessMetricSource::all(readings),
                                                     storeClock, session);
        QObject::connect(store.get(), &SystemMetricsStore::snapshotChanged,
                         [this] { ++published; });
    }

    // Publishes `snapshot` (its timestamp aside) through one pass of the store's loop; someone
    // must hold a demand for the metrics that should arrive (hold() does).
    void publish(const MetricsSnapshot& snapshot) {
        // A pass already under way (the first one of a new subscription) finishes first, so
        // that it cannot pick the new readings up early.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            storeClock.runPosted();
            return !storeClock.pendingTasks().empty();
        })) << "nobody demands the metrics";
        readings->set(snapshot);
        const int before = published;
        storeClock.advanceToNext();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            storeClock.runPosted();
            return published > before;
        }));
    }

    // Holds a demand for every metric, as an open dashboard would, and lets its first pass
    // publish.
    void hold() {
        token = store->subscribe(MetricDemand::all, MetricPace::glance);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            storeClock.runPosted();
            return published > 0;
        }));
    }

    ManualScheduler storeClock{1000};
    std::shared_ptr<InProcessSessionEventCenter> session =
        std::make_shared<InProcessSessionEventCenter>();
    std::shared_ptr<InProcessMetricReadings> readings = std::make_shared<InProcessMetricReadings>();
    std::shared_ptr<SystemMetricsStore> store;
    std::optional<DemandToken> token;
    int published = 0;
};

// A machine in the middle of a working day: every reading, a hybrid processor, six processes.
inline MetricsSnapshot busyMachine() {
    MetricsSnapshot snapshot;
    snapshot.cpu = CPUReading{0.34, 0.52, 0.18, {}, LoadAverage{2.4, 1.9, 1.7}};
    snapshot.memory =
        MemoryReading{11'800'000'000, 17'179'869'184, 1'200'000'000, 0, MemoryPressure::warning};
    snapshot.disk = DiskReading{QStringLiteral("Macintosh HD"), 412'000'000'000, 2'000'000'000'000};
    snapshot.battery = BatteryReading{76, false, true, 185};
    snapshot.network = NetworkReading{1'450'000, 142'000};
    snapshot.processes = {
        {101, QStringLiteral("kwin_x11"), {}, 0.08, 210'000'000},
        {202,
         QStringLiteral("firefox-esr-with-a-really-long-process-name"),
         {},
         1.42,
         2'300'000'000},
        {303, QStringLiteral("zoom"), {}, 0.5, 900'000'000},
        {404, QStringLiteral("code"), {}, 0.5, 1'400'000'000},
        {505, QStringLiteral("pipewire"), {}, 0.02, 40'000'000},
        {606, QStringLiteral("orvel"), {}, 0.12, 120'000'000},
    };
    return snapshot;
}

// Renders `widget` on the notch's black at its size hint (or `size`) and writes it to the build
// folder for a person to look at.
inline QImage render(QWidget& widget, const QString& name, QSize size = {}) {
    QWidget frame;
    frame.setAttribute(Qt::WA_StyledBackground);
    frame.setStyleSheet(QStringLiteral("background: black;"));
    widget.setParent(&frame);
    if (!size.isValid()) {
        size = widget.sizeHint().expandedTo(QSize(1, 1));
    }
    frame.resize(size + QSize(24, 24));
    widget.setGeometry(12, 12, size.width(), size.height());
    frame.show();
    QApplication::processEvents();
    QImage image = frame.grab().toImage();
    image.save(QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR)).filePath(name + QStringLiteral(".png")));
    widget.setParent(nullptr);
    return image;
}

} // namespace orvel::monitortest

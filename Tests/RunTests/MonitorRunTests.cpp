// The system monitor of the built application: its demonstration figures, asked for by the
// action or by the start-up variable that runs it, reach the metrics item, which the tray shows
// beside the meeting item.

#include "RunTestSupport.h"

#include "OrvelCore/Settings.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

// The title of the metrics item as the tray read it last; empty while there is none.
QString metricsItemTitle(const TestServices& services) {
    const QString watcher = QStringLiteral("status-notifier-watcher");
    for (const QString& item :
         services.controlValue(watcher, QStringLiteral("Items")).toStringList()) {
        QVariant title = services.controlValue(watcher, QStringLiteral("Property"),
                                               {item, QStringLiteral("Title")});
        if (title.metaType() == QMetaType::fromType<QDBusVariant>()) {
            title = title.value<QDBusVariant>().variant();
        }
        if (title.toString().startsWith(QStringLiteral("Orvel sistem ölçümü"))) {
            return title.toString();
        }
    }
    return {};
}

} // namespace

TEST(MonitorRunTest, TheDemoFiguresReachTheMetricsItem) {
    struct Case {
        const char* how;
        bool byVariable;
    };
    for (const Case& each : {Case{"by the action", false}, Case{"by the variable", true}}) {
        SCOPED_TRACE(each.how);
        ApplicationRun::Options options = runOptions();
        options.sessionServices = {QStringLiteral("status-notifier-watcher")};
        options.settings = [](Settings& settings) { settings.systemStatusItemEnabled = true; };
        if (each.byVariable) {
            options.environment = {{QStringLiteral("ORVEL_DEBUG_SYSTEM"), QStringLiteral("demo")}};
        }
        ApplicationRun run(options);
        ASSERT_TRUE(run.isReady());
        DisplayProbe probe(run.displayName());
        ASSERT_TRUE(run.start()) << run.failure().toStdString();
        const TestServices& services = *run.sessionServices();
        ASSERT_TRUE(waitUntil([&] { return !metricsItemTitle(services).isEmpty(); }, 20'000));
        if (!each.byVariable) {
            EXPECT_EQ(errorName(run.activate(QStringLiteral("systemDemo"))), QString());
        }
        // The demonstration's processor load and memory figures.
        EXPECT_TRUE(waitUntil(
            [&] {
                const QString title = metricsItemTitle(services);
                return title.contains(QStringLiteral("İşlemci 34%")) &&
                       title.contains(QStringLiteral("Bellek 72%"));
            },
            20'000))
            << metricsItemTitle(services).toStdString();
        // Beside the meeting item, not in its place: each item is on the tray.
        EXPECT_EQ(
            services
                .controlValue(QStringLiteral("status-notifier-watcher"), QStringLiteral("Items"))
                .toStringList()
                .size(),
            2);
        EXPECT_EQ(run.stop(), 0);
    }
}

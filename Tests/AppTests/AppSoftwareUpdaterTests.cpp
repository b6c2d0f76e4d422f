/*
 * Drives AppSoftwareUpdater through a fake updater and controller, checking that it mirrors the
 * updater's flag, activates before it checks and turns aborts into usage events. The fake
 * controller and the activation callback append to one shared list, so a test can assert the order
 * across both. Notifications and usage events arrive through the event loop, so tests drain it or
 * wait before they count them. The last test attaches a PackageManagedUpdaterController instead of
 * the fake.
 */
#include "AppTestSupport.h"

#include "App/AppSoftwareUpdater.h"

#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvel;

namespace {

// An updater whose flag the test sets; every set reports, changed or not, as the framework's
// observation does.
class FakeUpdater final : public Updater {
public:
    [[nodiscard]] bool canCheckForUpdates() const override { return value.load(); }
    void report(bool newValue) {
        // Stored before the signal goes out, so a slot that reads the flag on delivery, direct or
        // queued, finds the new value.
        value = newValue;
        emit canCheckForUpdatesChanged();
    }
    std::atomic<bool> value{false};
};

class FakeController final : public UpdaterController {
public:
    [[nodiscard]] Updater& updater() override { return fake; }
    void checkForUpdates() override { calls.append(QStringLiteral("check")); }
    FakeUpdater fake;
    // Held by reference: the list must outlive the controller, so each test declares it first.
    QStringList& calls;
    explicit FakeController(QStringList& calls)
        : calls(calls) {}
};

void processQueued() {
    // Handles what is already pending and returns without waiting for more, so it suits only work
    // queued before the call.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

TEST(AppSoftwareUpdaterTest, MirrorsTheUpdaterAndNotifiesOnlyOnAChange) {
    QStringList calls;
    FakeController controller(calls);
    // Set without a signal, so attach() has to read the flag itself to learn that it is true.
    controller.fake.value = true;
    AppSoftwareUpdater adapter;
    EXPECT_FALSE(adapter.canCheckForUpdates());
    QSignalSpy changes(&adapter, &SoftwareUpdating::canCheckForUpdatesChanged);

    adapter.attach(controller);
    // Checked before the queue runs: the value is taken over during attach(), and only the count
    // below needs the event loop.
    EXPECT_TRUE(adapter.canCheckForUpdates());
    processQueued();
    EXPECT_EQ(changes.count(), 1);

    controller.fake.report(true);
    controller.fake.report(true);
    processQueued();
    EXPECT_EQ(changes.count(), 1);

    controller.fake.report(false);
    processQueued();
    EXPECT_FALSE(adapter.canCheckForUpdates());
    // One change from attach (false to true) and one from the last report (true to false); the two
    // repeated reports of true added none.
    EXPECT_EQ(changes.count(), 2);
}

TEST(AppSoftwareUpdaterTest, AReportFromAnotherThreadReadsTheCurrentValueOnTheInterfaceThread) {
    QStringList calls;
    FakeController controller(calls);
    AppSoftwareUpdater adapter;
    adapter.attach(controller);

    std::thread reporter([&] { controller.fake.report(true); });
    reporter.join();

    EXPECT_TRUE(testsupport::waitUntil([&] { return adapter.canCheckForUpdates(); }, 2000));
}

TEST(AppSoftwareUpdaterTest, AReportAfterTheAdapterIsGoneChangesNothing) {
    QStringList calls;
    FakeController controller(calls);
    {
        AppSoftwareUpdater adapter;
        adapter.attach(controller);
        controller.fake.report(true); // queued, lands after the adapter is gone
    }
    controller.fake.report(false);
    processQueued();
    // With the adapter destroyed there is no state to compare; the test passes by getting here
    // without a crash.
    SUCCEED();
}

TEST(AppSoftwareUpdaterTest, ACheckActivatesTheApplicationThenAsksTheFramework) {
    QStringList calls;
    FakeController controller(calls);
    AppSoftwareUpdater adapter([&] { calls.append(QStringLiteral("activate")); });

    adapter.checkForUpdates();
    EXPECT_EQ(calls, QStringList{QStringLiteral("activate")});

    adapter.attach(controller);
    adapter.checkForUpdates();
    // The first "activate" is left from the call before attach(), which had no controller to ask;
    // the second call adds "activate", then "check".
    EXPECT_EQ(calls, (QStringList{QStringLiteral("activate"), QStringLiteral("activate"),
                                  QStringLiteral("check")}));
}

TEST(AppSoftwareUpdaterTest, EveryAbortButTheUnreportedCodeSendsOneUsageEvent) {
    testsupport::UsageRecording usage;
    QStringList calls;
    FakeController controller(calls);
    AppSoftwareUpdater adapter;

    adapter.updaterDidAbort(controller.fake, {QStringLiteral("any.domain"), 1001, QString()});
    // Only the domain differs from the call above, so the code 1001 alone keeps an abort
    // unreported.
    adapter.updaterDidAbort(controller.fake, {QStringLiteral("other"), 1001, QString()});
    processQueued();
    EXPECT_TRUE(usage.events().isEmpty());

    std::thread framework([&] {
        adapter.updaterDidAbort(controller.fake, {QStringLiteral("any.domain"), 1002, QString()});
    });
    framework.join();
    EXPECT_TRUE(usage.events().isEmpty()); // sent on the interface thread
    EXPECT_TRUE(testsupport::waitUntil([&] { return !usage.events().isEmpty(); }, 2000));
    EXPECT_EQ(usage.events(), QStringList{QStringLiteral("update_check_failed")});
}

TEST(PackageManagedUpdaterControllerTest, NeverLetsACheckStart) {
    QStringList calls;
    AppSoftwareUpdater adapter;
    // Takes the adapter's address, so the adapter is declared first and outlives it, the reverse
    // of the tests with the fake.
    PackageManagedUpdaterController controller(&adapter);
    adapter.attach(controller);
    processQueued();

    EXPECT_FALSE(controller.updater().canCheckForUpdates());
    EXPECT_FALSE(adapter.canCheckForUpdates());
    adapter.checkForUpdates();
    EXPECT_FALSE(adapter.canCheckForUpdates());
}

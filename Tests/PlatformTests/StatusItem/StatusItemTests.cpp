/*
 * Checks how TrayStatusItem chooses between a StatusNotifierWatcher on the bus and a fallback
 * item, and how it carries its state across. The watcher is played by a separate services process
 * on a private bus, which the tests start and kill, while the fallback is an in-process item
 * handed over by FakeFallback. Backend changes that depend on the bus arrive through events, so
 * they are waited for; the case without a bus is checked straight after install(). A short test of
 * the in-process item's own bookkeeping comes first.
 */
#include "Platform/StatusItem/StatusNotifierItem.h"
#include "Platform/StatusItem/TrayStatusItem.h"

#include "Platform/StatusItem/InProcessStatusItem.h"
#include "TestSupport/PrivateBus.h"
#include "TrayControl.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The XEmbed side replaced by an in-process item, so the switching logic runs without a display.
// The tray item owns what it makes and deletes it when it moves to another backend, so the last
// one made is watched rather than held.
struct FakeFallback {
    // Read through the second callback each time it is called, so a test can make the XEmbed tray
    // appear midway.
    bool available = false;
    // Turns null by itself when the tray item deletes the fallback, so a test can look at it after
    // a move without dangling.
    QPointer<InProcessStatusItem> last;
    int made = 0;

    TrayStatusItem::Fallback fallback() {
        // Both callbacks capture this, so the FakeFallback has to outlive the tray item; the tests
        // declare it first for that reason.
        return {[this] {
                    auto item = std::make_unique<InProcessStatusItem>(false);
                    last = item.get();
                    ++made;
                    return item;
                },
                [this] { return available; }};
    }
};

// The label also goes into two of the texts, so equal labels give equal appearances and different
// labels differ in several fields.
StatusItemAppearance labelled(const QString& label) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    return StatusItemAppearance{
        {icon}, label, QStringLiteral("Orvel, ") + label, QStringLiteral("Orvel"), label};
}

} // namespace

TEST(InProcessStatusItem, RecordsWhatItShowsAndReportsClicks) {
    InProcessStatusItem item;
    QSignalSpy clicks(&item, &StatusItem::activated);
    item.install();
    item.setAppearance(labelled(QStringLiteral("A")));
    item.setAppearance(labelled(QStringLiteral("A")));
    item.setAppearance(labelled(QStringLiteral("B")));
    // Three calls count as two changes: the first A, nothing for the second A, then B.
    EXPECT_EQ(item.appearanceChanges(), 2) << "an equal appearance is not a change";
    item.click({5, 6});
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toPoint(), QPoint(5, 6));
}

TEST(TrayStatusItem, WithoutAnyBusItFallsBackAtOnce) {
    FakeFallback fake;
    // Nothing listens at this path, so the connection is never established and no watcher can be
    // found through it.
    TrayStatusItem item(QStringLiteral("OrvelStatusItem"),
                        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                      QStringLiteral("orvel-no-bus-2")),
                        fake.fallback());
    item.setAppearance(labelled(QStringLiteral("x")));
    item.install();
    // Checked without waiting: with no bus there is no answer to wait for, so install() itself has
    // to pick the fallback.
    EXPECT_EQ(item.backend(), TrayStatusItem::Backend::trayIcon);
    ASSERT_FALSE(fake.last.isNull());
    EXPECT_TRUE(fake.last->isInstalled());
    EXPECT_EQ(fake.last->appearance(), labelled(QStringLiteral("x")));
    EXPECT_FALSE(item.showsLabel());
    QDBusConnection::disconnectFromBus(QStringLiteral("orvel-no-bus-2"));
}

TEST(TrayStatusItem, MovesToAWatcherThatStartsLaterAndFollowsItsRestarts) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    testsupport::TrayControl tray;
    FakeFallback fake;
    TrayStatusItem item(QStringLiteral("OrvelStatusItem"), bus.connection(), fake.fallback());
    QSignalSpy capabilities(&item, &StatusItem::capabilitiesChanged);
    QSignalSpy clicks(&item, &StatusItem::activated);
    item.setAppearance(labelled(QStringLiteral("10dk")));
    item.install();

    // No watcher: the XEmbed stand-in takes the item, without a label.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return item.backend() == TrayStatusItem::Backend::trayIcon; }));
    EXPECT_FALSE(item.showsLabel());
    fake.last->click({1, 2});
    EXPECT_EQ(clicks.size(), 1) << "clicks of the fallback are passed on";

    // A tray with a watcher starts: the item moves there and carries its appearance along.
    auto& firstTray = bus.startServices({testsupport::TrayControl::mode()});
    ASSERT_TRUE(firstTray.isReady());
    tray.use(&firstTray);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return item.backend() == TrayStatusItem::Backend::statusNotifier; }));
    EXPECT_TRUE(fake.last.isNull() || !fake.last->isInstalled())
        << "the fallback item leaves the XEmbed tray";
    EXPECT_TRUE(item.showsLabel());
    // The spy has listened since before install(), so the count covers both backends: settling on
    // the fallback at first must not announce a change, and moving to the watcher must do so once.
    EXPECT_EQ(capabilities.size(), 1);
    const QString service = item.statusNotifierItem()->serviceName();
    ASSERT_TRUE(tray.waitForItem(service));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return tray.property(service, QStringLiteral("XAyatanaLabel")).toString() ==
               QStringLiteral("10dk");
    }));

    // The tray restarts while no XEmbed tray is there: the item stays and registers again.
    firstTray.kill();
    // Waits until the bus has let go of the killed watcher's name, so that the second tray does
    // not meet an old owner.
    ASSERT_TRUE(bus.waitForName(QStringLiteral("org.kde.StatusNotifierWatcher"), false));
    auto& secondTray = bus.startServices({testsupport::TrayControl::mode()});
    ASSERT_TRUE(secondTray.isReady());
    tray.use(&secondTray);
    // Looks for the same service name as before, so the item has to register again without
    // changing its name.
    ASSERT_TRUE(tray.waitForItem(service));
    EXPECT_EQ(item.backend(), TrayStatusItem::Backend::statusNotifier);
    // Still the one fallback from the start: the gap between the two trays did not create another.
    EXPECT_EQ(fake.made, 1);
}

TEST(TrayStatusItem, MovesToTheXEmbedTrayWhenTheWatcherLeavesAndOneIsThere) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    auto& trayProcess = bus.startServices({testsupport::TrayControl::mode()});
    ASSERT_TRUE(trayProcess.isReady());
    FakeFallback fake;
    TrayStatusItem item(QStringLiteral("OrvelStatusItem"), bus.connection(), fake.fallback());
    item.setAppearance(labelled(QStringLiteral("5dk")));
    item.install();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return item.backend() == TrayStatusItem::Backend::statusNotifier; }));
    EXPECT_EQ(fake.made, 0);

    // Set before the kill, so the fallback already counts as available when the item notices that
    // the watcher is gone.
    fake.available = true;
    trayProcess.kill();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return item.backend() == TrayStatusItem::Backend::trayIcon; }));
    EXPECT_TRUE(fake.last->isInstalled());
    EXPECT_EQ(fake.last->appearance(), labelled(QStringLiteral("5dk")));

    // Removing the outer item has to reach the backend in use, not just its own state.
    item.remove();
    EXPECT_FALSE(fake.last->isInstalled());
    EXPECT_FALSE(item.isInstalled());
}

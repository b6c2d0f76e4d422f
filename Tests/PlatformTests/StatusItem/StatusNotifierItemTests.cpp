/*
 * Runs a StatusNotifierItem against a real D-Bus daemon and a services process that plays the
 * watcher and the tray. The item lives in the test process, and TrayControl asks the other process
 * what it received or tells it to click, so most checks cover the whole round trip over the bus.
 * Because the item answers from this thread's event loop, results are awaited with waits that keep
 * events running. The fixtures differ in whether the tray starts with a host; the pixmap
 * conversion and the case without a bus need no fixture.
 */
#include "Platform/StatusItem/StatusNotifierItem.h"

#include "TestSupport/PrivateBus.h"
#include "TrayControl.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

QImage solidImage(int size, QRgb color) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Each part is there for a check: two icon sizes show that the list and its order survive, alpha
// 128 shows that transparency does, the non-ASCII dot tests the text encoding, and the angle
// brackets in the last text test escaping.
StatusItemAppearance sampleAppearance() {
    return StatusItemAppearance{
        {solidImage(16, qRgba(10, 20, 30, 255)), solidImage(32, qRgba(200, 100, 50, 128))},
        QStringLiteral("Planlama · 12dk"),
        QStringLiteral("Orvel, Planlama · 12dk"),
        QStringLiteral("Orvel"),
        QStringLiteral("Planlama <ekip> · 12dk")};
}

class StatusNotifierItemTest : public ::testing::Test {
protected:
    // The ASSERTs matter here: a fatal failure in SetUp() makes GoogleTest skip the test body,
    // which would otherwise run without a bus or a tray.
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon could not be started";
        const auto& services = bus.startServices({trayMode()});
        ASSERT_TRUE(services.isReady());
        tray.use(&services);
    }
    // Virtual so that a derived fixture can change the tray's start mode. This works because
    // SetUp() runs after construction; called from the constructor, the override would not be
    // reached.
    virtual QString trayMode() const { return testsupport::TrayControl::mode(); }

    // Declared before the tray control, so it is destroyed after it.
    testsupport::PrivateBus bus;
    testsupport::TrayControl tray;
};

class StatusNotifierItemWithoutHostTest : public StatusNotifierItemTest {
protected:
    QString trayMode() const override {
        return testsupport::TrayControl::mode() + QStringLiteral("=no-host");
    }
};

} // namespace

// Each channel has its own value, so a swapped byte shows. The first pixel has alpha 44 and colour
// 11 22 33, giving 44112233; the second has alpha ff and colour aa bb cc, giving ffaabbcc.
TEST(StatusNotifierTypes, IconPixmapIsArgbInNetworkByteOrderAndRoundTrips) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0x44));
    image.setPixel(1, 0, qRgba(0xaa, 0xbb, 0xcc, 0xff));
    const auto pixmap = statusNotifierIconPixmap(image);
    EXPECT_EQ(pixmap.width, 2);
    EXPECT_EQ(pixmap.height, 1);
    EXPECT_EQ(pixmap.argb, QByteArray::fromHex("44112233ffaabbcc"));
    EXPECT_EQ(imageFromStatusNotifierIconPixmap(pixmap), image);
    // A 3 by 3 pixmap needs 3 * 3 * 4 = 36 bytes, and this one has 5.
    EXPECT_TRUE(imageFromStatusNotifierIconPixmap({3, 3, QByteArray(5, 0)}).isNull())
        << "a pixmap whose bytes do not match its size is refused";
}

TEST_F(StatusNotifierItemTest, RegistersWithTheWatcherAndPublishesWhatItShows) {
    StatusNotifierItem item(QStringLiteral("OrvelStatusItem"), bus.connection());
    item.setAppearance(sampleAppearance());
    item.install();
    ASSERT_TRUE(tray.waitForItem(item.serviceName()));
    // Being listed does not yet mean that the tray has read the properties, so the test also waits
    // for a first completed fetch before checking them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tray.fetchCount(item.serviceName()) >= 1; }));
    EXPECT_TRUE(item.serviceName().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));

    const QString service = item.serviceName();
    EXPECT_EQ(tray.property(service, QStringLiteral("Id")).toString(),
              QStringLiteral("OrvelStatusItem"));
    EXPECT_EQ(tray.property(service, QStringLiteral("Category")).toString(),
              QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(tray.property(service, QStringLiteral("Status")).toString(),
              QStringLiteral("Active"));
    EXPECT_EQ(tray.property(service, QStringLiteral("Title")).toString(),
              QStringLiteral("Orvel, Planlama · 12dk"));
    EXPECT_EQ(tray.property(service, QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("Planlama · 12dk"));
    EXPECT_FALSE(tray.property(service, QStringLiteral("ItemIsMenu")).toBool());
    EXPECT_EQ(tray.property(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
              QStringLiteral("/NO_DBUSMENU"));

    const auto toolTip = tray.decoded<StatusNotifierToolTip>(service, QStringLiteral("ToolTip"));
    EXPECT_EQ(toolTip.title, QStringLiteral("Orvel"));
    EXPECT_EQ(toolTip.description, QStringLiteral("Planlama &lt;ekip&gt; · 12dk"))
        << "hosts read markup in the description, so the text is escaped";

    const auto pixmaps =
        tray.decoded<StatusNotifierIconPixmaps>(service, QStringLiteral("IconPixmap"));
    ASSERT_EQ(pixmaps.size(), 2);
    // Compares whole images, so size, colour and alpha must all come back unchanged and in the
    // order they were given.
    EXPECT_EQ(imageFromStatusNotifierIconPixmap(pixmaps[0]), sampleAppearance().icon[0]);
    EXPECT_EQ(imageFromStatusNotifierIconPixmap(pixmaps[1]), sampleAppearance().icon[1]);

    // Placement is learned from the watcher's side through events, so it may still be pending when
    // the tray already lists the item.
    ASSERT_TRUE(testsupport::waitUntil([&] { return item.placement().isPlaced; }));
}

TEST_F(StatusNotifierItemTest, ChangesReachTheTrayThroughTheChangeSignals) {
    StatusNotifierItem item(QStringLiteral("OrvelStatusItem"), bus.connection());
    item.setAppearance(sampleAppearance());
    item.install();
    const QString service = item.serviceName();
    // The first fetch has to be over before the change; otherwise the tray could pick up the new
    // values in its initial read and the change signals would go untested.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tray.fetchCount(service) >= 1; }));

    auto changed = sampleAppearance();
    changed.label = QStringLiteral("Planlama · 11dk");
    changed.title = QStringLiteral("Orvel, Planlama · 11dk");
    item.setAppearance(changed);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return tray.property(service, QStringLiteral("XAyatanaLabel")).toString() ==
               QStringLiteral("Planlama · 11dk");
    }));
    // No wait of its own: once the new label is visible, the new title has to be there too.
    EXPECT_EQ(tray.property(service, QStringLiteral("Title")).toString(),
              QStringLiteral("Orvel, Planlama · 11dk"));

    // Going from two images to one makes the new list distinguishable by its size alone.
    changed.icon = {solidImage(22, qRgba(1, 2, 3, 255))};
    item.setAppearance(changed);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return tray.decoded<StatusNotifierIconPixmaps>(service, QStringLiteral("IconPixmap"))
                   .size() == 1;
    }));
}

TEST_F(StatusNotifierItemTest, ClicksInTheTrayAreReportedWithTheirPosition) {
    StatusNotifierItem item(QStringLiteral("OrvelStatusItem"), bus.connection());
    item.install();
    ASSERT_TRUE(tray.waitForItem(item.serviceName()));
    QSignalSpy clicks(&item, &StatusItem::activated);

    // The call goes to the tray process, which then activates the item over the bus, so the click
    // comes back as an event and has to be awaited.
    tray.call(QStringLiteral("Activate"), {item.serviceName(), 640, 12});
    ASSERT_TRUE(testsupport::waitUntil([&] { return clicks.size() == 1; }));
    EXPECT_EQ(clicks.at(0).at(0).toPoint(), QPoint(640, 12));

    tray.call(QStringLiteral("Activate"), {item.serviceName(), 0, 0});
    ASSERT_TRUE(testsupport::waitUntil([&] { return clicks.size() == 2; }));
    EXPECT_TRUE(clicks.at(1).at(0).toPoint().isNull()) << "(0, 0) means the host did not say";
}

TEST_F(StatusNotifierItemTest, RemovingReleasesTheNameAndTheTrayDropsTheItem) {
    StatusNotifierItem item(QStringLiteral("OrvelStatusItem"), bus.connection());
    item.install();
    // Copied before remove(), because the old name is needed afterwards to see it disappear and to
    // compare it with the next one.
    const QString service = item.serviceName();
    ASSERT_TRUE(tray.waitForItem(service));
    item.remove();
    EXPECT_FALSE(item.isInstalled());
    EXPECT_FALSE(item.placement().isPlaced);
    // Two separate effects: the tray forgets the item, and the name loses its owner on the bus.
    EXPECT_TRUE(tray.waitForItem(service, false));
    EXPECT_TRUE(bus.waitForName(service, false));

    // Installing again comes back under a fresh name.
    item.install();
    EXPECT_NE(item.serviceName(), service);
    EXPECT_TRUE(tray.waitForItem(item.serviceName()));
}

TEST_F(StatusNotifierItemWithoutHostTest, IsNotPlacedUntilATrayHostShowsIt) {
    StatusNotifierItem item(QStringLiteral("OrvelStatusItem"), bus.connection());
    item.install();
    ASSERT_TRUE(tray.waitForItem(item.serviceName()));
    // Without this wait the check below could pass merely because the watcher had not answered
    // yet.
    ASSERT_TRUE(testsupport::waitUntilAnswered(item));
    const auto placement = item.placement();
    EXPECT_FALSE(placement.isPlaced);
    EXPECT_TRUE(placement.description.contains(QStringLiteral("no tray")))
        << placement.description.toStdString();

    // Registers a host in the running tray; the item must notice this without being installed
    // again.
    tray.call(QStringLiteral("SetHostRegistered"), {true});
    EXPECT_TRUE(testsupport::waitUntil([&] { return item.placement().isPlaced; }));
}

// The item listens to the watcher's signals without naming its service; one sent by another
// connection on the watcher's path and interface is not the tray's and changes nothing.
TEST_F(StatusNotifierItemWithoutHostTest, OnlyTheWatchersOwnSignalsCount) {
    StatusNotifierItem item(QStringLiteral("OrvelStatusItem"), bus.connection());
    item.install();
    ASSERT_TRUE(tray.waitForItem(item.serviceName()));
    ASSERT_TRUE(testsupport::waitUntilAnswered(item));
    ASSERT_FALSE(item.placement().isPlaced);

    // A connection under its own name gets its own unique bus address, so the signal's sender
    // differs from the watcher.
    const QString name = QStringLiteral("orvel-other-sender");
    {
        QDBusConnection other = QDBusConnection::connectToBus(bus.address(), name);
        ASSERT_TRUE(other.isConnected());
        // Path, interface and signal name all match the real one; the sender is the one thing that
        // tells them apart.
        other.send(QDBusMessage::createSignal(QString::fromLatin1(StatusNotifierItem::watcherPath),
                                              QStringLiteral("org.kde.StatusNotifierWatcher"),
                                              QStringLiteral("StatusNotifierHostRegistered")));
        // A question from the same sender reaches the item after the signal, and is answered
        // only once the item has handled what came before it.
        QDBusMessage question = QDBusMessage::createMethodCall(
            item.serviceName(), QString::fromLatin1(StatusNotifierItem::itemPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        question << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
        // Asynchronous on purpose: the item answers from this same thread, so a blocking call
        // would stop the event loop that has to produce the reply.
        const QDBusPendingCall answered = other.asyncCall(question);
        ASSERT_TRUE(testsupport::waitUntil([&] { return answered.isFinished(); }));
    }
    // Comes after the inner scope, so the local connection handle and the pending call are gone
    // before the name is dropped.
    QDBusConnection::disconnectFromBus(name);
    EXPECT_FALSE(item.placement().isPlaced);

    // The counterpart to the check above: the same news from the real watcher must still count, so
    // ignoring every signal would fail here.
    tray.call(QStringLiteral("SetHostRegistered"), {true});
    EXPECT_TRUE(testsupport::waitUntil([&] { return item.placement().isPlaced; }));
}

// Here install() has to fail at once and leave the item uninstalled, with the reason in the
// placement's description. No fixture is used, since neither a daemon nor a tray is needed.
TEST(StatusNotifierItemOffline, WithoutABusTheItemIsNotPlacedAndSaysWhy) {
    StatusNotifierItem item(QStringLiteral("OrvelStatusItem"),
                            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                          QStringLiteral("orvel-no-bus")));
    item.install();
    EXPECT_FALSE(item.isInstalled());
    EXPECT_TRUE(item.placement().description.contains(QStringLiteral("no D-Bus")));
    QDBusConnection::disconnectFromBus(QStringLiteral("orvel-no-bus"));
}

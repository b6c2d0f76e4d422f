/*
 * Exercises the module that follows paired Bluetooth devices and announces their connections:
 * first its mapping and diff functions, then its life cycle over an in-process center, and last
 * over BlueZ on a private bus. Activation only schedules a set-up; once setupDelay has passed the
 * module reads the center and ends up observing, polling or unavailable. Later changes in the
 * center pass through a diff into lastChange, pendingEvent and connectedDevices. The module's
 * timers run on a ManualScheduler, so a test prepares the center first and then advances the
 * clock, while the bus tests also wait for real messages.
 */
#include "NotchModules/Bluetooth/BluetoothModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Bluetooth/FreedesktopBluetoothCenter.h"
#include "Platform/Bluetooth/InProcessBluetoothCenter.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

using Change = BluetoothModule::Change;
using Device = BluetoothModule::Device;
using Kind = BluetoothModule::State::Kind;

// The default class 0x240404 has major (0x240404 >> 8) & 0x1f = 4 and minor (0x240404 >> 2) & 0x3f
// = 1, which maps to headphones. Tests that want another symbol pass their own class.
BluetoothDevice paired(const QString& address, const QString& name, bool connected,
                       quint32 deviceClass = 0x240404) {
    BluetoothDevice device;
    device.path = u"/org/bluez/hci0/dev_"_s + address;
    device.address = address;
    device.name = name;
    device.deviceClass = deviceClass;
    device.isPaired = true;
    device.isConnected = connected;
    return device;
}

// The default symbol is the one paired's default class maps to, so the two helpers describe the
// same device as long as neither default is overridden.
Device shown(const QString& id, const QString& name, const QString& symbol = u"headphones"_s) {
    return Device{id, name, symbol};
}

// Its path is the prefix of the device paths that paired builds, so those devices belong to this
// controller.
BluetoothAdapter adapter() {
    return BluetoothAdapter{u"/org/bluez/hci0"_s, u"00:1A:7D:DA:71:13"_s, u"hci0"_s, true};
}

// Holds the module together with the clock and the center it runs on. The constructor body runs
// after the members are built, so the adapter arrives when the module already exists; that is
// enough because nothing is read before activation and its delay.
class BluetoothModuleTest : public ::testing::Test {
protected:
    // A machine with one Bluetooth controller unless a test takes it away.
    BluetoothModuleTest() { center->setAdapters({adapter()}); }

    // Activates and lets the set-up delay pass.
    void activate() {
        module.activate();
        scheduler.advance(BluetoothModule::setupDelay);
    }
    // Collects the visible texts of a view, so that tests compare what is said and not how the
    // widgets are nested.
    [[nodiscard]] QStringList texts(QWidget* view) const {
        QStringList result;
        // What a person would see: the view keeps the widgets of what it does not show.
        for (const NotchText* text : view->findChildren<NotchText*>()) {
            // The views are not shown on a screen, so isVisible would be false for all their
            // texts. isVisibleTo asks instead whether the text would appear if the view itself
            // were shown.
            if (text->isVisibleTo(view)) {
                result << text->text();
            }
        }
        // findChildren returns descendants and leaves out the view, so a view that is itself a
        // single text would otherwise give an empty list.
        if (auto* text = qobject_cast<NotchText*>(view)) {
            result << text->text();
        }
        return result;
    }

    // Declared before the module, which is built from both the scheduler and the center: members
    // are created in this order and destroyed in reverse, so the module goes first.
    ManualScheduler scheduler;
    std::shared_ptr<InProcessBluetoothCenter> center = std::make_shared<InProcessBluetoothCenter>();
    BluetoothModule module{center, scheduler};
};

} // namespace

// For major class 5 only the two bits in 0x30 decide: 0x13 & 0x30 = 0x10 is a keyboard. With both
// bits set, or neither, no single kind is certain and the generic symbol is used, as it is for
// majors without an entry.
TEST(BluetoothSymbols, ByMajorClassAndTheKeyboardAndPointingBits) {
    const struct {
        quint32 major;
        quint32 minor;
        const char* symbol;
    } cases[] = {
        {1, 0x03, "laptopcomputer"},       {2, 0x01, "iphone"},
        {4, 0x06, "headphones"},           {5, 0x10, "keyboard"},
        {5, 0x20, "computermouse"},        {5, 0x00, "dot.radiowaves.right"},
        {5, 0x30, "dot.radiowaves.right"}, {5, 0x13, "keyboard"},
        {3, 0x00, "dot.radiowaves.right"}, {0, 0x00, "dot.radiowaves.right"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(BluetoothModule::symbolName(each.major, each.minor), QLatin1String(each.symbol))
            << each.major << " " << each.minor;
    }
}

// The major class sits in bits 8 to 12 and the minor in bits 2 to 7. For 0x002540 that gives major
// 5 and minor 0x40 >> 2 = 0x10, a keyboard; 0x002580 gives minor 0x20, a mouse, although its icon
// says keyboard. The icon decides in the rows where the class is 0.
TEST(BluetoothSymbols, ClassOfDeviceFieldFirstThenTheDesktopIcon) {
    const struct {
        quint32 deviceClass;
        const char* icon;
        const char* symbol;
    } cases[] = {
        {0x240404, "", "headphones"},                  // audio/video: wearable headset
        {0x002540, "", "keyboard"},                    // peripheral: keyboard
        {0x002580, "input-keyboard", "computermouse"}, // the class wins over the icon
        {0x5a020c, "", "iphone"},                      // phone: smartphone
        {0, "input-mouse", "computermouse"},           // low energy: the icon stands for the class
        {0, "input-keyboard", "keyboard"},
        {0, "audio-headphones", "headphones"},
        {0, "phone", "iphone"},
        {0, "computer", "laptopcomputer"},
        {0, "input-gaming", "dot.radiowaves.right"},
        {0, "", "dot.radiowaves.right"},
    };
    for (const auto& each : cases) {
        BluetoothDevice device = paired(u"A"_s, u"x"_s, true, each.deviceClass);
        device.icon = QString::fromLatin1(each.icon);
        EXPECT_EQ(BluetoothModule::snapshot(device).symbolName, QLatin1String(each.symbol))
            << each.deviceClass << " " << each.icon;
    }
    // The name falls back to the address and then to a fixed word, and the id falls back to the
    // same word, so a snapshot has text to show even when the service reports neither.
    BluetoothDevice anonymous = paired(QString(), QString(), true);
    EXPECT_EQ(BluetoothModule::snapshot(anonymous).id, u"bilinmeyen"_s);
    EXPECT_EQ(BluetoothModule::snapshot(anonymous).name, u"bilinmeyen"_s);
    EXPECT_EQ(BluetoothModule::snapshot(paired(u"AA"_s, QString(), true)).name, u"AA"_s);
}

// Devices are matched by id alone. From {a, b} to {c, renamedA}, a is in both lists and drops out
// in spite of its new name, b is missing and c is new, which leaves b's disconnection followed by
// c's connection.
TEST(BluetoothChanges, DisconnectionsFirstThenConnectionsAndRenamesAreNoChange) {
    const Device a = shown(u"a"_s, u"A"_s);
    const Device b = shown(u"b"_s, u"B"_s);
    const Device c = shown(u"c"_s, u"C"_s);
    const Device renamedA = shown(u"a"_s, u"A yeni"_s);
    EXPECT_EQ(BluetoothModule::changes({a, b}, {c, renamedA}),
              (QList<Change>{{Change::Kind::disconnected, b}, {Change::Kind::connected, c}}));
    EXPECT_TRUE(BluetoothModule::changes({a}, {renamedA}).isEmpty());
    EXPECT_TRUE(BluetoothModule::changes({}, {}).isEmpty());
}

// Read without any activation, so this is the module at rest: it takes no place in the expanded
// notch. Later tests see the placement turn to band when Bluetooth cannot be read.
TEST_F(BluetoothModuleTest, AnswersTheContractAsTheBluetoothModule) {
    EXPECT_EQ(module.id(), u"bluetooth"_s);
    EXPECT_EQ(module.displayName(), u"Bluetooth"_s);
    EXPECT_FALSE(module.isEnabled());
    EXPECT_EQ(module.expandedOrder(), 80);
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::none);
    EXPECT_FALSE(module.focusedSize());
    EXPECT_FALSE(module.toolDescriptor());
    EXPECT_FALSE(module.glyph());
}

TEST_F(BluetoothModuleTest, ObservesAfterTheSetUpDelayAndAnnouncesEachChange) {
    center->setDevices(
        {paired(u"11"_s, u"Kulaklık"_s, true), paired(u"22"_s, u"Klavye"_s, false, 0x2540)});
    module.activate();
    module.activate(); // nothing while the set-up is pending
    // Two activations leave one task. A second set-up in the queue would read the center twice.
    EXPECT_EQ(scheduler.pendingCount(), 1U);
    EXPECT_EQ(module.state().kind, Kind::idle);
    // 0.049 and then 0.001 seconds bracket the delay from both sides: nothing is observed just
    // before 0.05 seconds, and observing has begun exactly at it.
    scheduler.advance(0.049);
    EXPECT_FALSE(center->isObserving());
    scheduler.advance(0.001);
    EXPECT_EQ(module.state().kind, Kind::observing);
    EXPECT_EQ(module.connectedDevices(), QList<Device>{shown(u"11"_s, u"Kulaklık"_s)});
    EXPECT_FALSE(module.pendingEvent()) << "devices read at the start are no change";

    // This is a copy of the list, so editing it changes nothing in the center; the module hears of
    // the edit when setDevices hands it back.
    auto devices = center->devices();
    devices[1].isConnected = true;
    center->setDevices(devices);
    ASSERT_TRUE(module.pendingEvent());
    EXPECT_EQ(module.pendingEvent()->id, u"bluetooth.change"_s);
    EXPECT_EQ(module.pendingEvent()->priority, NotchPriority::system);
    EXPECT_EQ(module.pendingEvent()->duration, 2);
    EXPECT_EQ(module.lastChange(),
              (Change{Change::Kind::connected, shown(u"22"_s, u"Klavye"_s, u"keyboard"_s)}));
    EXPECT_EQ(module.lastChange()->message(), u"Klavye bağlandı"_s);

    // A second change one second later restarts the take-back.
    scheduler.advance(1);
    devices[0].isConnected = false;
    center->setDevices(devices);
    EXPECT_EQ(module.lastChange()->message(), u"Kulaklık ayrıldı"_s);
    // The first event was due to go at 2 seconds, but the second came at 1 and moved that to 3. At
    // 1 + 1.5 = 2.5 seconds the event still stands, and the next half second reaches 3 and removes
    // it.
    scheduler.advance(1.5);
    EXPECT_TRUE(module.pendingEvent());
    scheduler.advance(0.5);
    EXPECT_FALSE(module.pendingEvent());

    // A renamed device that stays connected is no change, and observing keeps the old name.
    devices[1].name = u"Yeni klavye"_s;
    center->setDevices(devices);
    EXPECT_FALSE(module.pendingEvent());
    // The headphones left earlier, so the first and only entry is the keyboard, still under the
    // name it had when it connected.
    EXPECT_EQ(module.connectedDevices().first().name, u"Klavye"_s);
}

TEST_F(BluetoothModuleTest, PollsEveryTenSecondsWhenChangesCannotBeFollowed) {
    // Must be set before activation, because the set-up is where the module settles on observing
    // or polling.
    center->setCanObserve(false);
    center->setDevices({paired(u"11"_s, u"Kulaklık"_s, true), paired(u"22"_s, u"Fare"_s, false)});
    activate();
    EXPECT_EQ(module.state().kind, Kind::polling);
    EXPECT_TRUE(module.isUsingFallbackPolling());
    // The set-up has already run, so the one task left is the poll. Its tolerance lets the
    // scheduler run it up to 2 seconds off, which saves wake-ups.
    ASSERT_EQ(scheduler.pendingTasks().size(), 1U);
    EXPECT_EQ(scheduler.pendingTasks().front().tolerance, 2);

    // One gone, one new and one renamed in a single pass: the disconnection first, the list
    // then as read.
    center->setDevices({paired(u"22"_s, u"Fare"_s, true, 0x2580), paired(u"11"_s, u"K"_s, false),
                        paired(u"33"_s, u"Telefon"_s, true, 0x5a020c)});
    // The set-up may have refreshed the center already, so the test compares with a count taken
    // now. The new device list stays unseen until the poll at 9.9 + 0.1 = 10 seconds.
    const int refreshes = center->refreshCount();
    scheduler.advance(9.9);
    EXPECT_EQ(center->refreshCount(), refreshes);
    scheduler.advance(0.1);
    EXPECT_EQ(center->refreshCount(), refreshes + 1);
    // This pass yields three changes: 11 disconnected, then 22 and 33 connected. Each replaces the
    // one before in lastChange, so the connection of 33 is what remains.
    EXPECT_EQ(module.lastChange()->kind, Change::Kind::connected);
    EXPECT_EQ(module.lastChange()->device.id, u"33"_s);
    EXPECT_EQ(module.connectedDevices(),
              (QList<Device>{shown(u"22"_s, u"Fare"_s, u"computermouse"_s),
                             shown(u"33"_s, u"Telefon"_s, u"iphone"_s)}));

    // A view made without a parent belongs to the caller, hence the delete here and the unique_ptr
    // below.
    auto* idle = module.expandedView(nullptr);
    EXPECT_FALSE(texts(idle).isEmpty());
    delete idle;
    center->setDevices({});
    scheduler.advance(10);
    std::unique_ptr<QWidget> note(module.expandedView(nullptr));
    // The whole list is compared: with no device connected the polling note must be the only
    // visible text, with no device row left over.
    EXPECT_EQ(texts(note.get()),
              QStringList{u"Bluetooth bildirimleri kurulamadı; durum 10 saniyede bir okunuyor."_s});
}

TEST_F(BluetoothModuleTest, DeactivationForgetsEverythingAndCancelsTheSetUp) {
    module.activate();
    module.deactivate();
    // One second is twenty times the set-up delay, so a set-up that had survived deactivation
    // would have run by now.
    scheduler.advance(1);
    EXPECT_FALSE(center->isObserving()) << "deactivated within the set-up delay";
    EXPECT_EQ(module.state().kind, Kind::idle);

    // The device starts disconnected because devices found by the set-up raise no event, and this
    // part needs a pending event for deactivation to clear.
    center->setDevices({paired(u"11"_s, u"Kulaklık"_s, false)});
    activate();
    auto devices = center->devices();
    devices[0].isConnected = true;
    center->setDevices(devices);
    ASSERT_TRUE(module.pendingEvent());
    module.deactivate();
    EXPECT_EQ(module.state().kind, Kind::idle);
    EXPECT_TRUE(module.connectedDevices().isEmpty());
    EXPECT_FALSE(module.lastChange());
    EXPECT_FALSE(module.pendingEvent());
    EXPECT_FALSE(center->isObserving());
    // Zero also covers the timer that would have taken the event back, so no task fires into a
    // deactivated module.
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST_F(BluetoothModuleTest, ARefusingServiceMakesTheModuleUnavailable) {
    center->setAccessDenied(true);
    activate();
    EXPECT_EQ(module.state().kind, Kind::unavailable);
    EXPECT_EQ(module.state().reason, BluetoothModule::Unavailability::permissionDenied);
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::band);
    std::unique_ptr<QWidget> view(module.expandedView(nullptr));
    EXPECT_TRUE(texts(view.get()).contains(u"Bluetooth okunamıyor"_s));
    EXPECT_FALSE(module.glyph());

    // Every activation checks again; deactivation leaves the unavailable state.
    center->setAccessDenied(false);
    // Called while still unavailable, with no deactivation between. Activation is ignored while a
    // set-up is pending, but it must not be ignored in this state, or a granted permission would
    // go unnoticed.
    activate();
    EXPECT_EQ(module.state().kind, Kind::observing);
    center->setAccessDenied(true);
    module.deactivate();
    EXPECT_EQ(module.state().kind, Kind::idle);
}

// Switched on where it can read nothing, the module says why in the expanded notch's band row,
// in plain words, and takes up a controller that comes later.
TEST_F(BluetoothModuleTest, WithoutAControllerOrAccessTheBandRowSaysWhy) {
    // One situation in which nothing can be read. canObserve also selects the state expected after
    // recovery, and says is a fragment that the message for the reason must contain.
    struct Case {
        const char* name;
        bool hasController;
        bool accessDenied;
        bool canObserve;
        BluetoothModule::Unavailability reason;
        const char16_t* says;
    };
    // The first two cases share a reason and therefore a message, and each looks for a different
    // part of it. The text must name both the missing controller and the service that is not
    // running.
    const Case cases[] = {
        {"no controller, changes followed", false, false, true,
         BluetoothModule::Unavailability::noController, u"Bluetooth denetleyicisi bulunamadı"},
        {"no controller, read every 10 s", false, false, false,
         BluetoothModule::Unavailability::noController, u"BlueZ servisi (bluetoothd) çalışmıyor"},
        {"the service refuses", true, true, true, BluetoothModule::Unavailability::permissionDenied,
         u"erişim izni vermedi"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case gets its own clock and center in place of the fixture's, so timers and
        // adapters from one case cannot affect the next.
        ManualScheduler clock;
        auto service = std::make_shared<InProcessBluetoothCenter>();
        service->setAdapters(each.hasController ? QList<BluetoothAdapter>{adapter()}
                                                : QList<BluetoothAdapter>{});
        service->setAccessDenied(each.accessDenied);
        service->setCanObserve(each.canObserve);
        // A connected device is present even in the cases without a controller, so the empty list
        // checked below shows that the module ignores it, not that there was nothing to read.
        service->setDevices({paired(u"11"_s, u"Kulaklık"_s, true)});
        BluetoothModule bluetooth(service, clock);
        bluetooth.activate();
        clock.advance(BluetoothModule::setupDelay);
        EXPECT_EQ(bluetooth.state().kind, Kind::unavailable);
        EXPECT_EQ(bluetooth.state().reason, each.reason);
        EXPECT_EQ(bluetooth.expandedPlacement(), NotchPlacement::band);
        EXPECT_TRUE(bluetooth.connectedDevices().isEmpty());
        std::unique_ptr<QWidget> view(bluetooth.expandedView(nullptr));
        const QStringList said = texts(view.get());
        EXPECT_TRUE(said.contains(u"Bluetooth okunamıyor"_s)) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.contains(BluetoothModule::message(each.reason)));
        EXPECT_TRUE(BluetoothModule::message(each.reason).contains(QString::fromUtf16(each.says)));
        // A refusal has no controller to wait for, so the recovery part below applies to the first
        // two cases.
        if (each.accessDenied) {
            continue;
        }
        // The controller comes (the service started): its devices are where the module starts
        // from, with nothing to announce, and the view follows.
        service->setAdapters({adapter()});
        service->setDevices({paired(u"11"_s, u"Kulaklık"_s, true)});
        // One full poll interval gives the module time to notice the controller whether it is told
        // of changes or has to read again.
        clock.advance(BluetoothModule::fallbackPollInterval);
        EXPECT_EQ(bluetooth.state().kind, each.canObserve ? Kind::observing : Kind::polling);
        EXPECT_EQ(bluetooth.expandedPlacement(), NotchPlacement::none);
        EXPECT_EQ(bluetooth.connectedDevices(), QList<Device>{shown(u"11"_s, u"Kulaklık"_s)});
        EXPECT_FALSE(bluetooth.pendingEvent());
        // Widgets given to deleteLater go away when an event loop handles their deletion, and none
        // runs here. Delivering those events by hand removes replaced rows before the same view is
        // read again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(texts(view.get()).contains(u"Bluetooth okunamıyor"_s));
        bluetooth.activate();
        // When observing no timer is needed, so 0 tasks remain; when polling the 1 task is the
        // poll itself. A second set-up would raise either count by one.
        EXPECT_EQ(clock.pendingCount(), each.canObserve ? 0U : 1U)
            << "switched on again while following: no second set-up";
        bluetooth.deactivate();
    }
}

// Draws the event row, the device rows and the unavailable row into one picture for a person to
// judge. The only thing checked is that the image was saved.
TEST_F(BluetoothModuleTest, RowsRenderForALook) {
    center->setDevices(
        {paired(u"11"_s, u"AirPods"_s, true), paired(u"22"_s, u"MX Keys"_s, false, 0x2540)});
    activate();
    auto devices = center->devices();
    // Connecting the second device after activation creates the change that the event view shows;
    // had it been connected from the start, there would be none.
    devices[1].isConnected = true;
    center->setDevices(devices);

    QWidget surface;
    surface.setAutoFillBackground(true);
    QPalette palette = surface.palette();
    palette.setColor(QPalette::Window, Qt::black);
    surface.setPalette(palette);
    // The surface owns the layout and the views placed in it. As a local it is destroyed before
    // the fixture's module, so no view outlives the module that made it.
    auto* layout = new QVBoxLayout(&surface);
    layout->addWidget(module.eventView(&surface));
    layout->addWidget(module.expandedView(&surface));
    center->setAccessDenied(true);
    // The refusal is noticed by a new set-up, so the module is switched off and on before the
    // third view is made.
    module.deactivate();
    activate();
    layout->addWidget(module.expandedView(&surface));
    surface.resize(360, 150);
    // grab renders the widget without showing it, so no window has to appear.
    const QImage image = surface.grab().toImage();
    EXPECT_TRUE(image.save(
        QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR)).filePath(u"bluetooth-module-rows.png"_s)));
}

// The module over BlueZ on a private system bus, as the application runs it.
TEST(BluetoothModuleOverBlueZ, FollowsConnectionsBatteriesAndTheServiceVanishing) {
    // Two kinds of time meet here: the set-up delay passes on the manual clock, while answers from
    // the bus take real time and need waitUntil.
    testsupport::PrivateBus bus{testsupport::PrivateBus::Role::system};
    ASSERT_TRUE(bus.isRunning());
    auto& services = bus.startServices({u"bluez"_s});
    ASSERT_TRUE(services.isReady());
    // Both devices are registered before the center exists, so they form the starting state. The
    // last value is the connection, which is why one device is listed at first.
    services.control(u"bluez"_s, u"SetDevice"_s, {u"00:11:22:33:44:55"_s, u"Kulaklık"_s, true});
    services.control(u"bluez"_s, u"SetDevice"_s, {u"00:11:22:33:44:66"_s, u"Klavye"_s, false});

    ManualScheduler scheduler;
    auto center = std::make_shared<FreedesktopBluetoothCenter>(bus.connection());
    BluetoothModule module(center, scheduler);
    module.activate();
    scheduler.advance(BluetoothModule::setupDelay);
    ASSERT_TRUE(testsupport::waitUntil([&] { return module.state().kind == Kind::observing; }));
    ASSERT_EQ(module.connectedDevices().size(), 1);
    EXPECT_EQ(module.connectedDevices().first().name, u"Kulaklık"_s);

    // Connecting through the service reaches the module as a connection.
    std::optional<bool> answer;
    // The callback writes to a local by reference, so the test must not go on to its end before
    // the answer has come; the wait below sees to that.
    center->connectDevice(u"00:11:22:33:44:66"_s, [&](bool ok) { answer = ok; });
    // The service announces the connection before it answers the call, so the answer may come
    // a moment after the module has seen the device.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return module.connectedDevices().size() == 2 && answer.has_value(); }));
    EXPECT_EQ(answer, true);
    EXPECT_EQ(module.lastChange()->message(), u"Klavye bağlandı"_s);

    // A battery reading changes no connection.
    services.control(u"bluez"_s, u"SetBattery"_s, {u"00:11:22:33:44:55"_s, 42});
    // The wait is on the center because the module gives no sign of a battery reading. Once the
    // center holds 42, an unchanged lastChange shows that the reading was not taken for a
    // connection.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto devices = center->devices();
        return std::any_of(devices.begin(), devices.end(),
                           [](const BluetoothDevice& d) { return d.batteryPercentage == 42; });
    }));
    EXPECT_EQ(module.lastChange()->message(), u"Klavye bağlandı"_s);

    // No answer is asked for here; the module's shorter device list is the sign that the call took
    // effect.
    center->disconnectDevice(u"00:11:22:33:44:55"_s, {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return module.connectedDevices().size() == 1; }));
    EXPECT_EQ(module.lastChange()->message(), u"Kulaklık ayrıldı"_s);

    services.kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return module.connectedDevices().isEmpty(); }))
        << "BlueZ gone: every device went with it";
    // The headphones had already left, so the keyboard was the last device connected and its
    // departure is the last change. Losing the service is announced like an ordinary
    // disconnection.
    EXPECT_EQ(module.lastChange()->message(), u"Klavye ayrıldı"_s);
    EXPECT_EQ(module.state().kind, Kind::unavailable) << "no controller without the service";
    EXPECT_EQ(module.state().reason, BluetoothModule::Unavailability::noController);
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::band);
    module.deactivate();
}

// Without a system bus no Bluetooth service can ever be reached: the module says there is no
// controller, as it does when BlueZ does not run, and asks nothing again.
TEST(BluetoothModuleOverBlueZ, WithoutASystemBusItSaysSoAndAsksNothingAgain) {
    ManualScheduler scheduler;
    // Constructing a QDBusConnection from a name does not open a bus. No connection was registered
    // under this name, so the center gets one that is not connected.
    BluetoothModule module(
        std::make_shared<FreedesktopBluetoothCenter>(QDBusConnection(u"orvel-no-system-bus"_s)),
        scheduler);
    module.activate();
    scheduler.advance(BluetoothModule::setupDelay);
    EXPECT_EQ(module.state().kind, Kind::unavailable);
    EXPECT_EQ(module.state().reason, BluetoothModule::Unavailability::noController);
    EXPECT_EQ(module.expandedPlacement(), NotchPlacement::band);
    // This differs from a missing controller on a center that cannot be observed, where a later
    // read finds the controller once it comes. Here no task may remain after the set-up.
    EXPECT_TRUE(scheduler.pendingTasks().empty()) << "a poll would read the same nothing";
    module.deactivate();
}

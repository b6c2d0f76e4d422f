/*
 * Drives the tray item's controller with an in-process item and a clock moved by hand, and checks
 * the label, the icon, the panel's opening and closing, the log entry for an unplaced item and the
 * panel's position. The fixture starts a model with one meeting; a test calls makeController(),
 * then install(), and only then uses item, which the factory fills in. Clicks enter through item,
 * and their effects are read from the visibility, events and usage records. Model time moves
 * through harness.advance(), while iconArrives() also waits in real time for the drawing. Tests
 * that need another model or no item build their own controller.
 */
#include "ModelHarness.h"
#include "UITestSupport.h"

#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/MenuPanelView.h"
#include "OrvelUI/StatusItemAppearance.h"
#include "OrvelUI/StatusItemController.h"
#include "Platform/StatusItem/InProcessStatusItem.h"
#include "Platform/StatusItem/StatusItem.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace orvel;
using testsupport::ModelHarness;

namespace {

class StatusItemControllerTest : public ::testing::Test {
protected:
    // The meeting starts 1800 s after the harness's reference time, so the countdown begins at
    // 1800 / 60 = 30dk.
    StatusItemControllerTest()
        : harness({ModelHarness::meeting(
              QStringLiteral("m1"), QStringLiteral("Planlama"), ModelHarness::referenceStart + 1800,
              1800, QStringLiteral("https://us02web.zoom.us/j/81234567890"))}) {
        harness.startModel();
        // Anything recorded while the model started is dropped, so the exact event lists compared
        // in the tests hold only what the test itself caused.
        usage.clear();
    }

    // Replaces the fixture's controller with one that is not installed yet. The factory runs
    // later, after this call has returned, so it copies showsLabel instead of referring to it.
    StatusItemController& makeController(bool showsLabel = true) {
        StatusItemController::Environment environment;
        environment.makeStatusItem = [this, showsLabel](const QString& id) {
            itemID = id;
            auto made = std::make_unique<InProcessStatusItem>(showsLabel);
            // The controller gets the ownership; the fixture keeps a plain pointer so that tests
            // can click the item and read what it shows.
            item = made.get();
            return made;
        };
        environment.scheduler = &harness.scheduler;
        environment.now = [this] { return harness.now(); };
        controller = std::make_unique<StatusItemController>(
            *harness.model, [this](bool visible) { visibility.append(visible); },
            [this] {
                // The panel's state is written down at the moment of the call, which lets a test
                // prove that the panel was closed before quitting, not merely afterwards.
                events.append(
                    QStringLiteral("quit, panel shown: %1").arg(controller->isPanelShown()));
            },
            environment);
        return *controller;
    }

    // Runs posted work until the item shows the icon it should (drawn off the interface thread);
    // false when that never comes.
    bool iconArrives() {
        // Whether the expected icon holds the countdown depends on item->drawsLabel() at this
        // moment, so a test changes the item's label settings before calling. One value serves the
        // whole wait, because advance(0) leaves the model's time, and with it the countdown, where
        // it is.
        const QList<QImage> expected =
            statusItemAppearance(
                harness.model->presentation(),
                statusItemIconCountdown(harness.model->state(), harness.model->statusBarStyle()),
                item->drawsLabel())
                .icon;
        // The limit is in real time: the harness's clock stands still here and could never run
        // out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The icon is laid out a turn after it is asked for: what is due now runs too.
        harness.advance(0);
        while (item->appearance().icon != expected) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // The pause gives the drawing thread time to finish; the turn after it delivers the
            // result that thread posted.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            harness.advance(0);
        }
        return true;
    }

    testsupport::UsageRecorder usage;
    // The controller keeps using this model and scheduler, so the harness has to stay declared
    // before it: members are destroyed in reverse order.
    ModelHarness harness;
    // Null until install() has run the factory. It is not cleared when the controller removes the
    // item, so it must not be used after remove().
    InProcessStatusItem* item = nullptr;
    QString itemID;
    QList<bool> visibility;
    QStringList events;
    // Last, so that it goes first: removing it still reports to the lists above.
    std::unique_ptr<StatusItemController> controller;
};

} // namespace

TEST_F(StatusItemControllerTest, InstallsTheItemAndShowsThePresentation) {
    auto& controller = makeController();
    EXPECT_EQ(controller.statusItem(), nullptr) << "nothing is shown before install()";
    controller.install();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(itemID, QStringLiteral("OrvelStatusItem"));
    EXPECT_TRUE(item->isInstalled());
    const StatusItemAppearance appearance = item->appearance();
    EXPECT_EQ(appearance.label, QStringLiteral("Planlama · 30dk"));
    EXPECT_EQ(appearance.title, QStringLiteral("Orvel, Planlama · 30dk"));
    EXPECT_EQ(appearance.toolTipTitle, QStringLiteral("Orvel"));
    EXPECT_EQ(appearance.toolTipText, QStringLiteral("Planlama · 30dk"));
    ASSERT_TRUE(iconArrives());
    EXPECT_FALSE(item->appearance().icon.isEmpty());

    // The item follows the presentation: one redraw per change of the text.
    const int before = item->appearanceChanges();
    // 1800 - 60 = 1740 s leaves 29 minutes. The tray draws the label, so the countdown is not in
    // the icon and only the text changes. The wait for the icon above matters too: an icon
    // arriving now would count as a second change.
    harness.advance(60);
    EXPECT_EQ(item->appearance().label, QStringLiteral("Planlama · 29dk"));
    EXPECT_EQ(item->appearanceChanges(), before + 1);
}

TEST_F(StatusItemControllerTest, AnEmptyPresentationShowsTheSymbolAlone) {
    // The fixture's model has a meeting, so this test needs a harness of its own. It is declared
    // before the controller that uses it and therefore outlives it.
    ModelHarness empty({});
    empty.startModel();
    StatusItemController::Environment environment;
    InProcessStatusItem* emptyItem = nullptr;
    environment.makeStatusItem = [&](const QString&) {
        auto made = std::make_unique<InProcessStatusItem>();
        emptyItem = made.get();
        return made;
    };
    environment.scheduler = &empty.scheduler;
    StatusItemController controller(
        *empty.model, [](bool) {}, [] {}, environment);
    controller.install();
    ASSERT_NE(emptyItem, nullptr);
    EXPECT_EQ(emptyItem->appearance().label, QString());
    EXPECT_EQ(emptyItem->appearance().title, QStringLiteral("Orvel, yaklaşan toplantı yok"));
}

TEST_F(StatusItemControllerTest, TraysWithoutALabelGetTheCountdownInTheIcon) {
    auto& controller = makeController(false);
    controller.install();
    ASSERT_TRUE(iconArrives());
    const QList<QImage> withCountdown = item->appearance().icon;
    // The item now draws the label itself, so iconArrives() expects the plain symbol from here on.
    item->setShowsLabel(true);
    ASSERT_TRUE(iconArrives());
    EXPECT_NE(item->appearance().icon, withCountdown) << "the icon is redrawn for the new tray";
}

TEST_F(StatusItemControllerTest, ATrayThatCarriesButDoesNotDrawTheLabelGetsTheCountdownInTheIcon) {
    auto& controller = makeController(true);
    controller.install();
    ASSERT_TRUE(iconArrives());
    const QList<QImage> plain = item->appearance().icon;
    // Carrying the label and drawing it are separate: the item goes on receiving the text, but the
    // icon has to show the countdown because nobody would see the text.
    item->setDrawsLabel(false); // a StatusNotifierItem host such as KDE Plasma's
    ASSERT_TRUE(iconArrives());
    const QList<QImage> counted = item->appearance().icon;
    EXPECT_NE(counted, plain) << "the countdown goes into the icon";
    // Built straight from the symbol and the countdown, so this check does not lean on
    // statusItemAppearance(), which iconArrives() compares with.
    EXPECT_EQ(counted,
              statusItemIconImages(harness.model->presentation().symbolName,
                                   statusItemIconCountdown(harness.model->state(),
                                                           harness.model->statusBarStyle())));
    EXPECT_EQ(item->appearance().label, harness.model->presentation().text)
        << "the label is still offered";
    item->setDrawsLabel(true);
    ASSERT_TRUE(iconArrives());
    EXPECT_EQ(item->appearance().icon, plain);
}

TEST_F(StatusItemControllerTest, ClicksToggleThePanelAndReportItsVisibilityOnce) {
    auto& controller = makeController();
    controller.install();
    item->click({1200, 10});
    ASSERT_TRUE(controller.isPanelShown());
    ASSERT_NE(controller.popover(), nullptr);
    EXPECT_EQ(visibility, QList<bool>{true});
    EXPECT_EQ(usage.events(), (QStringList{QStringLiteral("menu_bar_item_clicked"),
                                           QStringLiteral("menu_panel_opened")}));
    auto* panel = qobject_cast<MenuPanelView*>(controller.popover()->content());
    ASSERT_NE(panel, nullptr);
    // The panel takes its time from the environment's clock, so what it shows stays in step with
    // the harness.
    EXPECT_EQ(panel->now(), harness.now());

    // openPanel() while shown does nothing at all.
    usage.clear();
    controller.openPanel();
    EXPECT_TRUE(usage.events().isEmpty());

    // The second click is recorded as a click but not as an opening.
    item->click({1200, 10});
    EXPECT_FALSE(controller.isPanelShown());
    EXPECT_EQ(visibility, (QList<bool>{true, false}));
    EXPECT_EQ(usage.events(), QStringList{QStringLiteral("menu_bar_item_clicked")});

    // The clock has not moved since the click closed the panel, and the shortcut still opens it at
    // once.
    controller.togglePanelFromShortcut();
    EXPECT_TRUE(controller.isPanelShown());
    controller.togglePanelFromShortcut();
    EXPECT_FALSE(controller.isPanelShown());
    EXPECT_EQ(visibility, (QList<bool>{true, false, true, false}));
}

TEST_F(StatusItemControllerTest,
       APopupClosedByAClickOutsideIsReportedOnceAndNotReopenedByThatClick) {
    auto& controller = makeController();
    controller.install();
    item->click({1200, 10});
    ASSERT_TRUE(controller.isPanelShown());

    // The click on the item reaches the popup first, which closes itself ...
    controller.popover()->close();
    // Closing the popup directly reports at once and clears popover(), with no turn of the
    // scheduler in between.
    EXPECT_EQ(visibility, (QList<bool>{true, false}));
    EXPECT_EQ(controller.popover(), nullptr);
    controller.closePanel();
    EXPECT_EQ(visibility, (QList<bool>{true, false})) << "closing again reports nothing";

    // ... and then the item itself: the same click, so the panel stays closed.
    harness.advance(0.1);
    // Only 0.1 s has passed since the popup closed, so this counts as the click that closed it.
    // The click further down comes 1.1 s after the closing and opens the panel.
    item->click({1200, 10});
    EXPECT_FALSE(controller.isPanelShown());

    // A later click opens it again.
    harness.advance(1);
    item->click({1200, 10});
    EXPECT_TRUE(controller.isPanelShown());
    EXPECT_EQ(visibility, (QList<bool>{true, false, true}));
}

TEST_F(StatusItemControllerTest, PanelActionsCloseThePanelFirst) {
    auto& controller = makeController();
    controller.install();
    controller.openPanel();
    auto* panel = qobject_cast<MenuPanelView*>(controller.popover()->content());
    ASSERT_NE(panel, nullptr);
    // Without a force-delete action the panel offers none.
    ASSERT_EQ(panel->footerButtons().size(), 2);
    // Quit is the last button. With a force-delete action set, that action takes index 1 of three.
    panel->footerButtons().last()->click();
    EXPECT_EQ(events, QStringList{QStringLiteral("quit, panel shown: 0")});
    EXPECT_EQ(visibility, (QList<bool>{true, false}));

    int forceDeletes = 0;
    controller.setOnForceDelete([&] {
        ++forceDeletes;
        // Checked inside the callback, since afterwards the panel would be closed whichever came
        // first.
        EXPECT_FALSE(controller.isPanelShown());
    });
    controller.openPanel();
    // Each opening needs the panel fetched again; the earlier pointer belongs to a popup that has
    // closed.
    panel = qobject_cast<MenuPanelView*>(controller.popover()->content());
    ASSERT_EQ(panel->footerButtons().size(), 3);
    panel->footerButtons().at(1)->click();
    EXPECT_EQ(forceDeletes, 1);
    // Objects handed to deleteLater() wait for an event loop, which this test does not run, so
    // their deletion is carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(StatusItemControllerTest, RemovingWhileOpenReportsThePanelHiddenFirst) {
    auto& controller = makeController();
    controller.install();
    controller.openPanel();
    QStringList order;
    // The signal is the evidence that remove() destroys the item right away rather than in a later
    // turn.
    QObject::connect(item, &QObject::destroyed, [&] { order.append(QStringLiteral("item gone")); });
    const int before = int(visibility.size());
    controller.remove();
    EXPECT_EQ(visibility.size(), before + 1);
    EXPECT_FALSE(visibility.last());
    EXPECT_EQ(order, QStringList{QStringLiteral("item gone")});
    EXPECT_EQ(controller.statusItem(), nullptr);
    EXPECT_FALSE(controller.isPanelShown());
}

TEST_F(StatusItemControllerTest, AnItemThatReachedNoTrayIsLoggedAfterThreeSeconds) {
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.statusitem"));
    auto& controller = makeController();
    controller.install();
    // Set after install() and still in time, because the placement is looked at only when the
    // three seconds are over: nothing at 2.9 s, one entry at 2.9 + 0.1 = 3 s.
    item->setPlacement({false, QStringLiteral("no tray")});
    harness.advance(2.9);
    EXPECT_TRUE(log.entries().isEmpty());
    harness.advance(0.1);
    ASSERT_EQ(log.entries().size(), 1);
    // The run of spaces belongs to the logged message, so it has to survive any rewrapping of this
    // string.
    EXPECT_EQ(log.messages().first(),
              QStringLiteral("tepsi öğesi yerleşemedi: no tray                 — hiçbir "
                             "ekranın içinde değil"));
    harness.advance(60);
    EXPECT_EQ(log.entries().size(), 1) << "checked once per installation";
}

TEST_F(StatusItemControllerTest, APlacedItemIsNotLogged) {
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.statusitem"));
    auto& controller = makeController();
    controller.install();
    // Five seconds is past the check at three, so the empty log means that the check found the
    // item placed.
    harness.advance(5);
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(StatusItemControllerTest, WithoutAnItemNothingOpens) {
    StatusItemController::Environment environment;
    // A factory may return null; install() then leaves the controller without an item.
    environment.makeStatusItem = [](const QString&) { return std::unique_ptr<StatusItem>(); };
    environment.scheduler = &harness.scheduler;
    StatusItemController controller(
        *harness.model, [this](bool v) { visibility.append(v); }, [] {}, environment);
    controller.install();
    EXPECT_EQ(controller.statusItem(), nullptr);
    // The opening is recorded in the usage events before the missing item stops it, but no
    // visibility is reported because no panel appeared.
    controller.openPanelInternal();
    EXPECT_FALSE(controller.isPanelShown());
    EXPECT_TRUE(visibility.isEmpty());
    EXPECT_EQ(usage.events(), QStringList{QStringLiteral("menu_panel_opened")});
}

TEST(MenuPanelPosition, SitsBesideTheTrayAndInsideTheScreen) {
    const QRect available(0, 28, 1440, 872); // a panel of 28 points at the top
    const QSize panel(392, 500);
    struct Case {
        const char* name;
        QRect anchor;
        QRect available;
        QPoint expected;
    };
    // Across the tray the panel is centred on the anchor: QRect's centre of 1000 to 1019 is 1009,
    // and 1009 - 392 / 2 = 813. Near an edge it stays 8 points inside: 1440 - 392 - 8 = 1040, and
    // 900 - 500 - 8 = 392 for the right panel. Towards the tray it may touch the edge of the
    // available area: 872 - 500 = 372 at the bottom, 1408 - 392 = 1016 at the right. The click at
    // 850 gets the panel above it with a gap of 6: 850 - 6 - 500 = 344.
    const Case cases[] = {
        {"top panel", QRect(1000, 4, 20, 20), available, QPoint(813, 30)},
        {"top panel, right edge", QRect(1420, 4, 20, 20), available, QPoint(1040, 30)},
        {"bottom panel", QRect(700, 880, 20, 20), QRect(0, 0, 1440, 872), QPoint(513, 372)},
        {"left panel", QRect(4, 300, 20, 20), QRect(32, 0, 1408, 900), QPoint(32, 59)},
        {"right panel", QRect(1416, 800, 20, 20), QRect(0, 0, 1408, 900), QPoint(1016, 392)},
        {"click inside, lower half", QRect(700, 850, 1, 1), QRect(0, 0, 1440, 900),
         QPoint(504, 344)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(menuPanelPosition(panel, testCase.anchor, testCase.available), testCase.expected);
    }
}

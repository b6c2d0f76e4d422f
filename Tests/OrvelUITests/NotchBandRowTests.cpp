// The expanded notch's band row: the band modules' views between the chrome row and the tab, in
// their order, following the switches, wrapping, and growing the notch by its height.

#include "NotchCoordinatorEnvironment.h"
#include "NotchKitTests/FakeNotchModule.h"
#include "NotchViewHarness.h"

#include "NotchKit/NotchMeasurement.h"
#include "NotchKit/NotchPanel.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelUI/Notch/NotchBandRow.h"
#include "OrvelUI/Notch/NotchChromeRow.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "OrvelUI/Notch/NotchSurfaceView.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

#include <QHash>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel;
using notchtest::FakeNotchModule;

namespace {

struct ModuleSpec {
    const char* id;
    NotchPlacement placement;
    int order;
    // None: the module's view shows nothing.
    std::optional<QString> text;
    bool enabled = true;
};

// The notch coordinator over fake modules, without a meeting model, on one manual scheduler.
class BandRowFixture {
public:
    explicit BandRowFixture(const QList<ModuleSpec>& specs,
                            ScreenReport screen = notchviewtest::screenFor(true))
        : screens({screen}, 0) {
        std::vector<NotchModuleFactory> factories;
        for (const ModuleSpec& spec : specs) {
            factories.push_back(
                [this, spec](NotchModuleContext&) -> std::optional<NotchModuleRegistration> {
                    auto module = std::make_unique<FakeNotchModule>(QString::fromLatin1(spec.id),
                                                                    spec.enabled);
                    module->placement = spec.placement;
                    module->order = spec.order;
                    module->expandedText = spec.text;
                    modules.insert(module->id(), module.get());
                    return registration(std::move(module));
                });
        }
        coordinator = std::make_unique<NotchCoordinator>(
            testsupport::notchEnvironment(
                scheduler, [] { return Date(800'000'000); }, screens),
            factories);
        coordinator->start();
    }

    NotchController& controller() { return coordinator->controller(); }
    NotchModuleRegistry& registry() { return coordinator->registry(); }

    // Opens the notch on `tab` and lets its animation end.
    NotchBandRow* expand(NotchTab tab = NotchTab::meeting) {
        controller().setTab(tab);
        controller().setState(NotchState::expanded);
        controller().panel()->show();
        settle();
        return coordinator->surface()->bandRow();
    }

    void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        scheduler.advance(1);
        QCoreApplication::processEvents();
    }

    ManualScheduler scheduler;
    InProcessScreenList screens;
    QHash<QString, FakeNotchModule*> modules;
    std::unique_ptr<NotchCoordinator> coordinator;
};

QStringList texts(const NotchBandRow& row) {
    QStringList result;
    for (const QWidget* view : row.views()) {
        if (const auto* label = qobject_cast<const QLabel*>(view)) {
            result.append(label->text());
        }
    }
    return result;
}

} // namespace

TEST(NotchBandRowTest, ShowsTheBandModulesViewsInTheirOrderAndFollowsTheSwitches) {
    BandRowFixture fixture({
        {"timer", NotchPlacement::band, 40, QStringLiteral("Durdur")},
        {"nowplaying", NotchPlacement::band, 10, QStringLiteral("Gece yürüyüşü")},
        {"focus", NotchPlacement::chrome, 20, QStringLiteral("Odak")},
        {"weather", NotchPlacement::band, 20, QStringLiteral("22°"), false},
        {"capture", NotchPlacement::band, 100, std::nullopt},
        {"window", NotchPlacement::none, 5, QStringLiteral("Pencere")},
    });
    NotchBandRow* row = fixture.expand();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), QStringLiteral("notchBandRow"));
    EXPECT_EQ(row->moduleIDs(), (QStringList{"nowplaying", "timer", "capture"}));
    EXPECT_EQ(row->shownModuleIDs(), (QStringList{"nowplaying", "timer"}))
        << "a view that shows nothing takes no room";
    EXPECT_EQ(texts(*row), (QStringList{"Gece yürüyüşü", "Durdur"}));
    ASSERT_NE(row->view(QStringLiteral("timer")), nullptr);
    EXPECT_EQ(row->view(QStringLiteral("timer"))->objectName(), QStringLiteral("band.timer"));
    // Side by side on one line, in order; the chrome module stays in the chrome row.
    const QWidget* first = row->view(QStringLiteral("nowplaying"));
    const QWidget* second = row->view(QStringLiteral("timer"));
    EXPECT_EQ(first->y(), second->y());
    EXPECT_EQ(second->x(), first->x() + first->width() + NotchBandRow::spacing);
    EXPECT_EQ(row->view(QStringLiteral("focus")), nullptr);
    const auto* chrome = fixture.controller().panel()->findChild<NotchChromeRow*>();
    ASSERT_NE(chrome, nullptr);
    EXPECT_NE(chrome->findChild<QLabel*>(QStringLiteral("chrome.focus")), nullptr);
    // Between the chrome row and the tab.
    const QWidget* tab = fixture.coordinator->surface()->tabView();
    ASSERT_NE(tab, nullptr);
    EXPECT_GE(row->y(), NotchChromeRow::rowHeight);
    EXPECT_GE(tab->y(), row->y() + row->height());

    // Switched on: the view joins in its place, and the views that stay are the same widgets.
    const QPointer<QWidget> kept = row->view(QStringLiteral("nowplaying"));
    fixture.registry().setEnabled(true, QStringLiteral("weather"));
    fixture.settle();
    EXPECT_EQ(row->moduleIDs(), (QStringList{"nowplaying", "weather", "timer", "capture"}));
    EXPECT_EQ(texts(*row), (QStringList{"Gece yürüyüşü", "22°", "Durdur"}));
    EXPECT_EQ(row->view(QStringLiteral("nowplaying")), kept.data());

    // Switched off: its view is gone.
    const QPointer<QWidget> timer = row->view(QStringLiteral("timer"));
    fixture.registry().setEnabled(false, QStringLiteral("timer"));
    fixture.settle();
    EXPECT_EQ(row->moduleIDs(), (QStringList{"nowplaying", "weather", "capture"}));
    EXPECT_TRUE(timer.isNull());
    EXPECT_EQ(row->view(QStringLiteral("nowplaying")), kept.data());

    // What a test outside the process reads from the "notch" action's state.
    const QStringList described = fixture.coordinator->describeNotch();
    EXPECT_TRUE(described.contains(QStringLiteral("state:expanded")));
    EXPECT_TRUE(described.contains(QStringLiteral("tab:meeting")));
    EXPECT_TRUE(described.contains(QStringLiteral("band:nowplaying")));
    EXPECT_TRUE(described.contains(QStringLiteral("band:weather")));
    EXPECT_FALSE(described.contains(QStringLiteral("band:timer")));
    EXPECT_FALSE(described.contains(QStringLiteral("band:capture")));

    // A module's own pane fills the notch alone.
    fixture.controller().focus(QStringLiteral("nowplaying"), QSizeF(500, 200));
    fixture.settle();
    EXPECT_EQ(fixture.coordinator->surface()->bandRow(), nullptr);
}

TEST(NotchBandRowTest, TheNotchGrowsByTheRowsHeightOnEveryTabWithinTheScreen) {
    const QList<ModuleSpec> specs = {
        {"nowplaying", NotchPlacement::band, 10, QStringLiteral("Gece yürüyüşü")},
        {"timer", NotchPlacement::band, 40, QStringLiteral("Durdur")},
    };
    struct Case {
        const char* name;
        ScreenReport screen;
    };
    const Case cases[] = {
        {"a notched laptop", notchviewtest::screenFor(true)},
        {"an external screen", notchviewtest::screenFor(false)},
        {"a short screen",
         notchtest::screenReport(QStringLiteral("DSI-1"), QRect(0, 0, 1280, 370), 0)},
        {"a short screen below a top bar",
         notchtest::screenReport(QStringLiteral("DSI-1"), QRect(0, 0, 1280, 400), 24)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        BandRowFixture fixture(specs, each.screen);
        for (const NotchTab tab : {NotchTab::meeting, NotchTab::today, NotchTab::tools}) {
            SCOPED_TRACE(EnumCases<NotchTab>::raw(tab).data());
            NotchBandRow* row = fixture.expand(tab);
            ASSERT_NE(row, nullptr);
            const int height = row->reportedHeight();
            EXPECT_GT(height, 0);
            EXPECT_EQ(fixture.controller().bandRowHeight(), height);
            // A drawn notch hangs below the screen's top bar: the room is what is left below it.
            const double topBar =
                each.screen.topSafeAreaInset > 0
                    ? 0
                    : each.screen.availableGeometry.top() - each.screen.geometry.top();
            const double screenHeight = each.screen.geometry.height() - topBar;
            const double allowance = std::min<double>(height, std::max(0.0, screenHeight - 360));
            EXPECT_DOUBLE_EQ(fixture.controller().bandRowAllowance(), allowance);
            const QSizeF plain = expandedNotchSize(tab, each.screen.geometry.width());
            EXPECT_EQ(fixture.controller().currentSize().height(), plain.height() + allowance);
            // The panel holds the grown notch and stays on the screen.
            NotchPanel* panel = fixture.controller().panel();
            EXPECT_GE(panel->height(), fixture.controller().currentSize().height());
            EXPECT_LE(panel->height(), std::max(screenHeight, 360.0));
            EXPECT_EQ(panel->interactionPath().boundingRect().height(),
                      fixture.controller().currentSize().height());
            // The row is as tall as it said, and the tab starts below it.
            EXPECT_EQ(row->height(), height);
            fixture.controller().setState(NotchState::calm);
            fixture.settle();
        }
        // Every band module off: no row, and the notch is its own size again.
        fixture.registry().setEnabled(false, QStringLiteral("nowplaying"));
        fixture.registry().setEnabled(false, QStringLiteral("timer"));
        NotchBandRow* row = fixture.expand(NotchTab::tools);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->reportedHeight(), 0);
        EXPECT_EQ(fixture.controller().currentSize().height(), 320);
    }
}

// Views wider together than the notch wrap onto a second line, and a view that grows later
// (a track begins) moves the others and the notch with it.
TEST(NotchBandRowTest, ViewsThatDoNotFitWrapOntoASecondLine) {
    QList<ModuleSpec> specs;
    const char* const ids[] = {"a", "b", "c", "d", "e", "f"};
    for (int index = 0; index < 6; ++index) {
        specs.append({ids[index], NotchPlacement::band, index, QStringLiteral("görünüm")});
    }
    BandRowFixture fixture(specs);
    NotchBandRow* row = fixture.expand();
    ASSERT_NE(row, nullptr);
    const int oneLine = row->reportedHeight();
    for (QWidget* view : row->views()) {
        EXPECT_EQ(view->y(), NotchBandRow::topMargin);
    }
    // The row is 1020 wide (the 1060 of the notch less its padding): four views of 200 fit.
    for (QWidget* view : row->views()) {
        view->setFixedWidth(200);
    }
    fixture.settle();
    QList<QPoint> at;
    for (const QWidget* view : row->views()) {
        at.append(view->pos());
    }
    EXPECT_EQ(at.at(3), QPoint(3 * (200 + NotchBandRow::spacing), NotchBandRow::topMargin));
    EXPECT_EQ(at.at(4).x(), 0) << "the fifth starts the second line";
    EXPECT_GT(at.at(4).y(), at.at(3).y() + row->view(QStringLiteral("d"))->height());
    EXPECT_EQ(at.at(5), QPoint(200 + NotchBandRow::spacing, at.at(4).y()));
    const int twoLines = row->reportedHeight();
    EXPECT_GT(twoLines, oneLine);
    EXPECT_EQ(fixture.controller().bandRowHeight(), twoLines);
    EXPECT_EQ(fixture.controller().currentSize().height(), 266 + twoLines);
}

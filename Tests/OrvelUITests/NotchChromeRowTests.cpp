/*
 * Drives a NotchChromeRow against a measured controller and a module registry and checks which
 * controls it offers, in what order and how far apart. The fixture builds the controller first and
 * the row in show(), so a module registered before that call is there at construction and one
 * registered later tests the row's updating. State changes go in through the controller, the
 * registry, a fake module or a click, and settle() then lets pending deletions and events run
 * before the row's accessors are read again. Several tests also pin widget identity, since updates
 * must reuse the controls already there.
 */
#include "OrvelUI/Notch/NotchChromeRow.h"

#include "NotchKit/NotchModuleRegistry.h"
#include "NotchKitTests/FakeNotchModule.h"
#include "NotchViewHarness.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Segment.h"
#include "OrvelDesign/MonoLabel.h"
#include "TestSupport/WidgetCensus.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::notchviewtest;
using orvel::notchtest::FakeNotchModule;
using orvel::testsupport::shownWidgets;
using orvel::testsupport::WidgetCensus;

namespace {

// Given to each Backdrop; the height of 38 is also what the first test expects of the row itself.
const QSize rowSize(1060, 38);

class NotchChromeRowTest : public ::testing::Test {
protected:
    // The flag picks a screen with or without a notch. It has a default because TEST_F constructs
    // the fixture without arguments; a variant has to subclass and pass false.
    explicit NotchChromeRowTest(bool notched = true)
        : measured(notched) {}

    // Must run before anything reads row, which is null until then. The callback counts how often
    // settings were asked for, so a test can check that one click opens them once.
    void show() {
        row = new NotchChromeRow(controller(), registry, [this] { ++settingsOpened; });
        backdrop = std::make_unique<Backdrop>(row, rowSize);
    }

    void settle() {
        // Without a running event loop, processEvents() alone leaves objects given to
        // deleteLater() alive, so their deletion is asked for by type. What is deferred during the
        // second call waits for the next settle().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Keeps the order of chromeViews(), so comparing the list checks order as well as membership.
    QStringList chromeNames() const {
        QStringList names;
        for (const QWidget* view : row->chromeViews()) {
            names.append(view->objectName());
        }
        return names;
    }

    NotchController& controller() { return measured.controller; }

    // Declaration order matters: members are destroyed in reverse, so the backdrop goes while the
    // registry and the controller the row was built on still exist.
    MeasuredController measured;
    NotchModuleRegistry registry;
    NotchChromeRow* row = nullptr;
    std::unique_ptr<Backdrop> backdrop;
    int settingsOpened = 0;
};

// The caller must keep the returned module, as registerModule() is handed a reference to it. The
// text is read as UTF-8 because the tests pass symbols such as "☕", which Latin-1 would garble.
std::unique_ptr<FakeNotchModule> chromeModule(const char* id, int order, const char* text) {
    auto module = std::make_unique<FakeNotchModule>(QString::fromLatin1(id));
    module->placement = NotchPlacement::chrome;
    module->order = order;
    module->expandedText = QString::fromUtf8(text);
    return module;
}

TEST_F(NotchChromeRowTest, WithoutChromeModulesTheLeftGroupHoldsOnlySettings) {
    show();
    EXPECT_TRUE(row->chromeViews().isEmpty());
    EXPECT_EQ(row->settingsButton()->systemImage(), QStringLiteral("gearshape"));
    EXPECT_EQ(row->settingsButton()->box(), 26);
    EXPECT_EQ(row->settingsButton()->accessibleName(), QStringLiteral("Ayarlar"));
    EXPECT_EQ(row->closeButton()->systemImage(), QStringLiteral("xmark"));
    EXPECT_EQ(row->closeButton()->accessibleName(), QStringLiteral("Kapat"));
    EXPECT_EQ(row->height(), 38);
    clickCentre(*row->settingsButton());
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(NotchChromeRowTest, ChromeModulesStandAfterSettingsInTheirOrder) {
    // Registered as 100, then a module without chrome placement, then 10: the expected list shows
    // that the order value decides, not registration, and that "band" gets no view.
    auto awake = chromeModule("awake", 100, "☕");
    auto band = std::make_unique<FakeNotchModule>(QStringLiteral("band"));
    auto menubar = chromeModule("menubar", 10, "≡");
    registry.registerModule(*awake);
    registry.registerModule(*band);
    registry.registerModule(*menubar);
    show();
    EXPECT_EQ(chromeNames(), (QStringList{"chrome.menubar", "chrome.awake"}));
    EXPECT_GT(row->chromeViews().first()->x(), row->settingsButton()->x());

    // Order 50 would fall between 10 and 100; with "awake" disabled in the same turn, the row must
    // add one view and drop another, leaving menubar and timer.
    auto timer = chromeModule("timer", 50, "⏱");
    registry.registerModule(*timer);
    registry.setEnabled(false, QStringLiteral("awake"));
    settle();
    EXPECT_EQ(chromeNames(), (QStringList{"chrome.menubar", "chrome.timer"}));
}

TEST_F(NotchChromeRowTest, TheTabSelectorFollowsAndSetsTheControllersTab) {
    show();
    OvSegmentBase* tabs = row->tabSelector();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->optionCount(), 3);
    EXPECT_EQ(tabs->option(0)->accessibleName(), QStringLiteral("Toplantı"));
    EXPECT_EQ(tabs->option(2)->accessibleName(), QStringLiteral("Araçlar"));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    clickCentre(*tabs->option(1));
    EXPECT_EQ(controller().tab(), NotchTab::today);
    // No settle() comes between the change and this check, so the row has to follow the controller
    // synchronously. The selector is fetched again instead of relying on the earlier pointer.
    EXPECT_EQ(row->tabSelector()->selectedIndex(), 1);
    controller().setTab(NotchTab::tools);
    EXPECT_EQ(row->tabSelector()->selectedIndex(), 2);
}

TEST_F(NotchChromeRowTest, AFocusedPaneShowsTheBackGroupWithTheToolTitle) {
    FakeNotchModule timer(QStringLiteral("timer"));
    timer.tool = NotchToolDescriptor{QStringLiteral("Zamanlayıcı"), QStringLiteral("timer"),
                                     NotchToolTint::amber, 30};
    timer.paneSize = QSizeF(420, 200);
    registry.registerModule(timer);
    show();
    controller().setState(NotchState::expanded);
    controller().setTab(NotchTab::tools);
    timer.activateTool(controller());
    settle();
    // The accessors double as a state check: tabSelector() is null while a pane has the focus, and
    // backButton() is null while the tabs show.
    EXPECT_EQ(row->tabSelector(), nullptr);
    ASSERT_NE(row->backButton(), nullptr);
    EXPECT_EQ(row->backButton()->accessibleName(), QStringLiteral("Araçlar"));
    ASSERT_NE(row->focusedTitle(), nullptr);
    EXPECT_EQ(row->focusedTitle()->text(), QStringLiteral("Zamanlayıcı"));
    // text() keeps the title as given while shownText() is the drawn form; the dotless "ı" becomes
    // a plain "I" in capitals.
    EXPECT_EQ(row->focusedTitle()->shownText(), QStringLiteral("ZAMANLAYICI"));
    savePicture(*backdrop, QStringLiteral("NotchChromeRow-Focused.png"));

    // Back: the pane closes, the notch stays expanded on its last tab.
    clickCentre(*row->backButton());
    settle();
    EXPECT_EQ(controller().state(), NotchState::expanded);
    EXPECT_EQ(controller().tab(), NotchTab::tools);
    EXPECT_FALSE(controller().focusedModuleID().has_value());
    ASSERT_NE(row->tabSelector(), nullptr);
    EXPECT_EQ(row->tabSelector()->selectedIndex(), 2);
    EXPECT_EQ(row->backButton(), nullptr);
}

// A focused module's pane changes all the time (a timer counting down): the back button stays
// the same control, so its hover and a click under way survive; the title follows in place.
TEST_F(NotchChromeRowTest, TheBackButtonIsKeptWhileTheFocusedModuleChanges) {
    FakeNotchModule timer(QStringLiteral("timer"));
    timer.tool = NotchToolDescriptor{QStringLiteral("Zamanlayıcı"), QStringLiteral("timer"),
                                     NotchToolTint::amber, 30};
    timer.paneSize = QSizeF(420, 200);
    FakeNotchModule plain(QStringLiteral("plain"));
    registry.registerModule(timer);
    registry.registerModule(plain);
    show();
    timer.activateTool(controller());
    settle();
    // A QPointer turns null when its widget is deleted, so a button that was replaced fails the
    // comparisons below even if the new one landed at the same address.
    const QPointer<QWidget> back = row->backButton();
    ASSERT_NE(back, nullptr);
    timer.setMeta(QStringLiteral("24:59"));
    // The title is written straight into the descriptor, so the setMeta() after it, with a text
    // unlike the last one, is the change that lets the row pick it up.
    timer.tool->title = QStringLiteral("Pomodoro");
    timer.setMeta(QStringLiteral("24:58"));
    settle();
    EXPECT_EQ(row->backButton(), back.data());
    ASSERT_NE(row->focusedTitle(), nullptr);
    EXPECT_EQ(row->focusedTitle()->text(), QStringLiteral("Pomodoro"));
    // Another pane without a descriptor: the same button, no title.
    controller().focus(QStringLiteral("plain"), QSizeF(300, 150));
    settle();
    EXPECT_EQ(row->backButton(), back.data());
    EXPECT_EQ(row->focusedTitle(), nullptr);
}

TEST_F(NotchChromeRowTest, TheBackButtonAloneWhenTheFocusedModuleHasNoDescriptor) {
    FakeNotchModule plain(QStringLiteral("plain"));
    registry.registerModule(plain);
    show();
    // Two ways to have no title: "plain" is registered but has no descriptor, and "nobody" is not
    // registered at all. The second focus replaces the first without a clearFocus() between them.
    for (const QString& id : {QStringLiteral("plain"), QStringLiteral("nobody")}) {
        SCOPED_TRACE(id.toStdString());
        controller().focus(id, QSizeF(300, 150));
        settle();
        EXPECT_NE(row->backButton(), nullptr);
        EXPECT_EQ(row->focusedTitle(), nullptr);
    }
}

TEST_F(NotchChromeRowTest, CloseFromAFocusedPaneCollapsesTheNotch) {
    show();
    // No module is registered under this id; the controller takes the focus by name, which is
    // enough to bring up the pane state. Unlike the back button, close must leave the notch calm,
    // not expanded.
    controller().focus(QStringLiteral("timer"), QSizeF(300, 150));
    settle();
    clickCentre(*row->closeButton());
    settle();
    EXPECT_EQ(controller().state(), NotchState::calm);
    EXPECT_FALSE(controller().focusedModuleID().has_value());
    EXPECT_NE(row->tabSelector(), nullptr);
}

TEST_F(NotchChromeRowTest, TheMiddleGapIsTheNotchWidthPlus16) {
    auto awake = chromeModule("awake", 100, "☕ Uyanık");
    registry.registerModule(*awake);
    show();
    // With the 16 of the test's name, 201 leaves 185 for the notch. The next line measures the
    // laid-out distance between the groups, so the reported value and the real layout have to
    // agree.
    EXPECT_DOUBLE_EQ(row->middleGap(), 201);
    EXPECT_EQ(gapBetween(*row->leftGroup(), *row->rightGroup(), *row), 201);
    // The tolerance covers an odd remainder: 1060 less 201 is 859, which whole pixels cannot
    // halve.
    EXPECT_NEAR(row->leftGroup()->width(), row->rightGroup()->width(), 1) << "equal shares";
    savePicture(*backdrop, QStringLiteral("NotchChromeRow-Tabs.png"));
}

// The row follows the controller and the modules with the widgets it has: a pane focused and
// left, another tab, a module's new state and a chrome module's new state make and delete no
// widget, and the row then shows what a row made in that state shows. A chrome module that joins
// gets its view; those that stay keep theirs.
TEST_F(NotchChromeRowTest, UpdatesKeepTheWidgets) {
    FakeNotchModule timer(QStringLiteral("timer"));
    timer.tool = NotchToolDescriptor{QStringLiteral("Zamanlayıcı"), QStringLiteral("timer"),
                                     NotchToolTint::amber, 30};
    timer.paneSize = QSizeF(420, 200);
    FakeNotchModule plain(QStringLiteral("plain"));
    auto awake = chromeModule("awake", 100, "☕");
    registry.registerModule(timer);
    registry.registerModule(plain);
    registry.registerModule(*awake);
    show();
    controller().setState(NotchState::expanded);
    settle();
    // Taken after the notch has expanded and settled, so widgets made or dropped on the way there
    // do not count against the steps.
    const WidgetCensus census(*row);
    // value(0) gives null for an empty list, where first() would assert.
    const QPointer<QWidget> awakeView = row->chromeViews().value(0);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on one another and cannot be reordered freely: the module change, for
    // instance, needs the timer's pane focused by the step before it.
    const Step steps[] = {
        {"another tab", [&] { controller().setTab(NotchTab::tools); }},
        {"a pane with a title", [&] { timer.activateTool(controller()); }},
        {"the pane's module changes", [&] { timer.setMeta(QStringLiteral("24:59")); }},
        {"a pane without a title",
         [&] { controller().focus(QStringLiteral("plain"), QSizeF(300, 150)); }},
        {"a chrome module changes", [&] { awake->setMeta(QStringLiteral("açık")); }},
        {"back to the tabs", [&] { controller().clearFocus(); }},
        {"the pane again", [&] { timer.activateTool(controller()); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        settle();
        EXPECT_TRUE(census.unchanged()) << "no widget made or deleted";
        // A row built in the current state never had to update, so it serves as the reference for
        // what the long-lived row should show. It is made anew for each step and goes with its
        // backdrop at the end of the pass.
        auto* built = new NotchChromeRow(controller(), registry, {});
        Backdrop fresh(built, rowSize);
        EXPECT_EQ(shownWidgets(*row), shownWidgets(*built))
            << "the updated row differs from one made for it";
        // The two rows own different widgets, so just the presence of each control is compared,
        // not the pointers.
        EXPECT_EQ(row->backButton() != nullptr, built->backButton() != nullptr);
        EXPECT_EQ(row->tabSelector() != nullptr, built->tabSelector() != nullptr);
        EXPECT_EQ(row->focusedTitle() != nullptr, built->focusedTitle() != nullptr);
    }

    auto menubar = chromeModule("menubar", 10, "≡");
    registry.registerModule(*menubar);
    settle();
    EXPECT_EQ(chromeNames(), (QStringList{"chrome.menubar", "chrome.awake"}));
    // Index 1, because menubar's order of 10 puts it ahead of awake's 100; the view has moved
    // along but must be the same object.
    EXPECT_EQ(row->chromeViews().value(1), awakeView.data()) << "the awake module keeps its view";
}

// Same fixture on a screen without a notch, where the gap has no notch width to start from and is
// expected to be 40.
class PlainScreenChromeRowTest : public NotchChromeRowTest {
protected:
    PlainScreenChromeRowTest()
        : NotchChromeRowTest(false) {}
};

TEST_F(PlainScreenChromeRowTest, TheMiddleGapIs40WithoutANotch) {
    show();
    EXPECT_DOUBLE_EQ(row->middleGap(), 40);
    EXPECT_EQ(gapBetween(*row->leftGroup(), *row->rightGroup(), *row), 40);
}

} // namespace

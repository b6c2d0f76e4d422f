/*
 * Drives the settings window and the onboarding window and checks which tabs exist, when a page is
 * built, how far the window resizes, and what happens on opening twice, closing or leaving early.
 * Some tests build a SettingsWindow directly from content the fixture fills in; those about a
 * window's lifetime go through the fixture's presenter. Callbacks in that content bump counters on
 * the fixture, so effects are read as numbers, beside the store and the usage events. A window the
 * presenter closes is destroyed by deferred deletion, so a test must deliver those events itself
 * before it checks a guarded pointer.
 */
#include "SettingsUITestSupport.h"

#include "SettingsUI/AboutView.h"
#include "SettingsUI/AlertSettingsView.h"
#include "SettingsUI/AutomationSettingsView.h"
#include "SettingsUI/AwakeSettingsView.h"
#include "SettingsUI/CalendarSettingsView.h"
#include "SettingsUI/GeneralSettingsView.h"
#include "SettingsUI/NotchSettingsView.h"
#include "SettingsUI/OnboardingView.h"
#include "SettingsUI/SettingsWindow.h"
#include "SettingsUI/SettingsWindowPresenter.h"
#include "SettingsUI/ShortcutSettingsView.h"
#include "SettingsUI/SystemSettingsView.h"
#include "SettingsUI/ToolSettingsView.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

class SettingsWindowTest : public testsupport::SettingsUITest {
protected:
    // The callbacks capture the fixture, and the stores are passed by address, so content made
    // here must not be used after the test that made it.
    SettingsWindowContent content() {
        SettingsWindowContent content;
        content.store = &store;
        content.calendarStore = &calendarStore;
        // Access is granted inside the request itself, so a page that asks gets its answer before
        // the call returns and no test has to wait.
        content.onRequestCalendarAccess = [](std::function<void(bool)> completion) {
            completion(true);
        };
        content.onAppear = [this] { ++appearances; };
        return content;
    }

    OnboardingContent onboarding() {
        OnboardingContent content;
        content.store = &store;
        content.calendarStore = &calendarStore;
        // The completed flag is written by this callback and not by the test, so reading it back
        // shows whether the callback ran.
        content.onFinish = [this] {
            ++finishes;
            store.set(&Settings::hasCompletedOnboarding, true);
        };
        return content;
    }

    // The keep-awake editors offer empty lists: no desktop is read.
    TriggerSystemReaders noSystemLists;
    int appearances = 0;
    int finishes = 0;
    int relaunches = 0;
    // Declared after the counters and therefore destroyed before them: an onboarding still open at
    // teardown ends with the presenter, while what its callbacks touch is still alive.
    SettingsWindowPresenter presenter{standardDefaults, [this] { ++relaunches; }, {}};
};

} // namespace

TEST_F(SettingsWindowTest, TheToolsTabOffersTheSeparatorOnlyWithItsModule) {
    for (const bool withModule : {false, true}) {
        // Fresh content for each turn, so the module appended in the second cannot leak into
        // another.
        SettingsWindowContent made = content();
        if (withModule) {
            made.modules.append({QStringLiteral("menubar"), QStringLiteral("Ayırıcı"), false, {}});
        }
        SettingsWindow window(
            made, standardDefaults, [] {}, noSystemLists);
        // Comparing with the flag checks both directions: the label must be missing without the
        // module and present with it.
        EXPECT_EQ(testsupport::labelTexts(window.page(4))
                      .contains(QStringLiteral("Ayırıcı öğeyi göster")),
                  withModule);
    }
}

TEST_F(SettingsWindowTest, TheWindowHasItsTabsInOrderAtAFixedSize) {
    SettingsWindow window(
        content(), standardDefaults, [] {}, noSystemLists);
    QStringList titles;
    for (int index = 0; index < window.count(); ++index) {
        titles.append(window.tabText(index));
    }
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(titles, (QStringList{"Genel", "Takvimler", "Uyarılar", "Notch", "Araçlar", "Sistem",
                                   "Uyanık tut", "Kısayollar", "Otomasyon", "Hakkında"}));
    // Asking for a page makes it if need be, without selecting its tab, which is why the current
    // index is still 0 below. The cast gives null for any other class, so these lines tie each
    // position to its page; a new or moved tab means changing the titles and the indices together.
    EXPECT_NE(qobject_cast<GeneralSettingsView*>(window.page(0)), nullptr);
    EXPECT_NE(qobject_cast<CalendarSettingsView*>(window.page(1)), nullptr);
    EXPECT_NE(qobject_cast<AlertSettingsView*>(window.page(2)), nullptr);
    EXPECT_NE(qobject_cast<NotchSettingsView*>(window.page(3)), nullptr);
    EXPECT_NE(qobject_cast<ToolSettingsView*>(window.page(4)), nullptr);
    EXPECT_NE(qobject_cast<SystemSettingsView*>(window.page(5)), nullptr);
    EXPECT_NE(qobject_cast<AwakeSettingsView*>(window.page(6)), nullptr);
    EXPECT_NE(qobject_cast<ShortcutSettingsView*>(window.page(7)), nullptr);
    EXPECT_NE(qobject_cast<AutomationSettingsView*>(window.page(8)), nullptr);
    EXPECT_NE(qobject_cast<AboutView*>(window.page(9)), nullptr);
    EXPECT_EQ(window.currentIndex(), 0);
    window.show();
    // Every page has been made by now, so this also shows that no page's own size hint pushes the
    // window past its starting size.
    EXPECT_EQ(window.size(), QSize(760, 500));

    // The user can make it larger, not smaller.
    EXPECT_EQ(window.minimumSize(), QSize(760, 500));
    // QWIDGETSIZE_MAX is Qt's way of saying that there is no upper limit.
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    window.resize(1100, 800);
    EXPECT_EQ(window.size(), QSize(1100, 800));
    // Both sides are below the minimum, so 600 by 400 is brought back to 760 by 500.
    window.resize(600, 400);
    EXPECT_EQ(window.size(), QSize(760, 500));
}

// Opening the window makes the first tab's page only; another page is made when its tab is first
// shown, and the same page is shown again after.
TEST_F(SettingsWindowTest, APageIsMadeWhenItsTabIsFirstShown) {
    SettingsWindowContent withShortcuts = content();
    // The shortcuts page subscribes to failures when it is made, so this count shows from outside
    // whether, and how often, it was built.
    int follows = 0;
    withShortcuts.followShortcutFailures =
        [&](QObject*, std::function<void(const QHash<QString, QString>&)>) { ++follows; };
    SettingsWindow window(
        withShortcuts, standardDefaults, [] {}, noSystemLists);
    window.show();
    EXPECT_NE(window.widget(0)->findChild<GeneralSettingsView*>(), nullptr);
    // Look through widget() here and not page(): page() would build what the loop is checking for.
    // An unopened tab holds an empty placeholder without child widgets.
    for (int index = 1; index < window.count(); ++index) {
        EXPECT_TRUE(window.widget(index)->findChildren<QWidget*>().isEmpty()) << index;
    }
    EXPECT_EQ(follows, 0);

    window.setCurrentIndex(7);
    auto* shortcuts = window.widget(7)->findChild<ShortcutSettingsView*>();
    ASSERT_NE(shortcuts, nullptr);
    EXPECT_EQ(window.page(7), shortcuts);
    EXPECT_TRUE(shortcuts->isVisible());
    EXPECT_EQ(follows, 1);

    // Leaving and coming back must neither add a second page to the placeholder nor subscribe
    // again.
    window.setCurrentIndex(0);
    window.setCurrentIndex(7);
    EXPECT_EQ(window.widget(7)->findChildren<ShortcutSettingsView*>().size(), 1);
    EXPECT_EQ(follows, 1);
    EXPECT_EQ(window.page(QStringLiteral("Kısayollar")), shortcuts);
    // An index past the end and a title no tab has give null instead of a new page.
    EXPECT_EQ(window.page(42), nullptr);
    EXPECT_EQ(window.page(QStringLiteral("Yok")), nullptr);
    EXPECT_EQ(window.size(), QSize(760, 500));
}

// A combination refused while the window is open shows its reason at once, and a mended one
// loses it, without reopening the window.
TEST_F(SettingsWindowTest, TheShortcutsTabFollowsTheFailuresWhileOpen) {
    SettingsWindowContent withShortcuts = content();
    withShortcuts.shortcutActions = {{QStringLiteral("togglePanel"), QStringLiteral("Panel")}};
    // Guarded, so it turns null by itself when the page that subscribed is destroyed.
    QPointer<QObject> followedBy;
    std::function<void(const QHash<QString, QString>&)> follower;
    withShortcuts.followShortcutFailures =
        [&](QObject* context, std::function<void(const QHash<QString, QString>&)> onChange) {
            followedBy = context;
            follower = std::move(onChange);
        };
    auto window = std::make_unique<SettingsWindow>(
        withShortcuts, standardDefaults, [] {}, noSystemLists);
    auto* shortcuts = qobject_cast<ShortcutSettingsView*>(window->page(7));
    ASSERT_NE(shortcuts, nullptr);
    ASSERT_EQ(followedBy.data(), shortcuts);
    ASSERT_TRUE(follower);
    EXPECT_EQ(shortcuts->failureLabel(QStringLiteral("togglePanel")), nullptr);

    // Stands in for the source of failures: the page must change within this call, as no events
    // are processed before the checks.
    follower({{QStringLiteral("togglePanel"), QStringLiteral("Kullanımda.")}});
    ASSERT_NE(shortcuts->failureLabel(QStringLiteral("togglePanel")), nullptr);
    EXPECT_EQ(shortcuts->failureLabel(QStringLiteral("togglePanel"))->text(),
              QStringLiteral("Kullanımda."));
    follower({});
    EXPECT_EQ(shortcuts->failureLabel(QStringLiteral("togglePanel")), nullptr);
    // The follow ends with the tab (its context).
    window.reset();
    // The window is deleted directly here and takes its page with it, so no deferred delete has to
    // be delivered first.
    EXPECT_FALSE(followedBy);
}

TEST_F(SettingsWindowTest, OpeningAgainBringsTheOpenWindowForwardAndAClosedOneIsMadeAnew) {
    presenter.showSettings(content());
    QPointer<SettingsWindow> first = presenter.settingsWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(appearances, 1);

    // Moves off the first tab, so that index 0 at the end can only come from a new window and not
    // from the old one shown again.
    first->setCurrentIndex(2);
    presenter.showSettings(content());
    EXPECT_EQ(presenter.settingsWindow(), first.data());
    // Bringing the open window forward does not count as an appearance; the count rises again only
    // for the window made after the close.
    EXPECT_EQ(appearances, 1);

    first->close();
    // No event loop runs in the test, so the deletion that close() posts has to be delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    presenter.showSettings(content());
    ASSERT_NE(presenter.settingsWindow(), nullptr);
    EXPECT_EQ(presenter.settingsWindow()->currentIndex(), 0);
    EXPECT_EQ(appearances, 2);
}

TEST_F(SettingsWindowTest, TheRestartOfTheGeneralTabIsThePresenters) {
    presenter.showSettings(content());
    auto* general = qobject_cast<GeneralSettingsView*>(presenter.settingsWindow()->page(0));
    general->chooseLanguage(InterfaceLanguage::english);
    ASSERT_NE(general->relaunchAlert(), nullptr);
    // Found by its text, because the order of a message box's buttons depends on the platform's
    // style.
    for (QAbstractButton* button : general->relaunchAlert()->buttons()) {
        if (button->text() == QStringLiteral("Yeniden başlat")) {
            button->click();
        }
    }
    EXPECT_EQ(relaunches, 1);
}

TEST_F(SettingsWindowTest, AFinishedOnboardingClosesItsWindow) {
    presenter.showOnboarding(onboarding());
    QPointer<OnboardingView> window = presenter.onboardingWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(480, 400));

    // Four presses lead through to the end. The loop may go on using the window because its
    // deletion stays posted until the line after the loop.
    for (int press = 0; press < 4; ++press) {
        window->primaryButton()->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(store.value(&Settings::hasCompletedOnboarding));
    // Destroying the window adds no abandoned event once the onboarding has finished.
    EXPECT_EQ(usage->events(), (QStringList{QStringLiteral("onboarding_started"),
                                            QStringLiteral("onboarding_finished")}));
}

TEST_F(SettingsWindowTest, AnOnboardingLeftOpenIsAbandonedWhenThePresenterGoes) {
    {
        // The inner scope ends this presenter while its window is open, and with it the
        // onboarding, before the events are read.
        SettingsWindowPresenter shortLived(standardDefaults, [] {}, {});
        shortLived.showOnboarding(onboarding());
        ASSERT_NE(shortLived.onboardingWindow(), nullptr);
    }
    EXPECT_EQ(usage->events(), (QStringList{QStringLiteral("onboarding_started"),
                                            QStringLiteral("onboarding_abandoned")}));
    EXPECT_EQ(finishes, 0);
    EXPECT_FALSE(store.value(&Settings::hasCompletedOnboarding));
}

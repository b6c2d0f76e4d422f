/*
 * Exercises the keep-awake module from its public contract up to its row and pane. The fixture
 * joins one AwakeController to a manual scheduler and to in-process power assertions and
 * applications, so that neither real time nor real desktop services decide a result. The tests act
 * through the module, a widget or the shared controller, then read the effect from one of the
 * others. Time moves only when a test advances the scheduler, which moves the fixture's clock by
 * the same amount. Views are made by the module but owned by the test, and some are also drawn to
 * PNG files.
 */
#include "NotchModules/Awake/AwakeExpandedView.h"
#include "NotchModules/Awake/AwakeFocusedView.h"
#include "NotchModules/Awake/AwakeNotchModule.h"

#include "AwakeKit/AwakeController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTimeEdit>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// 2026-03-10 10:00 in the suites' pinned zone is read through the local-time helpers only.
const Date origin = Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));

// The module under test and the controller share the same scheduler, clock and application list. A
// test can therefore start something through one and check it through the other without waiting or
// syncing.
class AwakeModuleTest : public ::testing::Test {
protected:
    AwakeModuleTest() {
        controller->setTickInterval(1);
        // Firefox runs before any test body starts, so a while-running session on it needs no
        // launch. A test that launches it again has two instances of the same bundle.
        running.launch(u"firefox"_s);
    }

    // The wall clock is derived from the scheduler, so timers and dates cannot drift apart: after
    // advance(1200) this reads 10:20. Differences such as now() + 3600 stay exact because nothing
    // moves between two reads.
    [[nodiscard]] Date now() const { return origin + scheduler.monotonicNow(); }
    std::unique_ptr<AwakeNotchModule> make() {
        // Each module gets the fixture's own controller, not a new one. The clock lambda holds the
        // fixture's address, so the module must not outlive the test; a local unique_ptr ensures
        // that.
        return std::make_unique<AwakeNotchModule>(
            controller, scheduler, [this] { return now(); }, running);
    }
    // Starts an instance of each application, under the name of its desktop entry.
    void launch(const QList<RunningDesktopApplication>& applications) {
        for (const RunningDesktopApplication& application : applications) {
            running.launch(application.bundle, application.name);
        }
    }
    // Ends every instance of the application.
    void quit(const QString& bundle) {
        // Instances are ended one by one by process ID, since a bundle may have been launched more
        // than once. Ending only the first would leave the application running.
        for (const RunningApplication& instance : running.applications(bundle)) {
            running.terminate(instance.processID);
        }
    }

    ManualScheduler scheduler;
    InProcessPowerAssertionCenter center;
    InProcessRunningApplications running;
    // Declared last because it takes the scheduler, the assertion center and the application list
    // declared above. Members are destroyed in reverse order, so the controller goes before the
    // things it was built on.
    std::shared_ptr<AwakeController> controller = std::make_shared<AwakeController>(
        scheduler, [this] { return now(); }, powerAssertionFactory(center), running);
};

} // namespace

TEST_F(AwakeModuleTest, AnswersTheContractAsTheKeepAwakeModule) {
    auto module = make();
    EXPECT_EQ(module->id(), u"awake"_s);
    EXPECT_TRUE(module->isEnabled());
    EXPECT_EQ(module->expandedMaxWidth(), 300);
    EXPECT_EQ(module->expandedOrder(), 30);
    EXPECT_EQ(module->focusedSize(), QSizeF(1060, 300));
    ASSERT_TRUE(module->toolDescriptor());
    EXPECT_EQ(module->toolDescriptor()->systemImage, u"cup.and.saucer.fill"_s);
    EXPECT_EQ(module->toolDescriptor()->tint, NotchToolTint::amber);
    EXPECT_EQ(module->toolDescriptor()->order, 10);
    EXPECT_EQ(module->toolMeta(), u"Süre, saat ya da uygulama"_s);
    EXPECT_FALSE(module->glyph());
    EXPECT_FALSE(module->wantsAttention());
    EXPECT_EQ(module->defaultOptions(), AwakeOptions::defaultValue());

    // With no length chosen, toggle starts the one-hour preset, which is why the reason reads "1
    // saat". The second toggle below stops that session, and the glyph goes with it.
    module->toggle();
    EXPECT_TRUE(controller->isActive());
    EXPECT_EQ(controller->reason(), u"1 saat"_s);
    EXPECT_EQ(module->toolMeta(), u"Açık — 1 saat"_s);
    ASSERT_TRUE(module->glyph());
    EXPECT_EQ(module->glyph()->side, NotchGlyph::Side::trailing);
    EXPECT_EQ(module->glyph()->priority, NotchPriority::userInitiated);
    EXPECT_TRUE(module->wantsAttention());

    module->toggle();
    EXPECT_FALSE(controller->isActive());
    EXPECT_FALSE(module->glyph());
}

TEST_F(AwakeModuleTest, AnnouncesStartsAndEndsAndTakesThemBackAfterTwoSeconds) {
    auto module = make();
    module->activate();
    // Activating a module whose session state has not changed since construction announces
    // nothing.
    EXPECT_FALSE(module->pendingEvent());

    module->start(AwakeQuickDuration::m30);
    ASSERT_TRUE(module->pendingEvent());
    EXPECT_EQ(module->pendingEvent()->id, u"awake.started"_s);
    EXPECT_EQ(module->pendingEvent()->priority, NotchPriority::userInitiated);
    EXPECT_EQ(module->pendingEvent()->duration, 2.0);
    // The event carries a duration of 2.0, and advancing the scheduler by the same two seconds
    // withdraws it. The session itself has 30 minutes and goes on, so the option change below
    // meets a running one.
    scheduler.advance(2);
    EXPECT_FALSE(module->pendingEvent());

    // An option change restarts the session within one turn: nothing to announce.
    module->setOption(&AwakeOptions::keepsDiskAwake, true);
    EXPECT_FALSE(module->pendingEvent());

    module->stop();
    ASSERT_TRUE(module->pendingEvent());
    EXPECT_EQ(module->pendingEvent()->id, u"awake.ended"_s);

    // Switched off, a change is remembered and announced when switched back on.
    module->deactivate();
    // The "ended" event from the stop above was still pending, and deactivation hides it. The
    // toggle then starts a session, so what is announced on reactivation is the latest change,
    // "started", and not the older end.
    EXPECT_FALSE(module->pendingEvent());
    module->toggle();
    EXPECT_FALSE(module->pendingEvent());
    module->activate();
    ASSERT_TRUE(module->pendingEvent());
    EXPECT_EQ(module->pendingEvent()->id, u"awake.started"_s);
}

TEST_F(AwakeModuleTest, ASessionRunningAtConstructionIsNotAnnounced) {
    // The session starts on the controller before the module exists. The module has to take the
    // state it finds as its baseline, or activation would announce a start that nobody made
    // through it.
    controller->start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), u"el"_s);
    auto module = make();
    module->activate();
    EXPECT_FALSE(module->pendingEvent());
}

TEST_F(AwakeModuleTest, AnOptionChangeRestartsTheRunningSessionWithTheNewOptions) {
    auto module = make();
    std::vector<AwakeOptions> reported;
    module->setOnOptionsChanged([&](const AwakeOptions& options) { reported.push_back(options); });

    // The display option is already on by default, so setting it to true changes nothing and the
    // callback must stay silent. Only a real change is reported.
    module->setOption(&AwakeOptions::keepsDisplayAwake, true);
    EXPECT_TRUE(reported.empty()) << "already set";

    module->start(AwakeQuickDuration::h1);
    scheduler.advance(1200);
    // 3600 seconds minus the 1200 that passed. This fixes the value before the option change, so
    // that the full hour afterwards can only come from a restart.
    ASSERT_EQ(controller->remaining(now()), 2400.0);
    module->setOption(&AwakeOptions::worksWithLidClosed, true);
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_TRUE(reported[0].worksWithLidClosed);
    // The hour starts over from the change, with the preset's reason.
    EXPECT_EQ(controller->remaining(now()), 3600.0);
    EXPECT_EQ(controller->reason(), u"1 saat"_s);
    // Shows that the new option reached the held assertions, not just the module's stored
    // defaults.
    EXPECT_EQ(controller->activeKinds().count(PowerAssertionKind::lidClosed), 1U);

    // An until-time session keeps its end.
    const Date end = now() + 5000;
    module->startUntil(end);
    scheduler.advance(100);
    module->setOption(&AwakeOptions::keepsDiskAwake, true);
    EXPECT_EQ(controller->endsAt(), end);
}

TEST_F(AwakeModuleTest, StartUntilMovesAPastTimeToTomorrowAndGivesUpOnOlderOnes) {
    auto module = make();
    // One hour ago is 09:00. Adding one day gives 09:00 tomorrow, which is 86400 - 3600 = 82800
    // seconds ahead, or 23 hours.
    module->startUntil(now() - 3600);
    ASSERT_TRUE(controller->isActive());
    EXPECT_EQ(controller->endsAt(), now() + 23 * 3600);
    EXPECT_TRUE(controller->reason()->endsWith(u"'a kadar"_s));

    // Stops the first session so that the inactive check below speaks of the next call alone. Two
    // days back plus one day is still a day in the past, so no session starts.
    controller->stop();
    module->startUntil(now() - 2 * 86400);
    EXPECT_FALSE(controller->isActive());

    // An empty bundle names no application to wait for, so it is refused even though a title is
    // given.
    module->startWhileRunning(QString(), u"Boş"_s);
    EXPECT_FALSE(controller->isActive());
    module->startWhileRunning(u"firefox"_s, u"Firefox"_s);
    EXPECT_EQ(controller->kind(), AwakeSessionKind::whileAppRunning(u"firefox"_s));
    EXPECT_EQ(controller->reason(), u"Firefox"_s);
}

TEST_F(AwakeModuleTest, RunningApplicationsAreSortedByNameWithoutRegardToCase) {
    // The list has an entry with no name, which must be left out, and two names that differ only
    // in case. The bundle firefox has a second instance from the fixture's constructor but must be
    // listed once.
    launch({{u"zed"_s, u"dev.zed"_s},
            {u"Firefox"_s, u"firefox"_s},
            {u"firefox"_s, u"org.firefox.nightly"_s},
            {QString(), u"nameless"_s},
            {u"Ayarlar"_s, u"settings"_s}});
    auto module = make();
    QStringList order;
    for (const auto& application : module->runningApplications()) {
        order << application.bundle;
    }
    EXPECT_EQ(order,
              (QStringList{u"settings"_s, u"firefox"_s, u"org.firefox.nightly"_s, u"dev.zed"_s}));
}

namespace {

// The view drawn over the notch's black, written for a person to look at.
QImage render(QWidget& view, QSize size, const QString& name) {
    view.resize(size);
    view.show();
    // Layout requests run as the event loop would run them before the next paint.
    for (int pass = 0; pass < 3; ++pass) {
        // Sending the posted requests by hand replaces the event loop, which does not run here.
        // One pass may make a nested layout post a request for its parent, hence several passes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    view.adjustSize();
    // Keeps the asked width but lets the height grow to the size hint, so content taller than the
    // asked size is drawn whole instead of being cut off.
    view.resize(size.width(), std::max(size.height(), view.sizeHint().height()));
    // Twice the view's size in pixels with a device pixel ratio of 2: a 300 by 90 view gives a 600
    // by 180 image, while the painter still works in the view's own coordinates.
    QImage image(view.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    // DrawChildren alone leaves out the widget's window background, which would otherwise paint
    // over the black fill. The painter is ended before saving, so that the image is complete and
    // no longer being painted on.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/awake-renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// A view the module made, owned by the test.
template <typename View> std::unique_ptr<View> made(QWidget* view) {
    // The cast is unchecked, so View must be the type the module really made. Callers pass a null
    // parent to the module, which leaves this pointer as the sole owner; a parent would delete the
    // widget a second time.
    return std::unique_ptr<View>(static_cast<View*>(view));
}

// Whether the part of that name is there to see (the views keep the parts they do not show).
bool shows(QWidget& view, const QString& name) {
    const auto* part = view.findChild<QWidget*>(name);
    // isVisibleTo asks whether the part would appear if the view were shown, so this also works on
    // a view that was never shown. isVisible would be false there for each part.
    return part != nullptr && part->isVisibleTo(&view);
}

template <typename T> QStringList texts(QWidget& view) {
    QStringList found;
    for (T* child : view.findChildren<T*>()) {
        if (child->isVisibleTo(&view)) {
            found << child->text();
        }
    }
    return found;
}

} // namespace

TEST_F(AwakeModuleTest, TheRowAndThePaneInEverySessionState) {
    launch({{u"Firefox"_s, u"firefox"_s}, {u"Ayarlar"_s, u"settings"_s}});
    auto module = make();
    // Each entry has a setup step, the figure the views must show and whether the extend button is
    // offered. The figure counts down for timed sessions: 1800 - 1780 leaves "20sn". It counts up
    // for the open-ended ones, with a begun minute counted whole: 125 seconds give "3dk". Only
    // timed sessions can be extended.
    const struct {
        const char* name;
        std::function<void()> setUp;
        QString figure;
        bool extends;
    } states[] = {
        {"idle", [] {}, u"Kapalı"_s, false},
        {"duration", [&] { module->start(AwakeQuickDuration::m30); }, u"30dk"_s, true},
        {"last-minute",
         [&] {
             module->start(AwakeQuickDuration::m30);
             scheduler.advance(1780);
         },
         u"20sn"_s, true},
        {"indefinite",
         [&] {
             module->start(AwakeQuickDuration::indefinite);
             scheduler.advance(125);
         },
         u"3dk"_s, false},
        {"while-app",
         [&] {
             module->startWhileRunning(u"firefox"_s, u"Firefox"_s);
             scheduler.advance(7200);
         },
         u"2sa"_s, false},
        {"all-options",
         [&] {
             module->setDefaultOptions({true, true, true});
             module->start(AwakeQuickDuration::h2);
         },
         u"2sa"_s, true},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        // All states share one controller and one module, so each starts from a stopped session
        // and default options. Stopping first means that resetting the options has no session to
        // restart. The clock is not reset, as each figure is measured from its own start.
        controller->stop();
        module->setDefaultOptions(AwakeOptions::defaultValue());
        state.setUp();

        // The views are made after the setup step, so they have to show the current session from
        // construction and not only after a later change.
        const auto madeRow = made<AwakeExpandedView>(module->expandedView(nullptr));
        AwakeExpandedView& row = *madeRow;
        render(row, QSize(300, 90), u"awake-row-"_s + QLatin1String(state.name));
        const auto madePane = made<AwakeFocusedView>(module->focusedView(nullptr));
        AwakeFocusedView& pane = *madePane;
        render(pane, QSize(1060, 300), u"awake-pane-"_s + QLatin1String(state.name));

        auto* figure = pane.findChild<NotchText*>(u"awake.figure"_s);
        ASSERT_TRUE(figure);
        EXPECT_EQ(figure->text(), state.figure);
        EXPECT_EQ(shows(pane, u"awake.extend"_s), state.extends);
        EXPECT_EQ(shows(row, u"awake.extend"_s), state.extends);
        EXPECT_EQ(shows(pane, u"awake.stop"_s), controller->isActive());
        if (!controller->isActive()) {
            // findChildren also returns hidden chips, so the count is limited to those that can be
            // seen. The idle row offers four; with a session active, the row is checked for the
            // same figure as the pane.
            const QList<NotchChip*> chips = row.findChildren<NotchChip*>();
            EXPECT_EQ(std::count_if(chips.begin(), chips.end(),
                                    [&row](NotchChip* chip) { return chip->isVisibleTo(&row); }),
                      4);
        } else {
            auto* headline = row.findChild<NotchText*>(u"awake.figure"_s);
            ASSERT_TRUE(headline);
            EXPECT_EQ(headline->text(), state.figure);
        }
    }
}

// A start that nothing on the desktop can hold (no screen saver service, no logind) stays off,
// and the tile, the pane and the expanded notch's row, under the chip pressed, say why instead
// of the usual idle texts; the service that appears later takes the session up.
TEST_F(AwakeModuleTest, TheTileThePaneAndTheRowSayWhenNothingCanHoldTheScreenAwake) {
    auto module = make();
    // Both views exist before the failed start, so the texts checked further down must arrive
    // through updates, not through construction.
    const auto madePane = made<AwakeFocusedView>(module->focusedView(nullptr));
    AwakeFocusedView& pane = *madePane;
    const auto madeRow = made<AwakeExpandedView>(module->expandedView(nullptr));
    AwakeExpandedView& row = *madeRow;
    // A missing or hidden note reads as an empty string, which lets one comparison with QString()
    // check that no message is on show.
    const auto shown = [](QWidget& view, const QString& name) {
        auto* note = view.findChild<NotchText*>(name);
        return note != nullptr && note->isVisibleTo(&view) ? note->text() : QString();
    };
    const QString nothing = u"Burada ekranı uyanık tutabilecek bir şey yok"_s;
    EXPECT_EQ(shown(pane, u"awake.idleNote"_s),
              u"Bilgisayar normal uyku ayarlarına göre uyuyor."_s);
    EXPECT_EQ(shown(row, u"awake.unavailable"_s), QString());

    // Has to come before the click, because it sets the state that assertions begin in. While they
    // are waiting nothing is held, so the controller stays inactive although a start was asked
    // for.
    center.setInitialState(PowerAssertionState::waiting);
    // The row's own chip, as a user presses it in the expanded notch.
    auto* chip = row.findChild<OvComponent*>(u"awake.preset.h1"_s);
    ASSERT_NE(chip, nullptr);
    chip->click();
    EXPECT_FALSE(controller->isActive());
    EXPECT_EQ(module->toolMeta(), nothing);
    EXPECT_EQ(shown(pane, u"awake.idleNote"_s), nothing);
    EXPECT_EQ(shown(row, u"awake.unavailable"_s), nothing);
    EXPECT_TRUE(shows(row, u"awake.preset.h1"_s)) << "the chips stay: a service may come later";
    EXPECT_EQ(pane.findChild<NotchText*>(u"awake.figure"_s)->text(), u"Kapalı"_s);
    render(pane, QSize(1060, 300), u"awake-pane-nothing-can-hold"_s);
    render(row, QSize(300, 90), u"awake-row-nothing-can-hold"_s);

    // Answering for the display assertion alone is enough to make the session active. No second
    // click is needed, and the reason of the first, "1 saat", has been kept.
    center.answer(ioKitType(PowerAssertionKind::displaySleep), PowerAssertionState::held);
    EXPECT_TRUE(controller->isActive());
    EXPECT_EQ(module->toolMeta(), u"Açık — 1 saat"_s);
    EXPECT_EQ(shown(row, u"awake.unavailable"_s), QString());

    module->stop();
    EXPECT_EQ(module->toolMeta(), u"Süre, saat ya da uygulama"_s);
    EXPECT_EQ(shown(pane, u"awake.idleNote"_s),
              u"Bilgisayar normal uyku ayarlarına göre uyuyor."_s);
    EXPECT_EQ(shown(row, u"awake.unavailable"_s), QString());
}

TEST_F(AwakeModuleTest, ThePaneListsHeldKindsInRawOrderAndFollowsTheController) {
    auto module = make();
    module->setDefaultOptions({true, true, true});
    module->start(AwakeQuickDuration::m30);
    const auto madePane = made<AwakeFocusedView>(module->focusedView(nullptr));
    AwakeFocusedView& pane = *madePane;
    // The lines below are checked with isVisible, which needs the pane itself to be on show.
    pane.show();
    QStringList held;
    for (const char* kind : {"diskIdle", "displaySleep", "lidClosed", "systemSleep"}) {
        auto* line = pane.findChild<QLabel*>(u"awake.held."_s + QLatin1String(kind));
        ASSERT_TRUE(line) << kind;
        EXPECT_TRUE(line->isVisible()) << kind;
        held << line->text();
    }
    EXPECT_EQ(held, (QStringList{u"Diskler durmuyor"_s, u"Ekran uyumuyor"_s,
                                 u"Kapak kapalıyken de uyanık"_s, u"Sistem uyumuyor"_s}));

    // "+30 dk" adds to what remains; "Bitir" ends it and the pane turns idle at once.
    pane.findChild<OvComponent*>(u"awake.extend"_s)->click();
    // No time has passed since the start, so the 1800 seconds of the preset plus 1800 from the
    // button give exactly 3600.
    EXPECT_EQ(controller->remaining(now()), 3600.0);
    pane.findChild<OvComponent*>(u"awake.stop"_s)->click();
    EXPECT_FALSE(controller->isActive());
    EXPECT_EQ(pane.findChild<NotchText*>(u"awake.figure"_s)->text(), u"Kapalı"_s);

    // A switch writes the module's default and shows it.
    auto* disk = pane.findChild<QCheckBox*>(u"awake.option.keepsDiskAwake"_s);
    ASSERT_TRUE(disk);
    EXPECT_TRUE(disk->isChecked());
    // The box starts checked because the defaults set at the top turned this option on. One click
    // must clear both the module's stored option and the box, with no session running at this
    // point.
    disk->click();
    EXPECT_FALSE(module->defaultOptions().keepsDiskAwake);
    EXPECT_FALSE(disk->isChecked());
}

TEST_F(AwakeModuleTest, TheApplicationRowTitlesItsChoiceAndStartsWhileItRuns) {
    // The fixture's own launch passed only the bundle. This one adds the name "Firefox", which the
    // pane shows once the application is chosen and which becomes the session's reason.
    launch({{u"Firefox"_s, u"firefox"_s}});
    auto module = make();
    const auto madePane = made<AwakeFocusedView>(module->focusedView(nullptr));
    AwakeFocusedView& pane = *madePane;
    pane.show();
    auto* start = pane.findChild<QWidget*>(u"awake.appStart"_s);
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->isVisible()) << "nothing chosen yet";
    EXPECT_EQ(pane.selectedAppLabel(), u"Seç"_s);

    pane.selectApp(u"firefox"_s);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(pane.selectedAppLabel(), u"Firefox"_s);
    static_cast<OvComponent*>(start)->click();
    EXPECT_EQ(controller->reason(), u"Firefox"_s);
    EXPECT_EQ(controller->kind(), AwakeSessionKind::whileAppRunning(u"firefox"_s));

    quit(u"firefox"_s);
    // The choice outlives the application. Once no instance is left to supply a name, the label
    // falls back to the bundle identifier.
    EXPECT_EQ(pane.selectedAppLabel(), u"firefox"_s);
}

TEST_F(AwakeModuleTest, TheTimePickerStartsAnHourAheadAndKeepsItsDay) {
    auto module = make();
    const auto madePane = made<AwakeFocusedView>(module->focusedView(nullptr));
    AwakeFocusedView& pane = *madePane;
    EXPECT_EQ(pane.untilDate(), now() + 3600);
    // 09:30 of the same day has passed at 10:00: the session runs until 09:30 tomorrow.
    pane.setUntilTime(QTime(9, 30));
    // The picker keeps the past moment as it is, 1800 seconds ago. Only the start button moves it
    // on by a day, which puts the end 84600 seconds ahead.
    EXPECT_EQ(pane.untilDate(), now() - 1800);
    pane.findChild<OvComponent*>(u"awake.untilStart"_s)->click();
    EXPECT_EQ(controller->endsAt(), now() - 1800 + 86400);
}

TEST_F(AwakeModuleTest, TheTimePickerFollowsTheLocaleAndDrawsNoBlankArrows) {
    const QLocale previous;
    // The default locale must be set before the pane is made, since new widgets pick it up at
    // construction. It is put back before the first assertion, so a failed ASSERT that leaves the
    // test early cannot pass the US locale on to later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto module = make();
    const auto madePane = made<AwakeFocusedView>(module->focusedView(nullptr));
    AwakeFocusedView& pane = *madePane;
    QLocale::setDefault(previous);
    auto* picker = pane.findChild<QTimeEdit*>(u"awake.untilTime"_s);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // AP in a Qt time format means a 12-hour clock with a day-half marker, as US English uses. The
    // next check makes sure that the format shows no seconds.
    EXPECT_TRUE(picker->displayFormat().contains(u"AP"_s)) << picker->displayFormat().toStdString();
    EXPECT_FALSE(picker->displayFormat().contains(u's'));
}

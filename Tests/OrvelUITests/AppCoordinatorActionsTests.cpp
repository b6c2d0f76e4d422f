/*
 * Checks what the application coordinator does when its shortcuts, named actions and debug start
 * variables are used. A test fills in the harness (events, stored defaults, variables, notch
 * modules), calls start(), performs an action and then reads what was recorded: opened URLs, usage
 * events, the calls list or the takeover overlay. Where a test must reach the notch before the
 * start, it calls make() first. Delays are checked by moving the harness's clock with advance(),
 * mostly once just short of the due time and once just past it.
 */
#include "AppHarness.h"

#include "CalendarKit/CalendarStore.h"
#include "MeetingLinks/LinkDetection.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/ActionDispatcher.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"
#include "SettingsUI/SoftwareUpdating.h"
#include "TestSupport/LogCapture.h"

#include <QLabel>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <span>

using namespace orvel;
using testsupport::AppHarness;
using testsupport::ModelHarness;

namespace {

// The seconds count from the harness's reference start, so 600 gives a meeting ten minutes ahead.
// The links sit in the notes, so the notes decide how many the meeting has: one is opened at once,
// two make the user choose.
MeetingEvent meetingIn(const QString& id, TimeInterval seconds,
                       std::optional<QString> notes = testsupport::meetLink()) {
    return ModelHarness::meeting(id, QStringLiteral("Toplantı ") + id,
                                 ModelHarness::referenceStart + seconds, 1800, std::move(notes));
}

// Writes the setting through SettingsCodec into scratch defaults, so the result has the keys and
// encoding that the codec uses. The tests hand it to the harness as the defaults present before
// the start, because the status item must already be off when the application comes up.
QVariantMap hidingTheStatusItem() {
    InProcessUserDefaults scratch;
    Settings settings;
    settings.showsStatusItem = false;
    SettingsCodec::write(settings, scratch);
    return scratch.dictionaryRepresentation();
}

// Does nothing by design: the settings window test only checks that the same object comes back in
// the window's content.
class FixedUpdater final : public SoftwareUpdating {
public:
    [[nodiscard]] bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
};

} // namespace

TEST(AppCoordinatorActionTest, JoiningTheNextMeetingWithoutOneDoesNothing) {
    AppHarness h;
    h.start();

    h.app->perform(ShortcutAction::joinNextMeeting);

    // The whole list must be empty, so a join that finds no meeting does not count as a use
    // either.
    EXPECT_TRUE(h.usage.events().isEmpty());
    EXPECT_FALSE(h.app->statusItem()->isPanelShown());
}

TEST(AppCoordinatorActionTest, JoiningAMeetingWithOneLinkOpensIt) {
    AppHarness h({meetingIn(QStringLiteral("m"), 600)});
    h.start();

    h.app->perform(ShortcutAction::joinNextMeeting);

    // Comparing the whole list also proves that the link was opened once, not twice.
    EXPECT_EQ(h.workspace->openedURLs(), QList<QUrl>{QUrl(testsupport::meetLink())});
    EXPECT_FALSE(h.app->statusItem()->isPanelShown());
}

// With two links there is no single right one to open, so the choice is left to the user in the
// panel.
TEST(AppCoordinatorActionTest, JoiningAMeetingWithTwoLinksOpensThePanelToChoose) {
    AppHarness h(
        {meetingIn(QStringLiteral("m"), 600,
                   testsupport::meetLink() + QStringLiteral("\nhttps://zoom.us/j/123456789"))});
    h.start();

    h.app->perform(ShortcutAction::joinNextMeeting);
    EXPECT_TRUE(h.app->statusItem()->isPanelShown());
    // Joining again must not act as a toggle: the panel stays open, and still neither link is
    // opened for the user.
    h.app->perform(ShortcutAction::joinNextMeeting);
    EXPECT_TRUE(h.app->statusItem()->isPanelShown());
    EXPECT_TRUE(h.workspace->openedURLs().isEmpty());
}

TEST(AppCoordinatorActionTest, ThePanelActionsNeedTheStatusItem) {
    AppHarness h({}, CalendarAuthorization::fullAccess, hidingTheStatusItem());
    h.start();
    // A null status item is the precondition here: the toggle has to cope with it, not just with a
    // closed panel.
    ASSERT_EQ(h.app->statusItem(), nullptr);

    h.app->perform(ShortcutAction::togglePanel);

    EXPECT_TRUE(h.usage.events().isEmpty());
}

// The meeting has two links on purpose: joining it would need the panel, so both actions come to
// the status item that stop() has removed.
TEST(AppCoordinatorActionTest, AfterStopThePanelActionsFindNoStatusItem) {
    AppHarness h(
        {meetingIn(QStringLiteral("m"), 600,
                   testsupport::meetLink() + QStringLiteral("\nhttps://zoom.us/j/123456789"))});
    h.start();
    h.app->stop();
    // Drops what the start and the stop recorded, so the count below covers only the two actions.
    h.usage.clear();

    h.app->perform(ShortcutAction::togglePanel);
    h.app->perform(ShortcutAction::joinNextMeeting);

    EXPECT_EQ(h.app->statusItem(), nullptr);
    EXPECT_EQ(h.usage.count(UsageEvent::menuBarItemClicked), 0);
    EXPECT_TRUE(h.workspace->openedURLs().isEmpty());
}

TEST(AppCoordinatorActionTest, TogglingThePanelOpensAndClosesIt) {
    AppHarness h;
    h.start();

    h.app->perform(ShortcutAction::togglePanel);
    EXPECT_TRUE(h.app->statusItem()->isPanelShown());
    h.app->perform(ShortcutAction::togglePanel);
    EXPECT_FALSE(h.app->statusItem()->isPanelShown());
    // Closing counts as well as opening, so two toggles make two clicks.
    EXPECT_EQ(h.usage.count(UsageEvent::menuBarItemClicked), 2);
}

// Two values are in play: the stored switch in the settings and the notch's effective state, which
// a focus filter can hold off. The shortcut must work from the stored one.
TEST(AppCoordinatorActionTest, TogglingTheNotchFlipsTheStoredSwitchUnderAFocusFilter) {
    AppHarness h;
    h.start();
    FocusFilterState::write({true, true, false}, h.defaults);
    h.settle();
    ASSERT_FALSE(h.notch->enabled);

    h.app->perform(ShortcutAction::toggleNotch);
    h.settle();

    // The stored switch went from true to false although the notch was already off. Had the toggle
    // flipped the effective state instead, false would have become true and the stored switch
    // would not have changed.
    EXPECT_FALSE(h.app->settings().snapshot().notchEnabled);
    EXPECT_FALSE(h.notch->enabled);
    h.app->perform(ShortcutAction::toggleNotch);
    h.settle();
    EXPECT_TRUE(h.app->settings().snapshot().notchEnabled);
    EXPECT_FALSE(h.notch->enabled); // the filter still holds it back
}

// Covers both states of the alert shortcuts: with no takeover on screen the use is recorded but no
// meeting is marked, and with one on screen the shortcut answers it.
TEST(AppCoordinatorActionTest, AlertShortcutsAnswerTheVisibleTakeover) {
    AppHarness h({meetingIn(QStringLiteral("m"), 120)});
    h.start();
    h.app->perform(ShortcutAction::dismissCurrentAlert);
    EXPECT_EQ(h.usage.events(), QStringList{QStringLiteral("alert_dismissed")});
    // Nothing was on screen, so the dismissal must not be stored against the coming meeting, or
    // its takeover would never appear below.
    EXPECT_TRUE(h.app->alerts().settings().dismissedEventIDs.isEmpty());

    // The meeting starts at 120, so about 59 seconds are left, and the takeover must be up by
    // then.
    h.advance(61);
    ASSERT_TRUE(h.overlay->isVisible());
    h.usage.clear();
    h.app->perform(ShortcutAction::snoozeCurrentAlert);

    EXPECT_FALSE(h.overlay->isVisible());
    EXPECT_EQ(h.usage.count(UsageEvent::alertSnoozed), 2); // the shortcut's and the overlay's
    EXPECT_TRUE(h.app->alerts().settings().snoozedUntil.contains(QStringLiteral("m")));
}

TEST(AppCoordinatorActionTest, WindowAndKeepAwakeShortcutsGoToTheNotchsModules) {
    AppHarness h;
    h.start();
    // Drops the calls made during the start, since the list is compared as a whole below.
    h.calls.clear();

    // Relies on the order of the enum: the first six actions are skipped and the rest must be the
    // six window actions, left to center. An action added before or after them shifts this range
    // and breaks the expected list.
    for (const ShortcutAction action : std::span(allCases<ShortcutAction>()).subspan(6)) {
        h.app->perform(action);
    }
    h.app->perform(ShortcutAction::toggleAwake);

    EXPECT_EQ(h.calls, (QStringList{QStringLiteral("window left"), QStringLiteral("window right"),
                                    QStringLiteral("window top"), QStringLiteral("window bottom"),
                                    QStringLiteral("window full"), QStringLiteral("window center"),
                                    QStringLiteral("notch.toggleAwake")}));
    // The six window actions count and toggleAwake does not, though it goes through the same
    // notch.
    EXPECT_EQ(h.usage.count(UsageEvent::windowTiledByShortcut), 6);
}

// Every action resolves by its name, with the parameter it takes: the global shortcuts' by the
// names stored desktop shortcuts run, and every debug hook.
TEST(AppCoordinatorActionTest, EveryActionResolvesByNameWithItsParameterType) {
    AppHarness h;
    // Creates the notch ahead of the start, so that it can be given a module; the name
    // notchModule.awake below exists only because of that module.
    h.make();
    h.notch->modules = {{QStringLiteral("awake"), true}};
    h.start();
    const ActionDispatcher& actions = h.app->actions();
    for (const ShortcutAction action : allCases<ShortcutAction>()) {
        const QString name = rawText(action);
        const auto described = actions.describeAction(name);
        ASSERT_TRUE(described.has_value()) << name.toStdString();
        // An empty type means the action takes no parameter, which a desktop shortcut that runs it
        // by name depends on.
        EXPECT_TRUE(described->parameterType.isEmpty()) << name.toStdString();
    }
    // The second text is the parameter's type: "b" is a bool, "s" a string, "as" a list of
    // strings, and an empty one means no parameter.
    const std::pair<const char*, const char*> hooks[] = {
        {"openSettings", ""}, {"forceDelete", "as"},      {"debugOverlay", ""},
        {"menuBar", "b"},     {"tabDiagnostic", "s"},     {"openPanel", ""},
        {"visibleTexts", ""}, {"fileShelf", "as"},        {"systemDemo", ""},
        {"notch", "s"},       {"notchModule.awake", "b"},
    };
    for (const auto& [name, parameterType] : hooks) {
        const auto described = actions.describeAction(QString::fromLatin1(name));
        ASSERT_TRUE(described.has_value()) << name;
        EXPECT_EQ(described->parameterType, QLatin1StringView(parameterType)) << name;
    }
    // Each name once.
    const QStringList names = actions.actionNames();
    // The set drops duplicates, so equal sizes mean that no name is listed twice. With a repeated
    // name it would be unclear which action a call runs.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join(QLatin1Char(' ')).toStdString();
}

// The start variables: each set variable asks for its action, its text read as the action's
// parameter; a text the action does not take is refused with a reason.
TEST(AppCoordinatorActionTest, TheStartVariablesReadTheirTextAsTheirActionsParameter) {
    // What a variable should ask for. An empty parameter means the action takes none, which
    // differs from an empty list or an empty string.
    struct Call {
        QString action;
        std::optional<QVariant> parameter;
        TimeInterval delay;
        bool needsStatusItem;
    };
    // A case without a call is a variable that no action knows; it must be passed over, not
    // refused.
    struct Case {
        const char* variable;
        QByteArray value;
        std::optional<Call> call;
        // A fragment of the refusal, for a text the action does not take.
        const char* refusal = nullptr;
    };
    const QStringList none;
    // Lists are split at "::", and the single colon left at the end of "/tmp/y.txt:" is dropped,
    // so that case gives two clean paths. The value "1" asks for the action with nothing named: an
    // empty list for forceDelete, an empty string for tabDiagnostic. For the menu bar only
    // "collapsed" reads as true; "yes" still runs the action, but with false.
    const Case cases[] = {
        {"ORVEL_DEBUG_FORCEDELETE", "1", Call{"forceDelete", QVariant(none), 1, true}},
        {"ORVEL_DEBUG_FORCEDELETE", "/tmp/a::/tmp/b",
         Call{"forceDelete", QVariant(QStringList{"/tmp/a", "/tmp/b"}), 1, true}},
        {"ORVEL_DEBUG_OVERLAY", "", Call{"debugOverlay", std::nullopt, 0, true}},
        {"ORVEL_DEBUG_MENUBAR", "collapsed", Call{"menuBar", QVariant(true), 1, true}},
        {"ORVEL_DEBUG_MENUBAR", "yes", Call{"menuBar", QVariant(false), 1, true}},
        {"ORVEL_DEBUG_TAB", "1", Call{"tabDiagnostic", QVariant(QString()), 0, true}},
        {"ORVEL_DEBUG_TAB", "org.example.Browser",
         Call{"tabDiagnostic", QVariant(QStringLiteral("org.example.Browser")), 0, true}},
        {"ORVEL_DEBUG_PANEL", "", Call{"openPanel", std::nullopt, 1, true}},
        {"ORVEL_DEBUG_SHELF", "/tmp/x.txt::/tmp/y.txt:",
         Call{"fileShelf", QVariant(QStringList{"/tmp/x.txt", "/tmp/y.txt"}), 0, false}},
        // The notch's words go to the action as they stand; the notch checks them.
        {"ORVEL_DEBUG_NOTCH", "tools", Call{"notch", QVariant(QStringLiteral("tools")), 0, false}},
        {"ORVEL_DEBUG_NOTCH", "focus:clipboard",
         Call{"notch", QVariant(QStringLiteral("focus:clipboard")), 0, false}},
        // The monitor's figures for the exact lower-case word only.
        {"ORVEL_DEBUG_SYSTEM", "demo", Call{"systemDemo", std::nullopt, 0, false}},
        {"ORVEL_DEBUG_SYSTEM", "Demo", Call{"systemDemo", std::nullopt, 0, false}, "\"demo\""},
        {"ORVEL_DEBUG_SYSTEM", "demo ", Call{"systemDemo", std::nullopt, 0, false}, "\"demo\""},
        {"ORVEL_DEBUG_SYSTEM", "", Call{"systemDemo", std::nullopt, 0, false}, "\"demo\""},
        {"ORVEL_DEBUG_UNKNOWN", "1", std::nullopt},
    };
    AppHarness h;
    h.start();
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.variable) + "=" + each.value.toStdString());
        const auto calls =
            h.app->actions().startCalls([&](const char* name) -> std::optional<QByteArray> {
                // Answers for one variable alone, as if no other were set, so each case yields one
                // call or none. An empty value still counts as set: ORVEL_DEBUG_OVERLAY with no
                // text asks for its action.
                return QByteArray(name) == each.variable ? std::optional(each.value) : std::nullopt;
            });
        ASSERT_EQ(calls.size(), each.call ? 1u : 0u);
        if (!each.call) {
            continue;
        }
        // These hold for refused texts too: the call keeps its variable and action, and only its
        // parameter carries the error, so the log can name both.
        EXPECT_EQ(calls[0].variable, QLatin1StringView(each.variable));
        EXPECT_EQ(calls[0].action, each.call->action);
        EXPECT_EQ(calls[0].delay, each.call->delay);
        EXPECT_EQ(calls[0].needsStatusItem, each.call->needsStatusItem);
        if (each.refusal != nullptr) {
            ASSERT_FALSE(calls[0].parameter.has_value());
            EXPECT_TRUE(calls[0].parameter.error().contains(QLatin1StringView(each.refusal)))
                << calls[0].parameter.error().toStdString();
            continue;
        }
        ASSERT_TRUE(calls[0].parameter.has_value()) << calls[0].parameter.error().toStdString();
        // The parameter is an optional inside an expected: an error for a refused text, an empty
        // optional for an action without a parameter, and otherwise the value read.
        EXPECT_EQ(*calls[0].parameter, each.call->parameter);
    }
}

// A start variable whose text its action does not take, or whose action refuses to run, says so
// in the log, naming the variable; nothing runs.
TEST(AppCoordinatorActionTest, ARefusedStartVariableIsLoggedAndRunsNothing) {
    // Declared before the harness, so it is capturing when the application starts and outlives it.
    testsupport::LogCapture log;
    AppHarness h;
    // The two variables fail at different points. "Demo" is refused while its text is read,
    // whereas "tools" is a valid text for the notch action, which refuses only when it runs. Both
    // must end up in the log.
    h.variables.insert("ORVEL_DEBUG_SYSTEM", "Demo");
    // This notch has no debug hooks of its own.
    h.variables.insert("ORVEL_DEBUG_NOTCH", "tools");
    h.start();
    h.advance(2);

    EXPECT_EQ(log.count(QStringLiteral("ORVEL_DEBUG_SYSTEM (systemDemo): takes only \"demo\"")), 1)
        << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.count(QStringLiteral("ORVEL_DEBUG_NOTCH (notch): no notch")), 1);
}

// Goes through the dispatcher by name, as an outside caller would, instead of through perform().
// It checks the effect of each action, the state the dispatcher reads back, and the kind of
// failure for calls it turns down.
TEST(AppCoordinatorActionTest, NamedActionsRunTheirTargetsAndReportTheirState) {
    AppHarness h;
    h.make();
    h.notch->modules = {{QStringLiteral("awake"), true}, {QStringLiteral("timer"), false}};
    h.start();
    ActionDispatcher& actions = h.app->actions();
    const QStringList names = actions.actionNames();
    for (const char* name :
         {"toggleNotch", "toggleAwake", "forceDelete", "notchModule.awake", "notchModule.timer"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    }

    // The shortcut's switch, and its state read back.
    EXPECT_EQ(actions.describeAction(QStringLiteral("toggleNotch"))->state, QVariant(true));
    ASSERT_TRUE(actions.activateAction(QStringLiteral("toggleNotch"), std::nullopt));
    EXPECT_FALSE(h.app->settings().snapshot().notchEnabled);
    EXPECT_EQ(actions.describeAction(QStringLiteral("toggleNotch"))->state, QVariant(false));
    // A module's switch goes into the settings, as the settings window puts it, and reaches the
    // module with the next settings pass; a missing value toggles.
    const QString timer = QStringLiteral("notchModule.timer");
    EXPECT_EQ(actions.describeAction(timer)->parameterType, QStringLiteral("b"));
    ASSERT_TRUE(actions.activateAction(timer, QVariant(true)));
    // The setting is stored at once, but the state reported by the action is the module's own, so
    // it is read only after the settings pass below.
    EXPECT_EQ(h.app->settings().snapshot().moduleOverrides.value(QStringLiteral("timer")), true);
    h.advance(0);
    EXPECT_EQ(actions.describeAction(timer)->state, QVariant(true));
    // Without a value the switch turns over what it has: the timer was set to true above, so it
    // ends up false.
    ASSERT_TRUE(actions.activateAction(timer, std::nullopt));
    h.advance(0);
    EXPECT_EQ(actions.describeAction(timer)->state, QVariant(false));
    // Force delete at once, without the start-up hook's wait.
    ASSERT_TRUE(actions.activateAction(QStringLiteral("forceDelete"),
                                       QVariant(QStringList{QStringLiteral("/tmp/a")})));
    EXPECT_EQ(h.calls.filter(QStringLiteral("forceDelete")),
              QStringList{QStringLiteral("forceDelete [/tmp/a]")});

    using Kind = ApplicationActions::Failure::Kind;
    struct Refused {
        const char* what;
        QString name;
        std::optional<QVariant> parameter;
        Kind kind;
    };
    // The kinds tell the caller what went wrong. forceDelete needs its list, unlike the module
    // switches, where a missing value toggles. The notch gets a parameter of the right type here,
    // so its failure is unavailable and not invalidParameter.
    const Refused refusals[] = {
        {"unknown", QStringLiteral("launchRockets"), std::nullopt, Kind::unknownAction},
        {"parameter missing", QStringLiteral("forceDelete"), std::nullopt, Kind::invalidParameter},
        {"another type", QStringLiteral("forceDelete"), QVariant(QStringLiteral("/tmp/a")),
         Kind::invalidParameter},
        {"not taken", QStringLiteral("toggleAwake"), QVariant(true), Kind::invalidParameter},
        {"no notch of its own", QStringLiteral("notch"), QVariant(QStringLiteral("tools")),
         Kind::unavailable},
    };
    for (const Refused& each : refusals) {
        const auto ran = actions.activateAction(each.name, each.parameter);
        ASSERT_FALSE(ran.has_value()) << each.what;
        EXPECT_EQ(ran.error().kind, each.kind) << each.what;
    }
    // toggleAwake was given a parameter it does not take. The call must fail as a whole, not run
    // with the parameter ignored.
    EXPECT_EQ(h.count(QStringLiteral("notch.toggleAwake")), 0) << "a refused call runs nothing";
}

TEST(AppCoordinatorActionTest, TheForceDeleteHookOpensTheGivenItemsAfterASecond) {
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArrayLiteral("/tmp/a::/tmp/b"), QStringLiteral("forceDelete [/tmp/a,/tmp/b]")},
        {QByteArrayLiteral("1"), QStringLiteral("forceDelete []")},
    };
    // Each value needs its own harness, because the variable has to be set before the start.
    for (const auto& [value, expected] : cases) {
        AppHarness h;
        h.variables.insert("ORVEL_DEBUG_FORCEDELETE", value);
        h.start();
        // The action is due one second after the start: 0.9 is just short of it, and the 0.2 added
        // below brings the clock to 1.1, just past it.
        h.advance(0.9);
        EXPECT_TRUE(h.calls.filter(QStringLiteral("forceDelete")).isEmpty());
        h.advance(0.2);
        EXPECT_EQ(h.calls.filter(QStringLiteral("forceDelete")), QStringList{expected});
    }
}

// The waits the start variables and their actions begin end with the application: nothing of
// it runs after it has gone.
TEST(AppCoordinatorActionTest, TheActionsWaitsEndWithTheApplication) {
    AppHarness h;
    h.variables.insert("ORVEL_DEBUG_FORCEDELETE", "1");
    h.variables.insert("ORVEL_DEBUG_MENUBAR", "collapsed");
    // With an empty calendar it looks again every quarter second.
    h.variables.insert("ORVEL_DEBUG_OVERLAY", "");
    h.start();
    // Stops halfway through the one-second waits of forceDelete and the menu bar, while the
    // overlay hook is still looking for a meeting, so all three are pending when the application
    // goes.
    h.advance(0.5);
    h.calls.clear();

    // Only the application is destroyed; the harness and its clock live on. Advancing by five
    // seconds passes the due time of each wait, so a wait that was not cancelled would run against
    // a destroyed object.
    h.app.reset();
    h.advance(5);

    EXPECT_TRUE(h.calls.filter(QStringLiteral("forceDelete")).isEmpty());
    EXPECT_TRUE(h.calls.filter(QStringLiteral("menubar")).isEmpty());
}

// The three variables set here belong to actions marked as needing the status item. The hooks for
// the shelf, the notch and the system figures carry no such mark and are not covered.
TEST(AppCoordinatorActionTest, WithoutTheStatusItemNoDebugHookRuns) {
    AppHarness h({}, CalendarAuthorization::fullAccess, hidingTheStatusItem());
    h.variables.insert("ORVEL_DEBUG_FORCEDELETE", "1");
    h.variables.insert("ORVEL_DEBUG_OVERLAY", "");
    h.variables.insert("ORVEL_DEBUG_TAB", "1");
    h.start();

    h.advance(5);

    EXPECT_TRUE(h.calls.filter(QStringLiteral("forceDelete")).isEmpty());
    EXPECT_TRUE(h.overlay->shown.isEmpty());
    EXPECT_TRUE(h.debugLines.isEmpty());
}

TEST(AppCoordinatorActionTest, TheOverlayHookShowsTheSampleMeetingWhenTheCalendarIsEmpty) {
    AppHarness h;
    h.variables.insert("ORVEL_DEBUG_OVERLAY", "");
    h.start();

    // The hook looks every quarter second and gives up on the calendar after twelve waits, 12 ×
    // 0.25 = 3 seconds. At 2.9 it is still looking, and at 3.1 the sample is shown.
    h.advance(2.9);
    EXPECT_TRUE(h.overlay->shown.isEmpty());
    h.advance(0.2);

    ASSERT_EQ(h.overlay->shown.size(), 1);
    const OverlayContent& content = h.overlay->shown.first().content;
    EXPECT_EQ(content.eventID, QStringLiteral("orvel.debug"));
    // Shown after the twelfth quarter-second wait, starting 90 s later.
    EXPECT_NEAR(content.start.secondsSinceReference,
                (ModelHarness::referenceStart + 3 + 90).secondsSinceReference, 0.001);
    EXPECT_EQ(content.joinableLinks.size(), 1);
    // Answering the sample only closes the overlay: its made-up link is not opened and no usage is
    // recorded, so a debug run does not distort the figures.
    h.overlay->answer(OverlayAction::join(content.joinableLinks.first()));
    EXPECT_FALSE(h.overlay->isVisible());
    EXPECT_TRUE(h.workspace->openedURLs().isEmpty());
    EXPECT_TRUE(h.usage.events().isEmpty());
}

TEST(AppCoordinatorActionTest, TheOverlayHookShowsTheNextMeetingAsSoonAsThereIsOne) {
    AppHarness h({meetingIn(QStringLiteral("m"), 600), meetingIn(QStringLiteral("n"), 1200)});
    h.variables.insert("ORVEL_DEBUG_OVERLAY", "1");
    h.start();
    // The hook looks before the calendar is read, then again a quarter second later.
    h.advance(0.25);

    ASSERT_EQ(h.overlay->shown.size(), 1);
    // The nearer meeting is shown, and the later one fills the overlay's up-next part, which is
    // why the calendar holds two.
    EXPECT_EQ(h.overlay->shown.first().content.eventID, QStringLiteral("m"));
    EXPECT_TRUE(h.overlay->shown.first().content.upNext.has_value());
}

TEST(AppCoordinatorActionTest, TheMenuBarHookSwitchesTheSeparatorOnAndCollapsesOnlyWhenAsked) {
    // The separator and the dump come with either value; only the collapse depends on the text.
    for (const QByteArray& value : {QByteArrayLiteral("collapsed"), QByteArrayLiteral("yes")}) {
        AppHarness h;
        h.variables.insert("ORVEL_DEBUG_MENUBAR", value);
        h.start();
        h.calls.clear();

        // The hook acts at one second. The dump follows later: it is absent at 1.1 + 1.8 = 2.9 and
        // present at 3.1, so it comes about two seconds after the action and shows the bar once
        // the change has had time to settle.
        h.advance(1.1);
        EXPECT_TRUE(h.notch->separator);
        EXPECT_EQ(h.count(QStringLiteral("menubar.collapse")), value == "collapsed" ? 1 : 0);
        h.advance(1.8);
        EXPECT_EQ(h.count(QStringLiteral("menubar.dump")), 0);
        h.advance(0.2);
        EXPECT_EQ(h.count(QStringLiteral("menubar.dump")), 1);
    }
}

TEST(AppCoordinatorActionTest, TheTabHookWritesOneLinePerOutcome) {
    struct Case {
        QByteArray value;
        QStringList lines;
    };
    // One case for each outcome: no default browser found, a browser that cannot be scripted, a
    // tab that is read, and a tab that cannot be read. The first two end with a single line, as no
    // query is begun; the others write one line before the query and one after it.
    const Case cases[] = {
        {"1", {QStringLiteral("[sekme] varsayılan tarayıcı bulunamadı\n")}},
        {"org.example.Plain", {QStringLiteral("[sekme] org.example.Plain betiklenemiyor\n")}},
        {"firefox",
         {QStringLiteral("[sekme] firefox sorgulanıyor…\n"),
          QStringLiteral("[sekme] firefox → meet.google.com\n")}},
        {"chromium",
         {QStringLiteral("[sekme] chromium sorgulanıyor…\n"),
          QStringLiteral("[sekme] chromium → okunamadı\n")}},
    };
    for (const Case& c : cases) {
        AppHarness h;
        // Only firefox has a front tab here, so chromium is asked but gives nothing back, which
        // produces the unreadable outcome.
        h.meetingEffects->setFrontTab(QStringLiteral("firefox"), QUrl(testsupport::meetLink()));
        h.make();
        h.variables.insert("ORVEL_DEBUG_TAB", c.value);
        h.start();

        // The lines may be written from another thread, so the test polls until enough have
        // arrived. The lock is taken anew for each look, since holding it throughout would keep
        // the writer from adding a line.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const std::lock_guard lock(h.debugLinesMutex);
                return h.debugLines.size() >= c.lines.size();
            },
            5000));
        const std::lock_guard lock(h.debugLinesMutex);
        QStringList lines;
        for (const QByteArray& line : h.debugLines) {
            lines.append(QString::fromUtf8(line));
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(AppCoordinatorActionTest, VisibleTextsListWhatTheShownWindowsDrawAndWhere) {
    AppHarness h;
    h.start();
    QWidget window;
    // Views without an object name of their own are listed under the window's name, as the label
    // and the button are below.
    window.setObjectName(QStringLiteral("pencere"));
    window.setGeometry(100, 50, 300, 200);
    auto* label = new QLabel(QStringLiteral("Merhaba"), &window);
    label->setGeometry(10, 20, 80, 16);
    // A named view without a text, and a text inside it that takes its name.
    auto* band = new QWidget(&window);
    band->setObjectName(QStringLiteral("band.timer"));
    band->setGeometry(10, 60, 100, 30);
    auto* chip = new QLabel(QStringLiteral("5 dk"), band);
    chip->setGeometry(0, 0, 40, 16);
    // What assistive technologies read comes first.
    auto* button = new QWidget(&window);
    button->setAccessibleName(QStringLiteral("Kapat"));
    button->setGeometry(200, 10, 20, 20);
    auto* hidden = new QLabel(QStringLiteral("Gizli"), &window);
    // Hidden explicitly, so it stays hidden when the window is shown; otherwise showing the window
    // would show this child too.
    hidden->hide();
    window.show();

    // Builds the expected line: name, global x and y, width, height and text, separated by tabs.
    // The position is asked of the widget after the window is shown, because the platform need not
    // place the window where setGeometry put it.
    const auto entry = [](QWidget* widget, const QString& name, const QString& text) {
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        return QStringList{name,
                           QString::number(origin.x()),
                           QString::number(origin.y()),
                           QString::number(widget->width()),
                           QString::number(widget->height()),
                           text}
            .join(QLatin1Char('\t'));
    };
    // Reads the state anew at each call, so the check after the window is hidden does not see an
    // old list.
    const auto texts = [&] {
        return h.app->actions()
            .describeAction(QStringLiteral("visibleTexts"))
            ->state->toStringList();
    };
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(entry(label, QStringLiteral("pencere"), QStringLiteral("Merhaba"))))
        << shown.join(QLatin1Char('\n')).toStdString();
    // A named view is listed even without a text; its line then ends in an empty last field.
    EXPECT_TRUE(shown.contains(entry(band, QStringLiteral("band.timer"), QString())));
    EXPECT_TRUE(shown.contains(entry(chip, QStringLiteral("band.timer"), QStringLiteral("5 dk"))));
    EXPECT_TRUE(shown.contains(entry(button, QStringLiteral("pencere"), QStringLiteral("Kapat"))));
    EXPECT_TRUE(shown.filter(QStringLiteral("Gizli")).isEmpty());

    window.hide();
    EXPECT_TRUE(texts().filter(QStringLiteral("pencere")).isEmpty());
}

TEST(AppCoordinatorActionTest, ThePanelHookOpensThePanelAfterASecond) {
    AppHarness h;
    h.variables.insert("ORVEL_DEBUG_PANEL", "");
    h.start();

    EXPECT_FALSE(h.app->statusItem()->isPanelShown());
    h.advance(1.1);
    EXPECT_TRUE(h.app->statusItem()->isPanelShown());
}

TEST(AppCoordinatorActionTest, TheSettingsWindowGetsEverythingItLists) {
    AppHarness h;
    h.make();
    h.notch->descriptors = {
        ModuleDescriptor{QStringLiteral("awake"), QStringLiteral("Uyanık"), true, std::nullopt}};
    FixedUpdater updater;
    h.app->setUpdater(&updater);
    h.start();
    // This binding is refused in the harness with the text "kullanımda" (in use), which gives the
    // window a failure to list.
    QMap<QString, ShortcutBinding> bindings{{QStringLiteral("toggleAwake"), ShortcutBinding{0, 0}}};
    h.write(&Settings::shortcuts, bindings);

    const SettingsWindowContent content = h.app->settingsWindow();

    EXPECT_EQ(content.store, &h.app->settings());
    EXPECT_EQ(content.calendarStore, &h.app->calendarStore());
    EXPECT_EQ(content.modules, h.notch->descriptors);
    // The six general actions and the six window actions, in the order of the enum; the first and
    // last entries below pin that order.
    ASSERT_EQ(content.shortcutActions.size(), 12);
    EXPECT_EQ(content.shortcutActions.first(),
              (std::pair{QStringLiteral("joinNextMeeting"),
                         QStringLiteral("Sıradaki toplantıya katıl")}));
    EXPECT_EQ(content.shortcutActions.last().first, QStringLiteral("windowCenter"));
    EXPECT_EQ(content.shortcutFailures, (QHash<QString, QString>{{QStringLiteral("toggleAwake"),
                                                                  QStringLiteral("kullanımda")}}));
    EXPECT_EQ(content.updater, &updater);

    // A binding refused after the window opened reaches it without reopening.
    ASSERT_TRUE(content.followShortcutFailures);
    // A plain QObject plays the part of the window that follows the failures.
    QObject window;
    QList<QHash<QString, QString>> followed;
    content.followShortcutFailures(
        &window, [&](const QHash<QString, QString>& failures) { followed.append(failures); });
    // The setting is written as a whole map, so the earlier binding is kept in it and stays
    // refused.
    bindings.insert(QStringLiteral("togglePanel"), ShortcutBinding{0, 0});
    h.write(&Settings::shortcuts, bindings);
    ASSERT_FALSE(followed.isEmpty());
    // Each report carries the full set of failures, not just the new one, so the window can
    // replace what it shows. Only the last report is checked, as the number of reports is not
    // fixed.
    EXPECT_EQ(followed.last(), (QHash<QString, QString>{
                                   {QStringLiteral("toggleAwake"), QStringLiteral("kullanımda")},
                                   {QStringLiteral("togglePanel"), QStringLiteral("kullanımda")}}));

    h.usage.clear();
    h.app->openSettings();
    EXPECT_EQ(h.usage.events(), QStringList{QStringLiteral("settings_opened")});
    bool granted = false;
    content.onRequestCalendarAccess([&](bool answer) { granted = answer; });
    // The answer comes through a callback, so granted is read only after the pending work has run.
    h.settle();
    EXPECT_TRUE(granted);
    EXPECT_EQ(h.usage.count(UsageEvent::calendarPermissionGranted), 1);
}

TEST(AppCoordinatorActionTest, FinishingTheOnboardingRecordsItBeforeCallingBack) {
    AppHarness h;
    h.start();
    ASSERT_TRUE(h.app->needsOnboarding());
    // Records the stored flag at the moment of the callback. Reading the settings after onFinish()
    // would also pass if the flag were written too late.
    bool storedWhenCalled = false;
    const OnboardingContent content = h.app->onboardingView(
        [](std::function<void(bool)> done) { done(true); },
        [&] { storedWhenCalled = h.app->settings().snapshot().hasCompletedOnboarding; });

    content.onFinish();

    EXPECT_TRUE(storedWhenCalled);
    EXPECT_FALSE(h.app->needsOnboarding());
}

TEST(AppCoordinatorActionTest, AQuickMeetingNeedsAWritableSource) {
    AppHarness h;
    h.start();
    const auto before = h.app->calendarStore().snapshot();
    // The outer optional tells whether the callback ran at all, the inner expected what it
    // answered, so a missing answer is not mistaken for a refused one.
    std::optional<std::expected<QString, CalendarWriteError>> result;

    h.app->createQuickMeeting(
        QStringLiteral("Hızlı"), 15,
        [&](std::expected<QString, CalendarWriteError> answer) { result = std::move(answer); });
    h.settle();

    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error(), CalendarWriteError::provider(
                                   QStringLiteral("Bu takvim kaynağı yazmayı desteklemiyor.")));
    // The refused meeting must leave no trace in the store, not even a provisional entry.
    EXPECT_EQ(h.app->calendarStore().snapshot(), before);
}

TEST(AppCoordinatorActionTest, TheSampleMeetingHasOneLinkAndFourAttendees) {
    // The sample is built from the time passed in alone, so a fixed instant makes its dates exact
    // and no harness is needed.
    const Date now(800'000'000);
    const MeetingEvent sample = AppCoordinator::debugSampleEvent(now);

    EXPECT_EQ(sample.id, QStringLiteral("orvel.debug"));
    EXPECT_EQ(sample.title, QStringLiteral("Örnek Toplantı"));
    EXPECT_EQ(sample.start, now + 90);
    // The end counts from now and not from the start, so the sample lasts 1800 - 90 = 1710
    // seconds.
    EXPECT_EQ(sample.end, now + 1800);
    // Uses the same detection as real meetings. A second link found in the sample would give the
    // overlay two to choose from.
    EXPECT_EQ(detectLinks(sample).size(), 1);
    ASSERT_EQ(sample.attendees.size(), 4);
    EXPECT_TRUE(sample.attendees.first().isOrganizer);
    // The organizer's name is given both on the event and in the attendee list, and the two must
    // agree.
    EXPECT_EQ(sample.organizerName, sample.attendees.first().name);
    EXPECT_TRUE(sample.attendees.last().isCurrentUser);
    EXPECT_EQ(sample.attendees[2].status, ParticipantStatus::tentative);
}

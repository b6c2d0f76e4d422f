#include "AppHarness.h"
#include "UITestSupport.h"

#include "CalendarKit/CalendarStore.h"
#include "MeetingControl/MeetingController.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/ActionDispatcher.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "Presence/PresenceMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel;
using testsupport::AppHarness;
using testsupport::ModelHarness;

namespace {

const QString appLog = QStringLiteral("com.qelvoran.Orvel.app");

QStringList leftOutLines(const testsupport::LogCapture& log) {
    QStringList lines;
    for (const auto& entry : log.entries()) {
        if (entry.message.contains(QStringLiteral("başlatılamadı"))) {
            EXPECT_EQ(entry.type, QtWarningMsg) << entry.message.toStdString();
            lines.append(entry.message);
        }
    }
    return lines;
}

// Wraps one factory so that it records what it was given before it builds.
struct SeenContext {
    QString subsystem;
    SettingsStore* settings;
    CalendarStore* calendarStore;
    MeetingModel* model;
    PresenceMonitor* presence;
    Scheduler* scheduler;
    UserDefaults* standardDefaults;
    std::int64_t storedUpcomingLimit;
    bool hasSharedKeepAwake;
    bool hasSharedMetrics;
    MeetingController* meetingController;
};

template <typename Subsystem>
void recordContext(SubsystemFactory<Subsystem>& factory, const char* name,
                   QList<SeenContext>& seen) {
    factory = [inner = factory, name, &seen](SubsystemContext& context) {
        seen.append({QString::fromLatin1(name), &context.settings, &context.calendarStore,
                     &context.model, &context.presence, &context.scheduler,
                     &context.standardDefaults, context.settings.snapshot().upcomingLimit,
                     context.keepAwake != nullptr, context.metrics != nullptr,
                     context.meetingController.get()});
        return inner(context);
    };
}

} // namespace

TEST(AppCoordinatorSubsystemTest, EachFactoryRunsInTurnWithTheBuiltServices) {
    AppHarness h;
    Settings stored;
    stored.upcomingLimit = 3;
    SettingsCodec::write(stored, h.defaults);
    QList<SeenContext> seen;
    h.customize = [&](AppCoordinator::Environment& environment) {
        SubsystemFactories& factories = environment.subsystems;
        recordContext(factories.forceDelete, "forceDelete", seen);
        recordContext(factories.shortcuts, "shortcuts", seen);
        recordContext(factories.notch, "notch", seen);
        recordContext(factories.automation, "automation", seen);
        recordContext(factories.keepAwake, "keepAwake", seen);
        recordContext(factories.systemStatusItem, "systemStatusItem", seen);
        recordContext(factories.settingsWindow, "settingsWindow", seen);
    };

    AppCoordinator& app = h.make();

    QStringList order;
    for (const SeenContext& context : seen) {
        order.append(context.subsystem);
        SCOPED_TRACE(context.subsystem.toStdString());
        EXPECT_EQ(context.settings, &app.settings());
        EXPECT_EQ(context.calendarStore, &app.calendarStore());
        EXPECT_EQ(context.model, &app.model());
        EXPECT_EQ(context.presence, &app.alerts().presence());
        EXPECT_EQ(context.scheduler, &h.scheduler);
        EXPECT_EQ(context.standardDefaults, &h.defaults);
        // The settings store had read the stored settings when the factory ran.
        EXPECT_EQ(context.storedUpcomingLimit, 3);
        // The keep-awake controller and the metrics store (which the notch's modules and the
        // metrics tray item share) exist before the first subsystem.
        EXPECT_TRUE(context.hasSharedKeepAwake);
        EXPECT_TRUE(context.hasSharedMetrics);
        // The one meeting controller, the same the takeover reads.
        ASSERT_NE(context.meetingController, nullptr);
        EXPECT_EQ(context.meetingController, app.meetingControls().controller().get());
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("forceDelete"), QStringLiteral("shortcuts"),
                                  QStringLiteral("notch"), QStringLiteral("automation"),
                                  QStringLiteral("keepAwake"), QStringLiteral("systemStatusItem"),
                                  QStringLiteral("settingsWindow")}));
}

struct LeftOutCase {
    const char* name;
    std::function<void(SubsystemFactories&)> leaveOut;
    // How the log names the subsystem, and the prefixes of its recorded calls.
    QString logName;
    QStringList callPrefixes;
};

void PrintTo(const LeftOutCase& c, std::ostream* out) {
    *out << c.name;
}

class AppSubsystemLeftOutTest : public ::testing::TestWithParam<LeftOutCase> {};

// A factory that cannot build its subsystem answers null.
template <typename Subsystem> SubsystemFactory<Subsystem> cannotStart() {
    return [](SubsystemContext&) { return std::unique_ptr<Subsystem>(); };
}

TEST_P(AppSubsystemLeftOutTest, TheOthersStartAndStopAndOneLineSaysSo) {
    const LeftOutCase& c = GetParam();
    AppHarness h({ModelHarness::meeting(QStringLiteral("m"), QStringLiteral("Toplantı"),
                                        ModelHarness::referenceStart + 1800, 1800,
                                        testsupport::meetLink())});
    h.customize = [&](AppCoordinator::Environment& environment) {
        c.leaveOut(environment.subsystems);
    };
    testsupport::LogCapture log(appLog);

    h.make();
    h.calls.clear();
    h.start();
    h.app->perform(ShortcutAction::toggleAwake);
    h.app->perform(ShortcutAction::windowCenter);
    h.app->openSettings();
    h.app->stop();

    EXPECT_EQ(leftOutLines(log),
              QStringList{c.logName + QStringLiteral(" başlatılamadı: onsuz devam ediliyor")});
    EXPECT_TRUE(h.app->hasStartedServices());
    EXPECT_EQ(h.app->calendarStore().snapshot().events.size(), 1);
    EXPECT_EQ(h.app->statusItem(), nullptr);
    EXPECT_FALSE(h.app->alerts().presence().isStarted());
    const QStringList lifecycle{
        QStringLiteral("shortcuts.start"),   QStringLiteral("automation.start"),
        QStringLiteral("awake.start"),       QStringLiteral("notch.start"),
        QStringLiteral("notch.toggleAwake"), QStringLiteral("window center"),
        QStringLiteral("settingsWindow"),    QStringLiteral("automation.stop"),
        QStringLiteral("awake.stop"),        QStringLiteral("shortcuts.stop"),
        QStringLiteral("notch.stop"),        QStringLiteral("systemItem.remove")};
    QStringList expected;
    for (const QString& call : lifecycle) {
        if (std::ranges::none_of(c.callPrefixes,
                                 [&](const QString& prefix) { return call.startsWith(prefix); })) {
            expected.append(call);
        }
    }
    QStringList seen;
    for (const QString& call : h.calls) {
        if (lifecycle.contains(call)) {
            seen.append(call);
        }
    }
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Subsystems, AppSubsystemLeftOutTest,
    ::testing::Values(
        LeftOutCase{"ForceDelete",
                    [](SubsystemFactories& f) { f.forceDelete = cannotStart<ForceDeleteSeam>(); },
                    QStringLiteral("zorla silme"),
                    {QStringLiteral("forceDelete")}},
        LeftOutCase{"Shortcuts",
                    [](SubsystemFactories& f) { f.shortcuts = cannotStart<ShortcutSeam>(); },
                    QStringLiteral("genel kısayollar"),
                    {QStringLiteral("shortcuts.")}},
        LeftOutCase{"Notch",
                    [](SubsystemFactories& f) { f.notch = cannotStart<NotchModules>(); },
                    QStringLiteral("notch"),
                    {QStringLiteral("notch."), QStringLiteral("window")}},
        LeftOutCase{"Automation",
                    [](SubsystemFactories& f) { f.automation = cannotStart<AutomationSeam>(); },
                    QStringLiteral("otomasyon"),
                    {QStringLiteral("automation.")}},
        LeftOutCase{"KeepAwakeTriggers",
                    [](SubsystemFactories& f) { f.keepAwake = cannotStart<KeepAwakeSeam>(); },
                    QStringLiteral("uyanık tutma"),
                    {QStringLiteral("awake.")}},
        LeftOutCase{
            "SystemStatusItem",
            [](SubsystemFactories& f) { f.systemStatusItem = cannotStart<SystemStatusItemSeam>(); },
            QStringLiteral("sistem durumu öğesi"),
            {QStringLiteral("systemItem.")}},
        LeftOutCase{
            "SettingsWindow",
            [](SubsystemFactories& f) { f.settingsWindow = cannotStart<SettingsWindowSeam>(); },
            QStringLiteral("ayarlar penceresi"),
            {QStringLiteral("settingsWindow")}}),
    [](const ::testing::TestParamInfo<LeftOutCase>& info) { return info.param.name; });

TEST(AppCoordinatorSubsystemTest, AnEmptyFactoryTakesTheDefaultWithoutALogLine) {
    AppHarness h;
    h.customize = [](AppCoordinator::Environment& environment) {
        environment.subsystems = SubsystemFactories{};
    };
    testsupport::LogCapture log(appLog);

    h.start();
    h.app->perform(ShortcutAction::windowLeftHalf);
    h.app->stop();

    EXPECT_TRUE(leftOutLines(log).isEmpty());
    EXPECT_TRUE(h.app->hasStartedServices());
    EXPECT_NE(dynamic_cast<NoNotch*>(h.app->notch().host.get()), nullptr);
    EXPECT_NE(dynamic_cast<NoShortcuts*>(&h.app->shortcuts()), nullptr);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("pencere yerleştirme henüz yok")));
}

// The application reaches the notch's modules through the hooks the notch's factory handed it:
// the keep-awake hot key, the window shortcuts, the separator's switch and debug action, and the
// tray item's dashboard. A hook left empty is a module this notch does not have: the application
// does without it, and a placement fails.
TEST(AppCoordinatorSubsystemTest, TheApplicationReachesModulesThroughTheNotchsHooks) {
    const QStringList reached = {QStringLiteral("notch.toggleAwake"),
                                 QStringLiteral("window center"),
                                 QStringLiteral("menubar.collapse"), QStringLiteral("menubar.dump"),
                                 QStringLiteral("notch.dashboard")};
    for (const bool declared : {true, false}) {
        SCOPED_TRACE(declared ? "every hook declared" : "no hook declared");
        AppHarness h;
        h.customize = [&](AppCoordinator::Environment& environment) {
            environment.subsystems.notch = [&](SubsystemContext&) {
                auto host = std::make_shared<testsupport::RecordingNotch>(h.calls);
                h.notch = host.get();
                auto modules = std::make_unique<NotchModules>();
                modules->host = host;
                if (declared) {
                    modules->hooks = testsupport::RecordingNotch::hooks(host);
                }
                return modules;
            };
        };
        testsupport::LogCapture log(appLog);

        h.start();
        h.write(&Settings::menuBarSeparatorEnabled, true);
        h.app->perform(ShortcutAction::toggleAwake);
        const auto placed =
            h.app->actions().activateAction(QStringLiteral("windowCenter"), std::nullopt);
        const auto separator =
            h.app->actions().activateAction(QStringLiteral("menuBar"), QVariant(true));
        ASSERT_TRUE(h.openSystemDashboard);
        h.openSystemDashboard();
        h.advance(2);

        EXPECT_TRUE(leftOutLines(log).isEmpty());
        EXPECT_EQ(h.count(QStringLiteral("notch.start")), 1);
        EXPECT_EQ(placed.has_value(), declared);
        EXPECT_TRUE(separator.has_value());
        EXPECT_EQ(h.notch->separator, declared);
        // Once from the settings, once from the debug action.
        EXPECT_EQ(h.count(QStringLiteral("menubar.separator 1")), declared ? 2 : 0);
        for (const QString& call : reached) {
            EXPECT_EQ(h.count(call), declared ? 1 : 0) << call.toStdString();
        }
        EXPECT_EQ(log.messages().contains(QStringLiteral("pencere yerleştirme henüz yok")),
                  !declared);
        EXPECT_EQ(log.messages().contains(QStringLiteral("tepsi ayırıcısı henüz yok")), !declared);
    }
}

// The meeting controller is the application's, not the notch's: the takeover reads the
// microphone and the output through it whether the notch is built, left out or switched off.
TEST(AppCoordinatorSubsystemTest, TheTakeoverHasMeetingControlsWithoutANotch) {
    struct Case {
        const char* name;
        std::function<void(SubsystemFactories&)> notch;
        bool switchedOff;
    };
    const Case cases[] = {
        {"no notch factory", [](SubsystemFactories& factories) { factories.notch = nullptr; },
         false},
        {"a notch that cannot start",
         [](SubsystemFactories& factories) {
             factories.notch = [](SubsystemContext&) { return std::unique_ptr<NotchModules>(); };
         },
         false},
        {"the notch switched off", [](SubsystemFactories&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h({ModelHarness::meeting(QStringLiteral("m"), QStringLiteral("Toplantı"),
                                            ModelHarness::referenceStart + 120, 1800,
                                            testsupport::meetLink())});
        h.customize = [&](AppCoordinator::Environment& environment) {
            c.notch(environment.subsystems);
        };
        h.meetingEffects->systemMute = true;
        h.meetingEffects->outputLevel = 0.01;
        h.make();
        if (c.switchedOff) {
            h.write(&Settings::notchEnabled, false);
        }
        h.start();
        h.captureDevices.setCameraInUse(true);
        h.advance(10);
        h.write(&Settings::suppressesDuringScreenSharing, false);
        h.advance(60);
        ASSERT_EQ(h.overlay->shown.size(), 1);
        EXPECT_EQ(h.overlay->shown[0].readiness, (OverlayReadiness{false, false, true}));
        EXPECT_EQ(h.app->meetingControls().controller()->muteState(), MuteState::muted);
    }
}

namespace {

// A meeting half an hour after the harness's start, with a link.
MeetingEvent meetingInHalfAnHour() {
    return ModelHarness::meeting(QStringLiteral("m"), QStringLiteral("Toplantı"),
                                 ModelHarness::referenceStart + 1800, 1800,
                                 testsupport::meetLink());
}

// Builds the coordinator and records each calendar snapshot among the calls, which start empty.
AppCoordinator& makeRecordingSnapshots(AppHarness& h) {
    AppCoordinator& app = h.make();
    QObject::connect(&app.calendarStore(), &CalendarStore::snapshotChanged, &app,
                     [&h] { h.calls.append(QStringLiteral("snapshot")); });
    h.calls.clear();
    return app;
}

} // namespace

// The first countdown is not kept waiting for the notch: the notch starts once the model's first
// refresh is in (and the tray shows it), once, and a stop takes it down.
TEST(AppCoordinatorSubsystemTest, TheNotchStartsAfterTheFirstRefreshHasReachedTheTray) {
    AppHarness h({meetingInHalfAnHour()});
    AppCoordinator& app = makeRecordingSnapshots(h);

    app.start([] {});
    EXPECT_FALSE(app.hasStartedNotch()) << "the notch waits for the turn after the refresh";
    h.settle();

    ASSERT_TRUE(app.hasStartedNotch());
    const qsizetype snapshot = h.calls.indexOf(QStringLiteral("snapshot"));
    const qsizetype notchStart = h.calls.indexOf(QStringLiteral("notch.start"));
    ASSERT_GE(snapshot, 0);
    EXPECT_GT(notchStart, snapshot) << h.calls.join(QStringLiteral(", ")).toStdString();
    ASSERT_NE(h.item, nullptr);
    EXPECT_TRUE(h.item->appearance().label.contains(QStringLiteral("Toplantı")))
        << h.item->appearance().label.toStdString();

    // The bound passing later starts nothing a second time.
    h.advance(AppCoordinator::notchStartBound + 1);
    EXPECT_EQ(h.count(QStringLiteral("notch.start")), 1);
    app.stop();
    EXPECT_EQ(h.count(QStringLiteral("notch.stop")), 1);
}

// Nor for the shortcuts, automation and keep-awake triggers (the key grabs are round trips to the
// X server): they start with the notch, just before it, once the first refresh is in. A stop
// before that starts none of them and has none to stop.
TEST(AppCoordinatorSubsystemTest, TheShortcutsAutomationAndTriggersStartAfterTheFirstRefresh) {
    const QStringList subsystems{QStringLiteral("shortcuts.start"),
                                 QStringLiteral("automation.start"), QStringLiteral("awake.start")};
    for (const bool stopsFirst : {false, true}) {
        SCOPED_TRACE(stopsFirst ? "stopped before the first refresh" : "refreshed");
        AppHarness h({meetingInHalfAnHour()});
        AppCoordinator& app = makeRecordingSnapshots(h);

        app.start([] {});
        for (const QString& call : subsystems) {
            EXPECT_EQ(h.count(call), 0) << call.toStdString() << " before the first refresh";
        }
        if (stopsFirst) {
            app.stop();
        }
        h.settle();
        h.advance(AppCoordinator::notchStartBound + 1);

        const QString seen = h.calls.join(QStringLiteral(", "));
        if (stopsFirst) {
            for (const QString& call : subsystems + QStringList{QStringLiteral("shortcuts.stop"),
                                                                QStringLiteral("automation.stop"),
                                                                QStringLiteral("awake.stop")}) {
                EXPECT_EQ(h.count(call), 0) << call.toStdString() << " in " << seen.toStdString();
            }
            continue;
        }
        const qsizetype snapshot = h.calls.indexOf(QStringLiteral("snapshot"));
        ASSERT_GE(snapshot, 0);
        const qsizetype first = h.calls.indexOf(subsystems.front());
        EXPECT_GT(first, snapshot) << seen.toStdString();
        EXPECT_EQ(h.calls.mid(first, 4), subsystems + QStringList{QStringLiteral("notch.start")})
            << seen.toStdString();
        for (const QString& call : subsystems) {
            EXPECT_EQ(h.count(call), 1) << call.toStdString();
        }
        app.stop();
        EXPECT_EQ(h.count(QStringLiteral("shortcuts.stop")), 1);
    }
}

// The notch's start waits for the interface's fonts, asked for once the first refresh is in; the
// first countdown does not. A stop while the fonts are readied leaves the notch unstarted.
TEST(AppCoordinatorSubsystemTest, TheNotchStartWaitsForTheInterfaceFonts) {
    for (const bool stopsFirst : {false, true}) {
        SCOPED_TRACE(stopsFirst ? "stopped while the fonts are readied" : "fonts ready");
        AppHarness h({ModelHarness::meeting(QStringLiteral("m"), QStringLiteral("Toplantı"),
                                            ModelHarness::referenceStart + 1800, 1800,
                                            testsupport::meetLink())});
        std::vector<std::function<void()>> waiting;
        h.customize = [&waiting](AppCoordinator::Environment& environment) {
            environment.awaitInterfaceFonts = [&waiting](std::function<void()> then) {
                waiting.push_back(std::move(then));
            };
        };
        AppCoordinator& app = h.make();
        h.calls.clear();
        app.start([] {});
        h.settle();
        ASSERT_NE(h.item, nullptr);
        EXPECT_TRUE(h.item->appearance().label.contains(QStringLiteral("Toplantı")))
            << "the first countdown does not wait for the fonts";
        ASSERT_EQ(waiting.size(), 1U);
        EXPECT_FALSE(app.hasStartedNotch());
        h.advance(AppCoordinator::notchStartBound + 1);
        EXPECT_EQ(waiting.size(), 1U) << "the bound asks for the fonts no second time";

        if (stopsFirst) {
            app.stop();
        }
        waiting.front()();
        EXPECT_EQ(app.hasStartedNotch(), !stopsFirst);
        EXPECT_EQ(h.count(QStringLiteral("notch.start")), stopsFirst ? 0 : 1);
        EXPECT_EQ(h.count(QStringLiteral("notch.stop")), 0);
    }
}

// Deferred, the notch modules' switches (with the menu-bar separator), the metrics tray item and
// the login item wait for the first refresh to reach the tray, and are applied from the settings
// as they are then, just before the notch starts; everything else is applied at construction as
// ever. A first run's calendar question, which may wait long for its answer, keeps them waiting
// no longer; a stop before the first refresh leaves them unapplied.
TEST(AppCoordinatorSubsystemTest, DeferredModuleSettingsAreAppliedJustBeforeTheNotchStarts) {
    struct Case {
        const char* name;
        CalendarAuthorization authorization;
        bool stopsFirst;
    };
    for (const Case& each :
         {Case{"first refresh in", CalendarAuthorization::fullAccess, false},
          Case{"stopped before the first refresh", CalendarAuthorization::fullAccess, true},
          Case{"calendar asked for first", CalendarAuthorization::notDetermined, false}}) {
        SCOPED_TRACE(each.name);
        AppHarness h({ModelHarness::meeting(QStringLiteral("m"), QStringLiteral("Toplantı"),
                                            ModelHarness::referenceStart + 1800, 1800,
                                            testsupport::meetLink())},
                     each.authorization);
        Settings stored;
        stored.menuBarSeparatorEnabled = true;
        stored.systemStatusItemEnabled = true;
        stored.launchesAtLogin = true;
        stored.moduleOverrides.insert(QStringLiteral("awake"), false);
        SettingsCodec::write(stored, h.defaults);
        h.customize = [](AppCoordinator::Environment& environment) {
            environment.defersModuleSettings = true;
        };
        AppCoordinator& app = h.make();
        EXPECT_EQ(
            h.calls,
            (QStringList{QStringLiteral("notch.connect"), QStringLiteral("notch.apply"),
                         QStringLiteral("shortcuts.apply 0"), QStringLiteral("automation.rules 0"),
                         QStringLiteral("awake.triggers 0")}));
        // The modules are read when the deferred settings are applied, not before.
        h.notch->modules = {{QStringLiteral("awake"), true}};
        QObject::connect(&app.calendarStore(), &CalendarStore::snapshotChanged, &app,
                         [&h] { h.calls.append(QStringLiteral("snapshot")); });
        h.calls.clear();

        app.start([] {});
        const QStringList deferred{QStringLiteral("menubar.separator 1"),
                                   QStringLiteral("systemItem.install"),
                                   QStringLiteral("module awake 0")};
        const auto seen = [&h, &deferred] {
            QStringList calls;
            for (const QString& call : h.calls) {
                if (deferred.contains(call) || call == QStringLiteral("snapshot") ||
                    call == QStringLiteral("notch.start")) {
                    calls.append(call);
                }
            }
            return calls;
        };
        if (each.stopsFirst) {
            app.stop();
        }
        h.settle();

        if (each.stopsFirst) {
            EXPECT_EQ(seen(), QStringList());
            EXPECT_EQ(h.login->registerCalls, 0);
            continue;
        }
        if (each.authorization == CalendarAuthorization::fullAccess) {
            EXPECT_EQ(seen(), QStringList{QStringLiteral("snapshot")} + deferred +
                                  QStringList{QStringLiteral("notch.start")});
        } else {
            // Applied as the question was asked, before the first read of the calendar.
            EXPECT_EQ(seen().mid(0, deferred.size()), deferred);
        }
        EXPECT_EQ(seen().count(QStringLiteral("systemItem.install")), 1);
        EXPECT_EQ(h.login->registerCalls, 1);
        ASSERT_NE(h.item, nullptr);
        EXPECT_TRUE(h.item->appearance().label.contains(QStringLiteral("Toplantı")));
    }
}

// Stopped before its first refresh is in, the application never starts the notch, nor stops it.
TEST(AppCoordinatorSubsystemTest, AStopBeforeTheFirstRefreshLeavesTheNotchUnstarted) {
    AppHarness h;
    AppCoordinator& app = h.make();
    h.calls.clear();
    app.start([] {});
    app.stop();
    h.settle();
    h.advance(AppCoordinator::notchStartBound + 1);
    EXPECT_FALSE(app.hasStartedNotch());
    EXPECT_EQ(h.count(QStringLiteral("notch.start")), 0);
    EXPECT_EQ(h.count(QStringLiteral("notch.stop")), 0);
}

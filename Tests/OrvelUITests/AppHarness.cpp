/*
 * Runs the application coordinator against in-memory fakes, so a test can drive it and then check
 * what it asked of its surroundings. The recording seams append short texts to one list owned by
 * the harness, which shows the order of calls across subsystems as well as their number. A test
 * constructs the harness, adjusts its fields or `customize`, and calls `make` or `start`; the
 * coordinator then gets its seams from factories that capture the harness. Raw pointers such as
 * `notch` and `overlay` let the test reach fakes that the coordinator's side owns. The harness
 * must therefore outlive the coordinator, and its destructor enforces that order.
 */
#include "AppHarness.h"

#include "OrvelCore/Settings.h"
#include "OrvelUI/LoginItem.h"
#include "Platform/LoginItem/InProcessLoginService.h"
#include "Platform/LoginItem/LoginService.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/StatusItem/InProcessStatusItem.h"
#include "Presence/PresenceMonitor.h"

#include <QPointer>

namespace orvel::testsupport {

// Keeps the callbacks so that a test can invoke them as the notch would. The model and the
// presence monitor are ignored, so nothing here reacts to them.
void RecordingNotch::connect(MeetingModel&, PresenceMonitor&, Callbacks given,
                             std::int64_t givenStreak, std::optional<Date> lastDay) {
    callbacks = std::move(given);
    streak = givenStreak;
    lastPomodoroDay = lastDay;
    m_calls.append(QStringLiteral("notch.connect"));
}

void RecordingNotch::setEnabled(bool value) {
    enabled = value;
    // A bool is formatted as a number, so switching on records "notch.enabled 1" and switching off
    // "notch.enabled 0".
    m_calls.append(QStringLiteral("notch.enabled %1").arg(value));
}

void RecordingNotch::applySettings(const Settings& settings) {
    applied = settings;
    m_calls.append(QStringLiteral("notch.apply"));
}

// Each lambda holds its own copy of the shared pointer, so the hooks stay valid after the caller
// lets go of the notch.
NotchModuleHooks RecordingNotch::hooks(const std::shared_ptr<RecordingNotch>& notch) {
    NotchModuleHooks hooks;
    hooks.toggleAwake = [notch] { notch->m_calls.append(QStringLiteral("notch.toggleAwake")); };
    hooks.placeWindow = [notch](WindowZone zone) {
        notch->m_calls.append(QStringLiteral("window ") + rawText(zone));
        return true;
    };
    hooks.openSystemMonitorDashboard = [notch] {
        notch->m_calls.append(QStringLiteral("notch.dashboard"));
    };
    // The four lambdas are matched to the members by position: read the separator, set it,
    // collapse, dump. Keep this order in step with the struct.
    hooks.menuBar = NotchMenuBarHooks{
        [notch] { return notch->separator; },
        [notch](bool value) {
            notch->separator = value;
            // Switching the separator on installs the menu-bar module's item, as the module
            // does.
            for (auto& [id, isEnabled] : notch->modules) {
                if (id == QStringLiteral("menuBar")) {
                    isEnabled = value;
                }
            }
            notch->m_calls.append(QStringLiteral("menubar.separator %1").arg(value));
        },
        [notch] { notch->m_calls.append(QStringLiteral("menubar.collapse")); },
        [notch] { notch->m_calls.append(QStringLiteral("menubar.dump")); }};
    return hooks;
}

// Works on the list a test has put in `modules`. An unknown id changes no state but is still
// recorded, for example as "module menuBar 0" when that list is empty.
void RecordingNotch::setModuleEnabled(const QString& id, bool value) {
    for (auto& [moduleID, isEnabled] : modules) {
        if (moduleID == id) {
            isEnabled = value;
        }
    }
    m_calls.append(QStringLiteral("module %1 %2").arg(id).arg(value));
}

namespace {

// Writes into a list it only refers to, as the other seams below do, so the list has to outlive
// the seam.
class RecordingKeepAwake final : public KeepAwakeSeam {
public:
    explicit RecordingKeepAwake(QStringList& calls)
        : m_calls(calls) {}
    void setTriggers(const QList<AwakeTrigger>& triggers) override {
        m_calls.append(QStringLiteral("awake.triggers %1").arg(triggers.size()));
    }
    void start() override { m_calls.append(QStringLiteral("awake.start")); }
    void stop() override { m_calls.append(QStringLiteral("awake.stop")); }

private:
    QStringList& m_calls;
};

class RecordingShortcuts final : public ShortcutSeam {
public:
    explicit RecordingShortcuts(QStringList& calls)
        : m_calls(calls) {}
    // The action callback is dropped, so no shortcut can fire through this seam.
    void start(std::function<void(ShortcutAction)>) override {
        m_calls.append(QStringLiteral("shortcuts.start"));
    }
    // Rebuilds the failures from scratch and only then tells the followers, so a follower that
    // reads `failures` sees the finished result. Two bindings, one of them with key code 0 under a
    // known action name, record "shortcuts.apply 2" and leave one failure.
    void apply(const QMap<QString, ShortcutBinding>& bindings) override {
        m_calls.append(QStringLiteral("shortcuts.apply %1").arg(bindings.size()));
        m_failures.clear();
        for (auto binding = bindings.cbegin(); binding != bindings.cend(); ++binding) {
            // Key code 0 is how a test makes a binding fail here. A key that names no known action
            // is passed over without a failure.
            if (binding->keyCode == 0) {
                if (const auto action = fromRaw<ShortcutAction>(binding.key())) {
                    m_failures.insert(*action, QStringLiteral("kullanımda"));
                }
            }
        }
        for (const auto& [context, onChange] : std::as_const(m_followers)) {
            // The QPointer turns null once its object is destroyed, which keeps a callback from
            // running on behalf of a dead follower.
            if (context) {
                onChange();
            }
        }
    }
    [[nodiscard]] QHash<ShortcutAction, QString> failures() const override { return m_failures; }
    // Registering does not call back at once; the first call comes with the next `apply`.
    void followFailures(QObject* context, std::function<void()> onChange) override {
        m_followers.append({QPointer<QObject>(context), std::move(onChange)});
    }
    void stop() override { m_calls.append(QStringLiteral("shortcuts.stop")); }

private:
    QStringList& m_calls;
    QHash<ShortcutAction, QString> m_failures;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_followers;
};

class RecordingAutomation final : public AutomationSeam {
public:
    explicit RecordingAutomation(QStringList& calls)
        : m_calls(calls) {}
    void setRules(const QList<AutomationRuleData>& rules) override {
        m_calls.append(QStringLiteral("automation.rules %1").arg(rules.size()));
    }
    void start() override { m_calls.append(QStringLiteral("automation.start")); }
    void stop() override { m_calls.append(QStringLiteral("automation.stop")); }

private:
    QStringList& m_calls;
};

class RecordingSystemStatusItem final : public SystemStatusItemSeam {
public:
    RecordingSystemStatusItem(QStringList& calls, std::function<void()>& onOpenDashboard)
        : m_calls(calls)
        , m_onOpenDashboard(onOpenDashboard) {}
    void setMetrics(const QList<MetricID>&) override {}
    void install() override { m_calls.append(QStringLiteral("systemItem.install")); }
    void remove() override { m_calls.append(QStringLiteral("systemItem.remove")); }
    // Stores the callback through a reference into the harness, so a test can run it without
    // holding this item.
    void setOnOpenDashboard(std::function<void()> onOpenDashboard) override {
        m_onOpenDashboard = std::move(onOpenDashboard);
    }

private:
    QStringList& m_calls;
    std::function<void()>& m_onOpenDashboard;
};

class RecordingForceDelete final : public ForceDeleteSeam {
public:
    explicit RecordingForceDelete(QStringList& calls)
        : m_calls(calls) {}
    // Joins the local paths into one entry: /a and /b give "forceDelete [/a,/b]", and an empty
    // list gives "forceDelete []".
    void present(const QList<QUrl>& items) override {
        QStringList paths;
        for (const QUrl& item : items) {
            paths.append(item.toLocalFile());
        }
        m_calls.append(QStringLiteral("forceDelete [%1]").arg(paths.join(QLatin1Char(','))));
    }

private:
    QStringList& m_calls;
};

class RecordingSettingsWindow final : public SettingsWindowSeam {
public:
    explicit RecordingSettingsWindow(QStringList& calls)
        : m_calls(calls) {}
    void showSettings(SettingsWindowContent content) override {
        m_calls.append(QStringLiteral("settingsWindow"));
        // Runs inside the call and after the entry is written, so whatever it records follows
        // "settingsWindow" in the list.
        if (content.onAppear) {
            content.onAppear();
        }
    }
    // The content is discarded, so none of its callbacks run.
    void showOnboarding(OnboardingContent) override {
        m_calls.append(QStringLiteral("onboarding"));
    }

private:
    QStringList& m_calls;
};

} // namespace

// The provider takes the scheduler, which works because members are initialised in declaration
// order and the header declares the scheduler first.
AppHarness::AppHarness(QList<MeetingEvent> events, CalendarAuthorization authorization,
                       QVariantMap storedValues)
    : provider(std::make_shared<StubCalendarProvider>(authorization, true, std::move(events),
                                                      ModelHarness::defaultCalendars(),
                                                      std::nullopt, scheduler))
    , defaults(storedValues)
    , session(std::make_shared<InProcessSessionEventCenter>())
    , workspace(std::make_shared<InProcessWorkspace>()) {
    auto service = std::make_unique<InProcessLoginService>();
    // The raw pointer is taken before ownership moves to LoginItem; the destructor withdraws the
    // service again.
    login = service.get();
    LoginItem::setService(std::move(service));
}

AppHarness::~AppHarness() {
    // Destroys the coordinator while the fakes, the call list and the login service it may use
    // during teardown still exist. Leaving it to member destruction would remove `m_onActive`
    // first, as that is declared after `app`.
    app.reset();
    LoginItem::setService(nullptr);
}

// Fills in the environment and builds the coordinator from it. On a second call the new
// coordinator is built before the old one is destroyed.
AppCoordinator& AppHarness::make() {
    AppCoordinator::Environment environment;
    environment.scheduler = &scheduler;
    // Time comes from the same scheduler that runs the work, so `advance(60)` moves the
    // application's clock by 60 seconds without waiting.
    environment.now = [this] { return now(); };
    SubsystemFactories& subsystems = environment.subsystems;
    subsystems.notch = [this](SubsystemContext&) {
        auto recording = std::make_shared<RecordingNotch>(calls);
        notch = recording.get();
        auto modules = std::make_unique<NotchModules>();
        // One object fills both roles, so calls through the host and through the registry change
        // the same state.
        modules->host = recording;
        modules->registry = recording;
        modules->hooks = RecordingNotch::hooks(recording);
        return modules;
    };
    subsystems.keepAwake = [this](SubsystemContext&) {
        return std::make_unique<RecordingKeepAwake>(calls);
    };
    subsystems.shortcuts = [this](SubsystemContext&) {
        return std::make_unique<RecordingShortcuts>(calls);
    };
    subsystems.automation = [this](SubsystemContext&) {
        return std::make_unique<RecordingAutomation>(calls);
    };
    subsystems.systemStatusItem = [this](SubsystemContext&) {
        return std::make_unique<RecordingSystemStatusItem>(calls, openSystemDashboard);
    };
    subsystems.forceDelete = [this](SubsystemContext&) {
        return std::make_unique<RecordingForceDelete>(calls);
    };
    subsystems.settingsWindow = [this](SubsystemContext&) {
        return std::make_unique<RecordingSettingsWindow>(calls);
    };
    environment.workspace = workspace;
    environment.meetingEffects = meetingEffects;
    // The desktop is read where the test runs, never on the process's pool, where a reading
    // could touch the fake while the test changes or destroys it.
    environment.meetingExecutor = [](std::function<void()> job) { job(); };
    environment.model = MeetingModel::Environment{&scheduler, session};
    auto recordingOverlay = std::make_unique<RecordingTakeoverOverlay>();
    // Must be read before the move below, which leaves the local pointer empty.
    overlay = recordingOverlay.get();
    environment.alerts.overlay = std::move(recordingOverlay);
    // The monitor refers to the harness's own fakes, so a test changes presence by changing those,
    // and its work runs inline on the calling thread.
    environment.alerts.presence = std::make_unique<PresenceMonitor>(
        captureDevices, PresenceMonitor::Environment{&scheduler, &screenLock, &focus, &fullScreen,
                                                     [](std::function<void()> work) { work(); }});
    environment.makeStatusItem = [this](const QString&) {
        auto made = std::make_unique<InProcessStatusItem>(true);
        item = made.get();
        return made;
    };
    environment.isAccessibilityTrusted = [this] { return trusted; };
    // Keeps only the latest callback, for `activate` to run. The returned connection is an empty
    // one, as no signal is involved.
    environment.observeActivation = [this](QObject*, std::function<void()> onActive) {
        m_onActive = std::move(onActive);
        return QMetaObject::Connection();
    };
    environment.setActivationPolicy = [this](bool regular) { activationPolicies.append(regular); };
    // Looks the name up on each call, so a test can change `variables` between reads. An absent
    // name gives no value, which differs from a variable set to empty.
    environment.environmentVariable = [this](const char* name) -> std::optional<QByteArray> {
        const auto found = variables.constFind(QByteArray(name));
        if (found == variables.cend()) {
            return std::nullopt;
        }
        return *found;
    };
    environment.writeDebugLine = [this](const QByteArray& line) {
        // A test that reads `debugLines` while another thread may still write must hold this mutex
        // too.
        const std::lock_guard lock(debugLinesMutex);
        debugLines.append(line);
    };
    // Comes after the defaults are set, so a test can replace any of them, and before the
    // environment is moved away. `overlay` is already assigned and does not follow a replacement
    // made here.
    if (customize) {
        customize(environment);
    }
    app = std::make_unique<AppCoordinator>(provider, sink, defaults, std::move(environment));
    return *app;
}

void AppHarness::start() {
    // A test may call `make` first to adjust things before the start; that coordinator is then
    // kept.
    if (!app) {
        make();
    }
    app->start([this] { ++quits; });
    settle();
}

// Does nothing until the coordinator has registered its callback. Work that the callback posts
// still needs `settle`.
void AppHarness::activate() {
    if (m_onActive) {
        m_onActive();
    }
}

} // namespace orvel::testsupport

#include "OrvelUI/ActionDispatcher.h"

#include "AwakeKit/AwakeController.h"
#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/AlertCoordinator.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/Notch/DebugSampleMeeting.h"
#include "OrvelUI/StatusItemController.h"
#include "SubsystemSeams/ForceDeleteSeam.h"
#include "SubsystemSeams/NotchSeams.h"

#include <QApplication>
#include <QWidget>

#include <cerrno>
#include <unistd.h>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

std::optional<WindowZone> zoneOf(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::windowLeftHalf:
        return WindowZone::left;
    case ShortcutAction::windowRightHalf:
        return WindowZone::right;
    case ShortcutAction::windowTopHalf:
        return WindowZone::top;
    case ShortcutAction::windowBottomHalf:
        return WindowZone::bottom;
    case ShortcutAction::windowFullScreen:
        return WindowZone::full;
    case ShortcutAction::windowCenter:
        return WindowZone::center;
    default:
        return std::nullopt;
    }
}

// One write per line, so that lines of several threads never interleave.
void writeToStandardError(const QByteArray& bytes) {
    ssize_t written = -1;
    do {
        written = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
    } while (written < 0 && errno == EINTR);
}

// How often and how long the debug overlay waits for the first meeting.
constexpr int debugOverlayRounds = 12;
constexpr TimeInterval debugOverlayWait = 0.25;

} // namespace

ActionDispatcher::ActionDispatcher(Targets targets, Scheduler& scheduler, Environment environment,
                                   QObject* parent)
    : QObject(parent)
    , m_targets(targets)
    , m_scheduler(scheduler)
    , m_environment(std::move(environment)) {
    assertInterfaceThread();
}

ActionDispatcher::~ActionDispatcher() = default;

void ActionDispatcher::setStatusItem(StatusItemController* statusItem) {
    assertInterfaceThread();
    m_statusItem = statusItem;
}

void ActionDispatcher::perform(ShortcutAction action) {
    assertInterfaceThread();
    switch (action) {
    case ShortcutAction::joinNextMeeting: {
        const std::optional<MeetingEvent> next = m_targets.model.nextMeeting();
        if (!next) {
            return;
        }
        // No link, or several to choose from: the panel lets the user choose.
        if (!m_targets.model.joinBestLink(*next) && m_statusItem && !m_statusItem->isPanelShown()) {
            m_statusItem->openPanel();
        }
        return;
    }
    case ShortcutAction::togglePanel:
        if (m_statusItem) {
            m_statusItem->togglePanelFromShortcut();
        }
        return;
    case ShortcutAction::toggleNotch:
        // The stored switch, not the one a Focus filter masks.
        m_targets.settings.set(&Settings::notchEnabled,
                               !m_targets.settings.snapshot().notchEnabled);
        return;
    case ShortcutAction::snoozeCurrentAlert:
        Usage::send(UsageEvent::alertSnoozed);
        m_targets.alerts.snoozeVisibleAlert(300);
        return;
    case ShortcutAction::dismissCurrentAlert:
        Usage::send(UsageEvent::alertDismissed);
        m_targets.alerts.dismissVisibleAlert();
        return;
    case ShortcutAction::toggleAwake:
        m_targets.notch.awake->toggleAwake();
        return;
    case ShortcutAction::windowLeftHalf:
    case ShortcutAction::windowRightHalf:
    case ShortcutAction::windowTopHalf:
    case ShortcutAction::windowBottomHalf:
    case ShortcutAction::windowFullScreen:
    case ShortcutAction::windowCenter:
        Usage::send(UsageEvent::windowTiledByShortcut);
        m_targets.notch.windowPlacement->placeWindow(*zoneOf(action));
        return;
    }
}

std::optional<QByteArray> ActionDispatcher::environmentVariable(const char* name) const {
    if (m_environment.environmentVariable) {
        return m_environment.environmentVariable(name);
    }
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

// MARK: named actions

struct ActionDispatcher::NamedAction {
    QString name;
    // The D-Bus signature of its parameter; empty when it takes none.
    QString parameterType;
    // Empty for an action without state.
    std::function<QVariant()> state;
    // Runs with the parameter already checked against its type.
    std::function<std::expected<void, Failure>(const QVariant& parameter)> activate;
};

namespace {

using Failure = ApplicationActions::Failure;

std::unexpected<Failure> unavailable(const QString& message) {
    return std::unexpected(Failure{Failure::Kind::unavailable, message});
}

// The value type each parameter signature is handed over as.
bool holdsType(const QVariant& value, const QString& parameterType) {
    if (parameterType == QStringLiteral("s")) {
        return value.metaType() == QMetaType::fromType<QString>();
    }
    if (parameterType == QStringLiteral("as")) {
        return value.metaType() == QMetaType::fromType<QStringList>();
    }
    if (parameterType == QStringLiteral("b")) {
        return value.metaType() == QMetaType::fromType<bool>();
    }
    return false;
}

const QString modulePrefix = QStringLiteral("notchModule.");

// The texts the application's shown windows draw, as assistive technologies read them (a
// widget's accessible name, else its text), one entry a shown widget that has a text or an
// object name: "<name>\t<x>\t<y>\t<width>\t<height>\t<text>", the geometry on the screen in
// device pixels, the name that of the nearest widget with an object name (the widget itself or
// an ancestor; empty when none), the text empty for a named widget without one. Widgets cut
// away whole by their parents are left out.
QStringList visibleTexts() {
    QStringList entries;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        QList<QWidget*> widgets{window};
        widgets += window->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            if (!widget->isVisible() || widget->visibleRegion().isEmpty()) {
                continue;
            }
            QString text = widget->accessibleName();
            if (text.isEmpty()) {
                const QVariant property = widget->property("text");
                if (property.metaType() == QMetaType::fromType<QString>()) {
                    text = property.toString();
                }
            }
            if (text.isEmpty() && widget->objectName().isEmpty()) {
                continue;
            }
            QString name;
            for (QWidget* each = widget; each != nullptr && name.isEmpty();
                 each = each->parentWidget()) {
                name = each->objectName();
            }
            const double scale = widget->devicePixelRatioF();
            const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
            entries.append(QStringList{name, QString::number(qRound(origin.x() * scale)),
                                       QString::number(qRound(origin.y() * scale)),
                                       QString::number(qRound(widget->width() * scale)),
                                       QString::number(qRound(widget->height() * scale)), text}
                               .join(QLatin1Char('\t')));
        }
    }
    return entries;
}

} // namespace

std::vector<ActionDispatcher::NamedAction> ActionDispatcher::namedActions() const {
    std::vector<NamedAction> actions;
    auto* self = const_cast<ActionDispatcher*>(this);
    for (const ShortcutAction action : EnumCases<ShortcutAction>::all) {
        NamedAction named{QString::fromLatin1(EnumCases<ShortcutAction>::raw(action)),
                          {},
                          {},
                          [self, action](const QVariant&) -> std::expected<void, Failure> {
                              self->perform(action);
                              return {};
                          }};
        if (const std::optional<WindowZone> zone = zoneOf(action)) {
            // A placement that failed at once (nothing to move, or a window the desktop does not
            // let us move) is the caller's error; the window pane tells the user why.
            named.activate = [self, zone](const QVariant&) -> std::expected<void, Failure> {
                Usage::send(UsageEvent::windowTiledByShortcut);
                if (!self->m_targets.notch.windowPlacement->placeWindow(*zone)) {
                    return unavailable(QStringLiteral("the window in front was not placed"));
                }
                return {};
            };
        } else if (action == ShortcutAction::toggleNotch) {
            named.state = [self] {
                return QVariant(self->m_targets.settings.snapshot().notchEnabled);
            };
        } else if (action == ShortcutAction::toggleAwake && m_targets.keepAwake) {
            named.state = [self] { return QVariant(self->m_targets.keepAwake->isActive()); };
        }
        actions.push_back(std::move(named));
    }
    actions.push_back({QStringLiteral("openSettings"),
                       {},
                       {},
                       [self](const QVariant&) -> std::expected<void, Failure> {
                           if (!self->m_environment.openSettings) {
                               return unavailable(QStringLiteral("no settings window"));
                           }
                           self->m_environment.openSettings();
                           return {};
                       }});
    // Opens the force-delete window with the given paths (none: empty).
    actions.push_back({QStringLiteral("forceDelete"),
                       QStringLiteral("as"),
                       {},
                       [self](const QVariant& parameter) -> std::expected<void, Failure> {
                           QList<QUrl> items;
                           for (const QString& path : parameter.toStringList()) {
                               if (!path.isEmpty()) {
                                   items.append(QUrl::fromLocalFile(path));
                               }
                           }
                           self->m_targets.forceDelete.present(items);
                           return {};
                       }});
    actions.push_back({QStringLiteral("debugOverlay"),
                       {},
                       {},
                       [self](const QVariant&) -> std::expected<void, Failure> {
                           self->showDebugOverlay();
                           return {};
                       }});
    // Switches the menu-bar separator on, collapsed when true; its diagnostics follow.
    actions.push_back({QStringLiteral("menuBar"),
                       QStringLiteral("b"),
                       {},
                       [self](const QVariant& parameter) -> std::expected<void, Failure> {
                           self->runMenuBarHook(parameter.toBool());
                           return {};
                       }});
    // The front tab of the browser with this desktop-entry id (empty: the default browser).
    actions.push_back(
        {QStringLiteral("tabDiagnostic"),
         QStringLiteral("s"),
         {},
         [self](const QVariant& parameter) -> std::expected<void, Failure> {
             const QString browser = parameter.toString();
             self->runTabDiagnostic(
                 browser.isEmpty()
                     ? self->m_targets.meetingControls.defaultBrowserBundleIdentifier()
                     : std::optional<QString>(browser));
             return {};
         }});
    actions.push_back({QStringLiteral("openPanel"),
                       {},
                       {},
                       [self](const QVariant&) -> std::expected<void, Failure> {
                           if (!self->m_statusItem) {
                               return unavailable(QStringLiteral("no tray item"));
                           }
                           self->openPanel();
                           return {};
                       }});
    // The shown texts (see visibleTexts()) as its state, and into the log when run.
    actions.push_back({QStringLiteral("visibleTexts"),
                       {},
                       [] { return QVariant(visibleTexts()); },
                       [self](const QVariant&) -> std::expected<void, Failure> {
                           for (const QString& entry : visibleTexts()) {
                               const QByteArray line =
                                   QByteArrayLiteral("[metin] ") + entry.toUtf8() + '\n';
                               if (self->m_environment.writeDebugLine) {
                                   self->m_environment.writeDebugLine(line);
                               } else {
                                   writeToStandardError(line);
                               }
                           }
                           return {};
                       }});
    using Hook = NotchDebugHooks::Hook;
    const auto notchHook = [self](Hook hook) {
        return [self, hook](const QVariant& parameter) -> std::expected<void, Failure> {
            if (!self->m_targets.notch.debugHooks) {
                return unavailable(QStringLiteral("no notch"));
            }
            const auto ran = self->m_targets.notch.debugHooks->runDebugHook(hook, parameter);
            if (!ran) {
                using Refusal = NotchDebugHooks::Refusal;
                return std::unexpected(Failure{ran.error().kind == Refusal::Kind::invalidParameter
                                                   ? Failure::Kind::invalidParameter
                                                   : Failure::Kind::unavailable,
                                               ran.error().message});
            }
            return {};
        };
    };
    actions.push_back(
        {QStringLiteral("fileShelf"), QStringLiteral("as"), {}, notchHook(Hook::shelf)});
    actions.push_back({QStringLiteral("systemDemo"), {}, {}, notchHook(Hook::systemDemo)});
    // Its state: what the notch shows now (state, tab, the band row's modules, the tiles).
    actions.push_back({QStringLiteral("notch"), QStringLiteral("s"),
                       [self] {
                           return QVariant(self->m_targets.notch.debugHooks
                                               ? self->m_targets.notch.debugHooks->describeNotch()
                                               : QStringList());
                       },
                       notchHook(Hook::notch)});
    // Each notch module's switch, set as the settings window sets it (a missing value toggles).
    for (const std::pair<QString, bool>& registered : m_targets.notch.registry->moduleStates()) {
        const QString module = registered.first;
        const auto isOn = [self, module] {
            for (const auto& [each, on] : self->m_targets.notch.registry->moduleStates()) {
                if (each == module) {
                    return on;
                }
            }
            return false;
        };
        actions.push_back(
            {modulePrefix + module, QStringLiteral("b"), [isOn] { return QVariant(isOn()); },
             [self, module, isOn](const QVariant& parameter) -> std::expected<void, Failure> {
                 const bool on = parameter.isValid() ? parameter.toBool() : !isOn();
                 QMap<QString, bool> overrides =
                     self->m_targets.settings.value(&Settings::moduleOverrides);
                 overrides.insert(module, on);
                 self->m_targets.settings.set(&Settings::moduleOverrides, overrides);
                 return {};
             }});
    }
    return actions;
}

QStringList ActionDispatcher::actionNames() const {
    QStringList names;
    for (const NamedAction& action : namedActions()) {
        names.append(action.name);
    }
    return names;
}

std::optional<ApplicationActions::Description>
ActionDispatcher::describeAction(const QString& name) const {
    for (const NamedAction& action : namedActions()) {
        if (action.name == name) {
            return Description{action.parameterType, action.state
                                                         ? std::optional<QVariant>(action.state())
                                                         : std::nullopt};
        }
    }
    return std::nullopt;
}

std::expected<void, ApplicationActions::Failure>
ActionDispatcher::activateAction(const QString& name, const std::optional<QVariant>& parameter) {
    assertInterfaceThread();
    for (const NamedAction& action : namedActions()) {
        if (action.name != name) {
            continue;
        }
        // A switch may be toggled without its value; every other parameter is required.
        const bool toggles = !parameter && action.name.startsWith(modulePrefix);
        if (!toggles && (parameter.has_value() != !action.parameterType.isEmpty() ||
                         (parameter && !holdsType(*parameter, action.parameterType)))) {
            return std::unexpected(Failure{Failure::Kind::invalidParameter,
                                           action.parameterType.isEmpty()
                                               ? QStringLiteral("%1 takes no parameter").arg(name)
                                               : QStringLiteral("%1 takes one parameter of type %2")
                                                     .arg(name, action.parameterType)});
        }
        return action.activate(parameter.value_or(QVariant()));
    }
    return std::unexpected(
        Failure{Failure::Kind::unknownAction, QStringLiteral("no action named %1").arg(name)});
}

// MARK: debug hooks

std::vector<ActionDispatcher::DebugHookCall> ActionDispatcher::debugHookCalls(
    const std::function<std::optional<QByteArray>(const char* name)>& read) {
    assertInterfaceThread();
    std::vector<DebugHookCall> calls;
    if (const auto value = read("ORVEL_DEBUG_FORCEDELETE")) {
        // "1" opens the window empty; anything else is a colon-separated list of paths.
        QStringList paths;
        if (*value != QByteArrayLiteral("1")) {
            for (const QByteArray& piece : value->split(':')) {
                if (!piece.isEmpty()) {
                    paths.append(QString::fromLocal8Bit(piece));
                }
            }
        }
        calls.push_back({QStringLiteral("forceDelete"), QVariant(paths), 1, true});
    }
    if (read("ORVEL_DEBUG_OVERLAY")) {
        calls.push_back({QStringLiteral("debugOverlay"), std::nullopt, 0, true});
    }
    if (const auto value = read("ORVEL_DEBUG_MENUBAR")) {
        calls.push_back({QStringLiteral("menuBar"),
                         QVariant(*value == QByteArrayLiteral("collapsed")), 1, true});
    }
    if (const auto value = read("ORVEL_DEBUG_TAB")) {
        // "1": the default browser.
        calls.push_back(
            {QStringLiteral("tabDiagnostic"),
             QVariant(*value == QByteArrayLiteral("1") ? QString() : QString::fromUtf8(*value)), 0,
             true});
    }
    if (read("ORVEL_DEBUG_PANEL")) {
        calls.push_back({QStringLiteral("openPanel"), std::nullopt, 1, true});
    }
    // The notch's, which it runs once it has started.
    if (const auto value = read("ORVEL_DEBUG_SHELF")) {
        QStringList paths;
        for (const QByteArray& piece : value->split(':')) {
            if (!piece.isEmpty()) {
                paths.append(QString::fromUtf8(piece));
            }
        }
        calls.push_back({QStringLiteral("fileShelf"), QVariant(paths), 0, false});
    }
    // The exact lower-case word only.
    if (read("ORVEL_DEBUG_SYSTEM") == QByteArrayLiteral("demo")) {
        calls.push_back({QStringLiteral("systemDemo"), std::nullopt, 0, false});
    }
    if (const auto value = read("ORVEL_DEBUG_NOTCH")) {
        calls.push_back({QStringLiteral("notch"), QVariant(QString::fromUtf8(*value)), 0, false});
    }
    return calls;
}

void ActionDispatcher::runDebugHooks() {
    assertInterfaceThread();
    // The hooks' waits are not tied to the coordinator's stop: their effects are the same either
    // way. The handles live as long as the dispatcher, so that a wait never outlives it.
    QPointer<ActionDispatcher> self(this);
    for (const DebugHookCall& call :
         debugHookCalls([this](const char* name) { return environmentVariable(name); })) {
        // Those that ride on the tray item do not run without one.
        if (call.needsStatusItem && !m_statusItem) {
            continue;
        }
        auto run = [self, call] {
            if (!self) {
                return;
            }
            if (const auto ran = self->activateAction(call.action, call.parameter); !ran) {
                qCWarning(lcApp).noquote() << QStringLiteral("hata ayıklama kancası %1: %2")
                                                  .arg(call.action, ran.error().message);
            }
        };
        if (call.delay > 0) {
            m_debugTasks.push_back(m_scheduler.after(call.delay, std::move(run)));
        } else {
            run();
        }
    }
}

void ActionDispatcher::runMenuBarHook(bool collapses) {
    MenuBarSeparator& menuBar = *m_targets.notch.menuBar;
    menuBar.setMenuBarSeparatorEnabled(true);
    if (collapses) {
        menuBar.collapseMenuBar();
    }
    QPointer<ActionDispatcher> self(this);
    m_debugTasks.push_back(m_scheduler.after(2, [self] {
        if (self) {
            self->m_targets.notch.menuBar->dumpMenuBarDiagnostics();
        }
    }));
}

void ActionDispatcher::openPanel() {
    if (m_statusItem && !m_statusItem->isPanelShown()) {
        m_statusItem->openPanelInternal();
    }
}

void ActionDispatcher::runTabDiagnostic(std::optional<QString> bundleIdentifier) {
    // Reading a browser's tab blocks on the browser, so it runs off the interface thread with
    // nothing of the dispatcher but copies; it only writes lines.
    const std::function<void(const QByteArray&)> sink = m_environment.writeDebugLine;
    auto write = [sink](const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (sink) {
            sink(bytes);
        } else {
            writeToStandardError(bytes);
        }
    };
    if (!bundleIdentifier) {
        write(QStringLiteral("[sekme] varsayılan tarayıcı bulunamadı"));
        return;
    }
    const QString browser = *bundleIdentifier;
    const MeetingControllerControls& controls = m_targets.meetingControls;
    if (!controls.canScriptBrowser(browser)) {
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" betiklenemiyor"));
        return;
    }
    auto reader = controls.frontmostTabReader();
    backgroundPool()([browser, reader, write] {
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" sorgulanıyor…"));
        const std::optional<QUrl> address = reader(browser);
        const QString host = address && !address->host().isEmpty()
                                 ? address->host(QUrl::FullyEncoded)
                                 : QStringLiteral("okunamadı");
        write(QStringLiteral("[sekme] ") + browser + QStringLiteral(" → ") + host);
    });
}

void ActionDispatcher::showDebugOverlay() {
    assertInterfaceThread();
    QPointer<ActionDispatcher> self(this);
    auto round = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> again = round;
    *round = [self, again](int waited) {
        if (!self) {
            return;
        }
        MeetingModel& model = self->m_targets.model;
        if (!model.nextMeeting() && waited < debugOverlayRounds) {
            self->m_debugTasks.push_back(self->m_scheduler.after(debugOverlayWait, [again, waited] {
                if (const auto next = again.lock()) {
                    (*next)(waited + 1);
                }
            }));
            return;
        }
        const Date now = self->m_environment.now();
        const MeetingEvent event = model.nextMeeting().value_or(debugSampleEvent(now));
        const QList<DetectedLink> links = model.links(event);
        std::optional<MeetingEvent> following;
        for (const MeetingEvent& upcoming : model.upcoming()) {
            if (upcoming.id != event.id) {
                following = upcoming;
                break;
            }
        }
        self->m_targets.alerts.overlay().show(OverlayContent(event, links, now, following),
                                              self->m_environment.readiness(),
                                              [self](const OverlayAction&) {
                                                  if (self) {
                                                      self->m_targets.alerts.overlay().hide();
                                                  }
                                              });
    };
    m_debugOverlayRound = round;
    (*round)(0);
}

MeetingEvent ActionDispatcher::debugSampleEvent(Date now) {
    return debugSampleMeeting(now);
}

void ActionDispatcher::createQuickMeeting(
    const QString& title, int minutes,
    std::function<void(std::expected<QString, CalendarWriteError>)> completion) {
    assertInterfaceThread();
    const std::shared_ptr<CalendarWriting> writer = m_targets.calendarStore.writingProvider();
    if (!writer) {
        completion(std::unexpected(CalendarWriteError::provider(
            localized(module, QStringLiteral("Bu takvim kaynağı yazmayı desteklemiyor.")))));
        return;
    }
    const Date start = m_environment.now();
    const Date end = start + double(minutes) * 60;
    QPointer<ActionDispatcher> self(this);
    writer->createEvent(title, start, end, std::nullopt, std::nullopt, std::nullopt,
                        [self, completion](std::expected<QString, CalendarWriteError> created) {
                            if (!created || !self) {
                                completion(std::move(created));
                                return;
                            }
                            self->m_targets.calendarStore.refresh(
                                [self, completion, id = *created] {
                                    if (self) {
                                        self->m_targets.model.recompute();
                                    }
                                    completion(id);
                                });
                        });
}

} // namespace orvel

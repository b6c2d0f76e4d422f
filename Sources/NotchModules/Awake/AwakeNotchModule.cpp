/*
 * Puts one shared keep-awake controller behind the notch's glyph, announcements, panes and tool
 * tile. Views hold no link to the controller: they get a snapshot to show and a set of callbacks
 * to act with, and these callbacks end in the controller's start, extend or stop. The way back is
 * the controller's changed signal, which refreshes the glyph and the attention flag, hands a new
 * snapshot to the open panes and, between activate() and deactivate(), raises an announcement when
 * the active state flips. Starts take their options from m_defaultOptions.
 */
#include "NotchModules/Awake/AwakeNotchModule.h"

#include "AwakeKit/AwakeController.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Awake/AwakeExpandedView.h"
#include "NotchModules/Awake/AwakeFocusedView.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Typography.h"

#include <QCollator>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace orvel {

namespace {
const QString cup = QStringLiteral("cup.and.saucer.fill");
} // namespace

// m_wasActive takes the controller's state at construction, so a session that already runs then is
// not announced as new. Its initialiser reads m_controller, which therefore has to stay declared
// before it.
AwakeNotchModule::AwakeNotchModule(std::shared_ptr<AwakeController> controller,
                                   Scheduler& scheduler, std::function<Date()> now,
                                   RunningApplications& runningApplications, QObject* parent)
    : NotchModule(true, parent)
    , m_controller(std::move(controller))
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_runningApplications(runningApplications)
    , m_displayName(localized(module, QStringLiteral("Uyanık tut")))
    , m_wasActive(m_controller->isActive()) {
    // The glyph, the wish for attention and the tool meta follow the controller whether or not
    // the module is watching for announcements.
    connect(m_controller.get(), &AwakeController::changed, this,
            &AwakeNotchModule::onControllerChanged);
    // Gives a session that is already running its glyph at once. m_watching is still false here,
    // so no announcement can come of it.
    onControllerChanged();
}

AwakeNotchModule::~AwakeNotchModule() = default;

QString AwakeNotchModule::id() const {
    return QStringLiteral("awake");
}

// m_wasActive stands still while the module is not watching, so this pass announces a difference
// that arose meanwhile. A session started during that time gives "awake.started" now; one that
// both started and ended leaves the states equal and gives nothing.
void AwakeNotchModule::activate() {
    m_watching = true;
    watchPass();
}

// Withdraws the shown announcement but leaves m_wasActive alone, which is what the next activate()
// compares with.
void AwakeNotchModule::deactivate() {
    m_watching = false;
    setPendingEvent(std::nullopt);
}

void AwakeNotchModule::onControllerChanged() {
    const bool active = m_controller->isActive();
    setGlyph(active ? std::optional<NotchGlyph>(NotchGlyph{id(), NotchPriority::userInitiated,
                                                           NotchGlyph::Side::trailing})
                    : std::nullopt);
    setWantsAttention(active);
    if (m_watching) {
        // Runs before notifyChanged(), so a listener that reads the module on that signal finds
        // the announcement already pending.
        watchPass();
    }
    notifyChanged();
}

// Turns the controller's general change signal into start and end edges. A change that leaves
// isActive() as it was, such as a restart with other options, returns early.
void AwakeNotchModule::watchPass() {
    const bool active = m_controller->isActive();
    if (active == m_wasActive) {
        return;
    }
    // Recorded before announcing, so a further pass for the same state finds nothing new.
    m_wasActive = active;
    announce(active ? QStringLiteral("awake.started") : QStringLiteral("awake.ended"));
}

void AwakeNotchModule::announce(const QString& eventID) {
    setPendingEvent(NotchEvent{eventID, NotchPriority::userInitiated, eventDuration});
    // Drops the handles whose task is no longer pending; without this the list would grow by one
    // with each start and end.
    std::erase_if(m_clears, [](const TaskHandle& handle) { return !handle.isPending(); });
    m_clears.push_back(m_scheduler.after(eventDuration, [this] { setPendingEvent(std::nullopt); }));
}

QWidget* AwakeNotchModule::glyphView(QWidget* parent) {
    auto* symbol = new NotchSymbol(cup, 11, Qt::white, OvSymbolWeight::regular, parent);
    symbol->setAccessibleName(localized(module, QStringLiteral("Bilgisayar uyanık tutuluyor")));
    return symbol;
}

// The text follows the controller's state when the view is built, not the identifier of the
// pending event.
QWidget* AwakeNotchModule::eventView(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new NotchSymbol(cup, 13, Qt::white, OvSymbolWeight::regular, row));
    const QString text = m_controller->isActive()
                             ? localized(module, QStringLiteral("Uyanık tutuluyor"))
                             : localized(module, QStringLiteral("Uyanık tutma bitti"));
    layout->addWidget(new NotchText(text, Ov::UI::regular(), Qt::white, 1, 1.0, row));
    return row;
}

// Figure, reason, held kinds and the extend flag are filled only for an active session; otherwise
// they keep their defaults. nothingCanHold is reported only while inactive, so a running session
// never shows that note.
AwakeSnapshot AwakeNotchModule::snapshot() const {
    AwakeSnapshot snapshot;
    snapshot.isActive = m_controller->isActive();
    snapshot.nothingCanHold = !snapshot.isActive && m_controller->nothingCanHold();
    if (snapshot.isActive) {
        // One moment serves both the figure and the remaining time, so the two cannot disagree
        // within a snapshot.
        const Date at = now();
        snapshot.figure = awakeFigure(*m_controller, at);
        snapshot.reason = m_controller->reason();
        snapshot.held = awakeHeldKinds(*m_controller);
        snapshot.extends = m_controller->remaining(at).has_value();
    }
    // These are the options for the next start, not ones read back from the running session.
    snapshot.options = m_defaultOptions;
    return snapshot;
}

AwakeActions AwakeNotchModule::actions() {
    // The views may outlive the module for a moment while the notch lets them go.
    const QPointer<AwakeNotchModule> self(this);
    // Each callback set here tests the pointer first. Once the module is gone, the reading ones
    // return a default snapshot, a default date or an empty list, and the commands do nothing.
    AwakeActions actions;
    actions.read = [self] { return self ? self->snapshot() : AwakeSnapshot{}; };
    actions.now = [self] { return self ? self->now() : Date(); };
    actions.start = [self](AwakeQuickDuration preset) {
        if (self) {
            self->start(preset);
        }
    };
    actions.startUntil = [self](Date moment) {
        if (self) {
            self->startUntil(moment);
        }
    };
    actions.startWhileRunning = [self](const QString& bundleIdentifier, const QString& name) {
        if (self) {
            self->startWhileRunning(bundleIdentifier, name);
        }
    };
    actions.extend = [self](TimeInterval seconds) {
        if (self) {
            self->extend(seconds);
        }
    };
    actions.stop = [self] {
        if (self) {
            self->stop();
        }
    };
    // The pointer to member names the option to change, so one callback serves all the boolean
    // options.
    actions.setOption = [self](bool AwakeOptions::*option, bool value) {
        if (self) {
            self->setOption(option, value);
        }
    };
    actions.runningApplications = [self] {
        return self ? self->runningApplications() : QList<RunningDesktopApplication>();
    };
    return actions;
}

// The views follow the session at once, whatever the module's own readings do.
template <typename View> View* AwakeNotchModule::followingSession(View* view) {
    following(view, [this] { return snapshot(); });
    // The view is the connection's context object, so Qt drops the connection when the view is
    // destroyed.
    connect(m_controller.get(), &AwakeController::changed, view,
            [this, view] { view->setSnapshot(snapshot()); });
    return view;
}

QWidget* AwakeNotchModule::expandedView(QWidget* parent) {
    auto* view = new AwakeExpandedView(snapshot(), actions(), parent);
    view->setMaximumWidth(int(expandedMaxWidth()));
    return followingSession(view);
}

QWidget* AwakeNotchModule::focusedView(QWidget* parent) {
    return followingSession(new AwakeFocusedView(snapshot(), actions(), parent));
}

std::optional<NotchToolDescriptor> AwakeNotchModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = cup;
    descriptor.tint = NotchToolTint::amber;
    descriptor.order = 10;
    return descriptor;
}

// An active session wins over the other two texts; a session without a reason leaves the part
// after the dash empty.
QString AwakeNotchModule::toolMeta() const {
    if (m_controller->isActive()) {
        return localizedFormat(module, QStringLiteral("Açık — %@"),
                               {m_controller->reason().value_or(QString())});
    }
    // A start that stayed off because the desktop has no service that could hold it.
    if (m_controller->nothingCanHold()) {
        return localized(module, QStringLiteral("Burada ekranı uyanık tutabilecek bir şey yok"));
    }
    return localized(module, QStringLiteral("Süre, saat ya da uygulama"));
}

void AwakeNotchModule::activateTool(NotchController& controller) {
    controller.focus(id(), QSizeF(paneWidth, paneHeight));
}

QList<RunningDesktopApplication> AwakeNotchModule::runningApplications() const {
    QList<RunningDesktopApplication> applications;
    for (const RunningDesktopApplication& application :
         m_runningApplications.desktopApplications()) {
        // Both fields are needed later: startWhileRunning() refuses an empty identifier, and the
        // name becomes the session's reason.
        if (!application.bundle.isEmpty() && !application.name.isEmpty()) {
            applications.append(application);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator orders names by the locale's rules and ignores case. Names it finds equal, such
    // as "Notes" and "notes", keep the order in which the source listed them.
    std::stable_sort(applications.begin(), applications.end(),
                     [&](const RunningDesktopApplication& a, const RunningDesktopApplication& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return applications;
}

void AwakeNotchModule::setOnOptionsChanged(std::function<void(const AwakeOptions&)> callback) {
    // An empty callback is replaced by one that does nothing, because setOption() calls it without
    // a test and calling an empty std::function throws.
    m_onOptionsChanged = callback ? std::move(callback) : [](const AwakeOptions&) {};
}

void AwakeNotchModule::start(AwakeQuickDuration preset) {
    Usage::send(UsageEvent::awakeStarted);
    m_controller->start(sessionKind(preset), m_defaultOptions, reason(preset));
}

void AwakeNotchModule::startUntil(Date moment) {
    const Date now = m_now();
    // A moment equal to now counts as past. At 22:00 a choice of 07:00 today becomes 07:00
    // tomorrow; the day is added in local time, so the clock time holds even when the day is not
    // 24 hours long.
    if (!(now < moment)) {
        const QDateTime local = moment.toQDateTime().toLocalTime();
        moment = Date::fromQDateTime(local.addDays(1));
    }
    // Only one day is added, so a moment more than a day old is still past here and starts
    // nothing. The return comes before the usage event, which thus counts only real requests.
    if (!(now < moment)) {
        return;
    }
    const QString time =
        QLocale::system().toString(moment.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
    Usage::send(UsageEvent::awakeStarted);
    m_controller->start(AwakeSessionKind::untilTime(moment), m_defaultOptions,
                        localizedFormat(module, QStringLiteral("%@'a kadar"), {time}));
}

void AwakeNotchModule::startWhileRunning(const QString& bundleIdentifier, const QString& name) {
    if (bundleIdentifier.isEmpty()) {
        return;
    }
    Usage::send(UsageEvent::awakeStarted);
    m_controller->start(AwakeSessionKind::whileAppRunning(bundleIdentifier), m_defaultOptions,
                        name);
}

void AwakeNotchModule::setOption(bool AwakeOptions::*option, bool value) {
    // Setting the value already held neither reports a change nor restarts the session, so a
    // running duration is not begun again for nothing.
    if (m_defaultOptions.*option == value) {
        return;
    }
    // Stored before the report and the restart, since both pass on m_defaultOptions as a whole.
    m_defaultOptions.*option = value;
    m_onOptionsChanged(m_defaultOptions);
    if (m_controller->isActive() && m_controller->kind()) {
        // The same kind again, from now: a duration runs whole again, an until-time keeps its
        // end. The controller is active before and after, so nothing is announced.
        const AwakeSessionKind kind = *m_controller->kind();
        // The running session's reason is carried over, so its text survives the restart; the
        // module's name stands in when there is none.
        m_controller->start(kind, m_defaultOptions, m_controller->reason().value_or(m_displayName));
    }
}

void AwakeNotchModule::toggle() {
    if (m_controller->isActive()) {
        m_controller->stop();
        return;
    }
    Usage::send(UsageEvent::awakeStarted);
    // 3600 seconds is the hour that the h1 reason text describes; change the two together.
    m_controller->start(AwakeSessionKind::duration(3600), m_defaultOptions,
                        reason(AwakeQuickDuration::h1));
}

void AwakeNotchModule::extend(TimeInterval seconds) {
    m_controller->extend(seconds);
}

void AwakeNotchModule::stop() {
    m_controller->stop();
}

} // namespace orvel

/*
 * Reads the do-not-disturb state and turns its changes into the glyph, the hint and the pane's
 * content. activate() starts a run and requests a pass; the pass runs the probe in the background,
 * and apply() compares the reading with the stored state and publishes what differs. The pass then
 * either relies on the next told change or schedules a timed reading. Both activate() and
 * deactivate() raise the run number, so an answer that arrives late no longer matches and is
 * dropped.
 */
#include "NotchModules/Focus/FocusModule.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Focus/FocusFocusedView.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPointer>

namespace orvel {

namespace {
const QString moon = QStringLiteral("moon");
const QString moonFill = QStringLiteral("moon.fill");

const QColor& purple() {
    static const QColor color(0xbf, 0x5a, 0xf2);
    return color;
}

} // namespace

FocusModule::Probe FocusModule::probe(std::shared_ptr<DesktopFocus> focus) {
    // The probe shares ownership of the object, which therefore lives as long as any copy of the
    // probe, including one still running in the background.
    return [focus = std::move(focus)] {
        FocusReading reading = FocusReading::of(focus->read());
        reading.changesAreTold = focus->changesAreTold();
        return reading;
    };
}

FocusModule::Runner FocusModule::threadPoolRunner() {
    return backgroundPool();
}

FocusModule::Changes FocusModule::changes(std::shared_ptr<DesktopFocus> focus) {
    return [focus = std::move(focus)](std::function<void()> onChange) {
        return focus->listenForChanges(std::move(onChange));
    };
}

FocusModule::FocusModule(Probe probe, Scheduler& scheduler, Runner runner, QObject* parent)
    : NotchModule(true, parent)
    , m_probe(std::move(probe))
    , m_scheduler(scheduler)
    , m_displayName(localized(module, QStringLiteral("Odaklanma")))
    , m_background(scheduler, std::move(runner)) {
    assertInterfaceThread();
}

// Members are destroyed in reverse order of declaration, so the background runner goes first,
// while the state its deliveries use still exists.
FocusModule::~FocusModule() = default;

void FocusModule::activate() {
    assertInterfaceThread();
    m_pollTask.cancel();
    m_isPolling = true;
    ++m_run;
    // A reading of an earlier activation is dropped when it answers; this one starts afresh.
    m_passes.reset();
    // A second activation without a deactivation keeps the listener it has, so changes set in
    // between take effect only after a deactivation.
    if (m_changes && m_changeListener == nullptr) {
        m_changeListener = m_changes([this] { onChangeTold(); });
    }
    // Requested after the listener is in place, so a change during the first reading asks for
    // another pass instead of being missed.
    m_passes.request();
}

void FocusModule::deactivate() {
    assertInterfaceThread();
    m_pollTask.cancel();
    m_changeListener.reset();
    m_passes.reset();
    m_isPolling = false;
    ++m_run;
    setPendingEvent(std::nullopt);
}

void FocusModule::onChangeTold() {
    if (m_isPolling) {
        m_passes.request();
    }
}

void FocusModule::pollPass(int run) {
    read([this, run](FocusReading reading) {
        // Leaves without finished(), because the pass this answer belongs to was already reset
        // when the run number went up.
        if (run != m_run || !m_isPolling) {
            return;
        }
        apply(reading);
        // Both are needed: a listener may exist while the switch just read tells nothing, and then
        // the timed readings must go on. With the default interval of 20 seconds the tolerance is
        // 4.
        if (m_changeListener != nullptr && reading.changesAreTold) {
            // The next change is told: nothing to read until then.
            m_pollTask.cancel();
        } else {
            // A fifth of the interval as tolerance lets the system coalesce the wake-ups.
            m_pollTask = m_scheduler.schedule(m_pollInterval, m_pollInterval / 5,
                                              [this] { m_passes.request(); });
        }
        m_passes.finished();
    });
}

void FocusModule::read(std::function<void(FocusReading)> then) {
    // The probe is copied into the work, so the background thread never touches the module's
    // members.
    m_background.run([probe = m_probe] { return probe(); },
                     [then = std::move(then)](FocusReading reading) { then(reading); });
}

void FocusModule::requestAuthorization(std::function<void()> done) {
    assertInterfaceThread();
    // Carries no run number, unlike a pass of the loop, so the reading is applied even while the
    // module is inactive.
    read([this, done = std::move(done)](FocusReading reading) {
        apply(reading);
        if (done) {
            done();
        }
    });
}

void FocusModule::apply(const FocusReading& reading) {
    // Compared before the members are overwritten below.
    const bool authorizationChanged =
        reading.isAuthorized != m_isAuthorized || reading.source != m_source;
    m_isAuthorized = reading.isAuthorized;
    m_source = reading.source;
    // The state starts as off, so a first reading of "off" gives no hint, while a first reading of
    // "on" counts as a flip.
    if (reading.isFocused == m_isFocused) {
        if (authorizationChanged) {
            notifyChanged();
        }
        return;
    }
    Usage::send(UsageEvent::focusToggled);
    // Stored before the event is set, because the hint's view takes its moon and its text from
    // this member.
    m_isFocused = reading.isFocused;
    setGlyph(m_isFocused ? std::optional<NotchGlyph>(
                               NotchGlyph{id(), NotchPriority::system, NotchGlyph::Side::leading})
                         : std::nullopt);
    setPendingEvent(
        NotchEvent{QStringLiteral("focus.changed"), NotchPriority::system, eventDuration});
    // Drops the handles that have already run, or the list would grow with every flip.
    std::erase_if(m_clears, [](const TaskHandle& handle) { return !handle.isPending(); });
    // With flips at 0 and 1.5 seconds, the first take-back at 2 seconds also ends the second hint.
    m_clears.push_back(m_scheduler.after(eventDuration, [this] { setPendingEvent(std::nullopt); }));
    notifyChanged();
}

void FocusModule::setPollInterval(TimeInterval interval) {
    assertInterfaceThread();
    if (interval == m_pollInterval) {
        return;
    }
    // A reading already scheduled keeps its old time; the new interval counts from the pass after
    // it. Observers are told because the pane states the interval.
    m_pollInterval = interval;
    notifyChanged();
}

QWidget* FocusModule::glyphView(QWidget* parent) {
    assertInterfaceThread();
    return new NotchSymbol(moonFill, 10, Qt::white, OvSymbolWeight::regular, parent);
}

QWidget* FocusModule::eventView(QWidget* parent) {
    assertInterfaceThread();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        new NotchSymbol(m_isFocused ? moonFill : moon, 12, purple(), OvSymbolWeight::regular, row),
        0, Qt::AlignVCenter);
    const QString text = m_isFocused ? localized(module, QStringLiteral("Odaklanma açıldı"))
                                     : localized(module, QStringLiteral("Odaklanma kapandı"));
    layout->addWidget(new NotchText(text, ovSystemFont(12), Qt::white, 1, 1, row), 0,
                      Qt::AlignVCenter);
    return row;
}

QWidget* FocusModule::expandedView(QWidget* parent) {
    assertInterfaceThread();
    QColor color(Qt::white);
    color.setAlphaF(0.75F);
    auto* symbol = new NotchSymbol(moonFill, 12, color, OvSymbolWeight::regular, parent);
    symbol->setToolTip(localized(module, QStringLiteral("Odaklanma modu etkin")));
    return symbol;
}

FocusSnapshot FocusModule::snapshot() const {
    // Whether changes are told is not carried over, as the pane has no text for it.
    return {FocusReading{m_isAuthorized, m_isFocused, m_source}, m_pollInterval,
            canOpenFocusSettings()};
}

QWidget* FocusModule::focusedView(QWidget* parent) {
    assertInterfaceThread();
    // The view belongs to its parent and may outlive the module; the pill then does nothing.
    QPointer<FocusModule> self(this);
    auto* view = new FocusFocusedView(
        snapshot(),
        [self] {
            if (self) {
                self->openFocusSettings();
            }
        },
        parent);
    return following(view, [this] { return snapshot(); });
}

std::optional<NotchToolDescriptor> FocusModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = moonFill;
    descriptor.tint = NotchToolTint::cobalt;
    descriptor.order = 30;
    return descriptor;
}

QString FocusModule::toolMeta() const {
    // Before the first reading arrives the state counts as unreadable, and the tile says so.
    return m_isAuthorized ? localized(module, QStringLiteral("Toplantıda kendiliğinden"))
                          : localized(module, QStringLiteral("Bu masaüstünde okunamıyor"));
}

void FocusModule::activateTool(NotchController& controller) {
    assertInterfaceThread();
    // The same size as focusedSize() gives; the two must stay equal.
    controller.focus(id(), QSizeF(paneWidth, paneHeight));
}

} // namespace orvel

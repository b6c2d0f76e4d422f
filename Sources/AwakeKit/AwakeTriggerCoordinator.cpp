/*
 * Turns environment samples into start and stop calls on the shared controller. The reader signals
 * a change, the triggers are checked in list order, and the first satisfied one becomes the active
 * trigger. The active id is the only memory between samples: it keeps a trigger that goes on
 * holding from starting its session again. Changing the trigger list updates what the reader
 * samples and whether it polls at all.
 */
#include "AwakeKit/AwakeTriggerCoordinator.h"

#include "AwakeKit/AwakeController.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelCore/Usage.h"

#include <algorithm>

namespace orvel {

// Disabled triggers add nothing, so their readings are not taken on their account. Conditions
// outside the four tested types need no costly reading and are passed over.
EnvironmentNeeds environmentNeeds(const QList<AwakeTrigger>& triggers) {
    EnvironmentNeeds needs;
    for (const AwakeTrigger& trigger : triggers) {
        if (!trigger.isEnabled) {
            continue;
        }
        for (const AwakeCondition& condition : trigger.conditions) {
            if (std::holds_alternative<AwakeCondition::WifiNetwork>(condition.value)) {
                needs.insert(EnvironmentNeeds::wifi);
            } else if (std::holds_alternative<AwakeCondition::BluetoothDeviceConnected>(
                           condition.value)) {
                needs.insert(EnvironmentNeeds::bluetooth);
            } else if (std::holds_alternative<AwakeCondition::AudioOutputActive>(condition.value)) {
                needs.insert(EnvironmentNeeds::audio);
            } else if (std::holds_alternative<AwakeCondition::ProcessRunning>(condition.value)) {
                needs.insert(EnvironmentNeeds::processes);
            }
        }
    }
    return needs;
}

AwakeTriggerCoordinator::AwakeTriggerCoordinator(AwakeController& controller,
                                                 std::unique_ptr<TriggerEnvironmentReader> reader,
                                                 std::function<Date()> now, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_reader(std::move(reader))
    , m_now(std::move(now)) {
    assertInterfaceThread();
}

AwakeTriggerCoordinator::~AwakeTriggerCoordinator() {
    assertInterfaceThread();
    // A session a trigger started stays with the controller: only stop() ends it.
    QObject::disconnect(m_watch);
    m_reader->stop();
}

bool AwakeTriggerCoordinator::hasEnabledTrigger() const {
    return std::ranges::any_of(m_triggers,
                               [](const AwakeTrigger& trigger) { return trigger.isEnabled; });
}

void AwakeTriggerCoordinator::setTriggers(const QList<AwakeTrigger>& triggers) {
    assertInterfaceThread();
    // Compared before the assignment, which would make the two lists equal.
    const bool changed = !(triggers == m_triggers);
    m_triggers = triggers;
    m_reader->setNeeds(environmentNeeds(m_triggers));
    if (m_watching) {
        followPolling();
    }
    if (changed) {
        emit triggersChanged();
    }
}

// Brings the reader's polling in line with the enabled triggers, and does nothing when they
// already agree. Switching off the last enabled trigger stops the samples, so the active session
// has to be ended here.
void AwakeTriggerCoordinator::followPolling() {
    const bool wanted = hasEnabledTrigger();
    if (wanted && !m_reader->isPolling()) {
        m_reader->start();
    } else if (!wanted && m_reader->isPolling()) {
        m_reader->stop();
        // Nothing can hold any more: a session a trigger started ends with it.
        if (m_activeTriggerID) {
            m_controller.stop();
            setActiveTriggerID(std::nullopt);
        }
    }
}

void AwakeTriggerCoordinator::start() {
    assertInterfaceThread();
    // Drops the connection of an earlier start; otherwise each change would be evaluated twice.
    QObject::disconnect(m_watch);
    m_reader->setNeeds(environmentNeeds(m_triggers));
    m_watching = true;
    m_watch = connect(m_reader.get(), &TriggerEnvironmentReader::currentChanged, this, [this] {
        if (m_reader->hasSample()) {
            apply(m_reader->current());
        }
    });
    // A sample kept from an earlier run is real: it is evaluated at once, as a change would be.
    if (m_reader->hasSample()) {
        apply(m_reader->current());
    }
    // Without an enabled trigger nothing reads the samples: the reader waits for one.
    m_reader->stop();
    followPolling();
}

void AwakeTriggerCoordinator::stop() {
    assertInterfaceThread();
    QObject::disconnect(m_watch);
    m_watching = false;
    m_reader->stop();
    if (m_activeTriggerID) {
        m_controller.stop();
        setActiveTriggerID(std::nullopt);
    }
}

// A trigger must be enabled and have its conditions met under its match mode. All triggers in one
// pass are judged at the same moment.
void AwakeTriggerCoordinator::apply(const TriggerEnvironment& environment) {
    assertInterfaceThread();
    const Date at = m_now();
    for (const AwakeTrigger& trigger : m_triggers) {
        if (!trigger.isEnabled ||
            !isSatisfied(trigger.conditions, trigger.matchMode, environment, at)) {
            continue;
        }
        // When an earlier trigger in the list begins to hold while a later one is active, its
        // session replaces the later one directly, with no stop in between. While the same trigger
        // goes on holding, nothing is restarted, even if the controller's session was stopped
        // meanwhile.
        if (m_activeTriggerID != trigger.id) {
            Usage::send(UsageEvent::awakeTriggerFired);
            m_controller.start(AwakeSessionKind::indefinite(), trigger.options, trigger.name);
            setActiveTriggerID(trigger.id);
        }
        // The first match decides, so later triggers are not looked at and the stop below is not
        // reached.
        return;
    }
    if (m_activeTriggerID) {
        m_controller.stop();
        setActiveTriggerID(std::nullopt);
    }
}

void AwakeTriggerCoordinator::setActiveTriggerID(std::optional<QString> id) {
    if (id == m_activeTriggerID) {
        return;
    }
    // The id is stored before the signal, so listeners read the new one.
    m_activeTriggerID = std::move(id);
    emit activeTriggerIDChanged();
}

} // namespace orvel

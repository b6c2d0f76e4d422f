#include "OrvelUI/AutomationCoordinator.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelUI/MeetingModel.h"

namespace orvel {

AutomationCoordinator::AutomationCoordinator(MeetingModel& model,
                                             std::unique_ptr<AutomationRunner> runner,
                                             QObject* parent)
    : QObject(parent)
    , m_runner(std::move(runner))
    , m_model(model) {
    assertInterfaceThread();
}

AutomationCoordinator::~AutomationCoordinator() {
    assertInterfaceThread();
    disconnect(m_watch);
}

void AutomationCoordinator::setRules(const QList<AutomationRuleData>& rules) {
    assertInterfaceThread();
    QList<AutomationRule> converted;
    converted.reserve(rules.size());
    for (const AutomationRuleData& rule : rules) {
        converted.append(AutomationRule(rule));
    }
    if (converted == m_rules) {
        return;
    }
    m_rules = std::move(converted);
    emit rulesChanged();
}

void AutomationCoordinator::start() {
    assertInterfaceThread();
    // The first evaluation follows the model's first change of state after this, as its next
    // recompute or countdown tick.
    disconnect(m_watch);
    m_watch =
        connect(&m_model, &MeetingModel::stateChanged, this, &AutomationCoordinator::evaluate);
}

void AutomationCoordinator::stop() {
    assertInterfaceThread();
    disconnect(m_watch);
    m_watch = {};
    finishActiveMeeting();
}

void AutomationCoordinator::evaluate() {
    // With no rules nothing can start; but a meeting whose automation is active is still
    // followed to its end, so removing the last rule mid-meeting does not leave the volume and
    // the display-sleep hold in place until the application quits.
    if (m_rules.isEmpty() && !m_activeEventID) {
        return;
    }
    if (m_model.state().kind != CountdownState::Kind::inProgress) {
        finishActiveMeeting();
        return;
    }
    const std::optional<MeetingEvent>& meeting = m_model.nextMeeting();
    if (!meeting) {
        return;
    }
    if (m_activeEventID == meeting->id) {
        return;
    }
    finishActiveMeeting();
    beginMeeting(*meeting);
}

void AutomationCoordinator::beginMeeting(const MeetingEvent& event) {
    const bool hasLink = !m_model.links(event).isEmpty();
    const QList<AutomationAction> actions = actionsToRun(event, hasLink, m_rules);
    if (actions.isEmpty()) {
        return;
    }
    qCInfo(lcAutomation).noquote()
        << QStringLiteral("otomasyon başlatıldı: %1 eylem").arg(actions.size());
    // Rule by rule, so that the runner knows which changes the meeting's end undoes.
    for (const AutomationRule& rule : m_rules) {
        if (rule.isEnabled && rule.condition.matches(event, hasLink)) {
            m_runner->run(rule.actions, rule.revertsAfterMeeting
                                            ? AutomationRunner::Changes::undoneAtRevert
                                            : AutomationRunner::Changes::kept);
        }
    }
    setActiveEventID(event.id);
}

void AutomationCoordinator::finishActiveMeeting() {
    if (!m_activeEventID) {
        return;
    }
    const bool undone = m_runner->revert();
    setActiveEventID(std::nullopt);
    if (undone) {
        qCInfo(lcAutomation).noquote() << QStringLiteral("otomasyon geri alındı");
    }
}

void AutomationCoordinator::setActiveEventID(std::optional<QString> id) {
    if (m_activeEventID == id) {
        return;
    }
    m_activeEventID = std::move(id);
    emit activeEventIDChanged();
}

} // namespace orvel

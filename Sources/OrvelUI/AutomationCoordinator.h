#pragma once

#include "Automation/AutomationRule.h"
#include "Automation/AutomationRunner.h"
#include "SubsystemSeams/AutomationSeam.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <optional>

namespace orvel {

class MeetingModel;

// Applies the user's automation rules around meetings: when the meeting the model follows is in
// progress, the actions of every enabled rule that matches it run; when it stops being the one
// in progress, the runner undoes what the rules with "Toplantı bitince geri al" changed, and the
// other rules' changes stay. Evaluates on every change of the model's
// countdown state while started. Interface thread only.
class AutomationCoordinator final : public QObject, public AutomationSeam {
    Q_OBJECT

public:
    AutomationCoordinator(MeetingModel& model, std::unique_ptr<AutomationRunner> runner,
                          QObject* parent = nullptr);
    // Does not restore the volume of an active automation (the owner calls stop() first); the
    // runner gives a held display-sleep assertion back as it goes.
    ~AutomationCoordinator() override;

    // The stored rules, converted one to one; an equal list changes nothing.
    void setRules(const QList<AutomationRuleData>& rules) override;
    void start() override;
    // Stops watching, then reverts the active meeting's automation.
    void stop() override;

    [[nodiscard]] const QList<AutomationRule>& rules() const { return m_rules; }
    // The meeting whose actions ran and were not reverted yet.
    [[nodiscard]] const std::optional<QString>& activeEventID() const { return m_activeEventID; }
    [[nodiscard]] AutomationRunner& runner() { return *m_runner; }

signals:
    void rulesChanged();
    void activeEventIDChanged();

private:
    void evaluate();
    void beginMeeting(const MeetingEvent& event);
    void finishActiveMeeting();
    void setActiveEventID(std::optional<QString> id);

    QList<AutomationRule> m_rules;
    std::optional<QString> m_activeEventID;
    std::unique_ptr<AutomationRunner> m_runner;
    MeetingModel& m_model;
    QMetaObject::Connection m_watch;
};

} // namespace orvel

#pragma once

#include "OrvelCore/AutomationDefinitions.h"

#include <QList>

namespace orvel {

// Meeting automation rules.
class AutomationSeam {
public:
    virtual ~AutomationSeam() = default;
    virtual void setRules(const QList<AutomationRuleData>& rules) = 0;
    virtual void start() = 0;
    // Cancels the watch loop, then reverts the automation of a meeting in progress.
    virtual void stop() = 0;
};

// No meeting automation: the rules are kept nowhere and no meeting is watched.
class NoAutomation final : public AutomationSeam {
public:
    void setRules(const QList<AutomationRuleData>&) override {}
    void start() override {}
    void stop() override {}
};

} // namespace orvel

#pragma once

#include "OrvelCore/AwakeTrigger.h"

#include <QList>

namespace orvel {

// Keep-awake sessions and the triggers that start them.
class KeepAwakeSeam {
public:
    virtual ~KeepAwakeSeam() = default;
    virtual void setTriggers(const QList<AwakeTrigger>& triggers) = 0;
    virtual void start() = 0;
    // Also ends a session a trigger started.
    virtual void stop() = 0;
};

// No keep-awake triggers: the triggers are kept nowhere and nothing is watched.
class NoKeepAwake final : public KeepAwakeSeam {
public:
    void setTriggers(const QList<AwakeTrigger>&) override {}
    void start() override {}
    void stop() override {}
};

} // namespace orvel

#pragma once

// The notch coordinator's environment as its tests give it: the test's scheduler, clock and
// screens, a desktop session that reports nothing unless the test posts to it, and no one-second
// clock (the tests move the time themselves). A test adds what else its notch needs.

#include "OrvelUI/Notch/NotchCoordinator.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

#include <functional>
#include <memory>

namespace orvel::testsupport {

inline NotchCoordinator::Environment
notchEnvironment(Scheduler& scheduler, std::function<Date()> now, const ScreenList& screens,
                 std::shared_ptr<SessionEventCenter> session = nullptr) {
    NotchCoordinator::Environment environment;
    environment.scheduler = &scheduler;
    environment.now = std::move(now);
    environment.screens = &screens;
    environment.sessionEvents =
        session ? std::move(session) : std::make_shared<InProcessSessionEventCenter>();
    environment.runsClock = false;
    return environment;
}

} // namespace orvel::testsupport

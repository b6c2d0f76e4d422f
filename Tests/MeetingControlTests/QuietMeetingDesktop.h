#pragma once

#include "MeetingControl/SystemMeetingEffects.h"
#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include <memory>

namespace orvel::testsupport {

// The desktop's effects over a sound server of the test's choosing, everything else in process:
// no application runs, none has a window, and the workspace opens nothing.
struct QuietMeetingDesktop {
    [[nodiscard]] SystemMeetingEffects::Desktop over(AudioDevices& sound) {
        return {sound, accessibility, applications, windows, workspace};
    }
    [[nodiscard]] std::shared_ptr<SystemMeetingEffects> effects(AudioDevices& sound) {
        return std::make_shared<SystemMeetingEffects>(over(sound));
    }

    InProcessAccessibility accessibility;
    InProcessRunningApplications applications;
    InProcessWindowActions windows;
    std::shared_ptr<InProcessWorkspace> workspace = std::make_shared<InProcessWorkspace>();
};

} // namespace orvel::testsupport

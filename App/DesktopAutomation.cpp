/*
 * Builds the automation's effects from the process-wide services and the given scheduler, and
 * hands them back behind the abstract interface, so that callers need none of the service headers.
 */
#include "App/DesktopAutomation.h"

#include "Automation/LinuxAutomationEffects.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/FileSystem/ProcessControl.h"
#include "Platform/PowerAssertions/PowerAssertionCenter.h"
#include "Platform/Workspace/RunningApplications.h"
#include "Platform/Workspace/XdgWorkspace.h"

namespace orvel {

std::shared_ptr<AutomationEffects> desktopAutomationEffects(Scheduler& scheduler) {
    // The services are given by position, so their order must follow the members of `Services`.
    return std::make_shared<LinuxAutomationEffects>(
        scheduler,
        LinuxAutomationEffects::Services{AudioDevices::system(), PowerAssertionCenter::shared(),
                                         RunningApplications::shared(), WindowActions::shared(),
                                         ProcessControl::system(), XdgWorkspace::shared()});
}

} // namespace orvel

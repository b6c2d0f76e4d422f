#pragma once

#include <memory>

namespace orvel {

class AutomationEffects;
class Scheduler;

// The automation's effects on this desktop over the process's services, delays on `scheduler`.
// Built here, apart from the delegate, because the force-delete window it shows brings in the
// privileged helper's own notion of a running application.
[[nodiscard]] std::shared_ptr<AutomationEffects> desktopAutomationEffects(Scheduler& scheduler);

} // namespace orvel

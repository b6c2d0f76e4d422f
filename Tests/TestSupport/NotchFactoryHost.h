#pragma once

#include "OrvelUI/Notch/NotchCoordinator.h"
#include "TestSupport/NotchTestHost.h"

namespace orvel::testsupport {

// The notch test host with the context the notch coordinator hands a module factory: its
// controller, activities, scheduler and clock, and nothing shared with the rest of the app.
class NotchFactoryHost : public NotchTestHost {
public:
    using NotchTestHost::NotchTestHost;

    NotchModuleContext context{controller, activities, scheduler, now, nullptr,
                               nullptr,    {},         {},        {}};
};

} // namespace orvel::testsupport

#pragma once

// The notch's own objects as the notch hands them to a module factory, on a manual scheduler
// and a laptop screen, for the tests of the modules' registrations.

#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchController.h"
#include "NotchModules/NotchModuleRegistration.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace orvel::registrationtest {

struct RegistrationStage {
    // Builds with `factory`; none when it leaves its module out.
    std::optional<NotchModuleRegistration> build(const NotchModuleFactory& factory) {
        return factory(context);
    }

    ManualScheduler scheduler;
    std::function<Date()> now = [this] { return Date(800000000) + scheduler.monotonicNow(); };
    InProcessScreenList screens{
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0)}, 0};
    NotchController controller{scheduler, screens};
    NotchActivityCenter activities{scheduler, now};
    // What the notch's shelf was handed.
    QList<QUrl> shelved;
    NotchModuleContext context{
        controller, activities, scheduler, now, nullptr, nullptr, [this](const QList<QUrl>& files) {
            shelved.append(files);
            return true;
        }};
};

} // namespace orvel::registrationtest

#pragma once

// The notch's own objects as the notch coordinator hands them to a module factory (its
// controller, activities, scheduler and clock, nothing shared with the rest of the app), on a
// laptop screen and a clock that moves with the scheduler, for the tests of the modules'
// registrations.

#include "NotchKit/NotchModuleRegistration.h"
#include "TestSupport/NotchTestHost.h"

#include <QList>
#include <QRect>
#include <QUrl>

#include <optional>

namespace orvel::testsupport {

class NotchFactoryHost : public NotchTestHost {
public:
    NotchFactoryHost()
        : NotchTestHost({InProcessScreenList::plainScreen(QStringLiteral("eDP-1"),
                                                          QRect(0, 0, 1440, 900), 0)},
                        Clock::scheduler) {}

    // Builds with `factory`; none when it leaves its module out.
    std::optional<NotchModuleRegistration> build(const NotchModuleFactory& factory) {
        return factory(context);
    }

    // What the notch's shelf was handed.
    QList<QUrl> shelved;
    NotchModuleContext context{
        controller, activities, scheduler, now, nullptr, nullptr, [this](const QList<QUrl>& files) {
            shelved.append(files);
            return true;
        }};
};

} // namespace orvel::testsupport

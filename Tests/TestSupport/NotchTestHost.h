#pragma once

#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <QList>

#include <functional>

namespace orvel::testsupport {

// The notch's own objects as the app makes them for its modules: a scheduler on virtual time,
// the clock the activities read, the screens, the controller and the activity band. The first
// screen given is the main one; without screens the controller has nowhere to show.
class NotchTestHost {
public:
    // What the host's clock reads, 9 May 2026 at 06:13:20 UTC: a fixed instant, so that
    // activities and texts come out the same on every run.
    static Date referenceNow() { return Date(800'000'000); }

    // How the host's clock moves: not at all, or with the scheduler's virtual time.
    enum class Clock { fixed, scheduler };

    explicit NotchTestHost(const QList<ScreenReport>& screenReports = {},
                           Clock clock = Clock::fixed)
        : now(clock == Clock::fixed ? std::function<Date()>([] { return referenceNow(); })
                                    : std::function<Date()>([this] {
                                          return referenceNow() + scheduler.monotonicNow();
                                      }))
        , screens(screenReports,
                  screenReports.isEmpty() ? std::nullopt : std::optional<qsizetype>(0)) {}
    NotchTestHost(const NotchTestHost&) = delete;
    NotchTestHost& operator=(const NotchTestHost&) = delete;

    // Lays the notch out on the main screen once and takes the panel away again: the controller
    // knows its geometry and sizes, and nothing is on screen.
    void measure() {
        controller.install(nullptr);
        controller.remove();
    }

    ManualScheduler scheduler;
    std::function<Date()> now;
    InProcessScreenList screens;
    NotchController controller{scheduler, screens};
    NotchActivityCenter activities{scheduler, now};
};

} // namespace orvel::testsupport

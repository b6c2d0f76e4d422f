#pragma once

#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/StubCalendarProvider.h"
#include "MeetingLinks/MeetingLauncher.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelUI/MeetingModel.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/SessionEvents/SessionEventCenter.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include <functional>
#include <memory>

namespace orvel::testsupport {

// A meeting model over the stub calendar, on virtual time: the wall clock is `start` plus the
// manual scheduler's time plus `clockOffset` (which a test moves to make the clock jump), system
// events are posted by the test, and links open in a recording workspace.
class ModelHarness {
public:
    // 2027-05-03 09:00:00 UTC, a Monday and a whole minute.
    static constexpr Date referenceStart = Date(831'114'000);

    explicit ModelHarness(QList<MeetingEvent> events,
                          QList<CalendarInfo> calendars = defaultCalendars(),
                          Date start = referenceStart,
                          std::optional<CalendarProviderError> failure = std::nullopt);

    // Over a source the test makes (on the harness's scheduler), e.g. the demo day.
    using ProviderFactory =
        std::function<std::shared_ptr<StubCalendarProvider>(Scheduler& scheduler, Date start)>;
    ModelHarness(const ProviderFactory& makeProvider, Date start);

    static QList<CalendarInfo> defaultCalendars();
    // A meeting of two attendees in the "work" calendar.
    static MeetingEvent meeting(const QString& id, const QString& title, Date start,
                                TimeInterval duration, std::optional<QString> notes = std::nullopt,
                                const QString& calendarID = QStringLiteral("work"));

    [[nodiscard]] Date now() const { return start + scheduler.monotonicNow() + clockOffset; }
    // Starts the model and lets the start-up refresh arrive.
    void startModel();
    // Lets posted work (source answers) run without moving time.
    void settle() { scheduler.runPosted(); }
    void advance(TimeInterval seconds) { scheduler.advance(seconds); }
    void post(SessionNotification notification) { session->post(notification); }

    void makeModel();

    ManualScheduler scheduler;
    Date start;
    TimeInterval clockOffset = 0;
    std::shared_ptr<StubCalendarProvider> provider;
    std::unique_ptr<CalendarStore> store;
    std::shared_ptr<InProcessSessionEventCenter> session;
    std::shared_ptr<InProcessWorkspace> workspace;
    std::unique_ptr<MeetingModel> model;
};

} // namespace orvel::testsupport

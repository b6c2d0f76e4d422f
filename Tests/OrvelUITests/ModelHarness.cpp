#include "ModelHarness.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

namespace orvel::testsupport {

// The class declares the scheduler ahead of the provider, so it is already constructed when passed
// here; members initialize in declaration order, not in the order of this list.
ModelHarness::ModelHarness(QList<MeetingEvent> events, QList<CalendarInfo> calendars, Date start,
                           std::optional<CalendarProviderError> failure)
    : start(start)
    , provider(std::make_shared<StubCalendarProvider>(CalendarAuthorization::fullAccess, true,
                                                      std::move(events), std::move(calendars),
                                                      std::move(failure), scheduler))
    , session(std::make_shared<InProcessSessionEventCenter>())
    , workspace(std::make_shared<InProcessWorkspace>()) {
    makeModel();
}

ModelHarness::ModelHarness(const ProviderFactory& makeProvider, Date start)
    : start(start)
    , provider(makeProvider(scheduler, start))
    , session(std::make_shared<InProcessSessionEventCenter>())
    , workspace(std::make_shared<InProcessWorkspace>()) {
    makeModel();
}

void ModelHarness::makeModel() {
    // The lambda captures the harness and calls now() afresh each time, so later changes to
    // clockOffset reach both the store and the model. The harness must therefore stay at one
    // address.
    const auto clock = [this] { return now(); };
    // The store has to exist first because the model is built from *store. It is also declared
    // before the model, so it is destroyed after it.
    store = std::make_unique<CalendarStore>(provider, clock, scheduler, 2, 604800, 7200);
    MeetingLauncher launcher(std::make_shared<SystemAppAvailability>(workspace), workspace);
    model = std::make_unique<MeetingModel>(*store, clock, std::move(launcher),
                                           MeetingModel::Environment{&scheduler, session});
}

QList<CalendarInfo> ModelHarness::defaultCalendars() {
    return {CalendarInfo{QStringLiteral("work"), QStringLiteral("İş"), QStringLiteral("Orvel"),
                         QList<double>{0.82, 0.27, 0.11, 1.0}, true},
            CalendarInfo{QStringLiteral("home"), QStringLiteral("Ev"), QStringLiteral("Orvel"),
                         QList<double>{0.18, 0.74, 0.48}, true}};
}

MeetingEvent ModelHarness::meeting(const QString& id, const QString& title, Date start,
                                   TimeInterval duration, std::optional<QString> notes,
                                   const QString& calendarID) {
    return MeetingEvent(id, title, start, start + duration, false, calendarID, std::nullopt,
                        std::move(notes), std::nullopt, ParticipantStatus::accepted, std::nullopt,
                        std::int64_t{2});
}

void ModelHarness::startModel() {
    // Starting comes first, since settle() runs the work that is posted by then and leaves virtual
    // time where it is.
    model->start();
    settle();
}

} // namespace orvel::testsupport

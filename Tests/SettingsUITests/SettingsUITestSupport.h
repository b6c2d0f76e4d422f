#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"

#include <QList>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

class QWidget;

namespace orvel {
class DurationPicker;
class SettingRow;
} // namespace orvel

namespace orvel::testsupport {

// A calendar source whose authorization, access answer and calendars the test sets; it answers
// through the scheduler, like a real one, and counts access requests.
class ScriptedCalendarProvider final : public CalendarProvider {
public:
    explicit ScriptedCalendarProvider(Scheduler& scheduler)
        : m_scheduler(scheduler) {}

    void authorizationStatus(AuthorizationCompletion completion) override;
    void requestAccess(AccessCompletion completion) override;
    void calendars(CalendarsCompletion completion) override;
    void events(Date from, Date to, QSet<QString> calendarIDs,
                EventsCompletion completion) override;
    [[nodiscard]] ChangeStream changes(std::function<void()> onChange) override;

    CalendarAuthorization authorization = CalendarAuthorization::fullAccess;
    // What a request for access turns the authorization into.
    CalendarAuthorization afterRequest = CalendarAuthorization::fullAccess;
    QList<CalendarInfo> calendarList;
    int accessRequests = 0;
    // The range of every events query, in order.
    QList<std::pair<Date, Date>> queries;

private:
    Scheduler& m_scheduler;
};

// Records every usage event while it lives.
class UsageRecorder final : public UsageReporting {
public:
    void send(UsageEvent event) override;
    [[nodiscard]] QStringList events() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_events;
};

// The stores every settings view is built on: settings in memory, a standard domain for the
// language override, a calendar store over a scripted source on virtual time, and a recording
// usage reporter. The widget style is pinned to the application's (Fusion, its standard palette).
class SettingsUITest : public ::testing::Test {
protected:
    SettingsUITest();
    ~SettingsUITest() override;

    // Makes `calendars` the source's list and lets one refresh bring it into the snapshot.
    void loadCalendars(QList<CalendarInfo> calendars);
    // Runs the work posted to the virtual clock (source answers).
    void settle();
    // Saves a picture of `widget` (shown offscreen first) under the build folder.
    static void render(QWidget* widget, const QString& name);

    InProcessUserDefaults defaults;
    SettingsStore store{defaults};
    InProcessUserDefaults standardDefaults;
    ManualScheduler scheduler;
    std::shared_ptr<ScriptedCalendarProvider> provider =
        std::make_shared<ScriptedCalendarProvider>(scheduler);
    CalendarStore calendarStore{provider, [] { return Date(800'000'000); }, scheduler, 2, 604'800,
                                7'200};
    std::shared_ptr<UsageRecorder> usage = std::make_shared<UsageRecorder>();
    QSignalSpy writes{&store, &SettingsStore::changed};

private:
    std::shared_ptr<UsageReporting> m_previousReporter;
};

// The row of `page` titled `title`; fails the test when there is none.
[[nodiscard]] SettingRow* rowTitled(QWidget* page, const QString& title);
[[nodiscard]] QWidget* rowControl(SettingRow* row);
// The control of that row, as a `Control`.
template <typename Control> [[nodiscard]] Control* controlOf(QWidget* page, const QString& title) {
    SettingRow* row = rowTitled(page, title);
    return row != nullptr ? qobject_cast<Control*>(rowControl(row)) : nullptr;
}
// The visible texts of `widget`'s labels, in layout order.
[[nodiscard]] QStringList labelTexts(QWidget* widget);

// A calendar with an id, title and source.
[[nodiscard]] CalendarInfo calendarInfo(const QString& id, const QString& title,
                                        const QString& source = {},
                                        std::optional<QList<double>> color = std::nullopt);

} // namespace orvel::testsupport

#pragma once

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvel::testing {

// The desktop's calendar service, for real: a private session bus that starts the packaged
// source registry and calendar factory on demand, in a temporary home with GSettings kept in
// memory and no display. The services are started by the bus, not by this process; they end
// when the bus goes. The fixture's own client writes the calendars the tests read.
class DesktopCalendarService final {
public:
    DesktopCalendarService();
    ~DesktopCalendarService();
    DesktopCalendarService(const DesktopCalendarService&) = delete;
    DesktopCalendarService& operator=(const DesktopCalendarService&) = delete;

    // False when the service is not installed or did not start (tests then skip).
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] const testsupport::TemporaryHome& home() const { return m_home; }

    struct CalendarOptions {
        QString colour;
        bool writable = true;
        // The account's own address (the local backend's "email address").
        QString address;
        bool selected = true;
        // A read-only calendar's content, written to its file before the service opens it.
        QStringList components;
    };
    // Makes a calendar kept on this computer; returns its source UID (empty on failure).
    QString addCalendar(const QString& title, const CalendarOptions& options);
    QString addCalendar(const QString& title) { return addCalendar(title, CalendarOptions{}); }
    // Adds iCalendar components (VEVENTs, VTIMEZONEs) to a writable calendar in one call.
    // Empty on success, else why not.
    QString addComponents(const QString& calendarUID, const QStringList& components);
    // The components the service holds for an event UID, as iCalendar text.
    QStringList componentsOf(const QString& calendarUID, const QString& eventUID);
    // The service's own expansion of a calendar's events over [from, to) (seconds since 1970),
    // each occurrence as "2020-04-16 Title" (all-day, its date) or "2020-04-16T09:00Z Title",
    // in order: a second opinion on a reading of the same events.
    QStringList instances(const QString& calendarUID, qint64 from, qint64 to);
    // Switches a calendar on or off as the desktop's settings do.
    bool setEnabled(const QString& calendarUID, bool enabled);
    void setDefaultCalendar(const QString& calendarUID);

    // The process ids of the calendar factory and of the backends it started for the open
    // calendars, asked of the bus (they are not this process's children); empty when none runs.
    [[nodiscard]] QList<qint64> calendarProcessIDs() const;

private:
    struct Native;

    testsupport::TemporaryHome m_home;
    testsupport::EnvironmentGuard m_settings{"GSETTINGS_BACKEND", QByteArray("memory")};
    testsupport::EnvironmentGuard m_display{"DISPLAY", std::nullopt};
    testsupport::EnvironmentGuard m_wayland{"WAYLAND_DISPLAY", std::nullopt};
    std::unique_ptr<testsupport::PrivateBus> m_bus;
    std::optional<testsupport::EnvironmentGuard> m_sessionBus;
    std::unique_ptr<Native> m_native;
};

} // namespace orvel::testing

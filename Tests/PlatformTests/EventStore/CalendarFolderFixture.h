/*
 * Gives the event store's tests a temporary home with a calendars folder, a store over it and
 * helpers to write iCalendar text and query events. A test writes files by paths relative to that
 * folder and reads them back through query(), which sorts the result. Store work is scheduled on a
 * ManualScheduler owned by the fixture. TimeZoneGuard changes the process time zone for tests that
 * depend on local time.
 */
#pragma once

#include "OrvelBase/ManualScheduler.h"
#include "Platform/EventStore/ICalendarEventStore.h"
#include "TestSupport/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <ostream>

namespace orvel {

// Readable failure messages.
inline void PrintTo(const EventStoreCalendar& calendar, std::ostream* out) {
    *out << calendar.identifier.toStdString() << " \"" << calendar.title.toStdString() << "\" "
         << (calendar.sourceTitle ? calendar.sourceTitle->toStdString() : "-") << " colour ";
    if (calendar.colorRGBA) {
        for (double component : *calendar.colorRGBA) {
            *out << component << ' ';
        }
    } else {
        *out << "- ";
    }
    *out << (calendar.allowsContentModifications ? "writable" : "read-only");
}

// The printers must stay in the namespace of the types they print, because GoogleTest finds
// PrintTo by argument-dependent lookup.
inline void PrintTo(const EventStoreParticipant& participant, std::ostream* out) {
    *out << participant.url.toStdString() << " \""
         << (participant.name ? participant.name->toStdString() : "-") << "\" status "
         << static_cast<int>(participant.status) << " role " << static_cast<int>(participant.role)
         << " type " << static_cast<int>(participant.type)
         << (participant.isCurrentUser ? " current user" : "");
}

} // namespace orvel

namespace orvel::testing {

// A temporary home with the calendars folder and a store over it. Each test writes its own
// iCalendar files.
class CalendarFolderTest : public ::testing::Test {
protected:
    // Members are initialized before this body runs, so the temporary home is already in place
    // when defaultFolder() is asked for the path.
    CalendarFolderTest() {
        QDir().mkpath(folder());
        store = std::make_unique<ICalendarEventStore>(folder(), scheduler);
    }

    [[nodiscard]] QString folder() const { return ICalendarEventStore::defaultFolder(); }
    [[nodiscard]] QString path(const QString& relative) const {
        return QDir(folder()).filePath(relative);
    }

    // Writes `body` (lines joined with CRLF, as calendar files are) to `relative`.
    void write(const QString& relative, const QString& body) const {
        // Missing parent folders are made first, so a path such as team/first.ics works directly.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text = body;
        // Existing CRLF pairs become plain LF first; otherwise the next step would turn them into
        // CR CR LF.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        file.write(text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
    }

    // A VCALENDAR around the given components.
    static QString calendar(const QString& components, const QString& header = {}) {
        // The parts are simply joined, so header and components must each end with a line break
        // when they are not empty.
        return QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n") + header +
               components + QStringLiteral("END:VCALENDAR\n");
    }

    [[nodiscard]] QByteArray contents(const QString& relative) const {
        QFile file(path(relative));
        // A missing or unreadable file gives an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static Date utc(const char* text) {
        QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        // The text carries no zone and is first read as local time. Setting the zone keeps the
        // clock fields, so 2026-01-12T00:00:00 means midnight UTC under any TZ.
        dateTime.setTimeZone(QTimeZone::utc());
        return Date::fromQDateTime(dateTime);
    }

    EventStoreQueryResult query(const char* from, const char* to, QSet<QString> calendars = {}) {
        // An empty set stands for all calendars, so this helper cannot ask for none.
        if (calendars.isEmpty()) {
            for (const auto& calendar : store->calendars()) {
                calendars.insert(calendar.identifier);
            }
        }
        auto result = store->events(utc(from), utc(to), calendars);
        // Events with equal starts have no fixed order among themselves, so tests should not index
        // into such ties.
        std::sort(result.events.begin(), result.events.end(),
                  [](const auto& lhs, const auto& rhs) { return lhs.start < rhs.start; });
        return result;
    }

    static std::optional<EventStoreEvent> withID(const EventStoreQueryResult& result,
                                                 const QString& identifier) {
        for (const auto& event : result.events) {
            if (event.identifier == identifier) {
                return event;
            }
        }
        return std::nullopt;
    }

    testsupport::TemporaryHome home;
    testsupport::EnvironmentGuard email{"EMAIL", QByteArray("me@example.com")};
    // Declared before the store, which was given this scheduler, so that the store is destroyed
    // first.
    ManualScheduler scheduler;
    std::unique_ptr<ICalendarEventStore> store;
};

// Sets the process time zone for the guard's lifetime (local times and all-day dates follow it).
class TimeZoneGuard final {
public:
    explicit TimeZoneGuard(const char* zone)
        : m_guard("TZ", QByteArray(zone)) {
        ::tzset();
    }

private:
    struct Retzset {
        ~Retzset() { ::tzset(); }
    };
    Retzset m_retzset; // destroyed after m_guard has put TZ back
    testsupport::EnvironmentGuard m_guard;
};

} // namespace orvel::testing

#pragma once

// The paged reading every cloud calendar source does alike: the calendar list page by page, then
// each calendar's events page by page, one request at a time. What differs between services is
// their dialect: how a page is asked for, how its reply reads and how it names the next page.

#include "CalendarKit/CalendarProvider.h"
#include "CalendarProviders/CloudRequests.h"
#include "OrvelBase/BackgroundRunner.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class OAuthClient;

// One service's way of paging.
class PagingDialect {
public:
    // One page of a listing and what the service named as the next one: a page token or the
    // next page's link, as the service has it; none on the last page.
    template <typename T> struct Page {
        QList<T> items;
        std::optional<QString> next;
    };

    virtual ~PagingDialect() = default;

    // The request of a page of the calendar list: the first page without `next`, else the page
    // the previous one named. None when no request can be formed.
    [[nodiscard]] virtual std::optional<QUrl>
    calendarsRequest(const std::optional<QString>& next) const = 0;
    // The same for the events of one calendar between `from` and `to`.
    [[nodiscard]] virtual std::optional<QUrl>
    eventsRequest(const QString& calendarID, Date from, Date to,
                  const std::optional<QString>& next) const = 0;
    [[nodiscard]] virtual std::expected<Page<CalendarInfo>, CalendarProviderError>
    readCalendars(QByteArrayView body) const = 0;
    [[nodiscard]] virtual std::expected<Page<MeetingEvent>, CalendarProviderError>
    readEvents(QByteArrayView body, const QString& calendarID) const = 0;
    // The failure of a request that cannot be formed.
    [[nodiscard]] virtual CalendarProviderError unformableRequest() const = 0;
};

// Reads listings in a dialect, at most `maximumListingPages` pages each, through the source's
// authorized requests. A listing fails with the first failure of any of its pages; a request that
// cannot be formed fails it on the scheduler's next turn, nothing sent. Nothing is called back once
// the reader is gone. The dialect, OAuth client, requests and scheduler must outlive it.
class PagedCalendarReader final {
public:
    using ListingCompletion =
        std::function<void(std::expected<QList<CalendarInfo>, CalendarProviderError>)>;

    PagedCalendarReader(const PagingDialect& dialect, OAuthClient& oauth,
                        AuthorizedRequests& requests, Scheduler& scheduler);
    ~PagedCalendarReader();
    PagedCalendarReader(const PagedCalendarReader&) = delete;
    PagedCalendarReader& operator=(const PagedCalendarReader&) = delete;

    // Every calendar, sorted by title.
    void listCalendars(ListingCompletion completion);
    // Without credentials `notAuthorized`. The given calendars in code-point order of their ids,
    // or every listed calendar (a failed listing fails the read); the events sorted by start.
    void events(Date from, Date to, QSet<QString> calendarIDs,
                CalendarProvider::EventsCompletion completion);

private:
    struct CalendarListing;
    struct EventsListing;

    void fetchCalendarPage(std::shared_ptr<CalendarListing> listing);
    void readCalendars(Date from, Date to, QStringList calendarIDs,
                       CalendarProvider::EventsCompletion completion);
    void fetchEventsPage(std::shared_ptr<EventsListing> listing);
    void readNextCalendar(std::shared_ptr<EventsListing> listing);

    const PagingDialect& m_dialect;
    OAuthClient& m_oauth;
    AuthorizedRequests& m_requests;
    BackgroundRunner m_lifetime;
};

} // namespace orvel

/*
 * Runs the paged reading as a chain of callbacks, in which each reply leads to the following page,
 * the next calendar or the end. A shared listing object travels along the chain with the results
 * so far, the page count and the completion, so overlapping reads do not mix their results. A read
 * of events first asks the OAuth client whether credentials are held, then fetches the calendar
 * list if no ids were given, and then goes through the calendars in turn.
 */
#include "CalendarProviders/PagedCalendarReader.h"

#include "CalendarProviders/OAuthClient.h"
#include "OrvelBase/Scheduler.h"

namespace orvel {

// Progress of one calendar listing, kept alive by the callback of the request under way. While
// `next` is empty, the first page is asked for.
struct PagedCalendarReader::CalendarListing {
    QList<CalendarInfo> calendars;
    std::optional<QString> next;
    int pages = 0;
    ListingCompletion completion;
};

// Progress of one read of events. `next` and `pages` concern only the calendar at calendarIndex,
// while `events` collects across all of them.
struct PagedCalendarReader::EventsListing {
    Date from;
    Date to;
    QStringList calendarIDs;
    qsizetype calendarIndex = 0;
    std::optional<QString> next;
    int pages = 0;
    QList<MeetingEvent> events;
    CalendarProvider::EventsCompletion completion;
};

PagedCalendarReader::PagedCalendarReader(const PagingDialect& dialect, OAuthClient& oauth,
                                         AuthorizedRequests& requests, Scheduler& scheduler)
    : m_dialect(dialect)
    , m_oauth(oauth)
    , m_requests(requests)
    , m_lifetime(scheduler) {}

PagedCalendarReader::~PagedCalendarReader() = default;

void PagedCalendarReader::listCalendars(ListingCompletion completion) {
    auto listing = std::make_shared<CalendarListing>();
    listing->completion = std::move(completion);
    fetchCalendarPage(std::move(listing));
}

void PagedCalendarReader::fetchCalendarPage(std::shared_ptr<CalendarListing> listing) {
    const auto url = m_dialect.calendarsRequest(listing->next);
    if (!url) {
        // With nothing sent there is no reply to answer from. Posting the failure keeps the
        // completion from running before listCalendars() has returned to its caller.
        answerLater<std::expected<QList<CalendarInfo>, CalendarProviderError>>(
            m_lifetime.ticket(), std::move(listing->completion),
            std::unexpected(m_dialect.unformableRequest()));
        return;
    }
    m_requests.get(*url, [this, listing](auto body) {
        if (!body) {
            listing->completion(std::unexpected(std::move(body.error())));
            return;
        }
        auto page = m_dialect.readCalendars(*body);
        if (!page) {
            listing->completion(std::unexpected(std::move(page.error())));
            return;
        }
        listing->calendars.append(std::move(page->items));
        ++listing->pages;
        // The page just added is already counted, so no more than maximumListingPages are
        // requested even if the service keeps naming another. Reaching the limit is not a failure:
        // the listing succeeds with what was read.
        if (page->next && listing->pages < maximumListingPages) {
            listing->next = std::move(page->next);
            fetchCalendarPage(listing);
            return;
        }
        sortByTitle(listing->calendars);
        listing->completion(std::move(listing->calendars));
    });
}

void PagedCalendarReader::events(Date from, Date to, QSet<QString> calendarIDs,
                                 CalendarProvider::EventsCompletion completion) {
    m_oauth.hasCredentials([this, life = m_lifetime.ticket(), from, to,
                            calendarIDs = std::move(calendarIDs),
                            completion = std::move(completion)](bool held) mutable {
        // The reader may have been destroyed before the OAuth client answers, so the ticket has to
        // be checked before any use of `this`.
        if (!life.isCurrent()) {
            return;
        }
        if (!held) {
            completion(std::unexpected(CalendarProviderError::notAuthorized()));
            return;
        }
        // An empty set means every calendar, not none. Given ids are sorted because QSet has no
        // fixed order; this makes the sequence of requests, and so which failure is met first,
        // repeatable.
        if (!calendarIDs.isEmpty()) {
            readCalendars(from, to, inCodePointOrder(calendarIDs), std::move(completion));
            return;
        }
        // A listing that fails must fail the read: an empty answer would tell the caller that
        // the account has no meetings at all.
        listCalendars([this, from, to, completion = std::move(completion)](auto listed) mutable {
            if (!listed) {
                completion(std::unexpected(std::move(listed.error())));
                return;
            }
            QStringList ids;
            for (const CalendarInfo& calendar : *listed) {
                ids.append(calendar.id);
            }
            readCalendars(from, to, std::move(ids), std::move(completion));
        });
    });
}

void PagedCalendarReader::readCalendars(Date from, Date to, QStringList calendarIDs,
                                        CalendarProvider::EventsCompletion completion) {
    auto listing = std::make_shared<EventsListing>();
    listing->from = from;
    listing->to = to;
    listing->calendarIDs = std::move(calendarIDs);
    listing->completion = std::move(completion);
    // Reached with no ids when the account lists no calendars: the answer is an empty success.
    // fetchEventsPage() must not be entered then, as it takes the id at index 0 without a check.
    if (listing->calendarIDs.isEmpty()) {
        answerLater<std::expected<CalendarEvents, CalendarProviderError>>(
            m_lifetime.ticket(), std::move(listing->completion), CalendarEvents{});
        return;
    }
    fetchEventsPage(std::move(listing));
}

// Called when the current calendar has no further page or has reached the page limit. The page
// reference and count must be reset, or the next calendar would be asked for a page of the
// previous one and get a smaller allowance. With two ids, index 1 reads the second and index 2
// ends the read.
void PagedCalendarReader::readNextCalendar(std::shared_ptr<EventsListing> listing) {
    ++listing->calendarIndex;
    listing->next.reset();
    listing->pages = 0;
    if (listing->calendarIndex < listing->calendarIDs.size()) {
        fetchEventsPage(std::move(listing));
        return;
    }
    // Events arrive grouped by calendar, so they can be put in order of start only after the last
    // one is read.
    sortByStart(listing->events);
    listing->completion(CalendarEvents{std::move(listing->events), std::nullopt});
}

void PagedCalendarReader::fetchEventsPage(std::shared_ptr<EventsListing> listing) {
    const QString calendarID = listing->calendarIDs.at(listing->calendarIndex);
    const auto url = m_dialect.eventsRequest(calendarID, listing->from, listing->to, listing->next);
    if (!url) {
        answerLater<std::expected<CalendarEvents, CalendarProviderError>>(
            m_lifetime.ticket(), std::move(listing->completion),
            std::unexpected(m_dialect.unformableRequest()));
        return;
    }
    m_requests.get(*url, [this, listing, calendarID](auto body) {
        if (!body) {
            listing->completion(std::unexpected(std::move(body.error())));
            return;
        }
        auto page = m_dialect.readEvents(*body, calendarID);
        if (!page) {
            // Events already collected from other calendars are dropped with the failure.
            listing->completion(std::unexpected(std::move(page.error())));
            return;
        }
        listing->events.append(std::move(page->items));
        ++listing->pages;
        // The limit applies to each calendar separately. When it is reached, the pages read so far
        // are kept and the read moves on.
        if (page->next && listing->pages < maximumListingPages) {
            listing->next = std::move(page->next);
            fetchEventsPage(listing);
            return;
        }
        readNextCalendar(listing);
    });
}

} // namespace orvel

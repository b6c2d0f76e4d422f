/*
 * Counts how the invited people answered and turns their answers into display text. The tally and
 * the headline each make one pass over the list in the order given, whereas the roster takes its
 * order from visibleAttendees, which sorts a copy by status and then id. Pending and unknown are
 * both treated as still awaiting an answer in the counts, the headline and the labels, but they
 * keep separate places in the sorted listing.
 */
#include "OrvelCore/AttendeeSummary.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

#include <QStringList>

#include <algorithm>

namespace orvel {

namespace {

// Sort rank for a status, lowest first. The return after the switch covers a value outside the
// enumerators and ranks it with unknown, ahead of declined.
int listingPosition(ParticipantStatus status) {
    switch (status) {
    case ParticipantStatus::accepted:
        return 0;
    case ParticipantStatus::tentative:
        return 1;
    case ParticipantStatus::pending:
        return 2;
    case ParticipantStatus::unknown:
        return 3;
    case ParticipantStatus::declined:
        return 4;
    }
    return 3;
}

bool isAwaiting(ParticipantStatus status) {
    return status == ParticipantStatus::pending || status == ParticipantStatus::unknown;
}

} // namespace

QString AttendeeSummary::acceptedRatioText() const {
    return QString::number(accepted) + QLatin1Char('/') + QString::number(total);
}

std::size_t qHash(const AttendeeSummary& summary, std::size_t seed) {
    for (const std::int64_t count :
         {summary.total, summary.accepted, summary.declined, summary.tentative, summary.awaiting}) {
        // std::int64_t and qint64 may be distinct types of the same width (long and long long), so
        // the cast hands hashing::plain one type on every platform.
        seed = hashing::plain(seed, static_cast<qint64>(count));
    }
    return seed;
}

// Each of the five statuses lands in exactly one counter, so accepted, declined, tentative and
// awaiting add up to total. The current user is counted too, unlike in attendeeHeadline.
AttendeeSummary attendeeSummary(const QList<MeetingAttendee>& attendees) {
    AttendeeSummary summary;
    summary.total = attendees.size();
    for (const auto& attendee : attendees) {
        switch (attendee.status) {
        case ParticipantStatus::accepted:
            ++summary.accepted;
            break;
        case ParticipantStatus::declined:
            ++summary.declined;
            break;
        case ParticipantStatus::tentative:
            ++summary.tentative;
            break;
        case ParticipantStatus::pending:
        case ParticipantStatus::unknown:
            ++summary.awaiting;
            break;
        }
    }
    return summary;
}

// Declined and tentative answers add nothing here, so a list holding only those gives no value.
// With three others accepted and one pending, the text names the first, counts 2 more, and then
// reports 1 without an answer.
std::optional<QString> attendeeHeadline(const QList<MeetingAttendee>& attendees) {
    const MeetingAttendee* firstAccepted = nullptr;
    std::int64_t acceptedCount = 0;
    std::int64_t awaitingCount = 0;
    for (const auto& attendee : attendees) {
        if (attendee.isCurrentUser) {
            continue;
        }
        if (attendee.status == ParticipantStatus::accepted) {
            // First in the order of the input, not in listing order. The pointer refers into
            // `attendees`, which outlives its use below.
            if (firstAccepted == nullptr) {
                firstAccepted = &attendee;
            }
            ++acceptedCount;
        } else if (isAwaiting(attendee.status)) {
            ++awaitingCount;
        }
    }
    QStringList parts;
    // A count of 1 or more means firstAccepted was set in the loop, so both branches may
    // dereference it.
    if (acceptedCount == 1) {
        parts.append(
            localizedFormat("OrvelCore", QStringLiteral("%@ kabul etti"), {firstAccepted->name}));
    } else if (acceptedCount > 1) {
        // The named person is taken off the count: 3 accepted gives the name and 2.
        parts.append(localizedFormat("OrvelCore", QStringLiteral("%@ ve %lld kişi kabul etti"),
                                     {firstAccepted->name, acceptedCount - 1}));
    }
    if (awaitingCount > 0) {
        parts.append(
            localizedFormat("OrvelCore", QStringLiteral("%lld yanıt yok"), {awaitingCount}));
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString attendeeStatusLabel(ParticipantStatus status) {
    switch (status) {
    case ParticipantStatus::unknown:
    case ParticipantStatus::pending:
        return localized("OrvelCore", QStringLiteral("yanıt yok"));
    case ParticipantStatus::accepted:
        return localized("OrvelCore", QStringLiteral("kabul etti"));
    case ParticipantStatus::declined:
        return localized("OrvelCore", QStringLiteral("gelmiyor"));
    case ParticipantStatus::tentative:
        return localized("OrvelCore", QStringLiteral("belki"));
    }
    return {};
}

std::optional<QString> attendeeRosterText(const QList<MeetingAttendee>& attendees) {
    if (attendees.isEmpty()) {
        return std::nullopt;
    }
    QStringList lines;
    // The full size as limit means nobody is cut, so only the ordering is used. Taking the `shown`
    // member directly keeps the returned temporary alive for the whole loop.
    for (const auto& attendee : visibleAttendees(attendees, attendees.size()).shown) {
        lines.append(attendee.name + QStringLiteral(" \u2014 ") +
                     attendeeStatusLabel(attendee.status));
    }
    return lines.join(QLatin1Char('\n'));
}

VisibleAttendees visibleAttendees(const QList<MeetingAttendee>& attendees, std::int64_t limit) {
    // Nothing is shown and everyone counts as overflow. This also keeps a negative limit away from
    // resize() below.
    if (limit < 1) {
        return {{}, attendees.size()};
    }
    QList<MeetingAttendee> sorted = attendees;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MeetingAttendee& lhs, const MeetingAttendee& rhs) {
                         const int left = listingPosition(lhs.status);
                         const int right = listingPosition(rhs.status);
                         if (left != right) {
                             return left < right;
                         }
                         // Equal ranks fall back to the id, so the listing does not depend on
                         // input order unless ids compare equal too; the stable sort then keeps
                         // those as they came.
                         return text::compareScalars(lhs.id, rhs.id) < 0;
                     });
    if (limit < sorted.size()) {
        sorted.resize(static_cast<qsizetype>(limit));
    }
    // 7 attendees with a limit of 5 leave 2 over; with a limit of 10 nothing is cut and this is 0.
    const std::int64_t overflow = std::max<std::int64_t>(attendees.size() - sorted.size(), 0);
    return {sorted, overflow};
}

} // namespace orvel

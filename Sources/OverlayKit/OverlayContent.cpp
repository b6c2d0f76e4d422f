/*
 * Turns a meeting, its links and the meeting after it into the finished texts and the default
 * answer that the takeover shows. The OverlayContent constructor drives the work: it calls the
 * headline, agenda and up-next helpers while initializing members, then joins the meta line from
 * the results. The equality and hash functions below let contents, answers and readiness be
 * compared and used as keys, and each pair has to stay in step. Nothing is kept between calls, but
 * the texts depend on the current locale and time zone.
 */
#include "OverlayKit/OverlayContent.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/AttendeeSummary.h"
#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr const char* module = "OverlayKit";
const QString separator = QStringLiteral(" · ");

// Converts to local time first, so the text matches the user's clock whatever zone the date was
// expressed in.
QString shortTime(Date date) {
    return QLocale().toString(date.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace

QString overlayHeadline(Date start, Date now) {
    const double untilStart = start - now;
    // The window is open at both ends: 0.9 seconds either side counts as starting now, while
    // exactly 1 second before already reads as upcoming and exactly 1 second after as begun.
    if (std::abs(untilStart) < 1) {
        return localized(module, QStringLiteral("Şimdi başlıyor"));
    }
    if (untilStart > 0) {
        return localized(module, QStringLiteral("Başlamasına"));
    }
    // Also when an instant is not a number: the meeting is not ahead of us.
    return localized(module, QStringLiteral("Başladı"));
}

namespace {

bool hasLetterOrNumber(const QString& text) {
    // Works on whole code points, because a letter outside the basic plane is stored as two
    // surrogates, neither of which counts as a letter by itself.
    const QList<uint> scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(),
                       [](uint scalar) { return QChar::isLetterOrNumber(scalar); });
}

// Only a single link yields a join, and the overlay's Return and Space keys act only on a join.
// With no link or with several, those keys therefore do nothing and the user has to click.
OverlayAction primaryActionFor(const QList<DetectedLink>& links) {
    if (links.isEmpty()) {
        return OverlayAction::dismiss();
    }
    if (links.size() == 1) {
        return OverlayAction::join(links.constFirst());
    }
    return OverlayAction::choose();
}

} // namespace

const DetectedLink* OverlayAction::joinLink() const {
    const auto* join = std::get_if<Join>(&m_value);
    return join != nullptr ? &join->link : nullptr;
}

std::optional<double> OverlayAction::snoozeSeconds() const {
    if (const auto* snooze = std::get_if<Snooze>(&m_value)) {
        return snooze->seconds;
    }
    return std::nullopt;
}

std::size_t qHash(const OverlayAction& action, std::size_t seed) {
    // The kind goes in first, so answers without a payload, such as dismiss and skipToday, still
    // feed different values. It comes from the variant's index, so the Kind enumerators must keep
    // the order of the Value alternatives.
    seed = hashing::plain(seed, static_cast<int>(action.kind()));
    if (const DetectedLink* link = action.joinLink()) {
        seed = hashing::combine(seed, qHash(*link));
    }
    if (const auto seconds = action.snoozeSeconds()) {
        seed = hashing::real(seed, *seconds);
    }
    return seed;
}

std::size_t qHash(const OverlayReadiness& readiness, std::size_t seed) {
    // An absent value feeds 2, which keeps "cannot be asked" apart from false (0) and true (1).
    seed = hashing::plain(seed, readiness.microphone.has_value() ? int(*readiness.microphone) : 2);
    seed = hashing::plain(seed, readiness.audio.has_value() ? int(*readiness.audio) : 2);
    seed = hashing::plain(seed, readiness.camera);
    return hashing::plain(seed, readiness.isReading);
}

// Members are initialized in the order the header declares them, so upNext must stay declared
// before upNextStart, which reads it. Reading next->start there is sound because upNext holds a
// value only when next does. offersCameraSettings is not derived here and keeps its default of
// false.
OverlayContent::OverlayContent(const MeetingEvent& event, const QList<DetectedLink>& links,
                               Date now, const std::optional<MeetingEvent>& next)
    : eventID(event.id)
    , title(event.title)
    , headline(overlayHeadline(event.start, now))
    , timeRange(shortTime(event.start) + QStringLiteral(" – ") + shortTime(event.end))
    , attendees(event.attendees)
    , responseSummary(attendeeHeadline(event.attendees))
    , agenda(overlayAgendaExcerpt(event.notes, 4))
    // A meeting that has already begun is not up next.
    , upNext(next && next->start > now ? overlayUpNextSummary(next) : std::nullopt)
    , upNextStart(upNext ? std::optional<Date>(next->start) : std::nullopt)
    , start(event.start)
    , joinableLinks(links)
    , primaryAction(primaryActionFor(links)) {
    QStringList parts{timeRange};
    // Only the first detected link names the service, even when there are several; an unknown
    // provider is left out instead of being shown as a name.
    if (!links.isEmpty() && links.constFirst().provider != MeetingProvider::unknown) {
        parts.append(displayName(links.constFirst().provider));
    }
    // A count of zero adds no part, so a meeting with neither a known service nor attendees shows
    // the time range alone, without a trailing separator.
    if (const std::int64_t count = event.attendeeCount(); count > 0) {
        parts.append(localizedFormat(module, QStringLiteral("%lld katılımcı"), {count}));
    }
    metaLine = parts.join(separator);
}

// Texts are compared by canonical equivalence, so an "ü" stored as one code point equals a "u"
// followed by a combining diaeresis. A new field belongs here first: hashing one that equality
// ignores would let equal contents hash differently.
bool operator==(const OverlayContent& lhs, const OverlayContent& rhs) {
    return text::canonicallyEqual(lhs.eventID, rhs.eventID) &&
           text::canonicallyEqual(lhs.title, rhs.title) &&
           text::canonicallyEqual(lhs.headline, rhs.headline) &&
           text::canonicallyEqual(lhs.timeRange, rhs.timeRange) &&
           text::canonicallyEqual(lhs.metaLine, rhs.metaLine) && lhs.attendees == rhs.attendees &&
           hashing::optionalTextEqual(lhs.responseSummary, rhs.responseSummary) &&
           hashing::optionalTextEqual(lhs.agenda, rhs.agenda) &&
           hashing::optionalTextEqual(lhs.upNext, rhs.upNext) &&
           lhs.upNextStart == rhs.upNextStart && lhs.start == rhs.start &&
           lhs.joinableLinks == rhs.joinableLinks && lhs.primaryAction == rhs.primaryAction &&
           lhs.offersCameraSettings == rhs.offersCameraSettings;
}

std::size_t qHash(const OverlayContent& content, std::size_t seed) {
    seed = hashing::text(seed, content.eventID);
    seed = hashing::text(seed, content.title);
    seed = hashing::text(seed, content.headline);
    seed = hashing::text(seed, content.timeRange);
    seed = hashing::text(seed, content.metaLine);
    // The length is mixed in ahead of the elements, so it separates an empty list from a filled
    // one and marks where the list ends.
    seed = hashing::plain(seed, static_cast<qint64>(content.attendees.size()));
    for (const MeetingAttendee& attendee : content.attendees) {
        seed = hashing::combine(seed, qHash(attendee));
    }
    seed = hashing::optional(seed, content.responseSummary, hashing::text);
    seed = hashing::optional(seed, content.agenda, hashing::text);
    seed = hashing::optional(seed, content.upNext, hashing::text);
    // Presence is hashed separately, so a missing start differs from a start whose seconds happen
    // to be 0.
    seed = hashing::plain(seed, content.upNextStart.has_value());
    if (content.upNextStart) {
        seed = hashing::real(seed, content.upNextStart->secondsSinceReference);
    }
    seed = hashing::real(seed, content.start.secondsSinceReference);
    seed = hashing::plain(seed, static_cast<qint64>(content.joinableLinks.size()));
    for (const DetectedLink& link : content.joinableLinks) {
        seed = hashing::combine(seed, qHash(link));
    }
    seed = hashing::combine(seed, qHash(content.primaryAction));
    return hashing::plain(seed, content.offersCameraSettings);
}

std::optional<QString> overlayAgendaExcerpt(const std::optional<QString>& notes, int lineLimit) {
    if (!notes || lineLimit <= 0) {
        return std::nullopt;
    }
    QString unified = *notes;
    // Without this, lines ending in CR LF would carry the carriage return into the split pieces.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList kept;
    for (const QString& piece : unified.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
        const QString line = text::trimmedWhitespace(piece);
        if (line.isEmpty() || text::lowercasedLocaleFree(line).contains(QStringLiteral("://")) ||
            !hasLetterOrNumber(line)) {
            continue;
        }
        kept.append(line);
        // The limit counts kept lines, not lines read. With a limit of 2, "Bütçe", "---", an empty
        // line, "Plan" and "Sonuç" give "Bütçe" and "Plan", and the last line is never examined.
        if (kept.size() == lineLimit) {
            break;
        }
    }
    if (kept.isEmpty()) {
        return std::nullopt;
    }
    return kept.join(QLatin1Char('\n'));
}

// Does not compare the start with the current time; the constructor does that before calling.
std::optional<QString> overlayUpNextSummary(const std::optional<MeetingEvent>& next) {
    if (!next) {
        return std::nullopt;
    }
    return shortTime(next->start) + separator + next->title;
}

} // namespace orvel

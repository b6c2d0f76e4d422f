#pragma once

#include "MeetingLinks/MeetingProvider.h"
#include "OrvelCore/Enumeration.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace orvel {

struct MeetingEvent;

// Where in an event a link was found. Ordered by raw value; detection never produces
// `conferenceData`.
enum class LinkSource : std::int64_t {
    conferenceData = 0,
    eventURL = 1,
    location = 2,
    notes = 3,
};

template <> struct EnumCases<LinkSource> {
    static constexpr std::array all{LinkSource::conferenceData, LinkSource::eventURL,
                                    LinkSource::location, LinkSource::notes};
    static constexpr std::int64_t raw(LinkSource value) { return static_cast<std::int64_t>(value); }
};

// A meeting link found in an event: the link itself (never a redirect wrapper around it), the
// service it belongs to and where it was found.
struct DetectedLink {
    QUrl url;
    MeetingProvider provider = MeetingProvider::unknown;
    LinkSource source = LinkSource::eventURL;

    // The link's absolute text.
    [[nodiscard]] QString id() const { return url.toString(QUrl::FullyEncoded); }

    friend bool operator==(const DetectedLink&, const DetectedLink&) = default;
};
std::size_t qHash(const DetectedLink& link, std::size_t seed = 0);

// Bounds on the work one event can cause, whatever its notes hold.
inline constexpr qsizetype maximumLinkCandidatesPerEvent = 2000;

// The meeting links of an event, preferred first: links of known services before the others
// (and only those when there are any), then by source, then by text. One link per meeting: a
// meeting met again (same service and meeting identifier, or the same link) is dropped. Reads the
// event's url, location and notes (plain or HTML, with addresses written as "<https://…>" taken
// before tags are stripped) only; pure.
//
// Only what can be opened is a link: web links (http, https), and in the event's url also a
// service's native link ("zoommtg", "msteams", …), which is given as its web address where one can
// be derived. What a redirect wraps counts only when it is a web link; other schemes and URLs Qt
// cannot read yield nothing.
[[nodiscard]] QList<DetectedLink> detectLinks(const MeetingEvent& event);

// The link inside search-engine and mail safe-links redirects, at most five wrappers deep.
[[nodiscard]] QUrl unwrapRedirects(const QUrl& url);

} // namespace orvel

template <> struct std::hash<orvel::DetectedLink> {
    std::size_t operator()(const orvel::DetectedLink& value) const { return orvel::qHash(value); }
};

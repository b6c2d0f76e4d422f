/*
 * Maps a meeting URL to a service by its host, and derives from that service the names, button
 * titles, capabilities and application links that go with it. Classification comes first: most of
 * the later functions take the resulting enum value, while those that examine native links call
 * the classifier themselves. Rewriting runs both ways, from a web link to an application scheme
 * and back, and the way back classifies its own result before returning it. No state is kept
 * between calls, and a link that fits nothing yields `unknown` or an empty optional.
 */
#include "MeetingLinks/MeetingProvider.h"

#include "MeetingLinks/UrlQuery.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr const char* kModule = "MeetingLinks";

bool equals(QStringView host, QLatin1StringView domain) {
    return host == domain;
}
bool endsWith(QStringView host, QLatin1StringView suffix) {
    return host.endsWith(suffix);
}
// A true subdomain: the dot is part of the suffix.
bool isSubdomain(QStringView host, QLatin1StringView domain) {
    // The size test comes first so that the index of the character before the suffix cannot be
    // negative. For "us02.zoom.us" (12 characters) against "zoom.us" (7) that index is 4, the dot,
    // so it matches; "myzoom.us" has "y" at index 1 and does not.
    return host.size() > domain.size() && host.endsWith(domain) &&
           host.at(host.size() - domain.size() - 1) == QLatin1Char('.');
}

// The pieces are views into `path`, so that string must outlive the returned list; callers hold it
// in a local. Empty parts are dropped: "/j//123/" gives "j" and "123".
QList<QStringView> pathPieces(const QString& path) {
    QList<QStringView> pieces;
    for (const QStringView piece : QStringView(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        pieces.append(piece);
    }
    return pieces;
}

} // namespace

// Folds in the same three fields that the defaulted operator== compares, each result seeding the
// next, so equal values hash alike under one seed.
std::size_t qHash(const ProviderCapabilities& capabilities, std::size_t seed) {
    seed = hashing::plain(seed, capabilities.appLevelMute);
    seed = hashing::plain(seed, capabilities.canLeave);
    return hashing::plain(seed, static_cast<int>(capabilities.muteScope));
}

MeetingProvider meetingProviderFor(const QUrl& url) {
    // The comparisons below are case-sensitive against lower-case literals, so the host is
    // normalised once here. The encoded form gives international names in ASCII.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty()) {
        return MeetingProvider::unknown;
    }
    using L = QLatin1StringView;
    const QStringView h(host);
    // The government domain counts only with a subdomain in front, "zoom.us" with or without one.
    if (equals(h, L("zoom.us")) || isSubdomain(h, L("zoom.us")) ||
        isSubdomain(h, L("zoomgov.com"))) {
        return MeetingProvider::zoom;
    }
    // Exact match only, because other hosts under google.com, such as "docs.google.com", are not
    // meetings.
    if (equals(h, L("meet.google.com"))) {
        return MeetingProvider::googleMeet;
    }
    // Subdomains are accepted for "teams.microsoft.com" but not for "teams.live.com".
    if (equals(h, L("teams.microsoft.com")) || equals(h, L("teams.live.com")) ||
        isSubdomain(h, L("teams.microsoft.com"))) {
        return MeetingProvider::microsoftTeams;
    }
    if (endsWith(h, L("webex.com"))) {
        return MeetingProvider::webex;
    }
    if (equals(h, L("whereby.com")) || isSubdomain(h, L("whereby.com"))) {
        return MeetingProvider::whereby;
    }
    // The bare "jit.si" is not matched; it takes a subdomain to count as a meeting host.
    if (equals(h, L("meet.jit.si")) || isSubdomain(h, L("jit.si"))) {
        return MeetingProvider::jitsi;
    }
    if (equals(h, L("facetime.apple.com"))) {
        return MeetingProvider::faceTime;
    }
    if (endsWith(h, L("gather.town"))) {
        return MeetingProvider::gather;
    }
    if (endsWith(h, L("chime.aws"))) {
        return MeetingProvider::chime;
    }
    if (equals(h, L("discord.gg")) || endsWith(h, L("discord.com"))) {
        return MeetingProvider::discord;
    }
    if (endsWith(h, L("skype.com"))) {
        return MeetingProvider::skype;
    }
    if (endsWith(h, L("gotomeeting.com")) || endsWith(h, L("goto.com"))) {
        return MeetingProvider::goToMeeting;
    }
    if (endsWith(h, L("bluejeans.com"))) {
        return MeetingProvider::blueJeans;
    }
    if (endsWith(h, L("ringcentral.com"))) {
        return MeetingProvider::ringCentral;
    }
    if (endsWith(h, L("around.co"))) {
        return MeetingProvider::around;
    }
    if (endsWith(h, L("livestorm.co"))) {
        return MeetingProvider::livestorm;
    }
    // The host alone does not decide here: the path must also contain "call", in any letter case,
    // or the link falls through to `unknown`.
    if (endsWith(h, L("tuple.app")) &&
        url.path(QUrl::FullyEncoded).toLower().contains(QLatin1StringView("call"))) {
        return MeetingProvider::tuple;
    }
    return MeetingProvider::unknown;
}

QString displayName(MeetingProvider provider) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a service added without a name. `unknown` leaves the switch for the translated fallback.
    switch (provider) {
    case MeetingProvider::zoom:
        return QStringLiteral("Zoom");
    case MeetingProvider::googleMeet:
        return QStringLiteral("Google Meet");
    case MeetingProvider::microsoftTeams:
        return QStringLiteral("Microsoft Teams");
    case MeetingProvider::webex:
        return QStringLiteral("Webex");
    case MeetingProvider::whereby:
        return QStringLiteral("Whereby");
    case MeetingProvider::jitsi:
        return QStringLiteral("Jitsi");
    case MeetingProvider::faceTime:
        return QStringLiteral("FaceTime");
    case MeetingProvider::gather:
        return QStringLiteral("Gather");
    case MeetingProvider::chime:
        return QStringLiteral("Amazon Chime");
    case MeetingProvider::discord:
        return QStringLiteral("Discord");
    case MeetingProvider::skype:
        return QStringLiteral("Skype");
    case MeetingProvider::goToMeeting:
        return QStringLiteral("GoTo Meeting");
    case MeetingProvider::blueJeans:
        return QStringLiteral("BlueJeans");
    case MeetingProvider::ringCentral:
        return QStringLiteral("RingCentral");
    case MeetingProvider::around:
        return QStringLiteral("Around");
    case MeetingProvider::livestorm:
        return QStringLiteral("Livestorm");
    case MeetingProvider::tuple:
        return QStringLiteral("Tuple");
    case MeetingProvider::unknown:
        break;
    }
    return localized(kModule, QStringLiteral("Bağlantı"));
}

QString joinTitle(MeetingProvider provider) {
    // Each key is a whole phrase because the Turkish suffix changes with the sound of the name
    // ("Zoom'a", "Meet'e", "Jitsi'ye"), so a title cannot be put together from displayName.
    // `unknown` keeps this general one.
    const char* key = "Toplantıya katıl";
    switch (provider) {
    case MeetingProvider::zoom:
        key = "Zoom'a katıl";
        break;
    case MeetingProvider::googleMeet:
        key = "Meet'e katıl";
        break;
    case MeetingProvider::microsoftTeams:
        key = "Teams'e katıl";
        break;
    case MeetingProvider::webex:
        key = "Webex'e katıl";
        break;
    case MeetingProvider::whereby:
        key = "Whereby'a katıl";
        break;
    case MeetingProvider::jitsi:
        key = "Jitsi'ye katıl";
        break;
    case MeetingProvider::faceTime:
        key = "FaceTime'a katıl";
        break;
    case MeetingProvider::gather:
        key = "Gather'a katıl";
        break;
    case MeetingProvider::chime:
        key = "Chime'a katıl";
        break;
    case MeetingProvider::discord:
        key = "Discord'a katıl";
        break;
    case MeetingProvider::skype:
        key = "Skype'a katıl";
        break;
    case MeetingProvider::goToMeeting:
        key = "GoTo'ya katıl";
        break;
    case MeetingProvider::blueJeans:
        key = "BlueJeans'e katıl";
        break;
    case MeetingProvider::ringCentral:
        key = "RingCentral'a katıl";
        break;
    case MeetingProvider::around:
        key = "Around'a katıl";
        break;
    case MeetingProvider::livestorm:
        key = "Livestorm'a katıl";
        break;
    case MeetingProvider::tuple:
        key = "Tuple'a katıl";
        break;
    case MeetingProvider::unknown:
        break;
    }
    // The keys hold Turkish letters as UTF-8 bytes, so they are decoded as UTF-8 before the
    // lookup.
    return localized(kModule, QString::fromUtf8(key));
}

QString leaveTitle(MeetingProvider provider) {
    // Going through exitAction keeps the wording tied to the action: "Ayrıl" for Zoom, "Sekmeye
    // git" for the others.
    return title(exitAction(provider));
}

std::optional<QString> nativeAppBundleIdentifier(MeetingProvider provider) {
    switch (provider) {
    case MeetingProvider::zoom:
        return QStringLiteral("us.zoom.xos");
    case MeetingProvider::microsoftTeams:
        return QStringLiteral("com.microsoft.teams2");
    case MeetingProvider::webex:
        return QStringLiteral("Cisco-Systems.Spark");
    case MeetingProvider::faceTime:
        return QStringLiteral("com.apple.FaceTime");
    case MeetingProvider::discord:
        return QStringLiteral("com.hnc.Discord");
    case MeetingProvider::skype:
        return QStringLiteral("com.skype.skype");
    // Also takes in services added to the enum later; they have no identifier until they get a
    // case of their own.
    default:
        return std::nullopt;
    }
}

std::optional<QUrl> nativeAppURL(MeetingProvider provider, const QUrl& url) {
    if (provider == MeetingProvider::microsoftTeams) {
        if (!url.isValid()) {
            return std::nullopt;
        }
        QUrl native = url;
        native.setScheme(QStringLiteral("msteams"));
        if (!native.isValid() || native.isEmpty()) {
            return std::nullopt;
        }
        return native;
    }
    if (provider != MeetingProvider::zoom || !url.isValid()) {
        return std::nullopt;
    }
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty()) {
        return std::nullopt;
    }
    // Decoded because the number is encoded again below; a "%20" left as it stands would come out
    // as "%2520".
    const QString path = url.path(QUrl::FullyDecoded);
    const QList<QStringView> pieces = pathPieces(path);
    // Only the "/j/<number>" shape is rewritten. The size test must stay first, since both pieces
    // are read by index.
    if (pieces.size() < 2 || pieces.at(0) != QLatin1StringView("j")) {
        return std::nullopt;
    }
    // Values are fully percent-encoded so that nothing from the link can add query items.
    QByteArray query = "confno=" + QUrl::toPercentEncoding(pieces.at(1).toString());
    // Asking for `present` passes over a "pwd" without "=". An empty "pwd=" is found and carried
    // over as an empty item.
    const std::optional<urlquery::QueryItem> password =
        urlquery::firstQueryItem(url, u"pwd", urlquery::ItemValue::present);
    if (password && password->value) {
        query += "&pwd=" + QUrl::toPercentEncoding(*password->value);
    }
    QUrl native;
    native.setScheme(QStringLiteral("zoommtg"));
    native.setHost(host, QUrl::StrictMode);
    native.setPath(QStringLiteral("/join"));
    // The query is plain ASCII after percent-encoding, so fromLatin1 loses nothing. Strict parsing
    // makes a malformed part invalidate the URL instead of being corrected, and the check below
    // then returns none.
    native.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!native.isValid()) {
        return std::nullopt;
    }
    return native;
}

std::optional<QString> nativeURLScheme(MeetingProvider provider) {
    switch (provider) {
    case MeetingProvider::zoom:
        return QStringLiteral("zoommtg");
    case MeetingProvider::microsoftTeams:
        return QStringLiteral("msteams");
    case MeetingProvider::discord:
        return QStringLiteral("discord");
    case MeetingProvider::skype:
        return QStringLiteral("skype");
    default:
        return std::nullopt;
    }
}

bool isNativeMeetingLink(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    const std::optional<QString> scheme = nativeURLScheme(meetingProviderFor(url));
    return scheme && url.scheme().compare(*scheme, Qt::CaseInsensitive) == 0;
}

// Each branch fills `web` and names the service it expects, and the shared ending accepts the
// result only if its host belongs to that service. "discord" and "skype" links have no branch here
// and give none.
std::optional<QUrl> webURLForNativeLink(const QUrl& url) {
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    QUrl web;
    MeetingProvider expected = MeetingProvider::unknown;
    if (scheme == QLatin1StringView("zoommtg")) {
        const QString host = url.host(QUrl::FullyEncoded);
        if (host.isEmpty() || url.path(QUrl::FullyEncoded) != QLatin1StringView("/join")) {
            return std::nullopt;
        }
        // The range '0' to '9' is narrower than QChar::isDigit, which also accepts digits of other
        // scripts. Emptiness needs its own test because all_of is true for an empty range.
        const std::optional<urlquery::QueryItem> number =
            urlquery::firstQueryItem(url, u"confno", urlquery::ItemValue::present);
        // Meeting numbers are digits; anything else could reshape the path it goes into.
        if (!number || !number->value || number->value->isEmpty() ||
            !std::all_of(number->value->cbegin(), number->value->cend(),
                         [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            return std::nullopt;
        }
        QByteArray query;
        const std::optional<urlquery::QueryItem> password =
            urlquery::firstQueryItem(url, u"pwd", urlquery::ItemValue::present);
        if (password && password->value) {
            query = "pwd=" + QUrl::toPercentEncoding(*password->value);
        }
        web.setScheme(QStringLiteral("https"));
        web.setHost(host, QUrl::StrictMode);
        web.setPath(QStringLiteral("/j/") + *number->value);
        // Without a password no query is set at all, which keeps a trailing "?" off the address.
        if (!query.isEmpty()) {
            web.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        }
        expected = MeetingProvider::zoom;
    } else if (scheme == QLatin1StringView("msteams")) {
        web = url;
        web.setScheme(QStringLiteral("https"));
        if (url.host().isEmpty()) {
            // The application's own links ("msteams:/l/meetup-join/…") carry no host.
            if (!url.path().startsWith(QLatin1Char('/'))) {
                // A path that follows a host has to begin with a slash, so "msteams:l/x" is
                // refused.
                return std::nullopt;
            }
            web.setUserInfo(QString());
            web.setPort(-1);
            web.setHost(QStringLiteral("teams.microsoft.com"));
        }
        expected = MeetingProvider::microsoftTeams;
    } else {
        return std::nullopt;
    }
    if (!web.isValid() || meetingProviderFor(web) != expected) {
        return std::nullopt;
    }
    return web;
}

// The piece is returned as written in the encoded path, so letter case and percent-encoding both
// count when two identifiers are compared.
std::optional<QString> meetingIdentifier(MeetingProvider provider, const QUrl& url) {
    const QString path = url.path(QUrl::FullyEncoded);
    const QList<QStringView> pieces = pathPieces(path);
    switch (provider) {
    case MeetingProvider::zoom:
        // The first piece is not looked at: "/j/123" and "/s/123" both give "123".
        if (pieces.size() >= 2) {
            return pieces.at(1).toString();
        }
        return std::nullopt;
    case MeetingProvider::googleMeet:
        // Takes the first piece with a hyphen and at least 10 characters. "abc-defg-hij" has 12
        // and qualifies; "my-room" has 7 and is passed over.
        for (const QStringView piece : pieces) {
            if (piece.contains(QLatin1Char('-')) && piece.size() > 9) {
                return piece.toString();
            }
        }
        return std::nullopt;
    case MeetingProvider::whereby:
    case MeetingProvider::jitsi:
        // The room is the first piece, and anything after it is ignored.
        if (!pieces.isEmpty()) {
            return pieces.at(0).toString();
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// `canLeave` has to agree with exitAction, which tests for the same service separately: a service
// that gains direct leaving must be changed in both.
ProviderCapabilities capabilities(MeetingProvider provider) {
    if (provider == MeetingProvider::zoom) {
        return {.appLevelMute = true, .canLeave = true, .muteScope = MuteScope::app};
    }
    return {.appLevelMute = false, .canLeave = false, .muteScope = MuteScope::system};
}

MeetingExitAction exitAction(MeetingProvider provider) {
    return provider == MeetingProvider::zoom ? MeetingExitAction::leave
                                             : MeetingExitAction::focusApp;
}

QString label(MuteScope scope) {
    return localized(kModule, scope == MuteScope::app ? QStringLiteral("Uygulama")
                                                      : QStringLiteral("Sistem"));
}

QString title(MeetingExitAction action) {
    return localized(kModule, action == MeetingExitAction::leave ? QStringLiteral("Ayrıl")
                                                                 : QStringLiteral("Sekmeye git"));
}

} // namespace orvel

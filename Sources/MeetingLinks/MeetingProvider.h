#pragma once

#include "OrvelCore/Enumeration.h"

#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <string_view>

namespace orvel {

// The video-meeting services Orvel knows, in the order classification tests them; `unknown`
// is always last.
enum class MeetingProvider {
    zoom,
    googleMeet,
    microsoftTeams,
    webex,
    whereby,
    jitsi,
    faceTime,
    gather,
    chime,
    discord,
    skype,
    goToMeeting,
    blueJeans,
    ringCentral,
    around,
    livestorm,
    tuple,
    unknown,
};

template <> struct EnumCases<MeetingProvider> {
    static constexpr std::array all{
        MeetingProvider::zoom,      MeetingProvider::googleMeet,  MeetingProvider::microsoftTeams,
        MeetingProvider::webex,     MeetingProvider::whereby,     MeetingProvider::jitsi,
        MeetingProvider::faceTime,  MeetingProvider::gather,      MeetingProvider::chime,
        MeetingProvider::discord,   MeetingProvider::skype,       MeetingProvider::goToMeeting,
        MeetingProvider::blueJeans, MeetingProvider::ringCentral, MeetingProvider::around,
        MeetingProvider::livestorm, MeetingProvider::tuple,       MeetingProvider::unknown,
    };
    static constexpr std::string_view raw(MeetingProvider value) {
        constexpr std::array<std::string_view, 18> names{
            "zoom",      "googleMeet",  "microsoftTeams", "webex",     "whereby", "jitsi",
            "faceTime",  "gather",      "chime",          "discord",   "skype",   "goToMeeting",
            "blueJeans", "ringCentral", "around",         "livestorm", "tuple",   "unknown"};
        return names[static_cast<std::size_t>(value)];
    }
};

// What the mute control of a meeting acts on.
enum class MuteScope { system, app };
template <> struct EnumCases<MuteScope> {
    static constexpr std::array all{MuteScope::system, MuteScope::app};
};

// How the user gets out of a meeting: left directly, or by bringing its window or tab forward.
enum class MeetingExitAction { leave, focusApp };
template <> struct EnumCases<MeetingExitAction> {
    static constexpr std::array all{MeetingExitAction::leave, MeetingExitAction::focusApp};
};

struct ProviderCapabilities {
    bool appLevelMute = false;
    bool canLeave = false;
    MuteScope muteScope = MuteScope::system;

    friend bool operator==(const ProviderCapabilities&, const ProviderCapabilities&) = default;
};
std::size_t qHash(const ProviderCapabilities& capabilities, std::size_t seed = 0);

// Classifies a link by its host (case-insensitively); `unknown` when no service claims it or
// the URL has no host.
[[nodiscard]] MeetingProvider meetingProviderFor(const QUrl& url);

// Product names as they stand; only `unknown` ("Bağlantı") is translated.
[[nodiscard]] QString displayName(MeetingProvider provider);
[[nodiscard]] QString joinTitle(MeetingProvider provider);
[[nodiscard]] QString leaveTitle(MeetingProvider provider);
// The macOS bundle identifier of the service's desktop application, where it has one. It names
// the application across platforms; the launcher's availability seam maps it to what the
// desktop can check.
[[nodiscard]] std::optional<QString> nativeAppBundleIdentifier(MeetingProvider provider);
// The link rewritten for the service's desktop application ("zoommtg" for Zoom meeting links,
// "msteams" for Teams); none when the service or the link's shape has no such form.
[[nodiscard]] std::optional<QUrl> nativeAppURL(MeetingProvider provider, const QUrl& url);
// The service's identifier of the meeting a link names, used to recognise two links to one
// meeting; none for services or shapes without one.
[[nodiscard]] std::optional<QString> meetingIdentifier(MeetingProvider provider, const QUrl& url);
[[nodiscard]] ProviderCapabilities capabilities(MeetingProvider provider);
[[nodiscard]] MeetingExitAction exitAction(MeetingProvider provider);

[[nodiscard]] QString label(MuteScope scope);
[[nodiscard]] QString title(MeetingExitAction action);

// The URL scheme the service's desktop application registers for its meeting links ("zoommtg",
// "msteams", "discord", "skype"); none for services without one on this desktop.
[[nodiscard]] std::optional<QString> nativeURLScheme(MeetingProvider provider);
// Whether the link is written in the native scheme of the service its host belongs to, such as
// "zoommtg://zoom.us/…"; a native scheme on another host is not.
[[nodiscard]] bool isNativeMeetingLink(const QUrl& url);
// The web address of a native meeting link, the reverse of nativeAppURL: a "zoommtg" join link
// ("/join" with a numeric "confno") becomes "https://<host>/j/<confno>" with its "pwd", a
// "msteams" link the same link under "https" (on the business meeting host when it has none).
// None for other links and shapes, and when the address would not belong to the same service.
[[nodiscard]] std::optional<QUrl> webURLForNativeLink(const QUrl& url);

// The URL schemes of the services' native links. Only these (and web links) are ever handed to
// the system opener.
inline constexpr std::array<std::string_view, 4> nativeMeetingSchemes{"zoommtg", "msteams",
                                                                      "discord", "skype"};

} // namespace orvel

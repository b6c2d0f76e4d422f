/*
 * Checks how a session and its desktop are read from environment variables, and what the tool
 * list, in Turkish, says each tool can reach there. The first test passes variables through a
 * lookup function, so the process environment plays no part. The other two find a tool by its
 * display name and compare its reach text, first for the session alone, then together with the
 * SessionServices found on the desktop.
 */
#include "Platform/DesktopSession/DesktopSession.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A variable missing from the hash comes back as an empty array, so unset and empty look the same
// to fromEnvironment(). The lookup holds the hash by reference and is valid only during this call.
DesktopSession sessionOf(const QHash<QByteArray, QByteArray>& variables) {
    return DesktopSession::fromEnvironment(
        [&variables](const char* name) { return variables.value(QByteArray(name)); });
}

} // namespace

TEST(DesktopSession, TheEnvironmentTellsTheSessionAndItsDesktop) {
    using Kind = DesktopSession::Kind;
    using Desktop = DesktopSession::Desktop;
    // The expected values are the kind, the desktop and a flag that, in these cases, is true
    // exactly when DISPLAY is set: Plasma with DISPLAY :1 is a Wayland session with true, while
    // the ubuntu:GNOME case has no DISPLAY and gets false.
    struct Case {
        const char* name;
        QHash<QByteArray, QByteArray> variables;
        DesktopSession expected;
    };
    // Either WAYLAND_DISPLAY or a session type of wayland makes the kind wayland, and both outrank
    // DISPLAY; with neither, the kind is x11, even when nothing is set. XDG_CURRENT_DESKTOP is a
    // list parted by colons, so ubuntu:GNOME and GNOME-Classic:GNOME both give gnome. The value
    // with a leading space, a capital W and a line end must be trimmed and compared without regard
    // to case.
    const std::vector<Case> cases{
        {"an X11 session",
         {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}},
         {Kind::x11, Desktop::other, true}},
        {"Plasma on Wayland with XWayland",
         {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
         {Kind::wayland, Desktop::kde, true}},
        {"GNOME's flavour on Wayland without XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
         {Kind::wayland, Desktop::gnome, false}},
        {"GNOME Classic",
         {{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME-Classic:GNOME"}},
         {Kind::x11, Desktop::gnome, true}},
        {"another Wayland desktop",
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_CURRENT_DESKTOP", "sway"}},
         {Kind::wayland, Desktop::other, false}},
        // The type says Wayland even where the socket's variable is gone (a terminal that
        // dropped it).
        {"the session type alone",
         {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", " Wayland\n"}},
         {Kind::wayland, Desktop::other, true}},
        {"nothing set", {}, {Kind::x11, Desktop::other, false}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(sessionOf(each.variables), each.expected) << each.name;
    }
}

TEST(DesktopSession, ToolsSayWhatTheSessionLetsThemReach) {
    const DesktopSession x11{DesktopSession::Kind::x11, DesktopSession::Desktop::other, true};
    // On X11 every line must be exactly the word for "works", with no condition after it.
    for (const SessionTool& tool : sessionTools(x11)) {
        EXPECT_EQ(tool.reach, QStringLiteral("çalışır")) << qPrintable(tool.name);
    }

    const auto reachOf = [](const DesktopSession& session, const QString& name) {
        for (const SessionTool& tool : sessionTools(session)) {
            if (tool.name == name) {
                return tool.reach;
            }
        }
        // An unknown name gives an empty text, which fails each check below because they look for
        // non-empty fragments; a renamed tool therefore shows up as a failure.
        return QString();
    };
    const DesktopSession plasma{DesktopSession::Kind::wayland, DesktopSession::Desktop::kde, true};
    const DesktopSession gnome{DesktopSession::Kind::wayland, DesktopSession::Desktop::gnome, true};
    const DesktopSession bare{DesktopSession::Kind::wayland, DesktopSession::Desktop::kde, false};
    const QString placement = QStringLiteral("pencere yerleşimi");
    // Window placement goes through KWin on Plasma and is limited to X11 on GNOME. Without
    // XWayland it reads "kapalı" (off) even though the desktop is KDE.
    EXPECT_TRUE(reachOf(plasma, placement).contains(QStringLiteral("KWin")));
    EXPECT_TRUE(reachOf(gnome, placement).startsWith(QStringLiteral("yalnızca X11")));
    EXPECT_TRUE(reachOf(bare, placement).startsWith(QStringLiteral("kapalı")));
    EXPECT_TRUE(
        reachOf(gnome, QStringLiteral("ekran görüntüsü")).contains(QStringLiteral("portalı")));
    // Hot keys: KDE's shortcut service needs no X11; elsewhere XWayland's grabs do.
    const QString hotKeys = QStringLiteral("kısayol tuşları");
    const DesktopSession bareGnome{DesktopSession::Kind::wayland, DesktopSession::Desktop::gnome,
                                   false};
    const DesktopSession sway{DesktopSession::Kind::wayland, DesktopSession::Desktop::other, true};
    // Plasma gives the same answer with and without XWayland, while GNOME falls from naming its
    // own shortcut to "kapalı" once XWayland is gone. Another desktop with XWayland gets keys only
    // while an X11 window is in front.
    EXPECT_TRUE(reachOf(plasma, hotKeys).contains(QStringLiteral("hangi pencere öndeyse")));
    EXPECT_TRUE(reachOf(bare, hotKeys).contains(QStringLiteral("hangi pencere öndeyse")));
    EXPECT_TRUE(reachOf(gnome, hotKeys).contains(QStringLiteral("GNOME kısayolu")));
    EXPECT_TRUE(reachOf(sway, hotKeys).startsWith(QStringLiteral("yalnızca bir X11 penceresi")));
    EXPECT_TRUE(reachOf(bareGnome, hotKeys).startsWith(QStringLiteral("kapalı")));
    // The number of lines does not depend on the session: a tool out of reach stays in the list
    // and says so.
    EXPECT_EQ(sessionTools(gnome).size(), sessionTools(x11).size());
}

// What the desktop turned out to offer once asked changes the lines it decides: the portal's
// confirmed shortcuts, the compositor's idle notifications, the services that hold keep-awake;
// nothing else.
TEST(DesktopSession, ToolsFollowWhatTheDesktopWasFoundToOffer) {
    const auto reachOf = [](const DesktopSession& session, const SessionServices& services,
                            const QString& name) {
        for (const SessionTool& tool : sessionTools(session, services)) {
            if (tool.name == name) {
                return tool.reach;
            }
        }
        return QString();
    };
    const DesktopSession plasma{DesktopSession::Kind::wayland, DesktopSession::Desktop::kde, true};
    const DesktopSession gnome{DesktopSession::Kind::wayland, DesktopSession::Desktop::gnome, true};
    const DesktopSession sway{DesktopSession::Kind::wayland, DesktopSession::Desktop::other, true};
    const DesktopSession x11{DesktopSession::Kind::x11, DesktopSession::Desktop::other, true};
    const QString hotKeys = QStringLiteral("kısayol tuşları");
    const QString idle = QStringLiteral("boşta kalma süresi");
    // Designated initializers leave the other fields at their defaults, so each of these values
    // changes one finding only.
    const SessionServices portal{.portalShortcuts = true};
    const SessionServices notifier{.idleNotifier = true};
    const QString awake = QStringLiteral("uyanık tutma");
    // The first flag stands for logind and the second for the service that keeps the display on.
    // Leaving keepAwake out is not the same as {false, false}: on X11 the first reads "çalışır",
    // because the buses have not answered yet, and the second reads "kapalı" with the reason.
    const SessionServices both{.keepAwake = SessionServices::KeepAwake{true, true}};
    const SessionServices neither{.keepAwake = SessionServices::KeepAwake{false, false}};
    const SessionServices displayOnly{.keepAwake = SessionServices::KeepAwake{false, true}};
    const SessionServices logindOnly{.keepAwake = SessionServices::KeepAwake{true, false}};
    struct Case {
        const char* name;
        DesktopSession session;
        SessionServices services;
        QString tool;
        // Only the beginning is compared, so a line may go on after it; "KDE'nin" is enough to
        // show which service was chosen.
        QString reachStart;
    };
    // Several rows check that a finding is ignored. A confirmed portal does not replace KDE's own
    // service on Plasma, and neither the portal nor the idle notifier changes an X11 line. Without
    // a notifier the idle line depends on the desktop: unreadable under KWin, GNOME's own monitor
    // on GNOME, and only the screen saver elsewhere.
    const Case cases[] = {
        {"GNOME, portal unconfirmed",
         gnome,
         {},
         hotKeys,
         QStringLiteral("yalnızca bir X11 penceresi öndeyken; Ayarlar › Kısayollar")},
        {"GNOME, portal confirmed", gnome, portal, hotKeys,
         QStringLiteral("masaüstü portalı üzerinden, hangi pencere öndeyse")},
        {"another desktop, portal confirmed", sway, portal, hotKeys,
         QStringLiteral("masaüstü portalı üzerinden")},
        {"Plasma keeps KDE's service", plasma, portal, hotKeys, QStringLiteral("KDE'nin")},
        {"X11 grabs every key", x11, portal, hotKeys, QStringLiteral("çalışır")},
        {"KWin without a notifier", plasma, {}, idle, QStringLiteral("okunamıyor")},
        {"KWin with its notifier", plasma, notifier, idle,
         QStringLiteral("KWin'in Wayland boşta kalma bildirimlerinden")},
        {"another compositor's notifier", sway, notifier, idle,
         QStringLiteral("masaüstünün Wayland boşta kalma bildirimlerinden")},
        {"another compositor without",
         sway,
         {},
         idle,
         QStringLiteral("yalnızca masaüstü ekran koruyucu")},
        {"GNOME's idle monitor", gnome, {}, idle, QStringLiteral("GNOME'un")},
        {"X11 counts itself", x11, notifier, idle, QStringLiteral("çalışır")},
        // Keep-awake names the services found on the buses, and only those.
        {"keep-awake on X11 before the buses answered", x11, {}, awake, QStringLiteral("çalışır")},
        {"keep-awake on X11 with both services", x11, both, awake,
         QStringLiteral("ekran koruyucu servisi ve logind üzerinden")},
        {"keep-awake on X11 with neither", x11, neither, awake,
         QStringLiteral("kapalı: ne ekran koruyucu servisi ne de logind var")},
        {"keep-awake without logind", sway, displayOnly, awake,
         QStringLiteral("yalnızca ekran, ekran koruyucu servisi üzerinden; logind yok")},
        {"keep-awake without a screen saver", x11, logindOnly, awake,
         QStringLiteral("yalnızca sistem uykusu, logind üzerinden; ekran koruyucu servisi yok")},
        {"keep-awake on GNOME with neither", gnome, neither, awake,
         QStringLiteral("kapalı: ne GNOME oturum yöneticisi ne de logind var")},
        {"keep-awake on GNOME with both", gnome, both, awake,
         QStringLiteral("GNOME oturum yöneticisi ve logind üzerinden")},
    };
    // The tool constants must keep leading to the lines with these names in different sessions. A
    // lookup that finds nothing yields a default tool, so the mismatch fails here on its name.
    EXPECT_EQ(sessionTools(gnome, portal).value(hotKeysTool).name, hotKeys);
    EXPECT_EQ(sessionTools(x11).value(keepAwakeTool).name, QStringLiteral("uyanık tutma"));
    EXPECT_EQ(sessionTools(sway).value(keepAwakeTool).name, QStringLiteral("uyanık tutma"));
    for (const Case& each : cases) {
        EXPECT_TRUE(reachOf(each.session, each.services, each.tool).startsWith(each.reachStart))
            << each.name << ": " << qPrintable(reachOf(each.session, each.services, each.tool));
        EXPECT_EQ(sessionTools(each.session, each.services).size(), sessionTools(x11).size())
            << each.name;
    }
}

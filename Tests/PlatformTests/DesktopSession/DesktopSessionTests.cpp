#include "Platform/DesktopSession/DesktopSession.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

DesktopSession sessionOf(const QHash<QByteArray, QByteArray>& variables) {
    return DesktopSession::fromEnvironment(
        [&variables](const char* name) { return variables.value(QByteArray(name)); });
}

} // namespace

TEST(DesktopSession, TheEnvironmentTellsTheSessionAndItsDesktop) {
    using Kind = DesktopSession::Kind;
    using Desktop = DesktopSession::Desktop;
    struct Case {
        const char* name;
        QHash<QByteArray, QByteArray> variables;
        DesktopSession expected;
    };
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
    for (const SessionTool& tool : sessionTools(x11)) {
        EXPECT_EQ(tool.reach, QStringLiteral("çalışır")) << qPrintable(tool.name);
    }

    const auto reachOf = [](const DesktopSession& session, const QString& name) {
        for (const SessionTool& tool : sessionTools(session)) {
            if (tool.name == name) {
                return tool.reach;
            }
        }
        return QString();
    };
    const DesktopSession plasma{DesktopSession::Kind::wayland, DesktopSession::Desktop::kde, true};
    const DesktopSession gnome{DesktopSession::Kind::wayland, DesktopSession::Desktop::gnome, true};
    const DesktopSession bare{DesktopSession::Kind::wayland, DesktopSession::Desktop::kde, false};
    const QString placement = QStringLiteral("pencere yerleşimi");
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
    EXPECT_TRUE(reachOf(plasma, hotKeys).contains(QStringLiteral("hangi pencere öndeyse")));
    EXPECT_TRUE(reachOf(bare, hotKeys).contains(QStringLiteral("hangi pencere öndeyse")));
    EXPECT_TRUE(reachOf(gnome, hotKeys).contains(QStringLiteral("GNOME kısayolu")));
    EXPECT_TRUE(reachOf(sway, hotKeys).startsWith(QStringLiteral("yalnızca bir X11 penceresi")));
    EXPECT_TRUE(reachOf(bareGnome, hotKeys).startsWith(QStringLiteral("kapalı")));
    EXPECT_EQ(sessionTools(gnome).size(), sessionTools(x11).size());
}

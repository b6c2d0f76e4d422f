// Who made a copy in a Wayland session, as the clipboard history names it: the Wayland window
// that was active when the copy was offered, never an X11 window or this process's own, and one
// name for one application whichever route tells it.
#include "ClipboardKit/CaptureDecision.h"
#include "ClipboardUI/FrontApplication.h"
#include "ClipboardUI/X11ClipboardDesktop.h"
#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/Accessibility/WaylandWindows.h"
#include "Platform/Workspace/InProcessRunningApplications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

WaylandWindows::Application window(const QString& appID, qint64 pid, bool isX11 = false) {
    return WaylandWindows::Application{appID, appID, appID, pid, isX11};
}

// KWin tells each activation with its moment, and each window that goes away; a copy is credited
// by the moment its offer arrived, whichever window KWin has brought forward since. An
// application that hides its window as it copies has done so before its offer arrives: the window
// active a moment before, gone since, made the copy. A copy offered while an X11 window or this
// process's own was active names no application: it did not come through XWayland, so it was not
// made in that window (a script's wl-copy, a password manager clearing its copy, a synced copy).
TEST(KWinCopySource, ACopyIsCreditedToTheWaylandWindowActiveWhenItWasOffered) {
    InProcessAccessibility accessibility;
    InProcessRunningApplications applications;
    InProcessWaylandWindows windows;
    X11ClipboardDesktop desktop(accessibility, applications, &windows);
    const qint64 own = QCoreApplication::applicationPid();
    windows.activate(0, window(QStringLiteral("org.example.Editor"), 100), QStringLiteral("e"));
    windows.activate(1000, window(QStringLiteral("org.example.Secrets"), 200), QStringLiteral("s"));
    windows.windowGone(1995, QStringLiteral("s"));
    windows.activate(1995, std::nullopt);
    windows.activate(2000, window(QStringLiteral("xterm"), 300, true), QStringLiteral("x"));
    windows.activate(3000, std::nullopt);
    windows.activate(4000, window(QStringLiteral("orvel"), own), QStringLiteral("o"));
    windows.activate(5000, window(QStringLiteral("org.example.Editor"), 100), QStringLiteral("e"));

    const struct {
        const char* name;
        std::optional<std::int64_t> offeredAt;
        std::optional<QString> source;
    } cases[] = {
        {"before any other", 500, QStringLiteral("org.example.Editor")},
        {"the window active then", 1500, QStringLiteral("org.example.Secrets")},
        {"at the moment it came forward", 1000, QStringLiteral("org.example.Secrets")},
        {"just after a switch: the new window, the old one still there", 1100,
         QStringLiteral("org.example.Secrets")},
        {"its window hid as it copied, an X11 window in front by the offer", 2010,
         QStringLiteral("org.example.Secrets")},
        {"the next offer after it: the gone window gave its one", 2020, std::nullopt},
        {"an X11 window was active", 2500, std::nullopt},
        {"no window was active", 3500, std::nullopt},
        {"this process's window was active", 4500, std::nullopt},
        {"the moment unknown: the window in front now", std::nullopt,
         QStringLiteral("org.example.Editor")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::optional<std::optional<FrontApplication>> told;
        desktop.waylandCopySource(each.offeredAt, [&told](std::optional<FrontApplication> source) {
            told = std::move(source);
        });
        ASSERT_TRUE(told.has_value()) << "answered at once";
        EXPECT_EQ(*told ? (*told)->bundleID : std::nullopt, each.source);
    }
}

// The history keeps activations in the order of their moments, however late each was told, and
// says when it does not reach back to a moment.
TEST(KWinCopySource, TheActivationHistoryOrdersByMomentAndKnowsItsReach) {
    ActivationHistory history;
    EXPECT_EQ(history.at(100), std::nullopt);
    history.record(200, window(QStringLiteral("b"), 2));
    history.record(100, window(QStringLiteral("a"), 1)); // told late
    EXPECT_EQ(history.at(50), std::nullopt) << "before the first moment: unknown";
    EXPECT_EQ(history.at(150), std::optional(std::optional(window(QStringLiteral("a"), 1))));
    EXPECT_EQ(history.at(250), std::optional(std::optional(window(QStringLiteral("b"), 2))));
    for (int moment = 1; moment <= ActivationHistory::kept; ++moment) {
        history.record(1000 + moment, std::nullopt);
    }
    EXPECT_EQ(history.at(250), std::nullopt) << "the oldest went";
}

// One application is one identity on both routes. The X11 route names an X11 window by its class
// as the program sets it (WM_CLASS) and KWin by its class in lower case, or by the app id: each
// resolves to the desktop entry where one is installed (its id, its StartupWMClass, the class in
// either case), and else to the class, which the exclusion list compares without case.
TEST(ApplicationIdentity, OneApplicationIsOneIdentityOnTheX11AndTheKWinRoute) {
    const struct {
        const char* name;
        // Installed entries: id and StartupWMClass.
        QList<std::pair<QString, QString>> entries;
        // As KWin tells the window: desktopFileName, resourceClass, resourceName.
        QString desktopFileName;
        QString resourceClass;
        QString resourceName;
        // What the X11 route names the same application (and the exclusion stored from it).
        QString x11Name;
        QString expected;
    } cases[] = {
        {"no entry: the class, in KWin's case",
         {},
         "",
         "orvelx11copier",
         "orvelx11copier",
         "OrvelX11Copier",
         "orvelx11copier"},
        {"no entry: the app id the window declares",
         {},
         "OrvelX11Copier",
         "orvelx11copier",
         "orvelx11copier",
         "OrvelX11Copier",
         "OrvelX11Copier"},
        {"an entry claims the class",
         {{"org.example.Copier", "OrvelX11Copier"}},
         "",
         "orvelx11copier",
         "orvelx11copier",
         "org.example.Copier",
         "org.example.Copier"},
        {"an entry named by the class in lower case",
         {{"orvelx11copier", ""}},
         "",
         "orvelx11copier",
         "orvelx11copier",
         "orvelx11copier",
         "orvelx11copier"},
        // KWin's lower case finds no entry spelt otherwise: the class stands, alike but for case.
        {"an entry named by the class as the program sets it",
         {{"OrvelX11Copier", ""}},
         "",
         "orvelx11copier",
         "orvelx11copier",
         "OrvelX11Copier",
         "orvelx11copier"},
        {"a Wayland window's app id is its entry",
         {{"org.example.Copier", "OrvelX11Copier"}},
         "org.example.Copier",
         "org.example.Copier",
         "copier",
         "org.example.Copier",
         "org.example.Copier"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("applications")));
        for (const auto& [id, startupClass] : each.entries) {
            QFile entry(
                data.filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
            QByteArray text = "[Desktop Entry]\nType=Application\nName=Kopyacı\nExec=copier\n";
            if (!startupClass.isEmpty()) {
                text += "StartupWMClass=" + startupClass.toUtf8() + "\n";
            }
            entry.write(text);
        }
        desktopentries::XdgDirectories directories;
        directories.dataHome = data.path();
        const std::optional<FrontApplication> named = waylandWindowApplication(
            each.desktopFileName, each.resourceClass, each.resourceName, 42, directories);
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->bundleID, each.expected);
        // An exclusion stored from either route holds on the other.
        EXPECT_TRUE(isExcludedApplication(*named->bundleID, {each.x11Name}));
        EXPECT_TRUE(isExcludedApplication(each.x11Name, {*named->bundleID}));
    }
}

} // namespace
} // namespace orvel

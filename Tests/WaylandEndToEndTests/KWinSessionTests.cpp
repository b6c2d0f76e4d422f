// The application in a KDE Plasma Wayland session: KWin headless with its XWayland, the
// application started as the desktop starts it (no platform chosen), another application's
// window a Wayland client that X11 cannot see.

#include "../EndToEndTests/EndToEndDesktop.h"
#include "NotchState.h"
#include "OrvelCore/Settings.h"
#include "Platform/PowerAssertions/LinuxPowerAssertionCenter.h"
#include "Platform/Screens/DesktopIdleTime.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandIdleTime.h"
#include "TestPeers/KWinSession.h"
#include "TestSupport/ApplicationRun.h"
#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"
#include "WaylandClientWindow.h"

#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace orvel::testsupport {
namespace {

constexpr QSize screenSize(1600, 900);

// How many pixels inside `area` are brighter than the desktop's black.
int brightPixels(const QImage& image, const QRect& area) {
    int bright = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            bright += qGray(image.pixel(x, y)) > 60 ? 1 : 0;
        }
    }
    return bright;
}

// Pixels darker than grey 0x40 inside `area`, in hundredths of it.
int darkShare(const QImage& image, const QRect& area) {
    int dark = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            dark += qGray(image.pixel(x, y)) < 0x40 ? 1 : 0;
            ++all;
        }
    }
    return all == 0 ? 0 : dark * 100 / all;
}

// What the application's shown windows draw, one entry a text (see the visibleTexts action).
QStringList visibleTexts(const ApplicationRun& run) {
    return run.stateEntries(QStringLiteral("visibleTexts"));
}

class KWinSessionRun : public ::testing::Test {
protected:
    void SetUp() override {
        ApplicationRun::Options options;
        options.program = QStringLiteral(ORVEL_APP_PATH);
        options.display = false;
        options.settings = [](Settings& settings) {
            settings.interfaceLanguage = InterfaceLanguage::turkish;
        };
        // The run before this one goes first: its home's variables are put back as it goes, and
        // would otherwise undo this run's (its settings and clips would land in the real home).
        m_run.reset();
        m_run = std::make_unique<ApplicationRun>(options);
        ASSERT_TRUE(m_run->isReady()) << qPrintable(m_run->failure());
        m_session =
            std::make_unique<KWinSession>(m_run->sessionBus().address(), screenSize, input());
        ASSERT_TRUE(m_session->isRunning()) << qPrintable(m_session->failure());
        // Started as the desktop starts it: the session's variables, no platform named.
        ApplicationRun::Options& next = m_run->options();
        next.environment = m_session->environment();
        // The demo day with its next meeting hours away, whose hint band never comes while the
        // tests look at the calm notch.
        next.environment.append(
            {QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo-calm")});
        next.unsetEnvironment = {QStringLiteral("QT_QPA_PLATFORM")};
    }

    [[nodiscard]] virtual KWinSession::Input input() const { return KWinSession::Input::none; }

    void TearDown() override {
        // The application goes before its compositor.
        m_run.reset();
        m_session.reset();
    }

    // The notch's window on XWayland, seen through `desktop`, once it is shown calm at the top
    // centre; 0 when it was not.
    uint32_t waitForCalmNotch(const EndToEndDesktop& desktop) {
        uint32_t notch = 0;
        const bool shown = waitUntil(
            [&] {
                notch = desktop.notchWindow(m_run->processId()).value_or(0);
                return notch != 0 && notchState(*m_run).contains(QStringLiteral("state:calm"));
            },
            60'000);
        return shown ? notch : 0;
    }

    // Waits until the notch is calm and its window has come to rest around it: no wider than
    // the calm notch (its size as the notch tells it) with the flare of its upper corners. The
    // window spans the expanded notch's canvas while the notch moves, and shrinks back only
    // once it stands still.
    bool waitForRestingNotch(const EndToEndDesktop& desktop, uint32_t notch) {
        static const QRegularExpression sizeEntry(QStringLiteral("size:(\\d+)x(\\d+)"));
        constexpr int flare = 10;
        return waitUntil(
            [&] {
                const QString state = notchState(*m_run);
                const QRegularExpressionMatch size = sizeEntry.match(state);
                return state.contains(QStringLiteral("state:calm")) && size.hasMatch() &&
                       desktop.geometry(notch).width() <= size.captured(1).toInt() + 2 * flare;
            },
            30'000);
    }

    // The session bus the application and KWin share, as a desktop's.
    std::unique_ptr<ApplicationRun> m_run;
    std::unique_ptr<KWinSession> m_session;
};

TEST_F(KWinSessionRun, StartsOnXWaylandAndItsPicturesHaveTheDesktopsPixels) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    QImage screen;
    ASSERT_TRUE(waitUntil([&] {
        screen = m_session->screenshot();
        return !screen.isNull() && greyShare(screen, QRect(QPoint(0, 0), screenSize)) > 5;
    }));
    savePicture(screen, QStringLiteral("kwin-desktop"));
}

TEST_F(KWinSessionRun, TheWindowActionsPlaceAWaylandWindowInFront) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    // KWin opens it in the middle of the screen: neither side's outer edge is grey.
    QImage before;
    ASSERT_TRUE(waitUntil([&] {
        before = m_session->screenshot();
        return !before.isNull() && greyShare(before, QRect(600, 400, 400, 100)) > 90;
    }));
    EXPECT_LT(greyShare(before, QRect(10, 300, 100, 300)), 10);

    const QDBusMessage reply = m_run->activate(QStringLiteral("windowLeftHalf"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    QImage after;
    // The left half below the title bar is the window's; the right half's outer part is not.
    const bool placed = waitUntil([&] {
        after = m_session->screenshot();
        return !after.isNull() && greyShare(after, QRect(10, 300, 700, 300)) > 90 &&
               greyShare(after, QRect(900, 300, 600, 300)) < 10;
    });
    savePicture(after, QStringLiteral("kwin-window-left-half"));
    EXPECT_TRUE(placed) << "the Wayland window stayed where it was";
}

TEST_F(KWinSessionRun, WhereTheDesktopLetsNoApplicationMoveWaylandWindowsTheActionSaysSo) {
    // The same session, named as a desktop other than Plasma: nothing may ask KWin.
    for (auto& [name, value] : m_run->options().environment) {
        if (name == QStringLiteral("XDG_CURRENT_DESKTOP")) {
            value = QStringLiteral("GNOME");
        }
    }
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    ASSERT_TRUE(waitUntil([&] {
        const QImage screen = m_session->screenshot();
        return !screen.isNull() && greyShare(screen, QRect(600, 400, 400, 100)) > 90;
    }));
    // The notch starts after the first countdown, and an event its modules raised before that
    // is not shown when it starts: the action comes once the notch stands calm. (A slow build
    // answers actions while the notch is still starting; the editor's window came first.)
    ASSERT_TRUE(waitUntil([&] { return notchState(*m_run).contains(QStringLiteral("state:calm")); },
                          60'000));
    const QDBusMessage reply = m_run->activate(QStringLiteral("windowLeftHalf"));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    // The notch's band tells the user why.
    QStringList shown;
    EXPECT_TRUE(waitUntil([&] {
        shown = visibleTexts(*m_run);
        for (const QString& entry : shown) {
            if (entry.contains(QStringLiteral("bir Wayland penceresi"))) {
                return true;
            }
        }
        return false;
    })) << "shown: "
        << qPrintable(shown.join(QStringLiteral(" | ")));
    const QImage after = m_session->screenshot();
    savePicture(after, QStringLiteral("kwin-as-another-desktop-window-stays"));
    EXPECT_LT(greyShare(after, QRect(10, 300, 100, 300)), 10) << "the window moved";
}

TEST_F(KWinSessionRun, WithoutXWaylandItStartsOnWaylandAndAnswersItsActions) {
    // A session without XWayland: no X display in the application's environment.
    m_run->options().unsetEnvironment.append(QStringLiteral("DISPLAY"));
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    EXPECT_TRUE(m_run->isRunning());
    EXPECT_FALSE(m_run->actions().isEmpty());
    // Nothing X11 could move: the action says so instead of success.
    const QDBusMessage reply = m_run->activate(QStringLiteral("windowCenter"));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(m_run->stop(), 0);
}

// On Qt's Wayland platform the compositor hands the clipboard only to the window that has the
// keyboard; KWin's data control shows every copy all the same, so the clipboard pane records and
// says so, with no word of copies it cannot see.
TEST_F(KWinSessionRun, OnWaylandsOwnPlatformTheClipboardPaneRecordsThroughDataControl) {
    ApplicationRun::Options& options = m_run->options();
    options.unsetEnvironment.removeAll(QStringLiteral("QT_QPA_PLATFORM"));
    options.environment.append({QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")});
    options.settings = [](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
    };
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    ASSERT_EQ(m_run->activate(QStringLiteral("notch"), {QStringLiteral("focus:clipboard")}).type(),
              QDBusMessage::ReplyMessage);
    const auto shows = [&](const QString& text) {
        for (const QString& entry : visibleTexts(*m_run)) {
            if (entry.section(QLatin1Char('\t'), 5) == text) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("Yakalıyor")); }))
        << qPrintable(visibleTexts(*m_run).join(u'\n'));
    EXPECT_FALSE(shows(QStringLiteral("Yakalanamıyor")));
    EXPECT_FALSE(shows(
        QStringLiteral("Pano okunamıyor: bu oturumda başka uygulamaların kopyaları görülmüyor")));
    EXPECT_EQ(m_run->stop(), 0);
}

// KWin with a keyboard of its own: keys typed there reach it as a user's do.
class KWinSeatRun : public KWinSessionRun {
protected:
    [[nodiscard]] KWinSession::Input input() const override { return KWinSession::Input::seat; }
};

// A hot key fires with another application's Wayland window in front: it is registered with
// KDE's shortcut service, which KWin hosts, not grabbed on XWayland, which sees no key while a
// Wayland window has the keyboard.
TEST_F(KWinSeatRun, AHotKeyFiresWithAWaylandWindowInFront) {
    constexpr std::uint32_t shiftKey = 0xffe1;
    constexpr std::uint32_t superKey = 0xffeb;
    m_run->options().settings = [](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        // Shift+Super+N (key code 45 of the stored table) turns the notch off and on.
        settings.shortcuts = {{QStringLiteral("toggleNotch"), {45, 0x300}}};
    };
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    QImage before;
    const bool editorInFront = waitUntil([&] {
        before = m_session->screenshot();
        return !before.isNull() && greyShare(before, QRect(600, 400, 400, 100)) > 90;
    });
    savePicture(before, QStringLiteral("kwin-hot-key-before"));
    ASSERT_TRUE(editorInFront) << "screenshot "
                               << (before.isNull() ? "null" : "without the editor");
    ASSERT_EQ(m_run->state(QStringLiteral("toggleNotch")).toBool(), true);

    // The registration answers later: press until the notch goes off (a press before it is
    // registered does nothing), at most a few times.
    bool turnedOff = false;
    for (int attempt = 0; attempt < 10 && !turnedOff; ++attempt) {
        ASSERT_TRUE(m_session->pressKeys({shiftKey, superKey, 'n'}));
        turnedOff =
            waitUntil([&] { return !m_run->state(QStringLiteral("toggleNotch")).toBool(); }, 3000);
    }
    EXPECT_TRUE(turnedOff) << "the hot key did not fire with the Wayland window in front";
    // The notch leaves the top of the screen.
    QImage after;
    const bool notchGone = waitUntil(
        [&] {
            after = m_session->screenshot();
            return !after.isNull() && brightPixels(after, QRect(400, 0, 800, 40)) == 0;
        },
        10'000);
    savePicture(after, QStringLiteral("kwin-hot-key-after"));
    EXPECT_TRUE(notchGone);
    // The editor kept the keyboard and its place in front.
    EXPECT_GT(greyShare(after, QRect(600, 400, 400, 100)), 90);
}

// KWin leaves the keyboard with the Wayland window the user types in when the takeover appears:
// the takeover checks that and only then says so; typed keys still reach the editor's side.
TEST_F(KWinSeatRun, TheTakeoverSaysTheFocusStayedOnceItCheckedThatItDid) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    const QDBusMessage reply = m_run->activate(QStringLiteral("debugOverlay"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    const QString footnote = QStringLiteral("Odak çalınmadı — yazmaya devam edebilirsin.");
    QRect footnoteArea;
    const bool said = waitUntil(
        [&] {
            for (const QString& entry : visibleTexts(*m_run)) {
                const QStringList fields = entry.split(QLatin1Char('\t'));
                if (fields.size() == 6 && fields.at(5) == footnote) {
                    footnoteArea = QRect(fields.at(1).toInt(), fields.at(2).toInt(),
                                         fields.at(3).toInt(), fields.at(4).toInt());
                    return true;
                }
            }
            return false;
        },
        20'000);
    ASSERT_TRUE(said);
    // And it is drawn where it says it is, with the action bar (its red join button) moved up
    // out of its way.
    const auto joinRed = [](const QImage& image, const QRect& area) {
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                red += qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 90 ? 1 : 0;
            }
        }
        return red;
    };
    QImage screen;
    EXPECT_TRUE(waitUntil([&] {
        screen = m_session->screenshot();
        return !screen.isNull() && brightPixels(screen, footnoteArea) > 20 &&
               joinRed(screen, footnoteArea) == 0;
    }));
    savePicture(screen, QStringLiteral("kwin-takeover-focus-kept"));
}

// With a Wayland window in front, KWin gives XWayland no key: the takeover's Escape is read only
// once the takeover has the keyboard. A click on it gives it the keyboard (a window the user
// clicked may take it), and then Escape, pressed on KWin's seat, closes it; the window the user
// was in is in front again.
TEST_F(KWinSeatRun, AClickGivesTheTakeoverTheKeyboardAndEscapeClosesIt) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    const QRect editorArea(600, 400, 400, 100);
    ASSERT_TRUE(waitUntil([&] {
        const QImage screen = m_session->screenshot();
        return !screen.isNull() && greyShare(screen, editorArea) > 90;
    })) << "the editor is not in front";
    const QDBusMessage reply = m_run->activate(QStringLiteral("debugOverlay"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    // Shown over the editor, and armed (its footnote comes after the focus check).
    QImage screen;
    const bool covered = waitUntil(
        [&] {
            screen = m_session->screenshot();
            return !screen.isNull() && greyShare(screen, editorArea) < 10 &&
                   shownText(shownTexts(*m_run),
                             QStringLiteral("Odak çalınmadı — yazmaya devam edebilirsin."));
        },
        20'000);
    ASSERT_TRUE(covered) << "the takeover did not cover the editor";

    // A click on the backdrop, away from its buttons.
    ASSERT_TRUE(m_session->click(QPoint(60, screenSize.height() - 60)));
    savePicture(m_session->screenshot(), QStringLiteral("kwin-takeover-clicked"));
    bool closed = false;
    for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
        ASSERT_TRUE(m_session->pressKeys({0xff1b})); // Escape
        closed = waitUntil(
            [&] {
                screen = m_session->screenshot();
                return !screen.isNull() && greyShare(screen, editorArea) > 90;
            },
            3000);
    }
    savePicture(screen, QStringLiteral("kwin-takeover-closed-by-escape"));
    EXPECT_TRUE(closed) << "Escape after a click did not close the takeover";
}

// XWayland serves its root window all black, whatever KWin shows: a capture of the screen through
// X11 in a Wayland session is refused with its reason, never handed on as a black screenshot.
TEST_F(KWinSessionRun, XWaylandsBlackRootIsRefusedAsAScreenshot) {
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    ASSERT_TRUE(waitUntil([&] {
        const QImage screen = m_session->screenshot();
        return !screen.isNull() && greyShare(screen, QRect(600, 400, 400, 100)) > 90;
    })) << "the desktop shows no window";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : m_session->environment()) {
        environment.insert(name, value);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(environment);
    endWithThisProcess(probe);
    probe.start(QStringLiteral(ORVEL_CAPTURE_X11_PROBE), {folder.path()});
    ASSERT_TRUE(probe.waitForFinished(60'000)) << "the capture probe did not finish";
    const QByteArray output = probe.readAllStandardOutput();
    const QJsonObject report = QJsonDocument::fromJson(output.trimmed()).object();
    ASSERT_FALSE(report.isEmpty())
        << output.constData() << probe.readAllStandardError().constData();
    // "<file>: <why>", one per capture that failed.
    const QStringList failures =
        report.value(QStringLiteral("failures")).toString().split(QStringLiteral("; "));
    const auto screenFailure =
        std::find_if(failures.cbegin(), failures.cend(), [](const QString& failure) {
            return failure.startsWith(QStringLiteral("screen.png: "));
        });
    ASSERT_NE(screenFailure, failures.cend()) << qPrintable(failures.join(u'\n'));
    EXPECT_TRUE(screenFailure->endsWith(
        QStringLiteral("Wayland oturumunda ekranın pikselleri X11'den okunamıyor")))
        << qPrintable(*screenFailure);
    const QString written = QDir(folder.path()).filePath(QStringLiteral("screen.png"));
    EXPECT_FALSE(QFile::exists(written))
        << "a screenshot was handed on: "
        << qPrintable(savePicture(QImage(written), QStringLiteral("kwin-x11-root")));
}

// KWin hides the utility windows of an application that is not active: the notch must be a
// window it keeps, shown above whichever application the user works in, a Wayland one or an X11
// one, with nothing of its transparent canvas drawn over it.
TEST_F(KWinSessionRun, TheCollapsedNotchStaysShownAboveAnotherApplicationsActiveWindow) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    EndToEndDesktop desktop(m_session->display());
    ASSERT_TRUE(desktop.isConnected());
    ASSERT_NE(waitForCalmNotch(desktop), 0U) << "no notch at the top centre";
    struct Case {
        const char* name;
        WaylandClientWindow::Kind kind;
    };
    const Case cases[] = {{"a Wayland window", WaylandClientWindow::Kind::wayland},
                          {"an X11 window", WaylandClientWindow::Kind::x11}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"),
                                   each.kind, WaylandClientWindow::Size::maximized);
        ASSERT_TRUE(editor.isShown());
        if (each.kind == WaylandClientWindow::Kind::x11) {
            // KWin's own word on which window is active, as XWayland's clients read it.
            EXPECT_TRUE(waitUntil([&] {
                const QList<uint32_t> editors = desktop.windowsOf(editor.processId());
                return !editors.isEmpty() && desktop.activeWindow() == editors.constFirst();
            })) << "the X11 window did not become active";
        }
        // The editor fills the screen under the notch: grey everywhere but at the notch.
        QImage screen;
        const bool painted = waitUntil([&] {
            screen = m_session->screenshot();
            return !screen.isNull() && greyShare(screen, QRect(0, 200, 1600, 600)) > 90;
        });
        ASSERT_TRUE(painted) << "the editor was not shown maximised";

        const std::optional<uint32_t> notch = desktop.notchWindow(m_run->processId());
        ASSERT_TRUE(notch.has_value()) << "the notch left the top centre";
        EXPECT_FALSE(desktop.isHidden(*notch)) << "KWin hid the notch";
        const QRect box = desktop.geometry(*notch);
        EXPECT_EQ(box.top(), 0);
        EXPECT_NEAR(box.center().x(), screenSize.width() / 2, 2);
        // The calm notch: black in the middle of the top rows, the editor's grey beside it.
        const QRect calmNotch(screenSize.width() / 2 - 60, 2, 120, 20);
        const QRect beside(screenSize.width() / 2 - 450, 40, 150, 20);
        const bool seen = waitUntil([&] {
            screen = m_session->screenshot();
            return !screen.isNull() && darkShare(screen, calmNotch) > 90 &&
                   greyShare(screen, beside) > 90;
        });
        savePicture(screen.copy(0, 0, screenSize.width(), 300),
                    each.kind == WaylandClientWindow::Kind::wayland
                        ? QStringLiteral("kwin-notch-over-active-wayland-window")
                        : QStringLiteral("kwin-notch-over-active-x11-window"));
        EXPECT_TRUE(seen) << "dark at the notch: " << darkShare(screen, calmNotch)
                          << "%, grey beside it: " << greyShare(screen, beside) << "%";
    }
}

// KWin gives a click anywhere in an XWayland window's rectangle to that window, whatever its input
// region, when a Wayland window is below it: the collapsed notch's window must be no wider than
// the notch. With KWin's seat driven as a user's hand drives it, a click beside the collapsed
// notch, where the expanded notch's window reaches, lands on the window under it, a Wayland one or
// an X11 one; a click on the notch opens it.
TEST_F(KWinSeatRun, AClickBesideTheCollapsedNotchReachesTheWindowUnderIt) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    EndToEndDesktop desktop(m_session->display());
    ASSERT_TRUE(desktop.isConnected());
    struct Case {
        const char* name;
        WaylandClientWindow::Kind kind;
        const char* picture;
    };
    const Case cases[] = {
        {"a Wayland window", WaylandClientWindow::Kind::wayland, "kwin-notch-click-beside-wayland"},
        {"an X11 window", WaylandClientWindow::Kind::x11, "kwin-notch-click-beside-x11"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"),
                                   each.kind, WaylandClientWindow::Size::maximizedWithoutFrame);
        ASSERT_TRUE(editor.isShown());
        const uint32_t notch = waitForCalmNotch(desktop);
        ASSERT_NE(notch, 0U) << "no calm notch at the top centre";
        ASSERT_TRUE(waitForRestingNotch(desktop, notch))
            << "the calm notch's window did not shrink to the notch: "
            << desktop.geometry(notch).width() << " wide, " << qPrintable(notchState(*m_run));
        QImage screen;
        const bool maximized = waitUntil([&] {
            screen = m_session->screenshot();
            return !screen.isNull() && greyShare(screen, QRect(0, 200, 1600, 600)) > 90;
        });
        ASSERT_TRUE(maximized) << "the editor was not shown maximised";
        // Where the expanded notch's window reaches: 400 points left of the centre, below the
        // editor's title bar (KWin's, which takes the click itself).
        const QRect box = desktop.geometry(notch);
        const QPoint beside(screenSize.width() / 2 - 400, box.top() + 60);

        const int before = editor.presses();
        ASSERT_TRUE(m_session->click(beside));
        EXPECT_TRUE(waitUntil([&] { return editor.presses() == before + 1; }))
            << "the click beside the notch at " << beside.x() << "," << beside.y()
            << " (its window " << box.x() << "," << box.y() << " " << box.width() << "×"
            << box.height() << ") did not reach the window under it";
        EXPECT_TRUE(notchState(*m_run).contains(QStringLiteral("state:calm")))
            << qPrintable(notchState(*m_run));
        savePicture(m_session->screenshot().copy(0, 0, screenSize.width(), 300),
                    QString::fromLatin1(each.picture));
        // Just beside the notch's drawn edge, below the flare of its upper corners: the window
        // under it too.
        static const QRegularExpression sizeEntry(QStringLiteral("size:(\\d+)x(\\d+)"));
        const QRegularExpressionMatch size = sizeEntry.match(notchState(*m_run));
        ASSERT_TRUE(size.hasMatch()) << qPrintable(notchState(*m_run));
        const int halfWidth = size.captured(1).toInt() / 2;
        for (const int side : {-1, 1}) {
            const QPoint nextToIt(screenSize.width() / 2 + side * (halfWidth + 4),
                                  box.top() + size.captured(2).toInt() - 8);
            const int pressed = editor.presses();
            ASSERT_TRUE(m_session->click(nextToIt));
            EXPECT_TRUE(waitUntil([&] { return editor.presses() == pressed + 1; }, 5000))
                << "the click just beside the notch at " << nextToIt.x() << "," << nextToIt.y()
                << " (its window " << box.x() << "," << box.y() << " " << box.width() << "×"
                << box.height() << ", the notch " << 2 * halfWidth << " wide) was swallowed";
        }

        ASSERT_TRUE(m_session->click(QPoint(screenSize.width() / 2, box.top() + 8)));
        EXPECT_TRUE(waitUntil([&] {
            return notchState(*m_run).contains(QStringLiteral("state:expanded"));
        })) << "a click on the notch did not open it: "
            << qPrintable(notchState(*m_run));
        EXPECT_EQ(editor.presses(), before + 3) << "the click on the notch went through it";
        // Closed with its own button, once it stands still, calm again for the next window.
        std::optional<ShownText> close;
        QElapsedTimer still;
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<ShownText> now =
                shownText(shownTexts(*m_run), QStringLiteral("Kapat"));
            if (!now || !close || now->frame != close->frame) {
                close = now;
                still.start();
                return false;
            }
            return still.elapsed() > 300;
        })) << "the opened notch shows no \"Kapat\"";
        ASSERT_TRUE(m_session->click(close->frame.center()));
        EXPECT_TRUE(
            waitUntil([&] { return notchState(*m_run).contains(QStringLiteral("state:calm")); }));
        m_session->movePointer(QPoint(40, 700));
    }
}

// What keep-awake and the idle trigger find on the desktop: KWin holds the screen saver's
// inhibitor but does not count the idle time in a Wayland session.
TEST_F(KWinSessionRun, KWinHoldsTheDisplaysInhibitorAndCountsNoIdleTime) {
    const QString name = QStringLiteral("orvel-kwin-desktop");
    QDBusConnection bus = QDBusConnection::connectToBus(m_run->sessionBus().address(), name);
    {
        LinuxPowerAssertionCenter center(QDBusConnection(QString()), bus);
        const std::optional<PowerAssertionID> display = center.create(
            powerassertiontype::preventUserIdleDisplaySleep, QStringLiteral("Orvel uyanık tutma"));
        ASSERT_TRUE(display.has_value());
        EXPECT_TRUE(waitUntil([&] { return center.state(*display) == PowerAssertionState::held; }));
        center.release(*display);
    }
    EXPECT_EQ(offInterfaceThread([&bus] { return readDesktopIdleSeconds(bus); }), std::nullopt);
    QDBusConnection::disconnectFromBus(name);
}

// The compositor's socket for a client of the test's own, as a path (the test's runtime folder
// is not the session's).
QByteArray waylandSocketOf(const KWinSession& session) {
    QString folder;
    QString name;
    for (const auto& [variable, value] : session.environment()) {
        if (variable == QStringLiteral("XDG_RUNTIME_DIR")) {
            folder = value;
        } else if (variable == QStringLiteral("WAYLAND_DISPLAY")) {
            name = value;
        }
    }
    return QDir(folder).filePath(name).toLocal8Bit();
}

// KWin tells a Wayland client when its seat has been idle for each threshold asked for, and
// again when input resumes: the reading is the threshold passed plus the time since, and 0
// after a real key press. A threshold no longer asked for is no longer told.
TEST_F(KWinSeatRun, KWinTellsTheIdleTimeAtEachThresholdAndWhenInputResumes) {
    const std::unique_ptr<WaylandConnection> connection =
        WaylandConnection::open(waylandSocketOf(*m_session));
    ASSERT_TRUE(connection) << "no Wayland connection to KWin";
    const std::unique_ptr<WaylandIdleTime> idle = WaylandIdleTime::over(*connection);
    ASSERT_TRUE(idle) << "KWin offers no idle notifier";
    EXPECT_EQ(idle->protocol(), QStringLiteral("ext_idle_notifier_v1"));
    EXPECT_EQ(idle->idleSeconds(), 0.0) << "idle before any threshold was asked for";

    ASSERT_TRUE(m_session->pressKeys({'a'}));
    idle->setThresholds({1.0, 2.5, 2.5, -1});
    EXPECT_EQ(idle->thresholds(), (QList<double>{1.0, 2.5}));
    EXPECT_LT(idle->idleSeconds(), 1.0);
    EXPECT_TRUE(waitUntil([&] { return idle->idleSeconds() >= 1.0; }, 10'000))
        << "the first threshold was never told";
    EXPECT_TRUE(waitUntil([&] { return idle->idleSeconds() >= 2.5; }, 10'000))
        << "the second threshold was never told";
    // It goes on counting after the highest threshold.
    const double passed = idle->idleSeconds();
    EXPECT_TRUE(waitUntil([&] { return idle->idleSeconds() >= passed + 0.5; }, 5'000));

    ASSERT_TRUE(m_session->pressKeys({'a'}));
    EXPECT_TRUE(waitUntil([&] { return idle->idleSeconds() == 0.0; }, 10'000))
        << "input did not resume the count: " << idle->idleSeconds();

    // Only the threshold kept is told from now on.
    idle->setThresholds({2.5});
    EXPECT_TRUE(waitUntil([&] { return idle->idleSeconds() >= 2.5; }, 10'000));
    idle->setThresholds({});
    EXPECT_EQ(idle->idleSeconds(), 0.0);
}

// The idle trigger in the application on KWin: a keep-awake trigger "idle at most 3 s" ends the
// session once the user has been away that long and starts it again at their next key press.
TEST_F(KWinSeatRun, TheIdleTriggerFollowsTheUsersInputOnKWin) {
    m_run->options().settings = [](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        AwakeTrigger trigger;
        trigger.id = QStringLiteral("typing");
        trigger.name = QStringLiteral("Yazarken");
        trigger.conditions = {{AwakeCondition::SystemIdleAtMost{3}}};
        settings.awakeTriggers = {trigger};
    };
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    const QString awake = QStringLiteral("toggleAwake");
    // Typing: the session runs from the next sample on.
    const auto typeUntilAwake = [&] {
        for (int press = 0; press < 60; ++press) {
            if (!m_session->pressKeys({'a'})) {
                return false;
            }
            if (waitUntil([&] { return m_run->state(awake) == QVariant(true); }, 500)) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(typeUntilAwake()) << "the trigger never started the session";
    // Away from the keyboard: the trigger lets the session go, and it stays gone.
    EXPECT_TRUE(waitUntil([&] { return m_run->state(awake) == QVariant(false); }, 30'000))
        << "the session held on while the seat was idle";
    EXPECT_FALSE(waitUntil([&] { return m_run->state(awake) == QVariant(true); }, 8'000))
        << "the session came back without input";
    EXPECT_TRUE(typeUntilAwake()) << "key presses did not start the session again";
    EXPECT_EQ(m_run->stop(), 0);
}

} // namespace
} // namespace orvel::testsupport

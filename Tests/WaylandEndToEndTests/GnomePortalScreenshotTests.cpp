// A screenshot in a GNOME Wayland session, as a user takes one: the notch's screenshot tile on
// GNOME Shell, headless, with the desktop portal (xdg-desktop-portal and its GNOME backend) on the
// session's bus, and the portal's own dialog (interactive, as the tile asks) answered with the
// pointer through the shell's remote desktop interface. GNOME's dialog, a Wayland window, opens on
// its options; "Take Screenshot" hides it while the shell takes the picture, which it then shows
// for the user to share. The other application's window is on the desktop before the tile is
// clicked and stays there, beside the dialog.

#include "../EndToEndTests/EndToEndDesktop.h"
#include "OrvelCore/Settings.h"
#include "TestPeers/GnomeSession.h"
#include "TestSupport/ApplicationRun.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"
#include "WaylandClientWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace orvel::testsupport {
namespace {
// Its own names: the suite's files are built as one.
namespace gnomeportal {

constexpr QSize portalScreen(1600, 900);
const QString portalFrontend = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString portalGnome = QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome");
const QString portalKde =
    QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde");

bool near(QRgb pixel, int red, int green, int blue, int tolerance) {
    return std::abs(qRed(pixel) - red) < tolerance && std::abs(qGreen(pixel) - green) < tolerance &&
           std::abs(qBlue(pixel) - blue) < tolerance;
}

// The dialog's button that goes on ("Take Screenshot", then "Share"): Adwaita's suggested-action
// blue (#3584e4), or its paler look while the dialog is not the focused window (#a2c5f1: the
// "Share" step over the notch, once the shell has had the keyboard for its picture), in rows of
// button width, which leaves out the radio buttons of the same blue; none when there is none.
std::optional<QRect> goOnButton(const QImage& screen) {
    QRect bounds;
    for (int y = 0; y < screen.height(); y += 2) {
        int run = 0;
        for (int x = 0; x <= screen.width(); ++x) {
            if (x < screen.width() && (near(screen.pixel(x, y), 0x35, 0x84, 0xe4, 12) ||
                                       near(screen.pixel(x, y), 0xa2, 0xc5, 0xf1, 6))) {
                ++run;
                continue;
            }
            if (run >= 40) {
                bounds |= QRect(x - run, y, run, 1);
            }
            run = 0;
        }
    }
    if (bounds.width() > 300 || bounds.height() < 16 || bounds.height() > 80) {
        return std::nullopt;
    }
    return bounds;
}

bool isDark(QRgb pixel) {
    return qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24;
}

// The rows of the shell's top bar: the dark rows at the top, read at a quarter of the width,
// where no text is.
int topBarHeight(const QImage& screen) {
    int height = 0;
    while (height < 100 && isDark(screen.pixel(screen.width() / 4, height))) {
        ++height;
    }
    return height;
}

// The portal's dialog around its go-on button, over the user's grey window: its sides where the
// grey begins either way along a row of its body (below the header bar, which the window's own
// white title bar may continue), and its top where the dialog meets something dark going up (the
// shell's top bar, or the notch).
QRect dialogAround(const QImage& screen, const QRect& button) {
    const int row = std::min(button.bottom() + 60, screen.height() - 1);
    const auto isGrey = [&](int x, int y) { return near(screen.pixel(x, y), 0x80, 0x80, 0x80, 8); };
    const int middle = button.center().x();
    int left = middle;
    while (left > 0 && !isGrey(left - 1, row)) {
        --left;
    }
    int right = middle;
    while (right < screen.width() - 1 && !isGrey(right + 1, row)) {
        ++right;
    }
    // Between the header bar's cancel button and its title, whose letters have greys of their own.
    const int column = left + (right - left) / 4;
    int top = row;
    while (top > 0 && !isDark(screen.pixel(column, top - 1)) && !isGrey(column, top - 1)) {
        --top;
    }
    return QRect(QPoint(left, top), QPoint(right, row));
}

// One shown text of the application: its nearest named widget, and where it is (visibleTexts).
std::optional<QRect> shownFrameNamed(const ApplicationRun& run, const QString& name) {
    for (const QString& entry : run.stateEntries(QStringLiteral("visibleTexts"))) {
        const QStringList fields = entry.split(QLatin1Char('\t'));
        if (fields.size() >= 5 && fields.at(0) == name) {
            return QRect(fields.at(1).toInt(), fields.at(2).toInt(), fields.at(3).toInt(),
                         fields.at(4).toInt());
        }
    }
    return std::nullopt;
}

bool showsText(const ApplicationRun& run, const QString& text) {
    for (const QString& entry : run.stateEntries(QStringLiteral("visibleTexts"))) {
        if (entry.section(QLatin1Char('\t'), 5) == text) {
            return true;
        }
    }
    return false;
}

// A program of the session, started with the session's variables and ended by its process id.
class SessionProgram final {
public:
    SessionProgram(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, const QString& log) {
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(log);
        m_process.setStandardErrorFile(log);
        endWithThisProcess(m_process);
        m_process.start(program, arguments);
        m_process.waitForStarted(10'000);
    }
    ~SessionProgram() { endGently(m_process); }
    SessionProgram(const SessionProgram&) = delete;
    SessionProgram& operator=(const SessionProgram&) = delete;

private:
    QProcess m_process;
};

void keepLogs(const QTemporaryDir& folder, const QStringList& logs) {
    for (const QString& log : logs) {
        const QString kept = QStringLiteral(ORVEL_WAYLAND_OUTPUT_DIR "/gnome-") + log;
        QFile::remove(kept);
        QFile::copy(folder.filePath(log), kept);
    }
}

// The desktop portal of the session, as GNOME runs it: its GNOME backend (a client of the
// session's shell and of its XWayland, so that it finds an X11 window a request names) and
// xdg-desktop-portal in front of it, on the application's session bus, their dialogs in English.
class GnomePortal final {
public:
    GnomePortal(const ApplicationRun& run, const GnomeSession& session) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : session.environment()) {
            environment.insert(name, value);
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), run.sessionBus().address());
        environment.insert(QStringLiteral("HOME"), m_home.path());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        // A Wayland client of the shell, as on the desktop, where GTK takes the Wayland display
        // by itself: nothing there sets GDK_BACKEND, which would also keep it from opening the X
        // display that a parent window named "x11:…" is on.
        environment.remove(QStringLiteral("GDK_BACKEND"));
        const QStringList launcher = session.launcher();
        m_backend = std::make_unique<SessionProgram>(
            launcher.first(), launcher.mid(1) + QStringList{portalGnome}, environment,
            m_home.filePath(QStringLiteral("portal-gnome.log")));
        if (!run.sessionBus().waitForName(
                QStringLiteral("org.freedesktop.impl.portal.desktop.gnome"), true, 30'000)) {
            m_failure = QStringLiteral("the GNOME portal backend did not come up");
            return;
        }
        m_frontend = std::make_unique<SessionProgram>(
            portalFrontend, QStringList{QStringLiteral("--replace")}, environment,
            m_home.filePath(QStringLiteral("portal.log")));
        if (!run.sessionBus().waitForName(QStringLiteral("org.freedesktop.portal.Desktop"), true,
                                          30'000)) {
            m_failure = QStringLiteral("xdg-desktop-portal did not come up");
        }
    }

    [[nodiscard]] bool isRunning() const { return m_failure.isEmpty(); }
    [[nodiscard]] const QString& failure() const { return m_failure; }
    // Keeps the portal's logs in the output folder.
    void keepLogs() const {
        orvel::testsupport::gnomeportal::keepLogs(
            m_home, {QStringLiteral("portal.log"), QStringLiteral("portal-gnome.log")});
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<SessionProgram> m_backend;
    std::unique_ptr<SessionProgram> m_frontend;
    QString m_failure;
};

// Opens the notch's tools and clicks the screenshot tile, as a user does; whether the tile took
// the click (the notch collapsed).
bool clickScreenshotTile(ApplicationRun& run, GnomeSession& session) {
    if (run.activate(QStringLiteral("notch"), {QStringLiteral("tools")}).type() !=
        QDBusMessage::ReplyMessage) {
        return false;
    }
    std::optional<QRect> tile;
    if (!waitUntil([&] {
            tile = shownFrameNamed(run, QStringLiteral("tool.capture"));
            return tile.has_value();
        })) {
        return false;
    }
    // The notch grows into its tools for a moment; the tile collapses it once it is clicked.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QElapsedTimer settled;
        settled.start();
        waitUntil([&] { return settled.elapsed() > 500; });
        tile = shownFrameNamed(run, QStringLiteral("tool.capture"));
        if (!tile) {
            return false;
        }
        if (!session.click(tile->center())) {
            return false;
        }
        if (waitUntil(
                [&] {
                    return run.stateEntries(QStringLiteral("notch"))
                        .contains(QStringLiteral("state:calm"));
                },
                3000)) {
            return true;
        }
    }
    return false;
}

TEST(GnomePortalScreenshot, TheTileSavesWhatThePortalTookOfTheDesktop) {
    for (const QString& program : {portalFrontend, portalGnome}) {
        if (!QFile::exists(program)) {
            GTEST_SKIP() << program.toStdString()
                         << " is missing (scripts/setup installs the GNOME portal)";
        }
    }
    QTemporaryDir captures;
    ASSERT_TRUE(captures.isValid());
    ApplicationRun::Options options;
    options.program = QStringLiteral(ORVEL_APP_PATH);
    options.display = false;
    options.settings = [folder = captures.path()](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        settings.captureDirectoryPath = folder;
    };
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << qPrintable(run.failure());
    GnomeSession session(run.sessionBus().address(), portalScreen);
    if (session.namespacesRefused()) {
        GTEST_SKIP() << "this machine makes no private mount and network namespace: "
                     << qPrintable(session.failure());
    }
    ASSERT_TRUE(session.isRunning()) << qPrintable(session.failure());

    GnomePortal portal(run, session);
    ASSERT_TRUE(portal.isRunning()) << qPrintable(portal.failure());

    ApplicationRun::Options& next = run.options();
    next.launcher = session.launcher();
    next.environment = session.environment();
    next.unsetEnvironment = {QStringLiteral("QT_QPA_PLATFORM")};
    ASSERT_TRUE(run.start()) << qPrintable(run.failure());
    // Another application's window is on the desktop, its grey in the shell's pictures.
    WaylandClientWindow editor(session.environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    QImage desktop;
    ASSERT_TRUE(waitUntil([&] {
        desktop = session.screenshot();
        return !desktop.isNull() && greyShare(desktop, desktop.rect()) > 5;
    })) << "the other window is not on the desktop";

    // The user opens the notch's tools and clicks the screenshot tile.
    ASSERT_TRUE(clickScreenshotTile(run, session)) << "the screenshot tile did not take the click";

    // The portal's dialog: "Take Screenshot" among its options, then, once it has hidden itself
    // and taken the picture, "Share" under what it took. Each is clicked once the shell has placed
    // the dialog (the same button in two looks, half a second apart) and not again within two
    // seconds: the dialog may be on its way out.
    QStringList saved;
    std::optional<QRect> button;
    std::optional<QRect> previous;
    QImage screen;
    int clicks = 0;
    QElapsedTimer sinceLook;
    sinceLook.start();
    QElapsedTimer sinceClick;
    const bool delivered = waitUntil(
        [&] {
            saved = QDir(captures.path()).entryList(QDir::Files);
            if (!saved.isEmpty()) {
                return true;
            }
            if (sinceLook.elapsed() < 500 ||
                (sinceClick.isValid() && sinceClick.elapsed() < 2000)) {
                return false;
            }
            sinceLook.restart();
            previous = button;
            screen = session.screenshot();
            button = screen.isNull() ? std::nullopt : goOnButton(screen);
            if (button.has_value() && button == previous) {
                savePicture(screen, QStringLiteral("gnome-portal-dialog-%1").arg(clicks));
                session.click(button->center());
                ++clicks;
                sinceClick.start();
                button.reset();
            }
            return false;
        },
        60'000);
    if (!delivered) {
        portal.keepLogs();
        savePicture(session.screenshot(), QStringLiteral("gnome-portal-dialog-left-open"));
    }
    ASSERT_TRUE(delivered) << "no screenshot was saved (" << clicks << " clicks on the dialog)";

    const QImage picture(QDir(captures.path()).filePath(saved.first()));
    ASSERT_FALSE(picture.isNull());
    const QString path = savePicture(picture, QStringLiteral("gnome-portal-screenshot"));
    EXPECT_FALSE(path.isEmpty());
    EXPECT_EQ(picture.size(), portalScreen);
    // The desktop's pixels: the other application's grey window, which X11 cannot see.
    EXPECT_GT(greyShare(picture, picture.rect()), 3)
        << "the picture is not of the desktop: " << path.toStdString();
    EXPECT_TRUE(waitUntil([&] { return showsText(run, QStringLiteral("Ekran görüntüsü alındı")); }))
        << "the notch did not say the screenshot was taken";

    EXPECT_EQ(run.stop(), 0);
}

// The user works in a window that fills the screen and clicks the notch's screenshot tile: the
// portal's dialog comes up in front of that window, with the keyboard (Escape cancels it, and
// the notch says so), not behind it with only the shell's "is ready" banner to show for it. The
// request names the notch's window as the dialog's parent: the shell attaches the dialog to it,
// centred under the notch at the top bar (without a parent it opens at the top left).
TEST(GnomePortalScreenshot, TheDesktopsDialogOpensInFrontOfTheWindowTheUserWorksIn) {
    for (const QString& program : {portalFrontend, portalGnome}) {
        if (!QFile::exists(program)) {
            GTEST_SKIP() << program.toStdString()
                         << " is missing (scripts/setup installs the GNOME portal)";
        }
    }
    ApplicationRun::Options options;
    options.program = QStringLiteral(ORVEL_APP_PATH);
    options.display = false;
    options.settings = [](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
    };
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << qPrintable(run.failure());
    GnomeSession session(run.sessionBus().address(), portalScreen);
    if (session.namespacesRefused()) {
        GTEST_SKIP() << "this machine makes no private mount and network namespace: "
                     << qPrintable(session.failure());
    }
    ASSERT_TRUE(session.isRunning()) << qPrintable(session.failure());
    GnomePortal portal(run, session);
    ASSERT_TRUE(portal.isRunning()) << qPrintable(portal.failure());

    ApplicationRun::Options& next = run.options();
    next.launcher = session.launcher();
    next.environment = session.environment();
    next.unsetEnvironment = {QStringLiteral("QT_QPA_PLATFORM")};
    ASSERT_TRUE(run.start()) << qPrintable(run.failure());
    // The user's window fills the screen, and has the keyboard: they have clicked in it.
    WaylandClientWindow editor(session.environment(), QStringLiteral("Düzenleyici"),
                               WaylandClientWindow::Kind::x11, WaylandClientWindow::Size::maximized,
                               session.launcher());
    ASSERT_TRUE(editor.isShown());
    QImage desktop;
    ASSERT_TRUE(waitUntil([&] {
        desktop = session.screenshot();
        return !desktop.isNull() && greyShare(desktop, desktop.rect()) > 60;
    })) << "the user's window does not fill the screen";
    const QPoint inEditor(portalScreen.width() / 2, portalScreen.height() * 2 / 3);
    const QString cancelled = QStringLiteral("Yakalama iptal edildi.");
    // Twice: the user goes back to their window between the two.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const int presses = editor.presses();
        ASSERT_TRUE(session.click(inEditor));
        ASSERT_TRUE(waitUntil([&] { return editor.presses() > presses; }))
            << "the click missed the window";
        ASSERT_TRUE(waitUntil([&] { return !showsText(run, cancelled); }));

        ASSERT_TRUE(clickScreenshotTile(run, session))
            << "the screenshot tile did not take the click";

        // The dialog's "Take Screenshot" shows over the user's window: in the same place in two
        // looks half a second apart, once the shell has placed it.
        std::optional<QRect> button;
        std::optional<QRect> previous;
        QImage screen;
        const bool inFront = waitUntil(
            [&] {
                previous = button;
                screen = session.screenshot();
                button = screen.isNull() ? std::nullopt : goOnButton(screen);
                if (button.has_value() && button == previous) {
                    return true;
                }
                QThread::msleep(500);
                return false;
            },
            20'000);
        savePicture(screen, QStringLiteral("gnome-portal-dialog-in-front-%1").arg(round));
        if (!inFront) {
            portal.keepLogs();
        }
        ASSERT_TRUE(inFront) << "the portal's dialog is not in front of the user's window";
        // Over the user's window, which it covers there: its grey is all around the dialog.
        EXPECT_GT(greyShare(screen, screen.rect()), 30);
        // Attached to the notch's window, which hangs from the top bar's middle: centred under
        // it, its top at the bar.
        const QRect dialog = dialogAround(screen, *button);
        EXPECT_GT(dialog.width(), 200) << "no dialog around the button";
        EXPECT_NEAR(dialog.center().x(), portalScreen.width() / 2, 8)
            << "the dialog is not centred under the notch: " << dialog.x() << "," << dialog.y()
            << " " << dialog.width() << "x" << dialog.height();
        EXPECT_NEAR(dialog.top(), topBarHeight(screen), 4)
            << "the dialog is not attached under the notch at the top bar: " << dialog.x() << ","
            << dialog.y();

        // The dialog has the keyboard: Escape cancels it, and the notch says so.
        ASSERT_TRUE(session.pressKey(0xff1b));
        EXPECT_TRUE(waitUntil([&] { return showsText(run, cancelled); }))
            << "Escape did not reach the portal's dialog";
    }

    EXPECT_EQ(run.stop(), 0);
}

// GNOME with KDE's portal backend installed beside GNOME's (a GNOME user with one KDE application
// has both): the portal offers global shortcuts through KDE's backend, which binds nothing
// without KDE's shortcut service. The shortcuts stay on the route that works: the shortcuts tab
// shows no refusal, says they work in front of X11 windows and offers to add each to GNOME's own
// shortcuts; the shortcut added there runs its action in the running copy.
TEST(GnomePortalShortcuts, WithKdesBackendBesideGnomesTheShortcutsStayWhereTheyWork) {
    for (const QString& program : {portalFrontend, portalGnome, portalKde}) {
        if (!QFile::exists(program)) {
            GTEST_SKIP() << program.toStdString() << " is missing (scripts/setup installs it)";
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) {
        GTEST_SKIP() << "no gsettings (scripts/setup installs it)";
    }
    ApplicationRun::Options options;
    options.program = QStringLiteral(ORVEL_APP_PATH);
    options.display = false;
    options.settings = [](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        // Shift+Super+N turns the notch off and on.
        settings.shortcuts = {{QStringLiteral("toggleNotch"), {45, 0x300}}};
    };
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << qPrintable(run.failure());
    GnomeSession session(run.sessionBus().address(), portalScreen);
    if (session.namespacesRefused()) {
        GTEST_SKIP() << "this machine makes no private mount and network namespace: "
                     << qPrintable(session.failure());
    }
    ASSERT_TRUE(session.isRunning()) << qPrintable(session.failure());

    QTemporaryDir portalHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : session.environment()) {
        environment.insert(name, value);
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), run.sessionBus().address());
    environment.insert(QStringLiteral("HOME"), portalHome.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    // Its global shortcuts show no window: it needs no display of the session's.
    QProcessEnvironment kdeEnvironment = environment;
    kdeEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    SessionProgram kde(portalKde, {}, kdeEnvironment,
                       portalHome.filePath(QStringLiteral("portal-kde.log")));
    SessionProgram gnome(portalGnome, {}, environment,
                         portalHome.filePath(QStringLiteral("portal-gnome.log")));
    const bool kdeUp = run.sessionBus().waitForName(
        QStringLiteral("org.freedesktop.impl.portal.desktop.kde"), true, 30'000);
    if (!kdeUp) {
        keepLogs(portalHome, {QStringLiteral("portal-kde.log")});
    }
    ASSERT_TRUE(kdeUp) << "KDE's portal backend did not come up";
    ASSERT_TRUE(run.sessionBus().waitForName(
        QStringLiteral("org.freedesktop.impl.portal.desktop.gnome"), true, 30'000))
        << "GNOME's portal backend did not come up";
    SessionProgram frontend(portalFrontend, {QStringLiteral("--replace")}, environment,
                            portalHome.filePath(QStringLiteral("portal.log")));
    ASSERT_TRUE(run.sessionBus().waitForName(QStringLiteral("org.freedesktop.portal.Desktop"), true,
                                             30'000))
        << "xdg-desktop-portal did not come up";

    // GNOME's custom shortcuts land in a settings file of the test's own.
    ApplicationRun::Options& next = run.options();
    next.launcher = session.launcher();
    next.environment = session.environment();
    next.environment.append({QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile")});
    next.unsetEnvironment = {QStringLiteral("QT_QPA_PLATFORM")};
    ASSERT_TRUE(run.start()) << qPrintable(run.failure());
    // The portal has had its time to answer the binding.
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 4000; });

    ASSERT_EQ(run.activate(QStringLiteral("openSettings")).type(), QDBusMessage::ReplyMessage);
    // A tab is open once a text only it shows is shown. The shell may still be placing the
    // window at the first click, which then only raises it; on a loaded machine a click can miss
    // the window altogether and open the shell's desktop menu, which catches the next click. So
    // the tab is clicked once it has stayed in place for a moment, and whatever a missed click
    // opened is dismissed before the next try.
    const auto openTab = [&](const QString& tab, const QString& shownThere) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            std::optional<ShownText> entry;
            std::optional<QRect> settledFrame;
            if (!waitUntil([&] {
                    entry = shownText(shownTexts(run), tab);
                    if (!entry) {
                        return false;
                    }
                    if (settledFrame == entry->frame) {
                        return true;
                    }
                    settledFrame = entry->frame;
                    QThread::msleep(300);
                    return false;
                })) {
                return false;
            }
            if (attempt > 0) {
                session.pressKey(0xff1b); // Escape
            }
            session.click(entry->frame.center());
            if (waitUntil(
                    [&] {
                        for (const ShownText& text : shownTexts(run)) {
                            if (text.text.startsWith(shownThere)) {
                                return true;
                            }
                        }
                        return false;
                    },
                    2000)) {
                return true;
            }
        }
        return false;
    };
    const auto allShown = [&] {
        QStringList all;
        for (const ShownText& text : shownTexts(run)) {
            all.append(text.name + QLatin1Char(' ') + text.text);
        }
        return all.join(QLatin1Char('\n'));
    };
    const bool shortcutsTabOpen =
        openTab(QStringLiteral("Kısayollar"), QStringLiteral("Bu Wayland oturumunda"));
    if (!shortcutsTabOpen) {
        // Where the clicks went: the settings window, the shell's overview, or elsewhere.
        savePicture(session.screenshot(), QStringLiteral("gnome-two-portals-tab-not-open"));
    }
    ASSERT_TRUE(shortcutsTabOpen) << "the shortcuts tab did not open: " << qPrintable(allShown());
    const QString refusal =
        QStringLiteral("Masaüstünün kısayol servisi yanıt vermedi; bu kısayol çalışmıyor.");
    std::optional<ShownText> add;
    const bool offered = waitUntil([&] {
        const QList<ShownText> texts = shownTexts(run);
        add = shownText(texts, QStringLiteral("GNOME kısayolu olarak ekle"));
        return add.has_value() &&
               shownText(texts, QStringLiteral("Bu Wayland oturumunda kısayollar yalnızca bir X11 "
                                               "penceresi öndeyken çalışır. Her pencerede "
                                               "çalışması için bir kısayolu GNOME'un kendi "
                                               "kısayolu olarak ekleyebilirsin; Orvel GNOME "
                                               "ayarlarına yalnızca sen istediğinde yazar."));
    });
    savePicture(session.screenshot(), QStringLiteral("gnome-two-portals-shortcuts-tab"));
    ASSERT_TRUE(offered) << "the tab offers no GNOME shortcut";
    EXPECT_FALSE(shownText(shownTexts(run), refusal)) << "the shortcut is shown as refused";

    // The hot key added as GNOME's own shortcut, and its command run as GNOME runs it (no
    // shell): the notch goes off in the running copy.
    ASSERT_TRUE(session.click(add->frame.center()));
    ASSERT_TRUE(waitUntil([&] {
        for (const ShownText& text : shownTexts(run)) {
            if (text.text.startsWith(QStringLiteral("GNOME kısayollarına eklendi"))) {
                return true;
            }
        }
        return false;
    })) << "the shortcut was not added";
    QProcessEnvironment settingsFile = QProcessEnvironment::systemEnvironment();
    settingsFile.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    settingsFile.insert(QStringLiteral("XDG_CONFIG_HOME"), run.home().configHome());
    QProcess read;
    read.setProcessEnvironment(settingsFile);
    read.start(QStringLiteral("gsettings"),
               {QStringLiteral("get"),
                QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:"
                               "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"
                               "orvel-toggleNotch/"),
                QStringLiteral("command")});
    ASSERT_TRUE(read.waitForFinished(10'000));
    QString command = QString::fromUtf8(read.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(command.startsWith(QLatin1Char('\'')) && command.endsWith(QLatin1Char('\'')))
        << qPrintable(command);
    command = command.mid(1, command.size() - 2);
    const QStringList words = QProcess::splitCommand(command);
    ASSERT_FALSE(words.isEmpty()) << qPrintable(command);
    ASSERT_EQ(run.state(QStringLiteral("toggleNotch")), QVariant(true));
    QProcess shortcut;
    QProcessEnvironment shortcutEnvironment = QProcessEnvironment::systemEnvironment();
    shortcutEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               run.sessionBus().address());
    shortcut.setProcessEnvironment(shortcutEnvironment);
    shortcut.start(words.first(), words.mid(1));
    ASSERT_TRUE(shortcut.waitForFinished(10'000));
    EXPECT_EQ(shortcut.exitCode(), 0)
        << qPrintable(command) << ": " << shortcut.readAllStandardError().constData();
    EXPECT_TRUE(waitUntil([&] {
        return run.state(QStringLiteral("toggleNotch")) == QVariant(false);
    })) << "the GNOME shortcut's command did not run the action: "
        << qPrintable(command);

    keepLogs(portalHome, {QStringLiteral("portal.log"), QStringLiteral("portal-kde.log")});
    EXPECT_EQ(run.stop(), 0);
}

} // namespace gnomeportal
} // namespace
} // namespace orvel::testsupport

// The application in a GNOME Wayland session: GNOME Shell headless with its XWayland and GNOME's
// session manager, the application started as the desktop starts it (no platform chosen) inside
// the session's namespaces, another application's window a Wayland client that X11 cannot see.

#include "../EndToEndTests/EndToEndDesktop.h"
#include "NotchState.h"
#include "OrvelCore/Settings.h"
#include "Platform/Screens/DesktopIdleTime.h"
#include "TestPeers/GnomeSession.h"
#include "TestSupport/ApplicationRun.h"
#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"
#include "WaylandClientWindow.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

namespace orvel::testsupport {
namespace {
// Its own names: the suite's files are built as one.
namespace gnomebed {

constexpr QSize gnomeScreen(1600, 900);
const QString sessionManager = QStringLiteral("org.gnome.SessionManager");

// Where the test window's grey is: the smallest rectangle round it (4-pixel steps), below the top
// bar and the notch, whose smoothed text has greys of its own.
QRect windowGreyBounds(const QImage& image) {
    QRect bounds;
    for (int y = 100; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb pixel = image.pixel(x, y);
            if (std::abs(qRed(pixel) - 0x80) < 8 && std::abs(qGreen(pixel) - 0x80) < 8 &&
                std::abs(qBlue(pixel) - 0x80) < 8) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

bool isDark(QRgb pixel) {
    return qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24;
}

QStringList visibleTextEntries(const ApplicationRun& run) {
    return run.stateEntries(QStringLiteral("visibleTexts"));
}

// One of the session manager's inhibitors: who holds it, why, and what it holds off.
struct SessionInhibitor {
    QString applicationID;
    QString reason;
    uint flags = 0;
};

QList<SessionInhibitor> sessionInhibitors(const QDBusConnection& bus) {
    const QDBusMessage listed = bus.call(
        QDBusMessage::createMethodCall(sessionManager, QStringLiteral("/org/gnome/SessionManager"),
                                       sessionManager, QStringLiteral("GetInhibitors")),
        QDBus::Block, 10'000);
    QList<SessionInhibitor> inhibitors;
    if (listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty()) {
        return inhibitors;
    }
    QList<QDBusObjectPath> paths;
    listed.arguments().constFirst().value<QDBusArgument>() >> paths;
    for (const QDBusObjectPath& path : paths) {
        const auto ask = [&](const QString& method) {
            const QDBusMessage reply =
                bus.call(QDBusMessage::createMethodCall(
                             sessionManager, path.path(),
                             QStringLiteral("org.gnome.SessionManager.Inhibitor"), method),
                         QDBus::Block, 10'000);
            return reply.arguments().value(0);
        };
        inhibitors.append({ask(QStringLiteral("GetAppId")).toString(),
                           ask(QStringLiteral("GetReason")).toString(),
                           ask(QStringLiteral("GetFlags")).toUInt()});
    }
    return inhibitors;
}

class GnomeSessionRun : public ::testing::Test {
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
        m_session = std::make_unique<GnomeSession>(m_run->sessionBus().address(), gnomeScreen);
        if (m_session->namespacesRefused()) {
            GTEST_SKIP() << "this machine makes no private mount and network namespace: "
                         << qPrintable(m_session->failure());
        }
        ASSERT_TRUE(m_session->isRunning()) << qPrintable(m_session->failure());
        // Started as the desktop starts it, where its X display is.
        ApplicationRun::Options& next = m_run->options();
        next.launcher = m_session->launcher();
        next.environment = m_session->environment();
        // The demo day with its next meeting hours away, whose hint band never comes while the
        // tests look at the calm notch.
        next.environment.append(
            {QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo-calm")});
        next.unsetEnvironment = {QStringLiteral("QT_QPA_PLATFORM")};
        m_bus = QDBusConnection::connectToBus(m_run->sessionBus().address(), m_busName);
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(m_busName);
        // The application goes before its desktop.
        m_run.reset();
        m_session.reset();
    }

    std::unique_ptr<ApplicationRun> m_run;
    std::unique_ptr<GnomeSession> m_session;
    const QString m_busName = QUuid::createUuid().toString();
    // The test's own connection to the session's bus.
    QDBusConnection m_bus{QString()};
};

TEST_F(GnomeSessionRun, TheShellShowsTheDesktopWithTheNotchUnderItsTopBar) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    QImage screen;
    ASSERT_TRUE(waitUntil([&] {
        screen = m_session->screenshot();
        return !screen.isNull() && greyShare(screen, QRect(QPoint(0, 0), gnomeScreen)) > 5;
    }));
    savePicture(screen, QStringLiteral("gnome-desktop"));
    savePicture(screen.copy(QRect(gnomeScreen.width() / 2 - 300, 0, 600, 160)),
                QStringLiteral("gnome-notch"));
    ASSERT_EQ(screen.size(), gnomeScreen);

    // The top bar: the dark rows at the top, read at a quarter of the width, where no text is.
    int barHeight = 0;
    while (barHeight < 100 && isDark(screen.pixel(gnomeScreen.width() / 4, barHeight))) {
        ++barHeight;
    }
    ASSERT_GT(barHeight, 10) << "no top bar";
    // The collapsed notch hangs from it at the centre: a dark band just below the bar, as far
    // to the left of the centre as to the right, with the desktop beside it.
    const int row = barHeight + 6;
    const int centre = gnomeScreen.width() / 2;
    ASSERT_TRUE(isDark(screen.pixel(centre, row))) << "nothing under the top bar's centre";
    int left = centre;
    while (left > 0 && isDark(screen.pixel(left - 1, row))) {
        --left;
    }
    int right = centre;
    while (right < gnomeScreen.width() - 1 && isDark(screen.pixel(right + 1, row))) {
        ++right;
    }
    EXPECT_NEAR(centre - left, right - centre, 8) << "the notch is not centred";
    EXPECT_GT(right - left, 100);
    EXPECT_LT(right - left, gnomeScreen.width() / 2) << "more than the notch is dark";
}

// GNOME Shell gives a click anywhere in an XWayland window's rectangle to that window when a
// Wayland window is below it: the collapsed notch's window is no wider than the notch, so with
// another application's window active and maximised, the notch is shown below the top bar, a
// click beside it, where the expanded notch's window reaches, lands on that window, and a click
// on the notch opens it.
TEST_F(GnomeSessionRun, AClickBesideTheCollapsedNotchReachesTheWindowUnderIt) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"),
                               WaylandClientWindow::Kind::wayland,
                               WaylandClientWindow::Size::maximized);
    ASSERT_TRUE(editor.isShown());
    const int centre = gnomeScreen.width() / 2;
    // The editor fills the screen below the top bar, its grey below its title bar; the calm notch
    // hangs from the bar's centre.
    QImage screen;
    int barHeight = 0;
    const bool shown = waitUntil([&] {
        screen = m_session->screenshot();
        if (screen.isNull() || greyShare(screen, QRect(0, 300, gnomeScreen.width(), 500)) < 90 ||
            !notchState(*m_run).contains(QStringLiteral("state:calm"))) {
            return false;
        }
        barHeight = 0;
        while (barHeight < 100 && isDark(screen.pixel(gnomeScreen.width() / 4, barHeight))) {
            ++barHeight;
        }
        return barHeight > 10 && isDark(screen.pixel(centre, barHeight + 6)) &&
               greyShare(screen, QRect(centre - 450, barHeight + 50, 150, 20)) > 90;
    });
    savePicture(screen.copy(0, 0, gnomeScreen.width(), 300),
                QStringLiteral("gnome-notch-over-active-wayland-window"));
    ASSERT_TRUE(shown) << "no calm notch below the top bar over the maximised editor";

    // Where the expanded notch's window reaches, below the editor's title bar (drawn by the
    // editor's toolkit, which takes the click itself).
    const QPoint beside(centre - 400, barHeight + 60);
    const int before = editor.presses();
    ASSERT_TRUE(m_session->click(beside));
    EXPECT_TRUE(waitUntil([&] { return editor.presses() == before + 1; }))
        << "the click beside the notch at " << beside.x() << "," << beside.y()
        << " did not reach the window under it";
    EXPECT_TRUE(notchState(*m_run).contains(QStringLiteral("state:calm")))
        << qPrintable(notchState(*m_run));

    ASSERT_TRUE(m_session->click(QPoint(centre, barHeight + 8)));
    EXPECT_TRUE(waitUntil([&] {
        return notchState(*m_run).contains(QStringLiteral("state:expanded"));
    })) << "a click on the notch did not open it: "
        << qPrintable(notchState(*m_run));
    EXPECT_EQ(editor.presses(), before + 1) << "the click on the notch went through it";
    QImage opened;
    EXPECT_TRUE(waitUntil([&] {
        opened = m_session->screenshot();
        return !opened.isNull() && isDark(opened.pixel(centre - 400, barHeight + 100));
    })) << "the opened notch is not drawn";
    savePicture(opened.copy(0, 0, gnomeScreen.width(), 500),
                QStringLiteral("gnome-notch-opened-over-wayland-window"));
}

TEST_F(GnomeSessionRun, PlacingAWaylandWindowAnswersThatItCannot) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    WaylandClientWindow editor(m_session->environment(), QStringLiteral("Düzenleyici"));
    ASSERT_TRUE(editor.isShown());
    // Where the shell put it, once it is drawn whole.
    QRect before;
    ASSERT_TRUE(waitUntil([&] {
        const QImage screen = m_session->screenshot();
        before = screen.isNull() ? QRect() : windowGreyBounds(screen);
        return before.width() > 600 && before.height() > 400;
    }));
    ASSERT_NE(before.left(), 0) << "the window is at the left already: a move would not show";

    const QDBusMessage reply = m_run->activate(QStringLiteral("windowLeftHalf"));
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << "placement answered success";
    // The notch's band tells the user why.
    EXPECT_TRUE(waitUntil([&] {
        for (const QString& entry : visibleTextEntries(*m_run)) {
            if (entry.contains(QStringLiteral("bir Wayland penceresi"))) {
                return true;
            }
        }
        return false;
    }));
    // …under the top bar, wider and taller than the collapsed notch: most of a row below its
    // text, 240 pixels either side of the centre, is the band's.
    const auto bandShown = [](const QImage& picture) {
        int dark = 0;
        for (int x = gnomeScreen.width() / 2 - 240; x <= gnomeScreen.width() / 2 + 240; x += 4) {
            dark += isDark(picture.pixel(x, 72)) ? 1 : 0;
        }
        return dark * 100 / 121 > 90;
    };
    QImage after;
    EXPECT_TRUE(waitUntil([&] {
        after = m_session->screenshot();
        return !after.isNull() && bandShown(after);
    })) << "the band did not show";
    savePicture(after, QStringLiteral("gnome-window-placement-unavailable"));
    EXPECT_EQ(windowGreyBounds(after), before) << "the window moved";
}

// GNOME Shell hands XWayland every copy made in a Wayland window as it is made (KWin only once an
// X11 window gets the keyboard): the clipboard pane says nothing of late copies there.
TEST_F(GnomeSessionRun, TheClipboardPaneSaysNothingOfLateCopies) {
    m_run->options().settings = [](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
    };
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    const auto paneTexts = [&] {
        QStringList texts;
        for (const QString& entry : visibleTextEntries(*m_run)) {
            if (entry.section(QLatin1Char('\t'), 0, 0) == QStringLiteral("band.clipboard")) {
                texts << entry.section(QLatin1Char('\t'), 5);
            }
        }
        return texts;
    };
    ASSERT_EQ(m_run->activate(QStringLiteral("notch"), {QStringLiteral("tools")}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil(
        [&] { return paneTexts().contains(QStringLiteral("Henüz kopyalanan bir şey yok")); },
        30'000))
        << qPrintable(visibleTextEntries(*m_run).join(u'\n'));
    for (const QString& text : paneTexts()) {
        EXPECT_FALSE(text.contains(QStringLiteral("geç gelir"))) << qPrintable(text);
    }
}

// A GTK application's window, a Wayland client of the session, that copies `text` as the
// application `applicationID` a moment after its window first becomes active, as a user copies
// in it, and is closed a moment later, the application staying to serve its copy until the test
// ends (a new window gets the keyboard only while no other has it). It joins the session's
// accessibility bus, as GTK applications do.
class GtkCopier final {
public:
    GtkCopier(const QList<std::pair<QString, QString>>& sessionEnvironment,
              const QString& busAddress, const QString& applicationID, const QString& text) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : sessionEnvironment) {
            environment.insert(name, value);
        }
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("NO_AT_BRIDGE"));
        m_process.setProcessEnvironment(environment);
        endWithThisProcess(m_process);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QString::fromUtf8(program), applicationID, text});
    }
    ~GtkCopier() { endGently(m_process); }
    GtkCopier(const GtkCopier&) = delete;
    GtkCopier& operator=(const GtkCopier&) = delete;

    [[nodiscard]] bool hasCopied() {
        m_output += m_process.readAllStandardOutput();
        return m_output.contains("copied");
    }
    [[nodiscard]] bool hasEnded() const { return m_process.state() == QProcess::NotRunning; }
    [[nodiscard]] QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    static constexpr const char* program = R"(
import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk, GLib
application, text = sys.argv[1], sys.argv[2]
GLib.set_prgname(application)
window = Gtk.Window(title=application)
window.set_default_size(600, 400)
state = {'copied': False}
def hide():
    window.hide()
    return False
def copy():
    Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(text, -1)
    print('copied', flush=True)
    GLib.timeout_add(1500, hide)
    return False
def activated(*_):
    if window.is_active() and not state['copied']:
        state['copied'] = True
        GLib.timeout_add(700, copy)
window.connect('notify::is-active', activated)
window.connect('destroy', Gtk.main_quit)
window.show_all()
Gtk.main()
)";
    QProcess m_process;
    QByteArray m_output;
};

// The clips the application stored: their text with the id and name of their source ("-" for
// none), read from its store file.
QStringList storedClips(const ApplicationRun& run) {
    QDirIterator files(run.home().path(), {QStringLiteral("Clipboard.store")},
                       QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (!files.hasNext()) {
        return {};
    }
    const QString path = files.next();
    QStringList clips;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(database);
            query.exec(
                QStringLiteral("SELECT inlineText, sourceBundleID, sourceAppName FROM clips"));
            while (query.next()) {
                const auto or_ = [&](int column) {
                    return query.value(column).isNull() ? QStringLiteral("-")
                                                        : query.value(column).toString();
                };
                clips << or_(0) + u'\t' + or_(1) + u'\t' + or_(2);
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return clips;
}

// On GNOME every copy made in a Wayland window reaches the application through XWayland, whose
// clipboard the shell itself holds for it: the copy is named after the GTK application whose
// window was active as it came (the accessibility bus tells), never after the shell, and the
// exclusion list holds for it.
TEST_F(GnomeSessionRun, ACopyInAWaylandWindowIsJudgedByTheApplicationWhoseWindowWasActive) {
    if (!QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")) ||
        QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")}) != 0) {
        GTEST_SKIP() << "no accessibility bus or no GTK for Python (scripts/setup installs them)";
    }
    const QString excluded = QStringLiteral("org.qelvoran.GizliKasa");
    const QString other = QStringLiteral("org.qelvoran.Defter");
    const QString secret = QStringLiteral("gizli parola 4711");
    const QString note = QStringLiteral("defterden bir not");
    m_run->options().settings = [&](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
        settings.clipboardExcludedBundleIDs = {excluded};
    };
    // The notebook has a desktop entry, which names it.
    ASSERT_TRUE(QDir().mkpath(m_run->home().dataHome() + QStringLiteral("/applications")));
    {
        QFile entry(m_run->home().dataHome() + QStringLiteral("/applications/") + other +
                    QStringLiteral(".desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Defter\nExec=defter\n");
    }
    // The session's accessibility bus, as a GNOME session has it.
    QProcess accessibilityBus;
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : m_session->environment()) {
            environment.insert(name, value);
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           m_run->sessionBus().address());
        accessibilityBus.setProcessEnvironment(environment);
    }
    endWithThisProcess(accessibilityBus);
    accessibilityBus.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                           {QStringLiteral("--launch-immediately")});
    ASSERT_TRUE(waitUntil([&] {
        return m_bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
    })) << "the accessibility bus did not start";
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    const auto paneTexts = [&] {
        QStringList texts;
        for (const QString& entry : visibleTextEntries(*m_run)) {
            if (entry.section(QLatin1Char('\t'), 0, 0) == QStringLiteral("band.clipboard")) {
                texts << entry.section(QLatin1Char('\t'), 5);
            }
        }
        return texts;
    };
    ASSERT_EQ(m_run->activate(QStringLiteral("notch"), {QStringLiteral("tools")}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil(
        [&] { return paneTexts().contains(QStringLiteral("Henüz kopyalanan bir şey yok")); },
        30'000))
        << qPrintable(visibleTextEntries(*m_run).join(u'\n'));

    // The excluded application copies in its window, then another application in its own: the
    // later copy in the history shows that the first has been judged (copies are read in order).
    GtkCopier keeper(m_session->environment(), m_run->sessionBus().address(), excluded, secret);
    ASSERT_TRUE(waitUntil([&] { return keeper.hasCopied() || keeper.hasEnded(); }, 30'000));
    ASSERT_TRUE(keeper.hasCopied()) << qPrintable(keeper.errors());
    GtkCopier notebook(m_session->environment(), m_run->sessionBus().address(), other, note);
    ASSERT_TRUE(waitUntil([&] { return notebook.hasCopied() || notebook.hasEnded(); }, 30'000));
    ASSERT_TRUE(notebook.hasCopied()) << qPrintable(notebook.errors());
    ASSERT_TRUE(waitUntil([&] { return paneTexts().contains(note); }, 10'000))
        << qPrintable(visibleTextEntries(*m_run).join(u'\n'));
    EXPECT_FALSE(paneTexts().contains(secret)) << "the excluded application's copy was recorded";

    QStringList stored;
    ASSERT_TRUE(waitUntil([&] {
        stored = storedClips(*m_run);
        return std::ranges::any_of(stored,
                                   [&](const QString& clip) { return clip.startsWith(note); });
    })) << qPrintable(stored.join(u'\n'))
        << " in " << qPrintable(m_run->home().path());
    EXPECT_TRUE(stored.contains(note + u'\t' + other + QStringLiteral("\tDefter")))
        << qPrintable(stored.join(u'\n'));
    for (const QString& clip : stored) {
        EXPECT_FALSE(clip.contains(secret)) << qPrintable(clip);
        EXPECT_FALSE(clip.contains(QStringLiteral("GNOME Shell"))) << qPrintable(clip);
    }
    endGently(accessibilityBus);
}

TEST_F(GnomeSessionRun, KeepAwakeHoldsAnInhibitorTheSessionManagerListsUntilItStops) {
    ASSERT_TRUE(m_run->start()) << qPrintable(m_run->failure());
    const auto inhibitsIdle = [&] {
        for (const SessionInhibitor& inhibitor : sessionInhibitors(m_bus)) {
            if (inhibitor.applicationID == QStringLiteral("com.qelvoran.Orvel") &&
                (inhibitor.flags & 8U) != 0 &&
                inhibitor.reason.startsWith(QStringLiteral("Orvel"))) {
                return true;
            }
        }
        return false;
    };
    ASSERT_FALSE(inhibitsIdle());

    ASSERT_EQ(m_run->activate(QStringLiteral("toggleAwake")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil([&] { return m_run->state(QStringLiteral("toggleAwake")).toBool(); }));
    EXPECT_TRUE(waitUntil(inhibitsIdle)) << "the session manager lists no inhibitor of Orvel";
    const QDBusMessage inhibited = m_bus.call(
        QDBusMessage::createMethodCall(sessionManager, QStringLiteral("/org/gnome/SessionManager"),
                                       sessionManager, QStringLiteral("IsInhibited"))
            << uint(8),
        QDBus::Block, 10'000);
    EXPECT_TRUE(inhibited.arguments().value(0).toBool());

    ASSERT_EQ(m_run->activate(QStringLiteral("toggleAwake")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil([&] { return !inhibitsIdle(); })) << "the inhibitor outlived the session";
}

TEST_F(GnomeSessionRun, TheIdleTimeIsTheShellsAndARealKeyPressResetsIt) {
    // Read as the keep-awake's sampling reads it, off the interface thread.
    const auto idleSeconds = [this] {
        return offInterfaceThread([this] { return readDesktopIdleSeconds(m_bus, 10'000); });
    };
    std::optional<double> idle = idleSeconds();
    ASSERT_TRUE(idle.has_value()) << "the shell's idle monitor did not answer";
    // The count goes on while nobody types…
    const double first = *idle;
    ASSERT_TRUE(waitUntil([&] {
        idle = idleSeconds();
        return idle && *idle >= first + 0.5;
    }));
    const double beforePress = *idle;
    // …and starts again at a key press.
    ASSERT_TRUE(m_session->pressKey(0xffe1)); // Shift
    EXPECT_TRUE(waitUntil([&] {
        idle = idleSeconds();
        return idle && *idle < beforePress;
    }));
}

} // namespace gnomebed
} // namespace
} // namespace orvel::testsupport

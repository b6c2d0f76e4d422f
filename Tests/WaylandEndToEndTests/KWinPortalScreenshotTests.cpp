// A screenshot in a KDE Plasma Wayland session, as a user takes one: the notch's screenshot tile
// on KWin, headless, with the desktop portal (xdg-desktop-portal and its KDE backend) on the
// session's bus, and the portal's own dialog (interactive, as the tile asks) answered with the
// pointer. The portal's backend runs on XWayland here, so that its dialog is an X11 window that
// XTEST can click: KWin's virtual output has no seat of its own to drive a Wayland window with.
// Its pictures come from KWin all the same.

#include "../EndToEndTests/EndToEndDesktop.h"
#include "OrvelCore/Settings.h"
#include "TestPeers/KWinSession.h"
#include "TestSupport/ApplicationRun.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"
#include "WaylandClientWindow.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace orvel::testsupport {
namespace {

constexpr QSize portalScreen(1600, 900);
const QString portalFrontend = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString portalKde =
    QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde");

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

bool notchIsCalm(const ApplicationRun& run) {
    return run.stateEntries(QStringLiteral("notch")).contains(QStringLiteral("state:calm"));
}

bool showsText(const ApplicationRun& run, const QString& text) {
    for (const QString& entry : run.stateEntries(QStringLiteral("visibleTexts"))) {
        if (entry.section(QLatin1Char('\t'), 5) == text) {
            return true;
        }
    }
    return false;
}

// The user's pointer on XWayland, and what X11 knows of the windows there.
class XWaylandPointer final {
public:
    explicit XWaylandPointer(const QByteArray& display)
        : m_connection(xcb_connect(display.constData(), nullptr)) {
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        }
    }
    ~XWaylandPointer() { xcb_disconnect(m_connection); }
    XWaylandPointer(const XWaylandPointer&) = delete;
    XWaylandPointer& operator=(const XWaylandPointer&) = delete;

    void click(QPoint at) {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            int16_t(at.x()), int16_t(at.y()), 0);
        sync();
        // The window under the pointer learns of it before the button goes down.
        QElapsedTimer moved;
        moved.start();
        waitUntil([&] { return moved.elapsed() > 150; });
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
    }

    // A shown window (a child of the root, or inside the window manager's frame there) whose
    // title contains `title`,
    // on the screen; none when there is none.
    std::optional<QRect> windowTitled(const QString& title) {
        // The largest of them: Qt keeps small windows of the same title around its dialogs.
        std::optional<QRect> found;
        for (const QRect& frame : windowsTitled(title)) {
            if (!found || frame.width() * frame.height() > found->width() * found->height()) {
                found = frame;
            }
        }
        return found;
    }
    // All of them, the topmost of siblings first.
    QList<QRect> windowsTitled(const QString& title) {
        QList<QRect> found;
        collectTitled(m_root, title, 4, found);
        return found;
    }

    // Where X11 has the pointer, the window under it and the window with the input focus.
    QString pointerAndFocus() {
        QString text;
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        if (pointer != nullptr) {
            text += QStringLiteral("pointer at %1,%2 over %3")
                        .arg(pointer->root_x)
                        .arg(pointer->root_y)
                        .arg(named(pointer->child));
        }
        std::free(pointer);
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        if (focus != nullptr) {
            text += QStringLiteral(", input focus on %1").arg(named(focus->focus));
        }
        std::free(focus);
        // A client that holds the pointer grabbed takes every click, wherever it goes.
        xcb_grab_pointer_reply_t* grab = xcb_grab_pointer_reply(
            m_connection,
            xcb_grab_pointer(m_connection, 0, m_root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        if (grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
            sync();
        } else {
            text += QStringLiteral(", the pointer grabbed by another client (%1)")
                        .arg(grab != nullptr ? int(grab->status) : -1);
        }
        std::free(grab);
        return text;
    }

private:
    // A window by its number and the first title found in it or under it.
    QString named(xcb_window_t window) {
        if (window == XCB_NONE) {
            return QStringLiteral("none");
        }
        if (window == m_root) {
            return QStringLiteral("the root");
        }
        return QStringLiteral("0x%1 \"%2\"").arg(window, 0, 16).arg(firstTitle(window, 3));
    }
    QString firstTitle(xcb_window_t window, int depth) {
        const QString own = titleOf(window);
        if (!own.isEmpty() || depth == 0) {
            return own;
        }
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        QString found;
        if (tree != nullptr) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int index = 0; index < xcb_query_tree_children_length(tree) && found.isEmpty();
                 ++index) {
                found = firstTitle(children[index], depth - 1);
            }
        }
        std::free(tree);
        return found;
    }
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    void collectTitled(xcb_window_t parent, const QString& title, int depth, QList<QRect>& into) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
        if (tree == nullptr) {
            return;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int index = count - 1; index >= 0; --index) {
            const xcb_window_t window = children[index];
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
            const bool viewable =
                attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable) {
                continue;
            }
            if (titleOf(window).contains(title)) {
                xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
                    m_connection, xcb_get_geometry(m_connection, window), nullptr);
                xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
                    m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0),
                    nullptr);
                if (geometry != nullptr && origin != nullptr) {
                    into.append(
                        QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height));
                }
                std::free(geometry);
                std::free(origin);
            } else if (depth > 1) {
                collectTitled(window, title, depth - 1, into);
            }
        }
        std::free(tree);
    }
    QString titleOf(xcb_window_t window) {
        xcb_get_property_reply_t* text =
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"),
                                                    atom("UTF8_STRING"), 0, 256),
                                   nullptr);
        if (text == nullptr) {
            return {};
        }
        const QString shown =
            QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(text)),
                              xcb_get_property_value_length(text));
        std::free(text);
        return shown;
    }
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// Runs `source` in KWin's scripting; false when KWin did not take it.
bool runKWinScript(const PrivateBus& bus, const QString& folder, const QString& source) {
    const QString plugin =
        QStringLiteral("orvel-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString path = QDir(folder).filePath(plugin + QStringLiteral(".js"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        return false;
    }
    script.write(source.toUtf8());
    script.close();
    QDBusMessage load = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
        QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("loadScript"));
    load << path << plugin;
    const QDBusMessage loaded = bus.connection().call(load, QDBus::Block, 10'000);
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty() ||
        loaded.arguments().constFirst().toInt() < 0) {
        return false;
    }
    // Plasma 5's scripts are objects named by their number alone.
    const QString id = QString::number(loaded.arguments().constFirst().toInt());
    const QDBusMessage ran =
        bus.connection().call(QDBusMessage::createMethodCall(
                                  QStringLiteral("org.kde.KWin"), QStringLiteral("/") + id,
                                  QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
                              QDBus::Block, 10'000);
    return ran.type() == QDBusMessage::ReplyMessage;
}

// The portal dialog's buttons, found from its frame: "Take" at the right end of its bottom row,
// "Save" two buttons to its left.
QPoint takeButton(const QRect& dialog) {
    return {dialog.right() - 50, dialog.bottom() - 25};
}
QPoint saveButton(const QRect& dialog) {
    return {dialog.right() - 226, dialog.bottom() - 25};
}

// KWin's side, written into its log: where its pointer is, which window is active and where
// each window is, in the order of the stack.
const QString kwinReport = QStringLiteral(R"(
const p = workspace.cursorPos;
print("orvel-test: pointer " + p.x + "," + p.y + ", active: " +
      (workspace.activeClient ? workspace.activeClient.caption : "none"));
for (const w of workspace.clientList()) {
  const g = w.frameGeometry;
  print("orvel-test: " + w.caption + " at " + g.x + "," + g.y + " " + g.width + "x" + g.height);
}
)");

// Whether the program that owns `service` answers on the bus within `milliseconds`: a program
// whose interface thread is stuck draws nothing new and takes no click.
bool answers(const PrivateBus& bus, const QString& service, int milliseconds) {
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        service, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping"));
    return bus.connection().call(ping, QDBus::Block, milliseconds).type() ==
           QDBusMessage::ReplyMessage;
}

// Every thread's stack of a running program, through gdb, into `file`.
void writeStacks(qint64 processId, const QString& file) {
    QProcess gdb;
    gdb.setStandardOutputFile(file);
    gdb.setStandardErrorFile(file, QIODevice::Append);
    gdb.start(QStringLiteral("gdb"),
              {QStringLiteral("-p"), QString::number(processId), QStringLiteral("-batch"),
               QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    if (gdb.waitForStarted(5000) && !gdb.waitForFinished(60'000)) {
        gdb.kill();
        gdb.waitForFinished(5000);
    }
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

    [[nodiscard]] bool isRunning() const { return m_process.state() == QProcess::Running; }
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};

TEST(KWinPortalScreenshot, TheTileSavesAndCopiesWhatThePortalTookOfTheDesktop) {
    for (const QString& program : {portalFrontend, portalKde}) {
        if (!QFile::exists(program)) {
            GTEST_SKIP() << program.toStdString()
                         << " is missing (scripts/setup installs the KDE portal)";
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
    KWinSession session(run.sessionBus().address(), portalScreen);
    ASSERT_TRUE(session.isRunning()) << qPrintable(session.failure());

    // The portal's side of the session: its home (where the KDE backend writes its pictures)
    // and the session's variables; its dialog in English, to be found by its title.
    QTemporaryDir portalHome;
    ASSERT_TRUE(QDir(portalHome.path()).mkpath(QStringLiteral("Pictures")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : session.environment()) {
        environment.insert(name, value);
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), run.sessionBus().address());
    environment.insert(QStringLiteral("HOME"), portalHome.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QProcessEnvironment backendEnvironment = environment;
    backendEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    SessionProgram backend(portalKde, {}, backendEnvironment,
                           portalHome.filePath(QStringLiteral("portal-kde.log")));
    ASSERT_TRUE(run.sessionBus().waitForName(
        QStringLiteral("org.freedesktop.impl.portal.desktop.kde"), true, 30'000))
        << "the KDE portal backend did not come up";
    SessionProgram frontend(portalFrontend, {QStringLiteral("--replace")}, environment,
                            portalHome.filePath(QStringLiteral("portal.log")));
    ASSERT_TRUE(run.sessionBus().waitForName(QStringLiteral("org.freedesktop.portal.Desktop"), true,
                                             30'000))
        << "xdg-desktop-portal did not come up";

    ApplicationRun::Options& next = run.options();
    next.environment = session.environment();
    next.unsetEnvironment = {QStringLiteral("QT_QPA_PLATFORM")};
    ASSERT_TRUE(run.start()) << qPrintable(run.failure());

    // The user opens the notch's tools and clicks the screenshot tile.
    XWaylandPointer pointer(session.display());
    ASSERT_EQ(run.activate(QStringLiteral("notch"), {QStringLiteral("tools")}).type(),
              QDBusMessage::ReplyMessage);
    std::optional<QRect> tile;
    ASSERT_TRUE(waitUntil([&] {
        tile = shownFrameNamed(run, QStringLiteral("tool.capture"));
        return tile.has_value();
    })) << "no screenshot tile among the notch's tools";
    // The notch grows into its tools for a moment; the tile collapses it once it is clicked.
    bool collapsed = false;
    for (int attempt = 0; attempt < 5 && !collapsed; ++attempt) {
        QElapsedTimer settled;
        settled.start();
        waitUntil([&] { return settled.elapsed() > 500; });
        tile = shownFrameNamed(run, QStringLiteral("tool.capture"));
        if (!tile) {
            break;
        }
        pointer.click(tile->center());
        collapsed = waitUntil([&] { return notchIsCalm(run); }, 3000);
    }
    ASSERT_TRUE(collapsed) << "the screenshot tile did not take the click";

    // The portal's dialog: "Take", then "Save" once it shows what it took.
    // Found once KWin has placed it: the same frame twice, half a second apart. Its size can
    // still change after that: the dialog fits itself to its contents after it is first shown,
    // and on a loaded machine that comes seconds later, after a frame that stood still for the
    // half second. So its buttons are found from its frame as it is at each click.
    std::optional<QRect> dialog;
    std::optional<QRect> previous;
    QElapsedTimer sinceLook;
    sinceLook.start();
    const bool dialogShown = waitUntil(
        [&] {
            if (sinceLook.elapsed() < 500) {
                return false;
            }
            sinceLook.restart();
            previous = dialog;
            dialog = pointer.windowTitled(QStringLiteral("Request screenshot"));
            return dialog.has_value() && dialog == previous && dialog->topLeft() != QPoint(0, 0);
        },
        30'000);
    if (!dialogShown) {
        savePicture(session.screenshot(), QStringLiteral("kwin-portal-no-dialog"));
    }
    ASSERT_TRUE(dialogShown) << "the portal showed no dialog";
    // Another application's window comes to the desktop meanwhile, and the picture must hold
    // its grey (it comes only now because KWin hides the notch while another application is
    // active). KWin's scripting moves it off the dialog, whose buttons then take the clicks.
    QProcess editor;
    QProcessEnvironment editorEnvironment = environment;
    editorEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    editorEnvironment.remove(QStringLiteral("DISPLAY"));
    editor.setProcessEnvironment(editorEnvironment);
    endWithThisProcess(editor);
    editor.start(QStringLiteral(ORVEL_TEST_WINDOW_PATH),
                 {QStringLiteral("Düzenleyici"), QStringLiteral("420"), QStringLiteral("320")});
    ASSERT_TRUE(waitUntil(
        [&] {
            return editor.state() == QProcess::NotRunning ||
                   editor.readAllStandardOutput().contains("shown");
        },
        30'000));
    ASSERT_TRUE(runKWinScript(run.sessionBus(), portalHome.path(),
                              QStringLiteral(R"(
for (const w of workspace.clientList()) {
  if (w.caption == "Düzenleyici") {
    const g = w.frameGeometry;
    w.frameGeometry = {x: 10, y: %1, width: g.width, height: g.height};
  }
}
for (const w of workspace.clientList()) {
  if (w.caption.indexOf("Request screenshot") >= 0) workspace.activeClient = w;
})")
                                  .arg(portalScreen.height() - 360)));
    QImage whileWaiting;
    ASSERT_TRUE(waitUntil([&] {
        whileWaiting = session.screenshot();
        return !whileWaiting.isNull() &&
               greyShare(whileWaiting, QRect(20, portalScreen.height() - 280, 380, 250)) > 90;
    })) << "KWin did not move the other window";
    savePicture(whileWaiting, QStringLiteral("kwin-portal-while-waiting"));
    // A click on one of the dialog's buttons where its frame is now, and what X11 then has
    // (for a failure's message); false when the dialog is gone.
    QString clicked;
    const auto clickButton = [&](bool onTake) {
        const std::optional<QRect> frame =
            pointer.windowTitled(QStringLiteral("Request screenshot"));
        if (!frame) {
            return false;
        }
        const QPoint at = onTake ? takeButton(*frame) : saveButton(*frame);
        pointer.click(at);
        clicked = QStringLiteral("on \"%1\" at %2,%3 of the dialog at %4,%5 %6x%7: %8")
                      .arg(onTake ? QStringLiteral("Take") : QStringLiteral("Save"))
                      .arg(at.x())
                      .arg(at.y())
                      .arg(frame->x())
                      .arg(frame->y())
                      .arg(frame->width())
                      .arg(frame->height())
                      .arg(pointer.pointerAndFocus());
        return true;
    };
    ASSERT_TRUE(clickButton(true)) << "the dialog closed before \"Take\" was clicked";

    // "Save" is there to click once the picture is taken; a click before does nothing. "Take"
    // is clicked again every third try, for a click that came as the dialog changed under the
    // pointer; taking again only takes a newer picture of the same desktop.
    QStringList saved;
    QElapsedTimer sinceClick;
    sinceClick.start();
    int tries = 0;
    const bool delivered = waitUntil(
        [&] {
            saved = QDir(captures.path()).entryList(QDir::Files);
            if (!saved.isEmpty()) {
                return true;
            }
            if (sinceClick.elapsed() > 700) {
                clickButton(++tries % 3 == 0);
                sinceClick.restart();
            }
            return false;
        },
        60'000);
    if (!delivered) {
        // What is known of the dialog left open, kept beside its picture: the portals' logs,
        // KWin's log with what KWin has of its pointer and windows, and the backend's stacks.
        const QString output = QStringLiteral(ORVEL_WAYLAND_OUTPUT_DIR "/");
        const bool backendAnswers = answers(
            run.sessionBus(), QStringLiteral("org.freedesktop.impl.portal.desktop.kde"), 5000);
        writeStacks(backend.processId(), output + QStringLiteral("kwin-portal-kde-stacks.log"));
        runKWinScript(run.sessionBus(), portalHome.path(), kwinReport);
        const QList<std::pair<QString, QString>> logs{
            {portalHome.filePath(QStringLiteral("portal.log")), QStringLiteral("kwin-portal.log")},
            {portalHome.filePath(QStringLiteral("portal-kde.log")),
             QStringLiteral("kwin-portal-kde.log")},
            {session.logPath(), QStringLiteral("kwin-portal-kwin.log")}};
        for (const auto& [log, kept] : logs) {
            QFile::remove(output + kept);
            QFile::copy(log, output + kept);
        }
        savePicture(session.screenshot(), QStringLiteral("kwin-portal-dialog-left-open"));
        ADD_FAILURE() << "after the last click, " << qPrintable(clicked) << "; "
                      << pointer.windowsTitled(QStringLiteral("Request screenshot")).size()
                      << " dialog windows; the KDE backend "
                      << (backendAnswers ? "answers on the bus" : "does not answer on the bus")
                      << " (its stacks: kwin-portal-kde-stacks.log; KWin's side: "
                         "kwin-portal-kwin.log)";
    }
    ASSERT_TRUE(delivered) << "no screenshot was saved";

    const QImage picture(QDir(captures.path()).filePath(saved.first()));
    ASSERT_FALSE(picture.isNull());
    const QString path = savePicture(picture, QStringLiteral("kwin-portal-screenshot"));
    EXPECT_FALSE(path.isEmpty());
    // The desktop's pixels: the other application's grey window, which X11 cannot see.
    EXPECT_GT(greyShare(picture, picture.rect()), 3)
        << "the picture is not of the desktop: " << path.toStdString();
    EXPECT_TRUE(waitUntil([&] { return showsText(run, QStringLiteral("Ekran görüntüsü alındı")); }))
        << "the notch did not say the screenshot was taken";

    EXPECT_EQ(run.stop(), 0);
}

} // namespace
} // namespace orvel::testsupport

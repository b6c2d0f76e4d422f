#include "ClipboardUI/FrontApplication.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/PythonWithTk.h"
#include "TestSupport/TemporaryFolderCheck.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace orvel {
namespace {

// One role of the paste probe on the virtual display; its output is collected line by line.
class Probe final {
public:
    // Another program than the probe, with its arguments.
    struct Program {
        QString path;
        QStringList arguments;
    };

    Probe(const QByteArray& display, const QString& role, const QStringList& options = {},
          const QList<std::pair<QString, QString>>& settings = {})
        : Probe(display,
                Program{QStringLiteral(ORVEL_CLIPBOARD_PASTE_PROBE), QStringList{role} + options},
                settings, true) {}
    Probe(const QByteArray& display, const Program& program,
          const QList<std::pair<QString, QString>>& settings = {})
        : Probe(display, program, settings, false) {}
    // The paste probe is given its store folder (`withStore`); another program is not.
    Probe(const QByteArray& display, const Program& program,
          const QList<std::pair<QString, QString>>& settings, bool withStore) {
        const QStringList storeArguments =
            withStore ? QStringList{QStringLiteral("--store"), m_folder.path()} : QStringList();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : settings) {
            environment.insert(name, value);
        }
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        testsupport::endWithThisProcess(m_process);
        m_process.start(program.path, program.arguments + storeArguments);
    }
    ~Probe() {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    void send(const QString& line) {
        m_process.write((line + u'\n').toUtf8());
        m_process.waitForBytesWritten(1000);
    }
    // Waits for a line starting with `prefix` and gives the rest of it.
    std::optional<QString> waitFor(const QString& prefix, int milliseconds = 10000) {
        std::optional<QString> found;
        testsupport::waitUntil(
            [&] {
                pump();
                for (const QString& line : m_lines) {
                    if (line.startsWith(prefix)) {
                        found = line.mid(prefix.size());
                        return true;
                    }
                }
                return false;
            },
            milliseconds);
        return found;
    }
    // Waits until `count` lines equal `line`.
    bool waitForCount(const QString& line, qsizetype count, int milliseconds = 10000) {
        return testsupport::waitUntil(
            [&] {
                pump();
                return m_lines.count(line) >= count;
            },
            milliseconds);
    }
    // Every line so far that starts with `prefix`, without it.
    QStringList linesStartingWith(const QString& prefix) {
        pump();
        QStringList found;
        for (const QString& line : m_lines) {
            if (line.startsWith(prefix)) {
                found.append(line.mid(prefix.size()));
            }
        }
        return found;
    }
    [[nodiscard]] qint64 processID() const { return m_process.processId(); }

private:
    void pump() {
        m_process.waitForReadyRead(20);
        while (m_process.canReadLine()) {
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        }
    }

    // The probe's store. The probe is killed, so the folder is the test's, and goes only after
    // the process has ended.
    QTemporaryDir m_folder;
    QProcess m_process;
    QStringList m_lines;
};

// Puts one copy on the clipboard of `display` with xclip, as another application would; answers
// once xclip owns the clipboard (it stays behind to serve it until another copy replaces it or
// the display ends). Run as a shell runs a command, in a process group of its own.
bool copyWithXclip(const QString& xclip, const QByteArray& display, const QString& file,
                   const std::optional<QString>& type = std::nullopt) {
    QProcess process;
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    if (type) {
        arguments << QStringLiteral("-t") << *type;
    }
    arguments << QStringLiteral("-i") << file;
    process.start(xclip, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

// One copy for the owner probe: each format as <type>=<base64>.
QString offer(int tag, const QList<std::pair<QString, QByteArray>>& formats) {
    QString line = QStringLiteral("offer %1").arg(tag);
    for (const auto& [type, bytes] : formats) {
        line += u' ' + type + u'=' + QString::fromLatin1(bytes.toBase64());
    }
    return line;
}

// Lists the windows as the window manager would, so the keystroke finds its target's window.
void announceClients(const QByteArray& display, const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char* name = "_NET_CLIENT_LIST";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    ASSERT_NE(reply, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, reply->atom, XCB_ATOM_WINDOW, 32,
                        uint32_t(windows.size()), windows.data());
    std::free(reply);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The top-level window whose WM_CLASS class is `className`, once one is shown.
std::optional<xcb_window_t> windowOfClass(const QByteArray& display, const QByteArray& className) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(connection,
                                                                               &xcb_disconnect);
    if (xcb_connection_has_error(connection) != 0) {
        return std::nullopt;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::optional<xcb_window_t> found;
    testsupport::waitUntil([&] {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (tree == nullptr) {
            return false;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int index = 0; index < xcb_query_tree_children_length(tree) && !found; ++index) {
            xcb_get_property_reply_t* property =
                xcb_get_property_reply(connection,
                                       xcb_get_property(connection, 0, children[index],
                                                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                                       nullptr);
            if (property != nullptr) {
                const QByteArray value(static_cast<const char*>(xcb_get_property_value(property)),
                                       xcb_get_property_value_length(property));
                if (value.split('\0').value(1) == className) {
                    found = children[index];
                }
            }
            std::free(property);
        }
        std::free(tree);
        return found.has_value();
    });
    return found;
}

// Puts `window` in front as a window manager would: the active window and the keyboard focus.
void makeActive(const QByteArray& display, xcb_window_t window) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root,
                        atomNamed(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &window);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

// An application the accessibility bus names (a Wayland window's, on GNOME) is known by its
// desktop entry as an X11 window is: its name as the entry's id, an entry that names it as its
// window class (letter case aside), else the name stands in for both; a sandbox's id wins.
TEST(AccessibleApplicationNaming, TheNameFindsTheDesktopEntry) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("data/applications")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("none")));
    writeFile(folder, QStringLiteral("data/applications/org.example.Notes.desktop"),
              "[Desktop Entry]\nType=Application\nName=Notlar\nExec=notes\n");
    writeFile(folder, QStringLiteral("data/applications/vault.desktop"),
              "[Desktop Entry]\nType=Application\nName=Kasa\nExec=vault-app\n"
              "StartupWMClass=Vault-App\n");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(folder.filePath(QStringLiteral("none"))));
    struct Case {
        QString name;
        std::optional<QString> bundleID;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {QStringLiteral("org.example.Notes"), QStringLiteral("org.example.Notes"),
         QStringLiteral("Notlar")},
        {QStringLiteral("vault-app"), QStringLiteral("vault"), QStringLiteral("Kasa")},
        {QStringLiteral("org.example.Unknown"), QStringLiteral("org.example.Unknown"),
         QStringLiteral("org.example.Unknown")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(qPrintable(each.name));
        const std::optional<FrontApplication> named = accessibleApplication(each.name, 0);
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->bundleID, each.bundleID);
        EXPECT_EQ(named->name, each.shown);
    }
    EXPECT_EQ(accessibleApplication(QString(), 0), std::nullopt) << "nothing names it";
    for (const auto& [variable, value] :
         {std::pair{"XDG_DATA_HOME", dataHome}, std::pair{"XDG_DATA_DIRS", dataDirs}}) {
        if (value.isNull()) {
            qunsetenv(variable);
        } else {
            qputenv(variable, value);
        }
    }
}

// A copy comes from the application that owns the clipboard, not from the window that has the
// focus: with an xmessage window in front, a copy xclip makes is named after xclip (it has no
// window that would say, nor a desktop entry; the process that took the clipboard has ended and
// left a child to serve it), and a copy made in the editor names the editor's desktop entry.
TEST(ClipboardX11, TheSourceOfACopyIsTheClipboardOwnerNotTheFocusedWindow) {
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
    if (xclip.isEmpty() || xmessage.isEmpty()) {
        GTEST_SKIP() << "xclip or xmessage is not installed";
    }
    testsupport::VirtualDisplay display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("data/applications")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("none")));
    writeFile(folder, QStringLiteral("data/applications/clipboardpasteprobe.desktop"),
              "[Desktop Entry]\nType=Application\nName=Deneme Düzenleyici\nExec=/bin/true\n");
    const QList<std::pair<QString, QString>> desktop{
        {QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data"))},
        {QStringLiteral("XDG_DATA_DIRS"), folder.filePath(QStringLiteral("none"))}};

    Probe editor(display.name(), QStringLiteral("--editor"), {}, desktop);
    const auto editorWindow = editor.waitFor(QStringLiteral("window "));
    ASSERT_TRUE(editorWindow);
    QProcess message;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
    message.setProcessEnvironment(environment);
    testsupport::endWithThisProcess(message);
    message.start(xmessage, {QStringLiteral("odak burada")});
    const auto messageWindow = windowOfClass(display.name(), QByteArrayLiteral("Xmessage"));
    ASSERT_TRUE(messageWindow);
    announceClients(display.name(), {xcb_window_t(editorWindow->toULong()), *messageWindow});
    makeActive(display.name(), *messageWindow);

    Probe module(display.name(), QStringLiteral("--module"), {QStringLiteral("--desktop-front")},
                 desktop);
    ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));
    // The clipboard found at the start is read first (it is empty here). A copy made while that
    // read is still under way, late on a loaded machine, is read by it and named after the owner
    // found at the start, none: the copy is made once the module has read what it found.
    module.send(QStringLiteral("wait-idle"));
    ASSERT_TRUE(module.waitFor(QStringLiteral("idle")));
    ASSERT_TRUE(copyWithXclip(xclip, display.name(),
                              writeFile(folder, QStringLiteral("text"), "xclip ile")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("clips 1")));
    // As a user's editor would have by the time the user copies in it.
    ASSERT_TRUE(editor.waitFor(QStringLiteral("heard a copy")));
    editor.send(QStringLiteral("copy editörden"));
    ASSERT_TRUE(editor.waitFor(QStringLiteral("copied")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("clips 2")));
    makeActive(display.name(), *messageWindow);
    ASSERT_TRUE(copyWithXclip(xclip, display.name(),
                              writeFile(folder, QStringLiteral("again"), "yine xclip")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("clips 3")));

    EXPECT_EQ(module.linesStartingWith(QStringLiteral("from ")),
              (QStringList{QStringLiteral("-|xclip"),
                           QStringLiteral("clipboardpasteprobe|Deneme Düzenleyici"),
                           QStringLiteral("-|xclip")}));
    message.kill();
    message.waitForFinished(3000);
}

// A copy made in a Tk program names that program: Tk owns the clipboard with a hidden window that
// says nothing of itself, and its managed window announces no process either; the window that
// names it is found as the same X client's. The desktop entry for its window class names it, else
// the entry whose command line it runs (also when it copies before it shows a window), else its
// window class.
TEST(ClipboardX11, ACopyInATkProgramNamesTheProgram) {
    const QString python = testsupport::pythonWithTk();
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 with tkinter is not installed";
    }
    testsupport::VirtualDisplay display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("data/applications")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("none")));
    writeFile(folder, QStringLiteral("data/applications/ornek-tk.desktop"),
              "[Desktop Entry]\nType=Application\nName=Örnek Tk\nExec=/bin/true\n"
              "StartupWMClass=Ornektk\n");
    writeFile(folder, QStringLiteral("data/applications/tk-alan.desktop"),
              "[Desktop Entry]\nType=Application\nName=Tk Alanı\nExec=" +
                  QFile::encodeName(QStringLiteral(ORVEL_TK_FIELD)) + " tkfield\n");
    const QList<std::pair<QString, QString>> desktop{
        {QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data"))},
        {QStringLiteral("XDG_DATA_DIRS"), folder.filePath(QStringLiteral("none"))}};

    struct Case {
        const char* name;
        QString className;
        bool shown;
        QString source;
    };
    // Tk writes the class with a capital first letter and the rest as given.
    const std::vector<Case> cases{
        {"an entry for its class", QStringLiteral("ornektk"), true,
         QStringLiteral("ornek-tk|Örnek Tk")},
        {"an entry for its command line", QStringLiteral("tkfield"), true,
         QStringLiteral("tk-alan|Tk Alanı")},
        {"an entry for its command line, before a window is shown", QStringLiteral("tkfield"),
         false, QStringLiteral("tk-alan|Tk Alanı")},
        {"no entry", QStringLiteral("yalniz"), true, QStringLiteral("Yalniz|Yalniz")}};
    Probe module(display.name(), QStringLiteral("--module"), {QStringLiteral("--desktop-front")},
                 desktop);
    ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));
    QList<xcb_window_t> windows;
    QStringList expected;
    int clips = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString text = QStringLiteral("%1 içinden").arg(each.name);
        QStringList arguments{QStringLiteral(ORVEL_TK_FIELD), each.className};
        if (!each.shown) {
            arguments << QStringLiteral("--copy-unshown") << text;
        }
        Probe program(display.name(), Probe::Program{python, arguments});
        // Its first line comes once Python and Tk have started: seconds on a loaded machine.
        constexpr int startMilliseconds = 60000;
        if (each.shown) {
            ASSERT_TRUE(program.waitFor(QStringLiteral("window "), startMilliseconds));
            QByteArray className = each.className.toLatin1();
            className[0] = char(std::toupper(className[0]));
            const auto window = windowOfClass(display.name(), className);
            ASSERT_TRUE(window);
            windows.append(*window);
            announceClients(display.name(),
                            std::vector<xcb_window_t>(windows.begin(), windows.end()));
            program.send(QStringLiteral("copy ") + text);
        }
        ASSERT_TRUE(program.waitFor(QStringLiteral("copied"), startMilliseconds));
        ++clips;
        ASSERT_TRUE(module.waitFor(QStringLiteral("clips %1").arg(clips)));
        expected.append(each.source);
        EXPECT_EQ(module.linesStartingWith(QStringLiteral("from ")).join(u'\n').toStdString(),
                  expected.join(u'\n').toStdString());
    }
}

// The test kills the module's process when it ends, as it kills every peer: the history the
// module kept goes with the test's own folders instead of staying in the temporary folder.
TEST(ClipboardX11, AKilledModuleLeavesNothingInTheTemporaryFolder) {
    testsupport::VirtualDisplay display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    testsupport::TemporaryFolderCheck temporary;
    ASSERT_TRUE(temporary.isValid());
    {
        Probe owner(display.name(), QStringLiteral("--owner"));
        Probe module(display.name(), QStringLiteral("--module"));
        ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));
        owner.send(offer(1, {{QStringLiteral("text/plain"), QByteArrayLiteral("bir")}}));
        ASSERT_TRUE(owner.waitFor(QStringLiteral("offered 1")));
        ASSERT_TRUE(module.waitFor(QStringLiteral("clips 1")));
    }
    EXPECT_EQ(temporary.leftovers().join(u' ').toStdString(), "");
}

// Text copied in one window is recorded by the module and pasted back into another window with
// the paste shortcut typed through XTEST.
TEST(ClipboardX11, CopiesInOneWindowAndPastesIntoAnother) {
    testsupport::VirtualDisplay display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    Probe source(display.name(), QStringLiteral("--editor"));
    Probe target(display.name(), QStringLiteral("--editor"));
    const auto sourceWindow = source.waitFor(QStringLiteral("window "));
    const auto targetWindow = target.waitFor(QStringLiteral("window "));
    ASSERT_TRUE(sourceWindow && targetWindow);
    announceClients(display.name(),
                    {xcb_window_t(sourceWindow->toULong()), xcb_window_t(targetWindow->toULong())});

    Probe module(display.name(), QStringLiteral("--module"));
    ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));
    source.send(QStringLiteral("copy Merhaba Xvfb"));
    ASSERT_TRUE(source.waitFor(QStringLiteral("copied")));
    EXPECT_EQ(module.waitFor(QStringLiteral("captured ")), QStringLiteral("Merhaba Xvfb"));

    module.send(QStringLiteral("paste %1").arg(target.processID()));
    ASSERT_TRUE(module.waitFor(QStringLiteral("pasted")));
    EXPECT_EQ(target.waitFor(QStringLiteral("text Merhaba")), QStringLiteral(" Xvfb"));
}

// Switched on at start, the history records the first copy another application makes after
// that, and every later one, whatever its kind; what was on the clipboard before it started is
// not a copy of this session. As in the application, the module is made first and switched on a
// moment later, and the first copy falls in between. The X server tells of every new owner of
// the clipboard, so between copies nothing looks at the clipboard.
TEST(ClipboardX11, EveryCopyAnotherClientMakesAfterStartIsRecorded) {
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty()) {
        GTEST_SKIP() << "xclip is not installed";
    }
    testsupport::VirtualDisplay display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    QTemporaryDir folder;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&png, "PNG"));
    ASSERT_TRUE(copyWithXclip(xclip, display.name(),
                              writeFile(folder, QStringLiteral("before"), "önceden kalan")));

    Probe module(display.name(), QStringLiteral("--module"), {QStringLiteral("--later")});
    ASSERT_TRUE(module.waitFor(QStringLiteral("made")));
    ASSERT_TRUE(copyWithXclip(xclip, display.name(),
                              writeFile(folder, QStringLiteral("text"), "ilk metin")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("changed")));
    module.send(QStringLiteral("start"));
    ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("clips 1")));
    ASSERT_TRUE(
        copyWithXclip(xclip, display.name(),
                      writeFile(folder, QStringLiteral("link"), "https://example.com/ikinci")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("clips 2")));
    ASSERT_TRUE(copyWithXclip(xclip, display.name(),
                              writeFile(folder, QStringLiteral("image"), png.data()),
                              QStringLiteral("image/png")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("clips 3")));
    EXPECT_EQ(module.linesStartingWith(QStringLiteral("captured ")),
              (QStringList{QStringLiteral("ilk metin"), QStringLiteral("example.com/ikinci"),
                           QStringLiteral("Görsel")}));
    module.send(QStringLiteral("wait-idle"));
    ASSERT_TRUE(module.waitFor(QStringLiteral("idle")));
    module.send(QStringLiteral("looks"));
    EXPECT_EQ(module.waitFor(QStringLiteral("looking ")), QStringLiteral("no"));
}

// The window that owns the CLIPBOARD selection of `display`; none when nothing does.
std::optional<xcb_window_t> clipboardOwner(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(connection,
                                                                               &xcb_disconnect);
    if (xcb_connection_has_error(connection) != 0) {
        return std::nullopt;
    }
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atomNamed(connection, "CLIPBOARD")),
        nullptr);
    std::optional<xcb_window_t> found;
    if (reply != nullptr && reply->owner != XCB_NONE) {
        found = reply->owner;
    }
    std::free(reply);
    return found;
}

// The copy already on the clipboard when the history starts: one another program made while
// the application was starting, before it could see copies, is recorded; one made before the
// launch is not. Each owner as it comes: xclip that goes into the background (its first process
// ends at once), xclip that stays, and a Qt program that says when it took the clipboard. And a
// copy the desktop announced while the application started, before it had made its history,
// is recorded. Each time the next copy is recorded after it.
TEST(ClipboardX11, TheCopyThereAtStartIsRecordedWhenMadeAfterTheLaunch) {
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty()) {
        GTEST_SKIP() << "xclip is not installed";
    }
    enum class Owner { xclipInTheBackground, xclipStaying, qtProgram };
    enum class When { beforeTheLaunch, beforeReachingTheDisplay, beforeTheHistoryIsMade };
    struct Case {
        const char* name;
        Owner owner;
        When when;
        bool recorded;
    };
    const Case cases[] = {
        {"xclip in the background, before the launch", Owner::xclipInTheBackground,
         When::beforeTheLaunch, false},
        {"xclip staying, before the launch", Owner::xclipStaying, When::beforeTheLaunch, false},
        {"a Qt program, before the launch", Owner::qtProgram, When::beforeTheLaunch, false},
        {"xclip in the background, while starting", Owner::xclipInTheBackground,
         When::beforeReachingTheDisplay, true},
        {"xclip staying, while starting", Owner::xclipStaying, When::beforeReachingTheDisplay,
         true},
        {"a Qt program, while starting", Owner::qtProgram, When::beforeReachingTheDisplay, true},
        {"xclip in the background, announced before the history is made",
         Owner::xclipInTheBackground, When::beforeTheHistoryIsMade, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        testsupport::VirtualDisplay display;
        if (!display.isRunning()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        QTemporaryDir folder;
        const QString text = QStringLiteral("açılırken");
        std::unique_ptr<QProcess> staying;
        std::unique_ptr<Probe> qtOwner;
        // Puts `text` on the clipboard through this case's owner; true once it owns it.
        const auto copy = [&] {
            switch (each.owner) {
            case Owner::xclipInTheBackground:
                return copyWithXclip(xclip, display.name(),
                                     writeFile(folder, QStringLiteral("copy"), text.toUtf8()));
            case Owner::xclipStaying: {
                staying = std::make_unique<QProcess>();
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
                staying->setProcessEnvironment(environment);
                testsupport::endWithThisProcess(*staying);
                staying->start(xclip, {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                       QStringLiteral("clipboard"), QStringLiteral("-i"),
                                       writeFile(folder, QStringLiteral("copy"), text.toUtf8())});
                return staying->waitForStarted(5000) && testsupport::waitUntil([&] {
                           return clipboardOwner(display.name()).has_value();
                       });
            }
            case Owner::qtProgram:
                qtOwner = std::make_unique<Probe>(display.name(), QStringLiteral("--owner"));
                qtOwner->send(offer(1, {{QStringLiteral("text/plain"), text.toUtf8()}}));
                return qtOwner->waitFor(QStringLiteral("offered 1")).has_value();
            }
            return false;
        };
        // Process start times are told in hundredths of a second: the copy and the launch are
        // kept further apart than that.
        const auto apart = [] { QThread::msleep(50); };

        if (each.when == When::beforeTheLaunch) {
            ASSERT_TRUE(copy());
            apart();
        }
        QStringList options;
        if (each.when == When::beforeReachingTheDisplay) {
            options.append(QStringLiteral("--held-launch"));
        }
        if (each.when == When::beforeTheHistoryIsMade) {
            options.append(QStringLiteral("--made-on-command"));
        }
        Probe module(display.name(), QStringLiteral("--module"), options);
        if (each.when == When::beforeReachingTheDisplay) {
            ASSERT_TRUE(module.waitFor(QStringLiteral("launched")));
            apart();
            ASSERT_TRUE(copy());
            module.send(QStringLiteral("go"));
        }
        if (each.when == When::beforeTheHistoryIsMade) {
            ASSERT_TRUE(module.waitFor(QStringLiteral("connected")));
            ASSERT_TRUE(copy());
            ASSERT_TRUE(module.waitFor(QStringLiteral("seen")));
            module.send(QStringLiteral("make"));
        }
        ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));
        module.send(QStringLiteral("wait-idle"));
        ASSERT_TRUE(module.waitFor(QStringLiteral("idle")));
        ASSERT_TRUE(copyWithXclip(xclip, display.name(),
                                  writeFile(folder, QStringLiteral("sonra"), "sonra")));
        ASSERT_TRUE(module.waitFor(QStringLiteral("captured sonra")));
        const QStringList expected = each.recorded ? QStringList{text, QStringLiteral("sonra")}
                                                   : QStringList{QStringLiteral("sonra")};
        EXPECT_EQ(module.linesStartingWith(QStringLiteral("captured ")), expected);
        if (staying) {
            staying->kill();
            staying->waitForFinished(3000);
        }
    }
}

// Copies made in quick succession, each announced before the next is made, are recorded long
// before a poll could have seen them. With the poll held off, only the announcements are heard:
// every copy whose read ended before the next one came is recorded, once, in the order made.
// Then a burst, each copy made as soon as the previous one was announced: a copy replaced while
// it was read is dropped whole (what was read may mix two copies), and the last one is recorded.
TEST(ClipboardX11, CopiesCloserTogetherThanThePollAreRecordedNewestLast) {
    testsupport::VirtualDisplay display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    Probe owner(display.name(), QStringLiteral("--owner"));
    Probe module(display.name(), QStringLiteral("--module"), {QStringLiteral("--no-poll")});
    ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));
    const auto said = [&] { return module.linesStartingWith(QString()).join(u'\n').toStdString(); };
    constexpr int settled = 20;
    QStringList expected;
    int tag = 0;
    for (; tag < settled; ++tag) {
        const QString text = QStringLiteral("kopya %1").arg(tag + 1);
        expected.append(text);
        owner.send(offer(tag + 1, {{QStringLiteral("text/plain"), text.toUtf8()}}));
        ASSERT_TRUE(owner.waitFor(QStringLiteral("offered %1").arg(tag + 1)));
        ASSERT_TRUE(module.waitForCount(QStringLiteral("changed"), tag + 1)) << tag + 1;
        ASSERT_TRUE(module.waitFor(QStringLiteral("clips %1").arg(tag + 1)))
            << "copy " << tag + 1 << " was announced but not recorded; the module said:\n"
            << said();
    }
    EXPECT_EQ(module.linesStartingWith(QStringLiteral("captured ")), expected) << said();

    constexpr int burst = 10;
    for (; tag < settled + burst; ++tag) {
        const QString text = QStringLiteral("kopya %1").arg(tag + 1);
        expected.append(text);
        owner.send(offer(tag + 1, {{QStringLiteral("text/plain"), text.toUtf8()}}));
        ASSERT_TRUE(owner.waitFor(QStringLiteral("offered %1").arg(tag + 1)));
        ASSERT_TRUE(module.waitForCount(QStringLiteral("changed"), tag + 1)) << tag + 1;
    }
    EXPECT_TRUE(module.waitFor(QStringLiteral("captured ") + expected.last(), 20000)) << said();
    const QStringList captured = module.linesStartingWith(QStringLiteral("captured "));
    ASSERT_GT(captured.size(), settled);
    EXPECT_LE(captured.size(), settled + burst);
    EXPECT_EQ(captured.mid(0, settled), expected.mid(0, settled));
    EXPECT_EQ(captured.last(), expected.last());
    qsizetype next = settled;
    for (const QString& text : captured.mid(settled)) {
        const qsizetype at = expected.indexOf(text, next);
        EXPECT_GE(at, next) << "recorded once each, in the order made: " << text.toStdString()
                            << "\nthe module said:\n"
                            << said();
        next = at + 1;
    }
}

// What another application offers over X11: a copy a password manager flags as secret is not
// recorded, and a list of files is one clip with every file.
TEST(ClipboardX11, SecretsAreSkippedAndFileListsKeepEveryFile) {
    testsupport::VirtualDisplay display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    Probe owner(display.name(), QStringLiteral("--owner"));
    Probe module(display.name(), QStringLiteral("--module"));
    ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));

    owner.send(offer(1, {{QStringLiteral("text/plain"), "parola123"},
                         {QStringLiteral("x-kde-passwordManagerHint"), "secret"}}));
    ASSERT_TRUE(owner.waitFor(QStringLiteral("offered 1")));
    ASSERT_TRUE(module.waitForCount(QStringLiteral("changed"), 1));
    owner.send(offer(2, {{QStringLiteral("text/uri-list"),
                          "file:///tmp/pano/clip.png\r\nfile:///tmp/pano/notlar.txt\r\n"}}));
    ASSERT_TRUE(owner.waitFor(QStringLiteral("offered 2")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("clips 1")));
    EXPECT_EQ(module.linesStartingWith(QStringLiteral("captured ")),
              QStringList{QStringLiteral("clip.png, notlar.txt")});
}

// A window whose program names no desktop entry is pasted into all the same: the window the user
// was in is remembered by its id.
TEST(ClipboardX11, PastesIntoTheRememberedWindowWithoutAnApplication) {
    testsupport::VirtualDisplay display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    Probe source(display.name(), QStringLiteral("--editor"));
    Probe target(display.name(), QStringLiteral("--editor"));
    const auto sourceWindow = source.waitFor(QStringLiteral("window "));
    const auto targetWindow = target.waitFor(QStringLiteral("window "));
    ASSERT_TRUE(sourceWindow && targetWindow);
    announceClients(display.name(),
                    {xcb_window_t(sourceWindow->toULong()), xcb_window_t(targetWindow->toULong())});

    Probe module(display.name(), QStringLiteral("--module"));
    ASSERT_TRUE(module.waitFor(QStringLiteral("ready")));
    source.send(QStringLiteral("copy Tk penceresi"));
    ASSERT_TRUE(source.waitFor(QStringLiteral("copied")));
    ASSERT_TRUE(module.waitFor(QStringLiteral("captured ")));

    module.send(QStringLiteral("paste-window %1").arg(*targetWindow));
    ASSERT_TRUE(module.waitFor(QStringLiteral("pasted")));
    EXPECT_EQ(target.waitFor(QStringLiteral("text Tk")), QStringLiteral(" penceresi"));
}

// The windows a toolkit owns the clipboard with, made on a display of their own by this test
// process (which the X server then knows as their client's process).
class ClipboardOwnerWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.isRunning()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        connection = xcb_connect(display.name().constData(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("applications")));
        QFile entry(folder.filePath(QStringLiteral("applications/org.example.Editor.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Örnek Düzenleyici\nExec=/bin/true\n"
                    "StartupWMClass=OrnekEditor\n");
        entry.close();
        directories.dataHome = folder.path();
        directories.dataDirs = {folder.filePath(QStringLiteral("none"))};
    }
    void TearDown() override {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }

    xcb_window_t window(xcb_window_t parent = XCB_NONE) {
        const xcb_window_t id = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, parent == XCB_NONE ? root : parent,
                          0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        return id;
    }
    void set(xcb_window_t target, const char* property, xcb_atom_t type, int format,
             const QByteArray& value) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, target,
                            atomNamed(connection, property), type, uint8_t(format),
                            uint32_t(value.size() / (format / 8)), value.constData());
    }
    static QByteArray word(quint32 value) {
        return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void setProcess(xcb_window_t target, qint64 processID) {
        set(target, "_NET_WM_PID", XCB_ATOM_CARDINAL, 32, word(quint32(processID)));
    }
    void setClass(xcb_window_t target, const QByteArray& instance, const QByteArray& className) {
        set(target, "WM_CLASS", XCB_ATOM_STRING, 8, instance + '\0' + className + '\0');
    }
    void own(xcb_window_t owner) {
        xcb_set_selection_owner(connection, owner, atomNamed(connection, "CLIPBOARD"),
                                XCB_CURRENT_TIME);
    }
    void listClients(const QList<xcb_window_t>& windows) {
        QByteArray value;
        for (const xcb_window_t id : windows) {
            value += word(id);
        }
        set(root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, 32, value);
    }
    std::optional<FrontApplication> owner() {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return x11ClipboardOwner(display.name(), directories);
    }

    testsupport::VirtualDisplay display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    QTemporaryDir folder;
    desktopentries::XdgDirectories directories;
    const qint64 self = QCoreApplication::applicationPid();
};

TEST_F(ClipboardOwnerWindows, NothingOwnsTheClipboard) {
    EXPECT_EQ(owner(), std::nullopt);
}

// A terminal owns the clipboard with its text area, a child of the window that says who it is.
TEST_F(ClipboardOwnerWindows, AChildOfTheClientWindowIsItsApplication) {
    const xcb_window_t client = window();
    setProcess(client, self);
    setClass(client, "ornek", "OrnekEditor");
    own(window(client));
    EXPECT_EQ(owner(), (FrontApplication{QStringLiteral("org.example.Editor"),
                                         QStringLiteral("Örnek Düzenleyici"), self, 0}));
}

// A toolkit's hidden clipboard window says nothing; the process that made it is known to the X
// server, and that process's client window names its application.
TEST_F(ClipboardOwnerWindows, AHiddenOwnerIsNamedByItsProcesssClientWindow) {
    const xcb_window_t unrelated = window();
    setProcess(unrelated, self + 1);
    setClass(unrelated, "xmessage", "Xmessage");
    const xcb_window_t client = window();
    setProcess(client, self);
    set(client, "_GTK_APPLICATION_ID", XCB_ATOM_STRING, 8, "org.example.Editor");
    listClients({unrelated, client});
    own(window());
    EXPECT_EQ(owner(), (FrontApplication{QStringLiteral("org.example.Editor"),
                                         QStringLiteral("Örnek Düzenleyici"), self, 0}));
}

// An owner whose windows name nothing (a command-line tool, a program that copies before its
// window is shown) is known by the process the X server names for its client: the desktop entry
// whose command line that process runs names it, else the program's file name. An entry found
// that way names it also where a window class is there to say otherwise.
TEST_F(ClipboardOwnerWindows, AnOwnerThatNoWindowNamesIsNamedByItsProcess) {
    const QString program = QCoreApplication::applicationFilePath();
    struct Case {
        const char* name;
        bool entryForTheProgram;
        std::optional<QByteArray> className;
        FrontApplication expected;
    };
    const Case cases[] = {
        {"no entry, no window",
         false,
         std::nullopt,
         {std::nullopt, QFileInfo(program).fileName(), self, 0}},
        {"an entry for its program, no window",
         true,
         std::nullopt,
         {QStringLiteral("org.example.Program"), QStringLiteral("Örnek Program"), self, 0}},
        {"an entry for its program and a class that names no entry",
         true,
         QByteArrayLiteral("Tkfield"),
         {QStringLiteral("org.example.Program"), QStringLiteral("Örnek Program"), self, 0}},
        {"no entry, a class",
         false,
         QByteArrayLiteral("Tkfield"),
         {QStringLiteral("Tkfield"), QStringLiteral("Tkfield"), self, 0}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Folders of the case's own: the installed entries are read again only for new folders.
        QTemporaryDir installed;
        ASSERT_TRUE(QDir(installed.path()).mkpath(QStringLiteral("applications")));
        directories.dataHome = installed.path();
        if (each.entryForTheProgram) {
            QFile entry(
                installed.filePath(QStringLiteral("applications/org.example.Program.desktop")));
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
            entry.write("[Desktop Entry]\nType=Application\nName=Örnek Program\nExec=" +
                        QFile::encodeName(program) + "\n");
        }
        // Another program's window, which must not lend its name.
        const xcb_window_t other = window();
        setProcess(other, self + 1);
        setClass(other, "xmessage", "Xmessage");
        QList<xcb_window_t> clients{other};
        if (each.className) {
            const xcb_window_t client = window();
            setClass(client, each.className->toLower(), *each.className);
            clients.append(client);
        }
        listClients(clients);
        own(window());
        EXPECT_EQ(owner(), each.expected);
    }
}

} // namespace
} // namespace orvel

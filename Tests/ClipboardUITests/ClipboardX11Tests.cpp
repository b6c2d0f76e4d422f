#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace orvel {
namespace {

// One role of the paste probe on the virtual display; its output is collected line by line.
class Probe final {
public:
    Probe(const QByteArray& display, const QString& role) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(ORVEL_CLIPBOARD_PASTE_PROBE), {role});
        testsupport::endWithThisProcess(m_process);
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
                m_process.waitForReadyRead(20);
                while (m_process.canReadLine()) {
                    m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
                }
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
    [[nodiscard]] qint64 processID() const { return m_process.processId(); }

private:
    QProcess m_process;
    QStringList m_lines;
};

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

} // namespace
} // namespace orvel

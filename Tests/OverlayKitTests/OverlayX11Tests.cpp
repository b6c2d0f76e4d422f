#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"
#include "X11Desktop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdint>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Runs the probe program on `display` and returns its report.
QJsonObject probeOverlay(const QByteArray& display, const QStringList& arguments = {}) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(ORVEL_OVERLAY_X11_PROBE), arguments);
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

} // namespace

TEST(OverlayOnX11, EachWindowAsksToStayAboveFullScreenOnEveryWorkspace) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    const QJsonObject report = probeOverlay(display.name());
    const QJsonArray screens = report.value(QStringLiteral("screens")).toArray();
    const QJsonArray windows = report.value(QStringLiteral("windows")).toArray();
    ASSERT_FALSE(screens.isEmpty());
    ASSERT_EQ(windows.size(), screens.size());
    for (qsizetype index = 0; index < windows.size(); ++index) {
        const QJsonObject window = windows.at(index).toObject();
        QStringList states;
        for (const QJsonValue& state : window.value(QStringLiteral("states")).toArray()) {
            states.append(state.toString());
        }
        for (const char* expected :
             {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_STICKY",
              "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
            EXPECT_TRUE(states.contains(QString::fromLatin1(expected))) << expected;
        }
        EXPECT_EQ(window.value(QStringLiteral("desktop")).toDouble(), 4294967295.0);
        // Managed by the window manager (which then honours the states), not bypassing it.
        EXPECT_FALSE(window.value(QStringLiteral("overrideRedirect")).toBool());
        EXPECT_TRUE(window.value(QStringLiteral("mapped")).toBool());
        // Never the input focus: the keys are grabbed, the user keeps typing where they were.
        EXPECT_FALSE(window.value(QStringLiteral("acceptsInput")).toBool(true));
        EXPECT_FALSE(window.value(QStringLiteral("protocols"))
                         .toArray()
                         .contains(QJsonValue(QStringLiteral("WM_TAKE_FOCUS"))));
        EXPECT_EQ(window.value(QStringLiteral("geometry")).toArray(), screens.at(index).toArray());
    }
}

namespace {

// X keysyms the test types.
constexpr std::uint32_t keyA = 0x61;
constexpr std::uint32_t keyB = 0x62;
constexpr std::uint32_t keyC = 0x63;
constexpr std::uint32_t keySpace = 0x20;
constexpr std::uint32_t keyReturn = 0xff0d;
constexpr std::uint32_t keyKeypadEnter = 0xff8d;
constexpr std::uint32_t keyEscape = 0xff1b;
constexpr std::uint32_t keyCapsLock = 0xffe5;

// The probe program in its --keys mode, and the lines it has printed so far.
class KeysProbe {
public:
    explicit KeysProbe(const QByteArray& display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(ORVEL_OVERLAY_X11_PROBE), {QStringLiteral("--keys")});
    }
    ~KeysProbe() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits until the probe has printed `line`.
    bool waitFor(const char* line) {
        // A probe under the sanitizers on a busy machine takes many seconds to show a window.
        return testsupport::waitUntil([&] { return lines().contains(QString::fromLatin1(line)); },
                                      30000);
    }
    QStringList lines() {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace

// On a desktop with a window manager, the takeover leaves the keyboard with the window the user
// types in: letters, spaces and Return keep arriving there while it shows, armed or not, and join
// nothing; only Escape (also with Caps Lock on) goes to the takeover, until it is hidden.
TEST(OverlayOnX11, TypingGoesOnInTheFocusedWindowWhileTheTakeoverTakesOnlyEscape) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    overlaytest::WindowManagerProcess windowManager(display.name());
    ASSERT_TRUE(windowManager.isRunning());
    overlaytest::TypingClient editor(display.name());
    ASSERT_TRUE(editor.isConnected());
    ASSERT_TRUE(editor.showAndFocus());

    KeysProbe probe(display.name());
    ASSERT_TRUE(probe.waitFor("shown")) << probe.lines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editor.focusedWindow(), editor.window()) << "the takeover took the focus";

    const auto editorReceives = [&](QList<std::uint32_t> keys) {
        return testsupport::waitUntil([&] { return editor.received() == keys; });
    };
    editor.type(keyA);
    editor.type(keySpace);
    EXPECT_TRUE(editorReceives({keyA, keySpace}));

    ASSERT_TRUE(probe.waitFor("armed"));
    const QList<std::uint32_t> typed{keyA, keySpace, keyB, keySpace, keyReturn, keyKeypadEnter};
    QList<std::uint32_t> expected{keyA, keySpace};
    for (const std::uint32_t key : typed) {
        editor.type(key);
        expected.append(key);
    }
    EXPECT_TRUE(editorReceives(expected)) << "a key of the user's went to the takeover";
    editor.type(keyCapsLock);
    editor.type(keyEscape);
    EXPECT_TRUE(probe.waitFor("action dismiss"));
    ASSERT_TRUE(probe.waitFor("hidden"));
    editor.type(keyCapsLock);
    expected.append({keyCapsLock, keyCapsLock});
    EXPECT_TRUE(editorReceives(expected)) << "Escape went to the takeover only";

    // Hidden, the takeover holds no key any more.
    editor.type(keyEscape);
    editor.type(keyC);
    expected.append({keyEscape, keyC});
    EXPECT_TRUE(editorReceives(expected));
    EXPECT_EQ(probe.lines().filter(QStringLiteral("action")), QStringList{"action dismiss"});
}

// Once the user clicks the takeover it has the focus, and Return joins the meeting.
TEST(OverlayOnX11, ReturnJoinsOnceTheUserHasClickedTheTakeover) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    overlaytest::WindowManagerProcess windowManager(display.name());
    ASSERT_TRUE(windowManager.isRunning());
    overlaytest::TypingClient editor(display.name());
    ASSERT_TRUE(editor.isConnected());
    ASSERT_TRUE(editor.showAndFocus());

    KeysProbe probe(display.name());
    ASSERT_TRUE(probe.waitFor("armed")) << probe.lines().join(QLatin1Char('|')).toStdString();
    // A corner of the backdrop, away from every button.
    editor.click(2, 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor.focusedWindow() != editor.window(); }))
        << "the click did not give the takeover the focus";
    editor.type(keyReturn);
    EXPECT_TRUE(probe.waitFor("action join"));
    EXPECT_TRUE(editor.received().isEmpty());
}

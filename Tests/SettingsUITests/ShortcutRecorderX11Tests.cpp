// The key recorder on a real X server: a probe program shows a recorder under Xvfb, another
// client types through XTEST, and the stored numbers are the settings' own.
#include "Platform/HotKeys/KeyCodes.h"
#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::waitUntil;

namespace {

class RecorderProbe final {
public:
    explicit RecorderProbe(const QByteArray& display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(ORVEL_SHORTCUT_RECORDER_PROBE));
    }
    ~RecorderProbe() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    RecorderProbe(const RecorderProbe&) = delete;
    RecorderProbe& operator=(const RecorderProbe&) = delete;

    // The first line that starts with `prefix`, once there is one; empty when none came.
    QString waitFor(const QString& prefix) {
        QString found;
        // A probe starting on a busy machine (or under the sanitizers) may take several seconds
        // to show its window.
        waitUntil(
            [&] {
                const QStringList matching = lines().filter(QRegularExpression(u'^' + prefix));
                found = matching.isEmpty() ? QString() : matching.constFirst();
                return !found.isEmpty();
            },
            20000);
        return found;
    }
    void send(const QByteArray& command) { m_process.write(command + '\n'); }
    QStringList lines() {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Forgets what was read so far.
    void clear() {
        lines();
        m_output.clear();
    }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace

TEST(ShortcutRecorderOnX11, ARealKeyPressIsStoredAsTheSettingsNumbers) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::XTestKeyboard keyboard(display.name());
    RecorderProbe probe(display.name());
    ASSERT_FALSE(probe.waitFor(QStringLiteral("shown ")).isEmpty());

    // Escape ends recording without a binding.
    probe.send("record");
    ASSERT_FALSE(probe.waitFor(QStringLiteral("recording$")).isEmpty());
    keyboard.type({}, 0xff1b);
    EXPECT_TRUE(waitUntil([&] {
        probe.send("state");
        return probe.lines().contains(QStringLiteral("recording 0"));
    }));

    // A plain key is ignored; then Control-Shift-K and, for the next action, Super-Shift-1 (the
    // "1" key, not the "!" that Shift types).
    probe.clear();
    probe.send("record");
    ASSERT_FALSE(probe.waitFor(QStringLiteral("recording$")).isEmpty());
    keyboard.type({}, 'k');
    keyboard.type({keycodes::controlKeySym, keycodes::shiftKeySym}, 'k');
    EXPECT_EQ(
        probe.waitFor(QStringLiteral("binding ")),
        QStringLiteral("binding 40 %1").arg(keycodes::controlModifier | keycodes::shiftModifier));

    probe.clear();
    probe.send("record");
    ASSERT_FALSE(probe.waitFor(QStringLiteral("recording$")).isEmpty());
    keyboard.type({keycodes::superKeySym, keycodes::shiftKeySym}, '1');
    EXPECT_EQ(
        probe.waitFor(QStringLiteral("binding ")),
        QStringLiteral("binding 18 %1").arg(keycodes::commandModifier | keycodes::shiftModifier));
}

// A combination another client grabs (as a window manager's key binding) still reaches the
// recorder: while it waits, it holds the whole keyboard.
TEST(ShortcutRecorderOnX11, ACombinationAnotherClientGrabsStillReachesTheRecorder) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::XTestKeyboard keyboard(display.name());
    testsupport::XTestKeyboard desktop(display.name());
    desktop.grab(desktop.keyCode('t'), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    RecorderProbe probe(display.name());
    ASSERT_FALSE(probe.waitFor(QStringLiteral("shown ")).isEmpty());

    probe.send("record");
    ASSERT_FALSE(probe.waitFor(QStringLiteral("recording$")).isEmpty());
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, 't');
    EXPECT_EQ(
        probe.waitFor(QStringLiteral("binding ")),
        QStringLiteral("binding 17 %1").arg(keycodes::controlModifier | keycodes::optionModifier));
}

// When another client holds the keyboard, the recorder says so instead of waiting in silence.
TEST(ShortcutRecorderOnX11, AKeyboardHeldElsewhereIsSaid) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::XTestKeyboard desktop(display.name());
    RecorderProbe probe(display.name());
    ASSERT_FALSE(probe.waitFor(QStringLiteral("shown ")).isEmpty());
    xcb_grab_keyboard_reply_t* held = xcb_grab_keyboard_reply(
        desktop.connection(),
        xcb_grab_keyboard(desktop.connection(), 0, desktop.root(), XCB_CURRENT_TIME,
                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->status, XCB_GRAB_STATUS_SUCCESS);
    std::free(held);

    probe.send("record");
    ASSERT_FALSE(probe.waitFor(QStringLiteral("recording$")).isEmpty());
    probe.send("notice");
    EXPECT_EQ(probe.waitFor(QStringLiteral("notice")),
              QStringLiteral("notice Klavyeyi masaüstü tutuyor: masaüstünün kullandığı bir tuş "
                             "bileşimi buraya ulaşmaz."));
}

// On a Turkish Q keyboard the letters the US table lacks are recorded, each as its own key, and
// named by what they type.
TEST(ShortcutRecorderOnX11, TurkishLettersAreRecordedAndNamedAsTheyType) {
    const testsupport::TurkishQKeyboardFolder turkishQ;
    ASSERT_TRUE(turkishQ.isReady());
    testsupport::VirtualDisplay display(turkishQ.serverArguments());
    ASSERT_TRUE(display.isRunning());
    testsupport::XTestKeyboard keyboard(display.name());
    RecorderProbe probe(display.name());
    ASSERT_FALSE(probe.waitFor(QStringLiteral("shown ")).isEmpty());

    struct Case {
        std::uint32_t keySym;
        const char* text;
    };
    const Case cases[] = {
        {0x1ba, "Ctrl+Ş"}, // scedilla
        {0x2bb, "Ctrl+Ğ"}, // gbreve
        {0xfc, "Ctrl+Ü"},  // udiaeresis
        {0xf6, "Ctrl+Ö"},  // odiaeresis
        {0xe7, "Ctrl+Ç"},  // ccedilla
        {0x2b9, "Ctrl+I"}, // idotless
    };
    for (const Case& item : cases) {
        ASSERT_NE(keyboard.keyCode(item.keySym), XCB_NO_SYMBOL) << "not on the Turkish layout";
        probe.clear();
        probe.send("record");
        ASSERT_FALSE(probe.waitFor(QStringLiteral("recording$")).isEmpty());
        keyboard.type({keycodes::controlKeySym}, item.keySym);
        EXPECT_EQ(probe.waitFor(QStringLiteral("binding ")),
                  QStringLiteral("binding %1 %2")
                      .arg(keycodes::keySymKeyCodeFlag | item.keySym)
                      .arg(keycodes::controlModifier))
            << item.text;
        probe.send("text");
        EXPECT_EQ(probe.waitFor(QStringLiteral("text ")),
                  QStringLiteral("text ") + QString::fromUtf8(item.text));
    }
}

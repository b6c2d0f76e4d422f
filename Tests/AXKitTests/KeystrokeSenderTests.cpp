/*
 * Follows a shortcut from its key code and modifier flags to the key press that the in-memory
 * accessibility double records. The fixture's `send` passes a keystroke and an application name to
 * `KeystrokeSender`, which needs trust, a running instance and a window before anything is
 * recorded. `sendToWindow` skips the application and takes a window ID instead. Refusals show as a
 * false return, an unchanged `sent()` list and, in some cases, a log line.
 */
#include "AXKit/KeystrokeSender.h"
#include "Platform/Accessibility/InProcessAccessibility.h"
#include "Platform/HotKeys/KeyCodes.h"
#include "Platform/Workspace/InProcessRunningApplications.h"

#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using Sent = InProcessAccessibility::Keystroke;

TEST(Keystroke, TheNamedShortcuts) {
    const struct {
        Keystroke keystroke;
        std::uint16_t keyCode;
        std::uint64_t flags;
    } cases[] = {
        {Keystroke::zoomToggleMute, 0, 0x120000},   {Keystroke::zoomToggleVideo, 9, 0x120000},
        {Keystroke::closeWindow, 13, 0x100000},     {Keystroke::paste, 9, 0x100000},
        {Keystroke::meetToggleVideo, 14, 0x100000}, {Keystroke::teamsToggleVideo, 31, 0x120000},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.keystroke, (Keystroke{testCase.keyCode, testCase.flags}));
    }
    // Both have key code 9 and differ only in the flag 0x20000, so equality has to compare the
    // flags as well.
    EXPECT_NE(Keystroke::zoomToggleVideo, Keystroke::paste);
}

namespace {

class KeystrokeSenderTest : public ::testing::Test {
protected:
    bool send(const Keystroke& keystroke, const QString& application = u"us.zoom.xos"_s) {
        return KeystrokeSender::send(keystroke, application, accessibility, applications);
    }

    InProcessAccessibility accessibility;
    InProcessRunningApplications applications;
    testsupport::LogCapture log;
};

} // namespace

// The application runs and has a window, which leaves the missing trust as the only reason to
// refuse.
TEST_F(KeystrokeSenderTest, WithoutTrustNothingIsSentEvenToARunningApplication) {
    accessibility.addWindow(applications.launch(u"us.zoom.xos"_s));
    accessibility.setTrusted(false);
    EXPECT_FALSE(send(Keystroke::zoomToggleMute));
    EXPECT_TRUE(accessibility.sent().isEmpty());
    EXPECT_EQ(log.count(u"erişilebilirlik izni yok; tuş gönderilmedi"_s), 1);
}

TEST_F(KeystrokeSenderTest, AnApplicationThatDoesNotRunIsNamedInTheLog) {
    EXPECT_FALSE(send(Keystroke::paste, u"org.example.Missing"_s));
    EXPECT_TRUE(accessibility.sent().isEmpty());
    EXPECT_EQ(log.count(u"uygulama çalışmıyor: org.example.Missing"_s), 1);
}

// No process is marked active here, so the instance launched first is chosen. Key codes become
// characters (9 gives 'v', 31 gives 'o') and flags become X11 modifiers: 0x120000 on code 0
// arrives as 'a' with Control and Shift.
TEST_F(KeystrokeSenderTest, TheFirstInstanceGetsTheKeyWithCommandSentAsControl) {
    const qint64 first = applications.launch(u"us.zoom.xos"_s);
    const qint64 second = applications.launch(u"us.zoom.xos"_s);
    accessibility.addWindow(first);
    accessibility.addWindow(second);
    const struct {
        Keystroke keystroke;
        Sent expected;
    } cases[] = {
        {Keystroke::zoomToggleMute, {first, 'a', keycodes::x11Control | keycodes::x11Shift}},
        {Keystroke::paste, {first, 'v', keycodes::x11Control}},
        {{9, 0}, {first, 'v', 0}},
        {{31, Keystroke::optionFlag | Keystroke::controlFlag},
         {first, 'o', keycodes::x11Alt | keycodes::x11Control}},
    };
    for (const auto& testCase : cases) {
        EXPECT_TRUE(send(testCase.keystroke));
        EXPECT_EQ(accessibility.sent().last(), testCase.expected);
    }
}

TEST_F(KeystrokeSenderTest, AKeyWithoutCounterpartOrAnApplicationWithoutWindowFails) {
    const qint64 running = applications.launch(u"us.zoom.xos"_s);
    EXPECT_FALSE(send(Keystroke::paste)); // no window yet
    accessibility.addWindow(running);
    // The window exists by now, so the failure comes from key code 200 having no counterpart.
    EXPECT_FALSE(send(Keystroke{200, Keystroke::commandFlag}));
    EXPECT_TRUE(accessibility.sent().isEmpty());
}

TEST_F(KeystrokeSenderTest, AWindowByItsIdNeedsNoRunningApplication) {
    accessibility.addWindowID(0x2a00007);
    EXPECT_TRUE(KeystrokeSender::sendToWindow(Keystroke::paste, 0x2a00007, accessibility));
    ASSERT_EQ(accessibility.sent().size(), 1);
    // A key addressed to a window is recorded with process 0 and the window's ID in the last
    // field.
    EXPECT_EQ(accessibility.sent().last(), (Sent{0, 'v', keycodes::x11Control, 0x2a00007}));

    // Trust is still given here; this ID was never added, and the log names it in hexadecimal.
    EXPECT_FALSE(KeystrokeSender::sendToWindow(Keystroke::paste, 0x3c00001, accessibility));
    EXPECT_EQ(log.count(u"pencere yok: 0x3c00001"_s), 1);

    // The window is still known, so only the withdrawn trust can stop this send; the count stays
    // at 1.
    accessibility.setTrusted(false);
    EXPECT_FALSE(KeystrokeSender::sendToWindow(Keystroke::paste, 0x2a00007, accessibility));
    EXPECT_EQ(accessibility.sent().size(), 1);
}

TEST_F(KeystrokeSenderTest, TheOutcomeTellsWhetherTheKeysWereTyped) {
    const qint64 background = applications.launch(u"us.zoom.xos"_s);
    const qint64 front = applications.launch(u"us.zoom.xos"_s);
    accessibility.addWindow(background);
    accessibility.addWindow(front);
    // The instance launched second is in front, so an active process takes precedence over launch
    // order.
    accessibility.setActiveProcess(front);
    std::optional<bool> typed;
    EXPECT_TRUE(KeystrokeSender::send(Keystroke::zoomToggleMute, u"us.zoom.xos"_s, accessibility,
                                      applications, [&](bool outcome) { typed = outcome; }));
    EXPECT_EQ(typed, true);
    EXPECT_EQ(accessibility.sent().last().processID, front) << "not the instance in front";

    // The window never came forward: nothing typed, and the caller hears it.
    accessibility.setActivates(false);
    typed.reset();
    // The return value is true here as well, although nothing is typed: it does not tell the
    // outcome, which only the callback reports.
    EXPECT_TRUE(KeystrokeSender::send(Keystroke::zoomToggleMute, u"us.zoom.xos"_s, accessibility,
                                      applications, [&](bool outcome) { typed = outcome; }));
    EXPECT_EQ(typed, false);
    EXPECT_EQ(accessibility.sent().size(), 1);
}

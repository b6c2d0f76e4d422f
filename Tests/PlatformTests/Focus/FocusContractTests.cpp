// What callers of FocusStatusCenter and FullScreenProbe rely on, run against the in-process fakes
// and the desktop implementations (the notification service's Inhibited property on a private
// bus; the window manager's hints on a virtual X server), so the fakes cannot drift.

#include "Platform/Focus/FreedesktopFocusStatusCenter.h"
#include "Platform/Focus/InProcessFocusStatusCenter.h"
#include "Platform/Focus/InProcessFullScreenProbe.h"
#include "Platform/Focus/X11FullScreenProbe.h"

#include "FakeWindowManager.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QDBusPendingCallWatcher>

#include <algorithm>
#include <cstring>

#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

using namespace orvel;

namespace {

// MARK: Focus status

// Sets do-not-disturb on the far side of a centre: on the fake through its setter, on the desktop
// centre by telling the test notification service over the bus.
class FocusDriver {
public:
    virtual ~FocusDriver() = default;
    // The notification service starts with do-not-disturb on or off.
    virtual void startService(bool focused) = 0;
    // A notification service starts that has no do-not-disturb state to tell.
    virtual void startServiceWithoutState() = 0;
    virtual void setFocused(bool focused) = 0;
    virtual void stopService() = 0;
    virtual FocusStatusCenter& center() = 0;
    // Waits until the centre has no question to the service outstanding.
    virtual bool settle() = 0;
};

class InProcessFocusDriver final : public FocusDriver {
public:
    void startService(bool focused) override { m_center.setFocused(focused); }
    void startServiceWithoutState() override { m_center.setFocused(std::nullopt); }
    void setFocused(bool focused) override { m_center.setFocused(focused); }
    void stopService() override { m_center.setFocused(std::nullopt); }
    FocusStatusCenter& center() override { return m_center; }
    bool settle() override { return true; }

private:
    InProcessFocusStatusCenter m_center;
};

class FreedesktopFocusDriver final : public FocusDriver {
public:
    FreedesktopFocusDriver() { EXPECT_TRUE(m_bus.isRunning()); }
    void startService(bool focused) override {
        start(focused ? QStringLiteral("notifications=inhibited")
                      : QStringLiteral("notifications"));
    }
    void startServiceWithoutState() override {
        start(QStringLiteral("notifications=no-inhibited-property"));
    }
    void setFocused(bool focused) override {
        ASSERT_NE(m_services, nullptr);
        const QDBusMessage reply = m_services->control(QStringLiteral("notifications"),
                                                       QStringLiteral("SetInhibited"), {focused});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    void stopService() override {
        ASSERT_NE(m_services, nullptr);
        m_services->kill();
    }
    FocusStatusCenter& center() override {
        if (!m_center) {
            m_center = std::make_unique<FreedesktopFocusStatusCenter>(m_bus.connection());
        }
        return *m_center;
    }
    bool settle() override {
        center();
        return testsupport::waitUntil(
            [&] { return m_center->findChildren<QDBusPendingCallWatcher*>().isEmpty(); });
    }

private:
    void start(const QString& mode) {
        m_services = &m_bus.startServices({mode});
        ASSERT_TRUE(m_services->isReady());
    }

    testsupport::PrivateBus m_bus;
    testsupport::TestServices* m_services = nullptr;
    std::unique_ptr<FreedesktopFocusStatusCenter> m_center;
};

struct FocusBackend {
    const char* name;
    std::function<std::unique_ptr<FocusDriver>()> make;
};

// Names the backend in the test names CTest lists.
void PrintTo(const FocusBackend& backend, std::ostream* out) {
    *out << backend.name;
}

class FocusStatusContract : public ::testing::TestWithParam<FocusBackend> {
protected:
    void SetUp() override { driver = GetParam().make(); }

    // Waits until the centre answers `expected`.
    bool answers(std::optional<bool> expected) {
        return testsupport::waitUntil([&] { return driver->center().isFocused() == expected; });
    }

    std::unique_ptr<FocusDriver> driver;
};

TEST_P(FocusStatusContract, AnswersWhatTheServiceSaysAndFollowsItsChanges) {
    driver->startService(true);
    ASSERT_TRUE(answers(true));
    driver->setFocused(false);
    EXPECT_TRUE(answers(false));
    driver->setFocused(true);
    EXPECT_TRUE(answers(true));
}

TEST_P(FocusStatusContract, AServiceStartedWithoutDoNotDisturbAnswersNo) {
    driver->startService(false);
    ASSERT_TRUE(driver->settle());
    EXPECT_EQ(driver->center().isFocused(), false);
}

TEST_P(FocusStatusContract, NoServiceGivesNoAnswer) {
    ASSERT_TRUE(driver->settle());
    EXPECT_EQ(driver->center().isFocused(), std::nullopt);
}

TEST_P(FocusStatusContract, AServiceWithoutTheStateGivesNoAnswer) {
    driver->startServiceWithoutState();
    ASSERT_TRUE(driver->settle());
    EXPECT_EQ(driver->center().isFocused(), std::nullopt);
}

TEST_P(FocusStatusContract, AServiceThatQuitsLeavesNoAnswer) {
    driver->startService(true);
    ASSERT_TRUE(answers(true));
    driver->stopService();
    EXPECT_TRUE(answers(std::nullopt));
}

TEST_P(FocusStatusContract, AServiceThatStartsLaterIsAsked) {
    ASSERT_TRUE(driver->settle());
    ASSERT_EQ(driver->center().isFocused(), std::nullopt);
    driver->startService(true);
    EXPECT_TRUE(answers(true));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, FocusStatusContract,
    ::testing::Values(
        FocusBackend{"InProcess", [] { return std::make_unique<InProcessFocusDriver>(); }},
        FocusBackend{"Freedesktop", [] { return std::make_unique<FreedesktopFocusDriver>(); }}),
    [](const ::testing::TestParamInfo<FocusBackend>& info) {
        return std::string(info.param.name);
    });

// MARK: Full screen

// Arranges the windows on the far side of a probe: on the fake through its setter, on the X11
// probe by playing the window manager on a virtual display.
class FullScreenDriver {
public:
    virtual ~FullScreenDriver() = default;
    // A window in front, with the window manager's states (_NET_WM_STATE_…), of another
    // process or (`ours`) of the process that asks.
    virtual void showActiveWindow(const std::vector<const char*>& states, bool ours = false) = 0;
    // No window is in front.
    virtual void clearActiveWindow() = 0;
    // The display goes away.
    virtual void closeDisplay() = 0;
    virtual FullScreenProbe& probe() = 0;
};

class InProcessFullScreenDriver final : public FullScreenDriver {
public:
    void showActiveWindow(const std::vector<const char*>& states, bool ours) override {
        m_probe.setFrontmostWindow(
            std::any_of(states.begin(), states.end(),
                        [](const char* state) {
                            return std::strcmp(state, "_NET_WM_STATE_FULLSCREEN") == 0;
                        }),
            ours);
    }
    void clearActiveWindow() override { m_probe.setFullScreen(false); }
    void closeDisplay() override { m_probe.setFullScreen(false); }
    FullScreenProbe& probe() override { return m_probe; }

private:
    InProcessFullScreenProbe m_probe;
};

class X11FullScreenDriver final : public FullScreenDriver {
public:
    X11FullScreenDriver()
        : m_display(std::make_unique<testsupport::VirtualDisplay>()) {
        EXPECT_TRUE(m_display->isRunning());
        m_manager = std::make_unique<testsupport::FakeWindowManager>(m_display->name());
        EXPECT_TRUE(m_manager->isConnected());
        m_probe = std::make_unique<X11FullScreenProbe>(m_display->name());
    }
    void showActiveWindow(const std::vector<const char*>& states, bool ours) override {
        const xcb_window_t window = m_manager->createWindow();
        m_manager->setStates(window, states);
        // Any other process: the parent of this one stands for it.
        m_manager->setProcessID(window, ours ? getpid() : getppid());
        m_manager->setActiveWindow(window);
    }
    void clearActiveWindow() override { m_manager->clearActiveWindow(); }
    void closeDisplay() override {
        m_manager.reset();
        m_display.reset();
    }
    FullScreenProbe& probe() override { return *m_probe; }

private:
    std::unique_ptr<testsupport::VirtualDisplay> m_display;
    std::unique_ptr<testsupport::FakeWindowManager> m_manager;
    std::unique_ptr<X11FullScreenProbe> m_probe;
};

struct FullScreenBackend {
    const char* name;
    std::function<std::unique_ptr<FullScreenDriver>()> make;
};

// Names the backend in the test names CTest lists.
void PrintTo(const FullScreenBackend& backend, std::ostream* out) {
    *out << backend.name;
}

class FullScreenContract : public ::testing::TestWithParam<FullScreenBackend> {
protected:
    void SetUp() override { driver = GetParam().make(); }
    bool fullScreen() { return driver->probe().isFrontmostWindowFullScreen(); }

    std::unique_ptr<FullScreenDriver> driver;
};

TEST_P(FullScreenContract, OnlyAFullScreenWindowInFrontCounts) {
    EXPECT_FALSE(fullScreen()) << "no window in front";
    const struct {
        const char* name;
        std::vector<const char*> states;
        bool fullScreen;
    } cases[] = {
        {"full screen and above", {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"}, true},
        {"maximized", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}, false},
        {"no state", {}, false},
        {"full screen", {"_NET_WM_STATE_FULLSCREEN"}, true},
    };
    for (const auto& testCase : cases) {
        driver->showActiveWindow(testCase.states);
        EXPECT_EQ(fullScreen(), testCase.fullScreen) << testCase.name;
    }
    driver->clearActiveWindow();
    EXPECT_FALSE(fullScreen()) << "no window in front any more";
}

// The takeover is a full-screen window of Orvel's own: a takeover that falls due while another
// shows must not be held back as if the user watched a full-screen application.
TEST_P(FullScreenContract, AFullScreenWindowOfThisProcessDoesNotCount) {
    driver->showActiveWindow({"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"}, true);
    EXPECT_FALSE(fullScreen()) << "our own window in front";
    driver->showActiveWindow({"_NET_WM_STATE_FULLSCREEN"}, false);
    EXPECT_TRUE(fullScreen()) << "another process's window in front";
}

TEST_P(FullScreenContract, ADisplayThatWentAwayAnswersNo) {
    driver->showActiveWindow({"_NET_WM_STATE_FULLSCREEN"});
    ASSERT_TRUE(fullScreen());
    driver->closeDisplay();
    EXPECT_FALSE(fullScreen());
    EXPECT_FALSE(fullScreen());
}

INSTANTIATE_TEST_SUITE_P(
    Backends, FullScreenContract,
    ::testing::Values(
        FullScreenBackend{"InProcess",
                          [] { return std::make_unique<InProcessFullScreenDriver>(); }},
        FullScreenBackend{"X11", [] { return std::make_unique<X11FullScreenDriver>(); }}),
    [](const ::testing::TestParamInfo<FullScreenBackend>& info) {
        return std::string(info.param.name);
    });

} // namespace

// What callers of ScreenLockSource rely on, run against the in-process fake and against the
// freedesktop source with each of the services it reads (the screen saver on the session bus,
// logind's LockedHint on the system bus), so the fake cannot drift from the desktop.

#include "Platform/ScreenLock/FreedesktopScreenLockSource.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace orvel;

namespace {

// Sets the lock state on the far side of a source: on the fake through its setters, on the
// desktop source by telling the test service over the bus.
class ScreenLockDriver {
public:
    virtual ~ScreenLockDriver() = default;
    // The desktop's lock service starts, reporting `locked`.
    virtual void startService(bool locked) = 0;
    // The screen locks or unlocks.
    virtual void setLocked(bool locked) = 0;
    // The lock service quits.
    virtual void stopService() = 0;
    virtual ScreenLockSource& source() = 0;
};

// Expresses the service's presence through the query answer: no value means that nothing is
// running, which is also the state it is constructed in.
class InProcessDriver final : public ScreenLockDriver {
public:
    InProcessDriver() { m_source.setQueryAnswer(std::nullopt); }
    void startService(bool locked) override { m_source.setQueryAnswer(locked); }
    void setLocked(bool locked) override { m_source.setLocked(locked); }
    void stopService() override { m_source.setQueryAnswer(std::nullopt); }
    ScreenLockSource& source() override { return m_source; }

private:
    InProcessScreenLockSource m_source;
};

// The freedesktop source with one of its services: the screen saver or logind.
class FreedesktopDriver final : public ScreenLockDriver {
public:
    // Picks which one service startService runs; the other bus exists but stays without a service,
    // so the answer can come only from the chosen one.
    enum class Service { screenSaver, logind };

    explicit FreedesktopDriver(Service service)
        : m_service(service) {
        EXPECT_TRUE(m_sessionBus.isRunning());
        EXPECT_TRUE(m_systemBus.isRunning());
    }
    // The initial state is part of the mode the service is launched with, so it already reports
    // `locked` when the source first asks.
    void startService(bool locked) override {
        if (m_service == Service::screenSaver) {
            m_services = &m_sessionBus.startServices(
                {locked ? QStringLiteral("screen-saver=active") : QStringLiteral("screen-saver")});
        } else {
            m_services = &m_systemBus.startServices(
                {locked ? QStringLiteral("logind=locked") : QStringLiteral("logind")});
        }
        // A failed ASSERT leaves only this function, not the test that called it; the test then
        // fails again at its own query.
        ASSERT_TRUE(m_services->isReady());
    }
    void setLocked(bool locked) override {
        // startService must come first, as there is nothing to control before it.
        ASSERT_NE(m_services, nullptr);
        const QDBusMessage reply =
            m_service == Service::screenSaver
                ? m_services->control(QStringLiteral("screen-saver"), QStringLiteral("SetActive"),
                                      {locked})
                : m_services->control(QStringLiteral("logind"), QStringLiteral("SetLockedHint"),
                                      {locked});
        // Checking the reply shows a rejected command here, instead of as an unexplained timeout
        // in the test waiting for the change.
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    void stopService() override {
        ASSERT_NE(m_services, nullptr);
        // The pointer is kept after the kill; startService replaces it if a service is started
        // again.
        m_services->kill();
    }
    // Builds the source on first use and keeps it, so that queries and observations in a test
    // share one source. Tests that call startService first therefore have the service running
    // before the source is created.
    ScreenLockSource& source() override {
        if (!m_source) {
            m_source = std::make_unique<FreedesktopScreenLockSource>(m_sessionBus.connection(),
                                                                     m_systemBus.connection());
        }
        return *m_source;
    }

private:
    Service m_service;
    testsupport::PrivateBus m_sessionBus;
    testsupport::PrivateBus m_systemBus{testsupport::PrivateBus::Role::system};
    testsupport::TestServices* m_services = nullptr;
    // Declared last so that it is destroyed first, while the buses whose connections it was given
    // still exist.
    std::unique_ptr<FreedesktopScreenLockSource> m_source;
};

struct Backend {
    const char* name;
    // A factory instead of a ready driver, so that buses and services start only when a test needs
    // them, and every test gets its own.
    std::function<std::unique_ptr<ScreenLockDriver>()> make;
};

// Names the backend in the test names CTest lists.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

class ScreenLockContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { driver = GetParam().make(); }

    // Asks the source and waits for its answer.
    std::optional<bool> query() {
        // The outer optional records whether the callback ran, the inner one what it said. A reply
        // of std::nullopt still fills the outer one, so "no service" ends the wait just as true or
        // false does.
        std::optional<std::optional<bool>> answer;
        driver->source().queryLocked([&](std::optional<bool> locked) { answer = locked; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
        // If the callback did not run, the expectation above has already failed, and the result
        // falls back to no value.
        return answer.value_or(std::nullopt);
    }

    std::unique_ptr<ScreenLockDriver> driver;
};

TEST_P(ScreenLockContract, AnswersWhatTheServiceReports) {
    for (const bool locked : {true, false}) {
        // A new driver for each state replaces the one from SetUp, so the second answer cannot be
        // left over from the first service.
        driver = GetParam().make();
        driver->startService(locked);
        EXPECT_EQ(query(), locked);
    }
}

TEST_P(ScreenLockContract, ObserversHearEveryChangeAndLaterQueriesAgree) {
    driver->startService(false);
    // Settles the source on the unlocked state before anyone observes, so the first change
    // recorded is the lock below.
    ASSERT_EQ(query(), false);
    // The lists are declared before the observations that write to them, and so outlive them.
    std::vector<bool> first;
    std::vector<bool> second;
    auto firstObservation = driver->source().observe([&](bool locked) { first.push_back(locked); });
    auto secondObservation =
        driver->source().observe([&](bool locked) { second.push_back(locked); });

    driver->setLocked(true);
    // Waiting for both lists before the next change keeps the two changes apart, so neither can be
    // merged with or overtake the other.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.size() == 1 && second.size() == 1; }));
    EXPECT_EQ(query(), true);
    driver->setLocked(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.size() == 2 && second.size() == 2; }));
    EXPECT_EQ(query(), false);
    // Comparing whole lists also catches a repeated notification, which the final states alone
    // would hide.
    EXPECT_EQ(first, (std::vector<bool>{true, false}));
    EXPECT_EQ(second, first);
}

TEST_P(ScreenLockContract, AnEndedObservationHearsNothingMore) {
    // Starting locked makes the first change an unlock, so the value heard before the observation
    // ends is false and the one after it is true.
    driver->startService(true);
    ASSERT_EQ(query(), true);
    std::vector<bool> ended;
    std::vector<bool> kept;
    auto endedObservation = driver->source().observe([&](bool locked) { ended.push_back(locked); });
    auto keptObservation = driver->source().observe([&](bool locked) { kept.push_back(locked); });
    driver->setLocked(false);
    // Both observers must have heard one change first, which proves that the ended one was
    // working.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ended.size() == 1 && kept.size() == 1; }));

    endedObservation.reset();
    driver->setLocked(true);
    // Silence can only be judged once the change has been delivered, and the kept observer's
    // second entry marks that moment.
    ASSERT_TRUE(testsupport::waitUntil([&] { return kept.size() == 2; }));
    EXPECT_EQ(query(), true);
    EXPECT_EQ(ended, std::vector<bool>{false}) << "an ended observation hears nothing";
}

TEST_P(ScreenLockContract, NothingAnswersWithoutAService) {
    // No startService call comes first, so the freedesktop source is created on two buses without
    // services and must still call back, with no value.
    EXPECT_EQ(query(), std::nullopt);
}

TEST_P(ScreenLockContract, AServiceThatQuitNoLongerAnswers) {
    driver->startService(true);
    // The source has seen a real answer by now, so the query after the service quits must not fall
    // back on a remembered one.
    ASSERT_EQ(query(), true);
    driver->stopService();
    EXPECT_EQ(query(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, ScreenLockContract,
    ::testing::Values(Backend{"InProcess", [] { return std::make_unique<InProcessDriver>(); }},
                      Backend{"FreedesktopScreenSaver",
                              [] {
                                  return std::make_unique<FreedesktopDriver>(
                                      FreedesktopDriver::Service::screenSaver);
                              }},
                      Backend{"FreedesktopLogind",
                              [] {
                                  return std::make_unique<FreedesktopDriver>(
                                      FreedesktopDriver::Service::logind);
                              }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

} // namespace

/*
 * Runs LinuxPowerAssertionCenter against fake services on two private buses and compares both
 * sides: what the center returns and counts, and what the fakes have open. A request to hold
 * something is sent by create, which returns before the service has answered, so the tests poll
 * with waitUntil until both sides agree and then compare the details. Sleep and lid assertions
 * show up as logind inhibitors on the system bus, display assertions as screen saver inhibitions
 * on the session bus. The fixture starts both fakes before a test builds its center, and the
 * center is a local of the test, so it is gone before the buses are.
 */
#include "Platform/PowerAssertions/LinuxPowerAssertionCenter.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::PrivateBus;
using testsupport::TestServices;
using testsupport::waitUntil;

namespace {

// A fake logind on a private system bus and a fake screen saver on a private session bus.
class PowerAssertionPeers : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use both service
    // pointers without checking them. The buses have to run before services can be started on
    // them.
    void SetUp() override {
        ASSERT_TRUE(systemBus.isRunning());
        ASSERT_TRUE(sessionBus.isRunning());
        logind = &systemBus.startServices({QStringLiteral("logind")});
        screenSaver = &sessionBus.startServices({QStringLiteral("screen-saver")});
        ASSERT_TRUE(logind->isReady());
        ASSERT_TRUE(screenSaver->isReady());
    }

    // Inhibitors open at this moment; the number falls again when one is given back, unlike
    // handedOut.
    int openInhibitors() const {
        return logind->controlValue(QStringLiteral("logind"), QStringLiteral("OpenInhibitors"))
            .toInt();
    }
    // One string per open inhibitor, its parts joined by bars: what is inhibited, who asks, why,
    // and the mode, as in "handle-lid-switch|Orvel|Orvel|block".
    QStringList inhibitors() const {
        return logind->controlValue(QStringLiteral("logind"), QStringLiteral("Inhibitors"))
            .toStringList();
    }
    // A running total that releases do not lower: the first test still reads 2 here after the open
    // count has gone back to 0.
    int handedOut() const {
        return logind->controlValue(QStringLiteral("logind"), QStringLiteral("InhibitorsHandedOut"))
            .toInt();
    }
    QStringList inhibitions() const {
        return screenSaver
            ->controlValue(QStringLiteral("screen-saver"), QStringLiteral("Inhibitions"))
            .toStringList();
    }

    PrivateBus systemBus{PrivateBus::Role::system};
    PrivateBus sessionBus;
    // Both pointers are set in SetUp from the references that startServices returns, and the
    // fixture does not delete them.
    TestServices* logind = nullptr;
    TestServices* screenSaver = nullptr;
};

// Linux lists a process's open descriptors as entries of this folder. Reading the folder takes a
// descriptor too, so the number means something only when compared with another reading taken the
// same way.
int openDescriptorCount() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                   .size());
}

} // namespace

// Creates one assertion of each supported type, then gives them back in two steps, so that a
// release which closed the wrong inhibitor would show in the list that remains.
TEST_F(PowerAssertionPeers, EachTypeGoesToItsServiceUnderItsName) {
    LinuxPowerAssertionCenter center(systemBus.connection(), sessionBus.connection());
    const auto system = center.create(powerassertiontype::preventUserIdleSystemSleep,
                                      QStringLiteral("Orvel - 30 dakika"));
    const auto lid = center.create(powerassertiontype::preventSystemSleep, QStringLiteral("Orvel"));
    const auto display = center.create(powerassertiontype::preventUserIdleDisplaySleep,
                                       QStringLiteral("Orvel - suresiz"));
    ASSERT_TRUE(system && lid && display);
    // The answers come over two buses in no fixed order, so the wait covers both conditions at
    // once before the lists are compared.
    ASSERT_TRUE(waitUntil([&] { return openInhibitors() == 2 && inhibitions().size() == 1; }));
    // The sleep assertion blocks sleep and idle together, the lid one only the lid switch. The
    // list is compared in the order of creation, and the display assertion must not appear in it.
    EXPECT_EQ(inhibitors(), (QStringList{QStringLiteral("sleep:idle|Orvel|Orvel - 30 dakika|block"),
                                         QStringLiteral("handle-lid-switch|Orvel|Orvel|block")}));
    EXPECT_EQ(inhibitions(), QStringList{QStringLiteral("Orvel - suresiz")});

    center.release(*system);
    center.release(*display);
    ASSERT_TRUE(waitUntil([&] { return openInhibitors() == 1 && inhibitions().isEmpty(); }));
    EXPECT_EQ(inhibitors(), QStringList{QStringLiteral("handle-lid-switch|Orvel|Orvel|block")});
    center.release(*lid);
    center.release(*lid); // a second release gives back nothing more
    EXPECT_TRUE(waitUntil([&] { return openInhibitors() == 0; }));
    // Two of the three assertions went to logind, so its total is 2, and the repeated release did
    // not ask for another one.
    EXPECT_EQ(handedOut(), 2);
}

// A failed create returns an empty result straight away and leaves nothing to release, so no
// waiting is needed before the count is checked.
TEST_F(PowerAssertionPeers, DiskIdleHasNoCounterpartAndFails) {
    LinuxPowerAssertionCenter center(systemBus.connection(), sessionBus.connection());
    EXPECT_FALSE(center.create(powerassertiontype::preventDiskIdle, QStringLiteral("Orvel")));
    // The type is matched by its value, and this plain text is not the value behind the constant
    // of the same name, so it is refused like an unknown type.
    EXPECT_FALSE(center.create(QStringLiteral("preventUserIdleSystemSleep"), QStringLiteral("x")));
    EXPECT_EQ(center.outstandingCount(), 0);
}

// No events are processed between create and release, so both releases come while the requests are
// still under way. The center has to remember them and give back what the late answers bring.
TEST_F(PowerAssertionPeers, ReleasedBeforeTheAnswerIsGivenBackWhenTheAnswerArrives) {
    LinuxPowerAssertionCenter center(systemBus.connection(), sessionBus.connection());
    const auto system =
        center.create(powerassertiontype::preventUserIdleSystemSleep, QStringLiteral("Orvel"));
    const auto display =
        center.create(powerassertiontype::preventUserIdleDisplaySleep, QStringLiteral("Orvel"));
    ASSERT_TRUE(system && display);
    center.release(*system);
    center.release(*display);
    ASSERT_TRUE(waitUntil([&] { return center.outstandingCount() == 0; }));
    // Releasing early does not withdraw the request: logind still handed out one inhibitor, and
    // the zero below shows that it was closed again.
    EXPECT_EQ(handedOut(), 1);
    EXPECT_EQ(openInhibitors(), 0);
    EXPECT_TRUE(inhibitions().isEmpty());
}

// The inner scope ends the center's life while it holds one inhibitor and one inhibition, without
// a call to release.
TEST_F(PowerAssertionPeers, DestroyingTheCenterGivesBackWhatIsHeld) {
    {
        LinuxPowerAssertionCenter center(systemBus.connection(), sessionBus.connection());
        ASSERT_TRUE(
            center.create(powerassertiontype::preventUserIdleSystemSleep, QStringLiteral("a")));
        ASSERT_TRUE(
            center.create(powerassertiontype::preventUserIdleDisplaySleep, QStringLiteral("b")));
        // Both must really be held before the scope ends; otherwise the zeros checked afterwards
        // could simply mean that nothing had been taken yet.
        ASSERT_TRUE(waitUntil([&] { return openInhibitors() == 1 && inhibitions().size() == 1; }));
    }
    EXPECT_TRUE(waitUntil([&] { return openInhibitors() == 0 && inhibitions().isEmpty(); }));
}

TEST_F(PowerAssertionPeers, ARefusedInhibitorHoldsNothingAndReleasesQuietly) {
    // The refusal has to be switched on before create sends its request.
    logind->control(QStringLiteral("logind"), QStringLiteral("SetRefusesInhibit"), {true});
    LinuxPowerAssertionCenter center(systemBus.connection(), sessionBus.connection());
    // Taken after the center exists, so that whatever its construction opened is part of the
    // baseline.
    const int descriptorsBefore = openDescriptorCount();
    const auto system =
        center.create(powerassertiontype::preventUserIdleSystemSleep, QStringLiteral("Orvel"));
    // Create still succeeds, because the refusal is not known at this point; the caller holds an
    // id with nothing behind it.
    ASSERT_TRUE(system);
    // The refusal arrives as an error answer; nothing is held, nothing leaks.
    ASSERT_TRUE(waitUntil([&] { return center.unansweredCount() == 0; }));
    // The id of a refused request must still be accepted here, and it is what brings the
    // outstanding count back to 0.
    center.release(*system);
    EXPECT_EQ(center.outstandingCount(), 0);
    EXPECT_EQ(openInhibitors(), 0);
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

// A QDBusConnection made from a name that was never connected is a disconnected one, so create can
// fail at once instead of waiting for an answer.
TEST_F(PowerAssertionPeers, WithoutABusNothingIsCreated) {
    LinuxPowerAssertionCenter center(QDBusConnection(QStringLiteral("orvel-no-such-bus")),
                                     QDBusConnection(QStringLiteral("orvel-no-such-bus")));
    EXPECT_FALSE(
        center.create(powerassertiontype::preventUserIdleSystemSleep, QStringLiteral("Orvel")));
    EXPECT_FALSE(
        center.create(powerassertiontype::preventUserIdleDisplaySleep, QStringLiteral("Orvel")));
}

// Which services can hold assertions is asked of the buses, each for its own service, without
// waiting; a bus that is not connected has none.
TEST_F(PowerAssertionPeers, FindsWhichServicesAreOnTheBuses) {
    using Display = LinuxPowerAssertionCenter::DisplayInhibitor;
    const QDBusConnection none(QStringLiteral("orvel-no-such-bus"));
    const struct {
        const char* name;
        QDBusConnection system;
        QDBusConnection session;
        Display display;
        std::pair<bool, bool> found; // logind, the display's inhibitor
    } cases[] = {
        {"both",
         systemBus.connection(),
         sessionBus.connection(),
         Display::screenSaver,
         {true, true}},
        // The session bus holds a screen saver but not GNOME's session manager.
        {"GNOME without its session manager",
         systemBus.connection(),
         sessionBus.connection(),
         Display::gnomeSessionManager,
         {true, false}},
        {"no logind on that bus",
         sessionBus.connection(),
         sessionBus.connection(),
         Display::screenSaver,
         {false, true}},
        {"no buses", none, none, Display::screenSaver, {false, false}},
    };
    // Each case builds its own center, so no answer can carry over from the case before; the trace
    // adds the case's name to a failure.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        LinuxPowerAssertionCenter center(each.system, each.session, each.display);
        // Stays empty until the callback runs, which keeps "not answered yet" apart from an answer
        // of false for both services.
        std::optional<std::pair<bool, bool>> found;
        int answers = 0;
        center.findServices([&](bool logind, bool display) {
            found = {logind, display};
            ++answers;
        });
        ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
        EXPECT_EQ(*found, each.found);
        // Gives a second, unwanted answer the chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, 1);
    }
}

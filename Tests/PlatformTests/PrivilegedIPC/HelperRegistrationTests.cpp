/*
 * Tests reading and enabling the helper's systemd unit, through SystemdHelperRegistration against
 * a test manager on a private bus and through the in-process fake. The fixture covers what belongs
 * to systemd alone: the mode strings, the order of calls and the kinds of error. The parameterised
 * contract then runs one table against both implementations, each built by a factory from a
 * starting state and a refusal flag. Calls to a registration go through stateOf and enable, which
 * run them off the interface thread.
 */
#include "Platform/PrivilegedIPC/HelperRegistration.h"
#include "Platform/PrivilegedIPC/SystemdHelperRegistration.h"

#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PrivateBus.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

using namespace orvel;
using ipc::HelperUnitState;
using ipc::RegistrationError;
using testsupport::PrivateBus;

namespace {

const QString unit = QStringLiteral("com.qelvoran.OrvelHelper.socket");

// Asked as the helper's client asks, off the interface thread.
std::expected<HelperUnitState, RegistrationError> stateOf(ipc::HelperRegistration& registration) {
    // Capturing by reference works because the helper hands back the call's result, so the call
    // has finished before this function returns.
    return testsupport::offInterfaceThread([&registration] { return registration.state(); });
}
std::expected<void, RegistrationError> enable(ipc::HelperRegistration& registration) {
    return testsupport::offInterfaceThread(
        [&registration] { return registration.enableAndStart(); });
}

// The registration of one systemd on the private system bus; the manager stands in for systemd
// and, for the calls that change the system, for polkit.
class SystemdRegistration : public ::testing::Test {
protected:
    // A new bus for each systemd: only one process can own its name on a bus.
    ipc::SystemdHelperRegistration start(const QString& mode) {
        // The pointer refers to services owned by the old bus, so it is cleared before that bus
        // goes.
        m_services = nullptr;
        // Assigning the new bus directly would construct it while the old one still lived; the
        // reset ends the old one first.
        m_bus.reset();
        m_bus = std::make_unique<PrivateBus>(PrivateBus::Role::system);
        m_services = &m_bus->startServices({mode});
        EXPECT_TRUE(m_services->isReady()) << mode.toStdString();
        // The registration uses the fixture's current bus, so it should not be used again after
        // another start().
        return ipc::SystemdHelperRegistration(m_bus->connection(), unit);
    }
    // Reads the manager's own record of the calls it received, in order. start() must have run,
    // since m_services is null until then.
    QStringList calls() const {
        return m_services->controlValue(QStringLiteral("systemd"), QStringLiteral("Calls"))
            .toStringList();
    }
    QVariant control(const char* method) const {
        return m_services->controlValue(QStringLiteral("systemd"), QString::fromLatin1(method),
                                        {unit});
    }

    std::unique_ptr<PrivateBus> m_bus;

private:
    // Borrowed from m_bus, and valid only as long as that bus lives.
    testsupport::TestServices* m_services = nullptr;
};

} // namespace

TEST_F(SystemdRegistration, TheUnitFilesStateIsRead) {
    // A bare "systemd" mode is expected to read as disabled, the state the enabling test below
    // starts from.
    const struct {
        const char* mode;
        HelperUnitState expected;
    } cases[] = {
        {"systemd=enabled", HelperUnitState::enabled},
        {"systemd", HelperUnitState::disabled},
        {"systemd=missing", HelperUnitState::missing},
    };
    for (const auto& testCase : cases) {
        auto registration = start(QString::fromLatin1(testCase.mode));
        EXPECT_EQ(stateOf(registration), testCase.expected) << testCase.mode;
    }
}

TEST_F(SystemdRegistration, EnablingAsksForAuthorisationThenEnablesReloadsAndStarts) {
    auto registration = start(QStringLiteral("systemd"));
    EXPECT_TRUE(enable(registration));
    // The exact list fixes the order as well as the set: the unit file is enabled, systemd
    // reloads, and only then is the unit started.
    EXPECT_EQ(calls(), (QStringList{"EnableUnitFiles", "Reload", "StartUnit"}));
    EXPECT_EQ(control("UnitFileState").toString(), QStringLiteral("enabled"));
    EXPECT_TRUE(control("IsStarted").toBool());
    EXPECT_EQ(stateOf(registration), HelperUnitState::enabled);
}

TEST_F(SystemdRegistration, TheAdministratorsRefusalIsToldApartFromOtherFailures) {
    auto denied = start(QStringLiteral("systemd=disabled,deny"));
    const auto refused = enable(denied);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, RegistrationError::Kind::denied);
    // This must be asked before the next start(), because control() talks to whichever bus is
    // current.
    EXPECT_FALSE(control("IsStarted").toBool());

    auto missing = start(QStringLiteral("systemd=missing"));
    const auto failed = enable(missing);
    ASSERT_FALSE(failed);
    // A missing unit must not be reported as a refusal, although both end without a value.
    EXPECT_EQ(failed.error().kind, RegistrationError::Kind::failed);
    EXPECT_FALSE(failed.error().description.isEmpty());
}

TEST(SystemdRegistrationWithoutSystemd, NoSystemdIsAFailure) {
    // No services are started here, so nothing on this bus answers for systemd.
    PrivateBus bus{PrivateBus::Role::system};
    ipc::SystemdHelperRegistration registration(bus.connection(), unit);
    const auto state = stateOf(registration);
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().kind, RegistrationError::Kind::failed);
}

namespace {

// One registration to run the same cases against: the in-process fake, or systemd's manager on a
// private system bus.
struct RegistrationUnderTest {
    // Declared before the registration so that it is destroyed after it, as members go in reverse
    // order. It stays null for the in-process fake, which needs no bus.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<ipc::HelperRegistration> registration;
};

using RegistrationFactory =
    std::function<RegistrationUnderTest(HelperUnitState initial, bool denies)>;

RegistrationUnderTest inProcess(HelperUnitState initial, bool denies) {
    auto fake = std::make_unique<ipc::InProcessHelperRegistration>();
    fake->setState(initial);
    if (denies) {
        fake->setEnableError(RegistrationError{RegistrationError::Kind::denied, "Access denied"});
    }
    return {nullptr, std::move(fake)};
}

RegistrationUnderTest overSystemd(HelperUnitState initial, bool denies) {
    auto bus = std::make_unique<PrivateBus>(PrivateBus::Role::system);
    // Whatever is neither enabled nor missing becomes "disabled"; with a refusal the finished mode
    // reads "systemd=disabled,deny".
    const char* state = initial == HelperUnitState::enabled   ? "enabled"
                        : initial == HelperUnitState::missing ? "missing"
                                                              : "disabled";
    QString mode = QStringLiteral("systemd=") + QLatin1String(state);
    if (denies) {
        mode += QStringLiteral(",deny");
    }
    EXPECT_TRUE(bus->startServices({mode}).isReady());
    auto registration = std::make_unique<ipc::SystemdHelperRegistration>(bus->connection(), unit);
    // Moving the pointer leaves the bus object where it is, so the connection taken from it above
    // still belongs to a living bus.
    return {std::move(bus), std::move(registration)};
}

class HelperRegistrationContract : public ::testing::TestWithParam<RegistrationFactory> {};

} // namespace

TEST_P(HelperRegistrationContract, EnablingMovesADisabledUnitToEnabledUnlessRefused) {
    // "already enabled" expects success too, so enabling twice is no error, and "refused" must
    // leave the unit disabled.
    const struct {
        const char* name;
        HelperUnitState initial;
        bool denies;
        bool enables;
        HelperUnitState after;
    } cases[] = {
        {"disabled", HelperUnitState::disabled, false, true, HelperUnitState::enabled},
        {"already enabled", HelperUnitState::enabled, false, true, HelperUnitState::enabled},
        {"refused", HelperUnitState::disabled, true, false, HelperUnitState::disabled},
    };
    for (const auto& testCase : cases) {
        // Every case gets a new subject, so an enabled unit from one row cannot leak into the
        // next.
        auto subject = GetParam()(testCase.initial, testCase.denies);
        // Confirms that the factory really produced the starting state; without it the "already
        // enabled" row could pass from a disabled unit.
        EXPECT_EQ(stateOf(*subject.registration), testCase.initial) << testCase.name;
        const auto enabled = enable(*subject.registration);
        EXPECT_EQ(enabled.has_value(), testCase.enables) << testCase.name;
        if (!enabled) {
            EXPECT_EQ(enabled.error().kind, RegistrationError::Kind::denied) << testCase.name;
        }
        EXPECT_EQ(stateOf(*subject.registration), testCase.after) << testCase.name;
    }
}

INSTANTIATE_TEST_SUITE_P(InProcess, HelperRegistrationContract, ::testing::Values(&inProcess));
INSTANTIATE_TEST_SUITE_P(Systemd, HelperRegistrationContract, ::testing::Values(&overSystemd));

/*
 * Tests the static LoginItem interface over a replaceable login service: how statuses map to
 * states, when enabling and disabling call the service, and what is logged when it refuses. The
 * fixture's tests put an in-process service in place and set its status or failure by hand, while
 * the last test clears it and watches an autostart file appear and vanish. The service is shared
 * static state, so it is set back to null after use.
 */
#include "OrvelUI/LoginItem.h"

#include "Platform/LoginItem/InProcessLoginService.h"
#include "Platform/LoginItem/LoginService.h"
#include "Platform/LoginItem/XdgAutostartLoginService.h"
#include "TestSupport/TestSupport.h"
#include "UITestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Hands a fresh in-process service to LoginItem before each test and keeps a plain pointer to it
// for setting statuses and reading call counts. LoginItem owns the object, so the pointer must not
// be used once TearDown has replaced the service.
class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto fake = std::make_unique<InProcessLoginService>();
        service = fake.get();
        LoginItem::setService(std::move(fake));
    }
    void TearDown() override { LoginItem::setService(nullptr); }

    InProcessLoginService* service = nullptr;
    // Captures the login item's logging category, so a test can also check that nothing was
    // logged.
    testsupport::LogCapture log{QStringLiteral("com.qelvoran.Orvel.loginitem")};
};

} // namespace

TEST_F(LoginItemTest, MapsTheServiceStatus) {
    const std::pair<LoginServiceStatus, LoginItem::State> cases[] = {
        {LoginServiceStatus::notRegistered, LoginItem::State::disabled},
        {LoginServiceStatus::enabled, LoginItem::State::enabled},
        {LoginServiceStatus::requiresApproval, LoginItem::State::requiresApproval},
        {LoginServiceStatus::notFound, LoginItem::State::unavailable},
    };
    for (const auto& [status, state] : cases) {
        service->currentStatus = status;
        EXPECT_EQ(LoginItem::state(), state);
    }
}

TEST_F(LoginItemTest, EnablingRegistersEvenWhenAlreadyEnabled) {
    service->currentStatus = LoginServiceStatus::enabled;
    EXPECT_EQ(LoginItem::setEnabled(true), LoginItem::State::enabled);
    EXPECT_EQ(service->registerCalls, 1);
    EXPECT_TRUE(log.entries().isEmpty());
}

// The call count adds up over the three starting states, so the final count of one belongs to the
// enabled case alone.
TEST_F(LoginItemTest, DisablingUnregistersOnlyAnEnabledItem) {
    service->currentStatus = LoginServiceStatus::requiresApproval;
    EXPECT_EQ(LoginItem::setEnabled(false), LoginItem::State::requiresApproval);
    EXPECT_EQ(service->unregisterCalls, 0) << "an item awaiting approval stays registered";

    service->currentStatus = LoginServiceStatus::notRegistered;
    EXPECT_EQ(LoginItem::setEnabled(false), LoginItem::State::disabled);
    EXPECT_EQ(service->unregisterCalls, 0);

    service->currentStatus = LoginServiceStatus::enabled;
    EXPECT_EQ(LoginItem::setEnabled(false), LoginItem::State::disabled);
    EXPECT_EQ(service->unregisterCalls, 1);
}

// With a failure set, the service's status stays as it was, and LoginItem reports that status
// instead of the requested one. A failed request adds one warning, so the enable and then the
// disable bring the count to two.
TEST_F(LoginItemTest, ARefusedRegistrationIsLoggedOnceAndShowsInTheState) {
    service->failure = LoginServiceError{QStringLiteral("izin yok")};
    service->currentStatus = LoginServiceStatus::requiresApproval;
    EXPECT_EQ(LoginItem::setEnabled(true), LoginItem::State::requiresApproval);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries().first().type, QtWarningMsg);
    EXPECT_EQ(log.messages().first(), QStringLiteral("başlangıç öğesi ayarlanamadı: izin yok"));

    service->currentStatus = LoginServiceStatus::enabled;
    EXPECT_EQ(LoginItem::setEnabled(false), LoginItem::State::enabled);
    EXPECT_EQ(log.entries().size(), 2);
}

TEST_F(LoginItemTest, OpeningTheSettingsPageLogsWhenThereIsNone) {
    LoginItem::openSystemSettings();
    EXPECT_TRUE(log.entries().isEmpty());
    // The first call had no failure set and logged nothing; now the failure's text ends the logged
    // message.
    service->failure = LoginServiceError{QStringLiteral("yok")};
    LoginItem::openSystemSettings();
    EXPECT_EQ(log.messages(),
              QStringList{QStringLiteral("başlangıç öğeleri ayarları açılamadı: yok")});
}

TEST(LoginItemOnLinux, TheAutostartEntryFollowsTheSetting) {
    testsupport::TemporaryHome home;
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.loginitem"));
    // With no service given, LoginItem uses the platform's own, which writes the autostart entry.
    // The temporary home is set up first, so the entry lands there and not in the user's
    // configuration.
    LoginItem::setService(nullptr);
    const QString entry =
        home.configHome() + QStringLiteral("/autostart/com.qelvoran.Orvel.desktop");

    EXPECT_EQ(LoginItem::state(), LoginItem::State::disabled);
    EXPECT_EQ(LoginItem::setEnabled(true), LoginItem::State::enabled);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_EQ(LoginItem::setEnabled(false), LoginItem::State::disabled);
    EXPECT_FALSE(QFile::exists(entry));

    LoginItem::openSystemSettings();
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(
        log.messages().first().startsWith(QStringLiteral("başlangıç öğeleri ayarları açılamadı")));
    // Drops the service while the temporary home still exists, so later tests do not inherit it.
    LoginItem::setService(nullptr);
}

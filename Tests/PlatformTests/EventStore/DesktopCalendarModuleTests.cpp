// The desktop calendar service's store as the application gets it: from its module, opened from
// the build tree when a calendar is first read, and not at all without the service or the module.

#include "DesktopCalendarService.h"

#include "Platform/EventStore/DesktopCalendarModule.h"

#include "TestSupport/PrivateBus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel::testing {

TEST(DesktopCalendarModule, TheModuleFromTheBuildTreeReadsTheServicesCalendars) {
    DesktopCalendarService service;
    if (!service.isRunning()) {
        GTEST_SKIP() << "evolution-data-server is not installed or did not start";
    }
    ASSERT_FALSE(service.addCalendar(QStringLiteral("İş")).isEmpty());
    EXPECT_TRUE(DesktopCalendarModule::isServiceOffered());
    const std::shared_ptr<EventStore> store = DesktopCalendarModule::open();
    ASSERT_NE(store, nullptr)
        << "the module is looked for in "
        << LoadableModule::searchFolders().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(store->authorizationStatus(), EventStoreAuthorization::fullAccess);
    QStringList titles;
    for (const EventStoreCalendar& calendar : store->calendars()) {
        EXPECT_TRUE(calendar.identifier.startsWith(QStringLiteral("eds:")));
        titles.append(calendar.title);
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("İş")))
        << titles.join(QLatin1Char(',')).toStdString();
}

TEST(DesktopCalendarModule, WithoutTheServiceOnTheBusTheModuleIsNotOpened) {
    // A session bus that starts nothing.
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const testsupport::EnvironmentGuard address("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    EXPECT_FALSE(DesktopCalendarModule::isServiceOffered());
    EXPECT_EQ(DesktopCalendarModule::open({QStringLiteral("/nonexistent")}), nullptr);
}

TEST(DesktopCalendarModule, AMissingModuleLeavesTheStoreEmptyAndWithoutError) {
    DesktopCalendarService service;
    if (!service.isRunning()) {
        GTEST_SKIP() << "evolution-data-server is not installed or did not start";
    }
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(DesktopCalendarModule::open({empty.path()}), nullptr);
}

} // namespace orvel::testing

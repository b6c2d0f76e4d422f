// Shapes particular exporters write, held by a real evolution-data-server as written and read
// from its store as the calendars folder reads them, by a viewer in each zone. A calendar's own
// X-WR-TIMEZONE does not come this way: the service keeps a calendar's components, and the
// store reads them in a calendar of its own making.

#include "CalendarFolderFixture.h"
#include "DesktopCalendarService.h"
#include "ExporterShapeFixtures.h"

#include "Platform/EventStore/EvolutionEventStore.h"

#include <gtest/gtest.h>

namespace orvel::testing {

namespace {

using namespace std::chrono_literals;

class EvolutionExporterShapesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!service.isRunning()) {
            GTEST_SKIP() << "evolution-data-server is not installed or did not start";
        }
    }

    static Date utc(const char* text) {
        QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        dateTime.setTimeZone(QTimeZone::utc());
        return Date::fromQDateTime(dateTime);
    }

    // Each case in a read-only calendar of its own, read by a viewer in each zone.
    void expectRead(const QList<zoneforms::Case>& cases) {
        QStringList calendars;
        for (qsizetype index = 0; index < cases.size(); ++index) {
            DesktopCalendarService::CalendarOptions options;
            options.writable = false;
            options.components = {cases[index].content};
            const QString id = service.addCalendar(QStringLiteral("Biçim %1").arg(index), options);
            ASSERT_FALSE(id.isEmpty()) << cases[index].name;
            calendars.append(id);
        }
        const auto store = std::make_unique<EvolutionEventStore>(EvolutionEventStore::Options{
            .callTimeout = 5000ms, .connectTimeout = 5000ms, .addressesFolder = {}});
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return store->calendars().size() >= cases.size(); }, 10'000));
        for (const char* viewer : zoneforms::kViewerZones) {
            const TimeZoneGuard zone(viewer);
            for (qsizetype index = 0; index < cases.size(); ++index) {
                const zoneforms::Case& item = cases[index];
                SCOPED_TRACE(std::string(item.name) + ", read in " + viewer);
                const auto result = store->events(utc(item.from), utc(item.to),
                                                  {QStringLiteral("eds:") + calendars[index]});
                EXPECT_FALSE(result.failure);
                const QStringList& expected =
                    item.expectedInBerlin && QByteArray(viewer) == "Europe/Berlin"
                        ? *item.expectedInBerlin
                        : item.expected;
                EXPECT_EQ(exported::lines(zoneforms::describe(result.events)),
                          exported::lines(expected));
                EXPECT_EQ(zoneforms::unmatchedProblems(result.problems, item.problems), "");
            }
        }
    }

    // The cases of `family` that the service holds whole.
    static QList<zoneforms::Case> heldByTheService(const QList<zoneforms::Case>& family) {
        QList<zoneforms::Case> held;
        for (const zoneforms::Case& item : family) {
            if (!shapes::namesACalendarZone(item)) {
                held.append(item);
            }
        }
        return held;
    }

    DesktopCalendarService service;
};

} // namespace

// One service for the three families: starting it costs seconds. (Two versions of one series
// are the folder's alone: the service gives the second copy of a UID a UID of its own.)
TEST_F(EvolutionExporterShapesTest, ReadAsInTheFolder) {
    QList<zoneforms::Case> cases = heldByTheService(shapes::seriesWrittenAsChanges());
    cases.append(heldByTheService(shapes::utcExclusionsOfFloatingSeries()));
    cases.append(heldByTheService(shapes::floatingChangesOfZonedSeries()));
    expectRead(cases);
}

} // namespace orvel::testing

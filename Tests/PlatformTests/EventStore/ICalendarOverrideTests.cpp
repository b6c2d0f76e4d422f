// Series with moved occurrences and events written more than once, read from the calendars
// folder in two zones: no meeting lost, shown twice or left on its old day, and what had to be
// left out named among the read's problems.

#include "CalendarFolderFixture.h"
#include "OverrideFixtures.h"

using namespace orvel;
using orvel::testing::CalendarFolderTest;
using orvel::testing::TimeZoneGuard;
namespace exported = orvel::testing::exported;
namespace overrides = orvel::testing::overrides;

namespace {

class OverrideReadingTest : public CalendarFolderTest {
protected:
    // Reads every case as the only file of the folder, once in each viewer zone.
    void expectRead(const QList<overrides::Case>& cases) {
        for (const char* zone : overrides::kViewerZones) {
            const TimeZoneGuard guard(zone);
            for (const overrides::Case& item : cases) {
                SCOPED_TRACE(std::string(item.name) + " in " + zone);
                write(QStringLiteral("exported.ics"), calendar(item.components));
                const auto result = query(item.from, item.to);
                EXPECT_EQ(exported::lines(exported::describe(result.events)),
                          exported::lines(item.expectedIn(zone)));
                const auto labelled = [](const QStringList& lines) {
                    QStringList problems;
                    for (const QString& problem : lines) {
                        problems.append(problem.arg(QStringLiteral("exported.ics")));
                    }
                    return exported::lines(problems);
                };
                const auto reported = exported::lines(result.problems);
                if (item.problemsWhenCutForTime &&
                    reported == labelled(*item.problemsWhenCutForTime)) {
                    continue;
                }
                EXPECT_EQ(reported, labelled(item.problems));
            }
        }
    }
};

} // namespace

TEST_F(OverrideReadingTest, AMoveThatNamesNoOccurrenceIsShownUnlessItsOccurrenceWasDeleted) {
    expectRead(overrides::movedOccurrences());
}

TEST_F(OverrideReadingTest, AMoveWhoseRecurrenceIDDoesNotReadIsLeftOutAloneAndNamed) {
    expectRead(overrides::unreadableMoves());
}

TEST_F(OverrideReadingTest, EventsNothingTellsApartShowTheLastWrittenAndNameTheOthers) {
    expectRead(overrides::sameVersions());
}

// Whether a series still has the occurrences its moves name is one look per series, so a long
// series moved every day keeps all its moves, and a series cut off says so once.
TEST_F(OverrideReadingTest, ManyMovesOfOneSeriesAreAllShownAndACutIsSaidOnce) {
    expectRead({overrides::dailySeriesMovedEveryDay("a daily series without end", "FREQ=DAILY"),
                overrides::dailySeriesMovedEveryDay("a daily series of 5,000 days",
                                                    "FREQ=DAILY;COUNT=5000"),
                overrides::cutOffSeriesWithMoves()});
}

#include "App/FontWarmUp.h"

#include "OrvelBase/ManualScheduler.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Runs the worker's next job on a thread of its own, then hands its result over.
void runNextJob(std::vector<std::function<void()>>& jobs, std::size_t index,
                ManualScheduler& scheduler) {
    ASSERT_GT(jobs.size(), index);
    std::thread worker(jobs[index]);
    worker.join();
    scheduler.runPosted();
}

} // namespace

// The database is built at once; the faces are laid out only once something waits for them, and
// after the database. What waits runs once its stage is done, in the order it asked, and only
// then; what asks afterwards runs at once. The work runs off the calling thread.
TEST(FontWarmUp, TheDatabaseComesFirstAndTheFacesOnlyWhenSomethingWaitsForThem) {
    ManualScheduler scheduler;
    std::vector<std::function<void()>> jobs;
    FontWarmUp warmUp(
        scheduler, [&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); },
        FontWarmUp::interfaceFonts());
    QStringList ran;
    warmUp.whenDatabaseReady([&ran] { ran.append(QStringLiteral("launch")); });
    scheduler.runPosted();
    ASSERT_EQ(jobs.size(), 1U) << "only the database is asked for at first";
    EXPECT_FALSE(warmUp.isDatabaseReady());
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the worker is done";

    runNextJob(jobs, 0, scheduler);
    EXPECT_TRUE(warmUp.isDatabaseReady());
    EXPECT_FALSE(warmUp.isReady());
    EXPECT_EQ(ran, QStringList{QStringLiteral("launch")});
    EXPECT_EQ(jobs.size(), 1U) << "no face is laid out while nothing waits for one";

    warmUp.whenReady([&ran] { ran.append(QStringLiteral("notch")); });
    warmUp.whenReady([&ran] { ran.append(QStringLiteral("settings")); });
    ASSERT_EQ(jobs.size(), 2U) << "the first wait asks for the faces, once";
    EXPECT_EQ(ran.size(), 1);

    runNextJob(jobs, 1, scheduler);
    EXPECT_TRUE(warmUp.isReady());
    ASSERT_TRUE(warmUp.elapsedMilliseconds().has_value());
    EXPECT_GE(*warmUp.elapsedMilliseconds(), 0);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("launch"), QStringLiteral("notch"),
                                QStringLiteral("settings")}));

    warmUp.whenReady([&ran] { ran.append(QStringLiteral("panel")); });
    warmUp.whenDatabaseReady([&ran] { ran.append(QStringLiteral("window")); });
    EXPECT_EQ(ran.size(), 5);
    EXPECT_EQ(jobs.size(), 2U);
}

// What waits for the faces before the database is built waits for both: the faces are asked
// for once the database is there. What is to happen before the database (narrowing the faces it
// takes in) happens in the database's own job, on the worker.
TEST(FontWarmUp, AWaitForTheFacesBeforeTheDatabaseIsBuiltWaitsForBoth) {
    ManualScheduler scheduler;
    std::vector<std::function<void()>> jobs;
    std::optional<std::thread::id> preparedOn;
    FontWarmUp warmUp(
        scheduler, [&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); },
        {QFont()}, FontWarmUp::sampleText(),
        [&preparedOn] { preparedOn = std::this_thread::get_id(); });
    bool ran = false;
    warmUp.whenReady([&ran] { ran = true; });
    EXPECT_EQ(jobs.size(), 1U);
    EXPECT_FALSE(preparedOn.has_value());

    runNextJob(jobs, 0, scheduler);
    ASSERT_TRUE(preparedOn.has_value());
    EXPECT_NE(*preparedOn, std::this_thread::get_id());
    EXPECT_FALSE(ran);
    ASSERT_EQ(jobs.size(), 2U);
    runNextJob(jobs, 1, scheduler);
    EXPECT_TRUE(ran);
}

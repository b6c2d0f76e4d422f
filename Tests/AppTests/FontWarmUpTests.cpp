#include "App/FontWarmUp.h"

#include "OrvelBase/ManualScheduler.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace orvel;

// What waits for the fonts runs once they are ready, in the order it asked, and only then; what
// asks afterwards runs at once. The fonts are laid out off the calling thread.
TEST(FontWarmUp, WhatWaitsForTheFontsRunsInOrderOnceTheWorkerIsDone) {
    ManualScheduler scheduler;
    std::vector<std::function<void()>> jobs;
    FontWarmUp warmUp(
        scheduler, [&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); },
        FontWarmUp::interfaceFonts());
    QStringList ran;
    warmUp.whenReady([&ran] { ran.append(QStringLiteral("panel")); });
    warmUp.whenReady([&ran] { ran.append(QStringLiteral("tray")); });
    scheduler.runPosted();
    EXPECT_FALSE(warmUp.isReady());
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the worker is done";

    ASSERT_EQ(jobs.size(), 1U);
    std::thread worker(jobs.front());
    worker.join();
    EXPECT_TRUE(ran.isEmpty()) << "the worker hands over through the scheduler";
    scheduler.runPosted();
    EXPECT_TRUE(warmUp.isReady());
    ASSERT_TRUE(warmUp.elapsedMilliseconds().has_value());
    EXPECT_GE(*warmUp.elapsedMilliseconds(), 0);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("panel"), QStringLiteral("tray")}));

    warmUp.whenReady([&ran] { ran.append(QStringLiteral("settings")); });
    EXPECT_EQ(ran.size(), 3);
}

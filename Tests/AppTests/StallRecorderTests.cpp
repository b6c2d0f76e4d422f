#include "App/StallRecorder.h"

#include "TestSupport/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace orvel;

namespace {

using Stall = StallRecorder::Stall;

Stall stallOf(double lateness) {
    return Stall{lateness, 0, {}};
}

} // namespace

TEST(StallRecorder, SummaryTakesPercentilesByNearestRankAndCountsTheLongStalls) {
    const struct {
        const char* name;
        std::vector<double> lateness;
        double p50, p99, max;
        qsizetype over16, over50;
    } cases[] = {
        {"no beat at all", {}, 0, 0, 0, 0, 0},
        {"one beat", {3}, 3, 3, 3, 0, 0},
        {"unordered", {9, 1, 5}, 5, 9, 9, 0, 0},
        // 100 beats: the 99th percentile is the 99th smallest, so one outlier does not move it.
        {"one outlier in a hundred",
         [] {
             std::vector<double> beats(99, 1.0);
             beats.push_back(400);
             return beats;
         }(),
         1, 1, 400, 1, 1},
        {"two outliers in a hundred",
         [] {
             std::vector<double> beats(98, 0.5);
             beats.push_back(20);
             beats.push_back(60);
             return beats;
         }(),
         0.5, 20, 60, 2, 1},
        {"exactly at the bounds is not over them", {16, 50}, 16, 50, 50, 1, 0},
    };
    for (const auto& testCase : cases) {
        const StallRecorder::Summary summary = StallRecorder::summarize(testCase.lateness, 1000);
        EXPECT_EQ(summary.count, qsizetype(testCase.lateness.size())) << testCase.name;
        EXPECT_DOUBLE_EQ(summary.p50, testCase.p50) << testCase.name;
        EXPECT_DOUBLE_EQ(summary.p99, testCase.p99) << testCase.name;
        EXPECT_DOUBLE_EQ(summary.max, testCase.max) << testCase.name;
        EXPECT_EQ(summary.over16, testCase.over16) << testCase.name;
        EXPECT_EQ(summary.over50, testCase.over50) << testCase.name;
    }
}

TEST(StallRecorder, KeepsOnlyTheLongestStallsLongestFirst) {
    QList<Stall> kept;
    for (const double lateness : {30.0, 90.0, 40.0, 120.0, 35.0, 90.0}) {
        StallRecorder::keepLongest(kept, stallOf(lateness), 3);
    }
    QList<double> lateness;
    for (const Stall& stall : kept) {
        lateness.append(stall.lateness);
    }
    EXPECT_EQ(lateness, (QList<double>{120, 90, 90}));
}

TEST(StallRecorder, ReportListsTheFiguresThenEachStallWithItsStacks) {
    StallRecorder::Summary summary = StallRecorder::summarize({1, 2, 80}, 2500);
    QList<Stall> longest{Stall{80, 1250, {{0x10, 0x20}, {0x30}}}};
    const QString text = StallRecorder::report(
        summary, longest, [](std::uintptr_t frame) { return QString::number(frame, 16); });
    EXPECT_TRUE(text.contains(QStringLiteral("count: 3\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("p99 ms: 80.00\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("max ms: 80.00\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("over 50 ms: 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("stall: 80.0 ms at 1.25 s\n"
                                             "  sample 1\n    10\n    20\n"
                                             "  sample 2\n    30\n")))
        << text.toStdString();
}

// A handler that blocks the event loop shows as one late beat, with the blocked thread's stack
// sampled while it blocks, and the report reaches its file.
TEST(StallRecorder, ABlockedEventLoopIsRecordedWithWhatWasRunning) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stalls.txt"));
    StallRecorder recorder(path);
    QTimer::singleShot(30, [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
    // On a busy machine the loop may also run late on its own, and the watchdog may then get no
    // turn to sample: wait for the blocked beat, long enough that the watchdog samples it even
    // when the machine is loaded, which is then the longest.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return !recorder.longestStalls().isEmpty() &&
                   recorder.longestStalls().first().lateness >= 300;
        },
        10'000));
    const Stall& stall = recorder.longestStalls().first();
    EXPECT_GE(stall.lateness, 300);
    EXPECT_FALSE(stall.stacks.empty());
    EXPECT_GE(recorder.summary().max, 300);

    recorder.finish();
    QFile report(path);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("beat: 10 ms\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nstall: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("  sample 1\n")));
}

/*
 * Checks that fonts are readied in order on later scheduler turns, once per warm-up object, and
 * that a waiting callback runs when the last font is done. A manual scheduler stands in for the
 * event loop, so nothing happens until a test calls advance. The callback given to the warm-up
 * records font sizes, which serve as the log that the tests compare.
 */
#include "OrvelDesign/FontEngineWarmUp.h"
#include "OrvelDesign/Typography.h"

#include "OrvelBase/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;

namespace {

// Member order matters: the warm-up uses the scheduler and its callback writes to sizes, so both
// are built before it and destroyed after it. The callback captures this, so an instance must stay
// where it was created.
struct Recorded {
    ManualScheduler scheduler;
    QList<double> sizes;
    std::unique_ptr<FontEngineWarmUp> warmUp = std::make_unique<FontEngineWarmUp>(
        scheduler, [this](const QFont& font) { sizes.append(ovFontSize(font)); });
};

QList<QFont> fontsOfSizes(std::initializer_list<double> sizes) {
    QList<QFont> fonts;
    for (const double size : sizes) {
        fonts.append(ovSystemFont(size));
    }
    return fonts;
}

} // namespace

TEST(FontEngineWarmUp, ReadiesEachFontOnceInOrderOnLaterTurns) {
    Recorded recorded;
    recorded.warmUp->start(fontsOfSizes({11, 12, 13}));
    EXPECT_TRUE(recorded.sizes.isEmpty()) << "nothing is readied inside the caller's turn";
    EXPECT_TRUE(recorded.warmUp->hasStarted());
    EXPECT_FALSE(recorded.warmUp->isDone());

    // The second start comes while the first list is still waiting; size 30 must neither replace
    // that list nor join it.
    recorded.warmUp->start(fontsOfSizes({30}));
    recorded.scheduler.advance(1);
    EXPECT_EQ(recorded.sizes, (QList<double>{11, 12, 13})) << "a second start changes nothing";
    EXPECT_TRUE(recorded.warmUp->isDone());

    recorded.warmUp->start(fontsOfSizes({30}));
    recorded.scheduler.advance(1);
    EXPECT_EQ(recorded.sizes.size(), 3) << "not even once the first has finished";
}

TEST(FontEngineWarmUp, EndsWithItsOwner) {
    Recorded recorded;
    recorded.warmUp->start(fontsOfSizes({11, 12}));
    // Destroying the warm-up must cancel its scheduled work, since a turn that still ran would
    // reach a dead object.
    recorded.warmUp.reset();
    recorded.scheduler.advance(1);
    EXPECT_TRUE(recorded.sizes.isEmpty());
    EXPECT_EQ(recorded.scheduler.pendingCount(), 0U);
}

TEST(FontEngineWarmUp, AnEmptyListIsDoneAtOnce) {
    Recorded recorded;
    // With no fonts there is no last one to trigger completion, so the empty list needs to reach
    // the done state by itself.
    recorded.warmUp->start({});
    recorded.scheduler.advance(1);
    EXPECT_TRUE(recorded.warmUp->isDone());
    EXPECT_TRUE(recorded.sizes.isEmpty());
}

// What waits on the fonts runs in the turn that readies the last of them, or at once when they
// are ready; a later wish replaces one still waiting.
TEST(FontEngineWarmUp, WhatWaitsOnTheFontsRunsOnceTheLastIsReadied) {
    Recorded recorded;
    QStringList ran;
    const auto waiting = [&](const char* name) {
        return [&ran, name] { ran.append(QString::fromLatin1(name)); };
    };
    recorded.warmUp->whenDone(waiting("before start, replaced"));
    recorded.warmUp->start(fontsOfSizes({11, 12}));
    // The text is built when the callback runs, so the count of 2 proves that both fonts were
    // recorded before it.
    recorded.warmUp->whenDone([&] {
        ran.append(QStringLiteral("after start, with %1 fonts").arg(recorded.sizes.size()));
    });
    EXPECT_TRUE(ran.isEmpty());
    recorded.scheduler.advance(1);
    EXPECT_EQ(ran, QStringList{QStringLiteral("after start, with 2 fonts")});

    // Nothing is left to wait for, so the callback runs inside whenDone, before the scheduler
    // moves.
    recorded.warmUp->whenDone(waiting("once done"));
    EXPECT_EQ(ran.size(), 2) << "at once";
    EXPECT_EQ(ran.back(), QStringLiteral("once done"));
    recorded.scheduler.advance(1);
    EXPECT_EQ(ran.size(), 2) << "and only once";
}

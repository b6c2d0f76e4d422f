#include "OrvelDesign/FontEngineWarmUp.h"
#include "OrvelDesign/Typography.h"

#include "OrvelBase/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;

namespace {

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
    recorded.warmUp.reset();
    recorded.scheduler.advance(1);
    EXPECT_TRUE(recorded.sizes.isEmpty());
    EXPECT_EQ(recorded.scheduler.pendingCount(), 0U);
}

TEST(FontEngineWarmUp, AnEmptyListIsDoneAtOnce) {
    Recorded recorded;
    recorded.warmUp->start({});
    recorded.scheduler.advance(1);
    EXPECT_TRUE(recorded.warmUp->isDone());
    EXPECT_TRUE(recorded.sizes.isEmpty());
}

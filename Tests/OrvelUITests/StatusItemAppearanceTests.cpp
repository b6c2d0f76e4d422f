#include "OrvelUI/StatusItemAppearance.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST(StatusItemAppearance, IconsComeInEveryTraySizeAndAreNeverBlank) {
    for (const QString& symbol :
         {QStringLiteral("circle"), QStringLiteral("circle.fill"), QStringLiteral("record.circle"),
          QStringLiteral("exclamationmark.triangle")}) {
        SCOPED_TRACE(symbol.toStdString());
        const QList<QImage> icons = statusItemIconImages(symbol);
        ASSERT_EQ(icons.size(), qsizetype(std::size(statusItemIconSizes)));
        for (qsizetype i = 0; i < icons.size(); ++i) {
            EXPECT_EQ(icons[i].size(), QSize(statusItemIconSizes[i], statusItemIconSizes[i]));
            EXPECT_GT(opaquePixels(icons[i]), 0);
        }
    }
    // The countdown goes into the icon as well.
    const auto plain = statusItemIconImages(QStringLiteral("circle"));
    const auto counted = statusItemIconImages(QStringLiteral("circle"), QStringLiteral("12dk"));
    EXPECT_NE(plain.last(), counted.last());
    EXPECT_GT(opaquePixels(counted.last()), 0);
}

// The icons are filled on a thread of the global pool; asked for from that pool's only thread,
// they must be drawn in place rather than queued behind the job that waits for them.
TEST(StatusItemAppearance, IconsDrawnFromAPoolThreadMatchAndDoNotWaitForThemselves) {
    const QList<QImage> expected =
        statusItemIconImages(QStringLiteral("circle"), QStringLiteral("12dk"));
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threadsBefore = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QList<QImage> fromPool;
    QSemaphore done;
    pool->start([&] {
        fromPool = statusItemIconImages(QStringLiteral("circle"), QStringLiteral("12dk"));
        done.release();
    });
    const bool finished = done.tryAcquire(1, 30'000);
    pool->setMaxThreadCount(threadsBefore);
    ASSERT_TRUE(finished) << "drawing from the pool's own thread waited for itself";
    EXPECT_EQ(fromPool, expected);
}

TEST(StatusItemAppearance, IconCountdownIsTheLeadingPartOfTheRemainingTime) {
    const StatusBarStyle style = StatusBarStyle::defaultValue();
    struct Case {
        CountdownState state;
        QString expected;
    };
    const Case cases[] = {
        {CountdownState::idle(), QString()},
        {CountdownState::upcoming(1800), QStringLiteral("30dk")},
        {CountdownState::upcoming(3720), QStringLiteral("1sa")},
        {CountdownState::imminent(42), QStringLiteral("42sn")},
        {CountdownState::inProgress(600), QStringLiteral("10dk")},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(statusItemIconCountdown(testCase.state, style), testCase.expected);
    }
    StatusBarStyle hidden = style;
    hidden.showsCountdown = false;
    EXPECT_EQ(statusItemIconCountdown(CountdownState::upcoming(1800), hidden), QString());
}

TEST(StatusItemAppearance, TextBecomesLabelToolTipAndAccessibleName) {
    const StatusBarPresentation presentation{QStringLiteral("Planlama · 5dk"),
                                             QStringLiteral("circle.fill"), true, false};
    const auto withLabel = statusItemAppearance(presentation, QStringLiteral("5dk"), true);
    EXPECT_EQ(withLabel.label, QStringLiteral("Planlama · 5dk"));
    EXPECT_EQ(withLabel.title, QStringLiteral("Orvel, Planlama · 5dk"));
    EXPECT_EQ(withLabel.toolTipText, QStringLiteral("Planlama · 5dk"));
    EXPECT_EQ(withLabel.icon, statusItemIconImages(QStringLiteral("circle.fill")))
        << "a tray that shows the label gets the plain symbol";
    const auto withoutLabel = statusItemAppearance(presentation, QStringLiteral("5dk"), false);
    EXPECT_EQ(withoutLabel.icon,
              statusItemIconImages(QStringLiteral("circle.fill"), QStringLiteral("5dk")));

    const auto empty = statusItemAppearance(
        StatusBarPresentation{QString(), QStringLiteral("circle"), false, false}, QString(), true);
    EXPECT_EQ(empty.title, QStringLiteral("Orvel, yaklaşan toplantı yok"));
    EXPECT_EQ(empty.label, QString());
}

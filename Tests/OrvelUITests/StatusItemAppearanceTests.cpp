#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/BackgroundThreads.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelUI/StatusItemAppearance.h"
#include "Platform/StatusItem/StatusNotifierItem.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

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

// Qt splits a large image conversion across its global pool and makes the caller wait for the
// pieces; the interface thread converts images when it paints. Jobs of ours that block, every
// thread of the background pool at once, must not leave those pieces waiting.
TEST(StatusItemAppearance, BlockedBackgroundJobsLeaveQtsOwnPoolFree) {
    const int threads = backgroundThreads().maxThreadCount();
    std::mutex mutex;
    std::condition_variable changed;
    int blocked = 0;
    bool released = false;
    for (int job = 0; job < threads; ++job) {
        backgroundPool()([&] {
            std::unique_lock lock(mutex);
            ++blocked;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        });
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return blocked == threads; }));
    }
    std::atomic<bool> converted = false;
    std::thread painter([&] {
        QImage large(2048, 2048, QImage::Format_ARGB32);
        large.fill(Qt::red);
        converted = !large.convertToFormat(QImage::Format_RGB888).isNull();
    });
    const bool inTime = testsupport::waitUntil([&] { return converted.load(); }, 20'000);
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    painter.join();
    backgroundThreads().waitForDone();
    EXPECT_TRUE(inTime) << "the conversion waited for the application's blocked jobs";
}

// The application's icons are drawn on a thread of the global pool; drawn on that pool's only
// thread, the fills must run in place rather than queue behind the job that waits for them.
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

namespace {

// Holds the jobs it is given until the test runs them.
struct HeldJobs {
    std::deque<std::function<void()>> jobs;
    BackgroundExecutor executor() {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void runAll() {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
};

BackgroundExecutor inPlace() {
    return [](std::function<void()> job) { job(); };
}

} // namespace

// While a meeting is counted the presentation changes every minute, mostly in its text; drawing
// the icon costs a pool thread's time, so it is drawn only when it changes.
TEST(StatusItemAppearance, TheIconIsDrawnAgainOnlyWhenItsSymbolOrCountdownChanges) {
    struct Step {
        const char* text;
        const char* symbol;
        const char* countdown;
        bool trayDrawsLabel;
        int drawings;
    };
    const Step steps[] = {
        {"Planlama · 5dk", "circle.fill", "5dk", true, 1},
        {"Planlama · 4dk", "circle.fill", "4dk", true, 1}, // the label carries the countdown
        {"Planlama · 3dk", "circle.fill", "3dk", true, 1},
        {"Planlama · 3dk", "circle.fill", "3dk", false, 2}, // now drawn into the icon
        {"Planlama · 2dk", "circle.fill", "2dk", false, 3},
        {"Planlama · 2dk", "circle.fill", "2dk", false, 3},
        {"Planlama", "circle", "2dk", false, 4},
        {"", "circle", "", true, 5},
    };
    ManualScheduler scheduler;
    int announced = 0;
    StatusItemIcons icons(
        scheduler, [&] { ++announced; }, inPlace());
    for (const Step& step : steps) {
        const StatusBarPresentation presentation{QString::fromUtf8(step.text),
                                                 QString::fromUtf8(step.symbol), false, false};
        const QString countdown = QString::fromUtf8(step.countdown);
        (void)statusItemAppearance(presentation, countdown, step.trayDrawsLabel, &icons);
        scheduler.runPosted();
        EXPECT_EQ(icons.drawings(), step.drawings) << step.text;
        EXPECT_EQ(announced, step.drawings) << step.text;
        const StatusItemAppearance appearance =
            statusItemAppearance(presentation, countdown, step.trayDrawsLabel, &icons);
        EXPECT_EQ(appearance.icon,
                  statusItemAppearance(presentation, countdown, step.trayDrawsLabel).icon)
            << step.text;
        EXPECT_EQ(appearance.label, QString::fromUtf8(step.text));
    }
}

// Until new images arrive the previous ones stay; of several asked for meanwhile only the last
// arrives, and none once the owner has gone.
TEST(StatusItemAppearance, OnlyTheIconLastAskedForArrivesAndNoneAfterTheOwnerIsGone) {
    const QString circle = QStringLiteral("circle");
    const QString fill = QStringLiteral("circle.fill");
    ManualScheduler scheduler;
    HeldJobs held;
    int announced = 0;
    auto icons = std::make_unique<StatusItemIcons>(
        scheduler, [&] { ++announced; }, held.executor());
    EXPECT_TRUE(icons->images(circle, {}).isEmpty()) << "nothing drawn yet";
    EXPECT_TRUE(icons->images(circle, {}).isEmpty());
    EXPECT_EQ(held.jobs.size(), 1u) << "asking again for what is being drawn starts nothing";
    held.runAll();
    scheduler.runPosted();
    EXPECT_EQ(announced, 1);
    const QList<QImage> plain = statusItemIconImages(circle);
    EXPECT_EQ(icons->images(circle, {}), plain);

    // Two changes while the pool is busy: the older drawing is dropped.
    EXPECT_EQ(icons->images(circle, QStringLiteral("5dk")), plain) << "the old icon meanwhile";
    EXPECT_EQ(icons->images(fill, QStringLiteral("5dk")), plain);
    held.runAll();
    scheduler.runPosted();
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(icons->images(fill, QStringLiteral("5dk")),
              statusItemIconImages(fill, QStringLiteral("5dk")));

    // Back to the icon already drawn before the other arrived: the other never shows.
    (void)icons->images(fill, {});
    const QList<QImage> counted = icons->images(fill, QStringLiteral("5dk"));
    held.runAll();
    scheduler.runPosted();
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(icons->images(fill, QStringLiteral("5dk")), counted);

    // The owner goes while its icon is drawn: nothing is announced to it afterwards.
    (void)icons->images(circle, {});
    icons.reset();
    held.runAll();
    scheduler.runPosted();
    EXPECT_EQ(announced, 2);
}

// Laid out in a later turn, a change starts no drawing until that turn: the caller's label goes
// out first. Only the last icon asked for before the turn is drawn, and a turn that comes after
// the owner has gone does nothing.
TEST(StatusItemAppearance, IconsLaidOutInALaterTurnDrawOnlyTheLastAskedFor) {
    const QString circle = QStringLiteral("circle");
    const QString fill = QStringLiteral("circle.fill");
    ManualScheduler scheduler;
    HeldJobs held;
    int announced = 0;
    auto icons = std::make_unique<StatusItemIcons>(
        scheduler, [&] { ++announced; }, held.executor(), StatusItemIcons::Layout::nextTurn);
    EXPECT_TRUE(icons->images(circle, {}).isEmpty());
    EXPECT_TRUE(icons->images(fill, QStringLiteral("5dk")).isEmpty());
    EXPECT_TRUE(held.jobs.empty()) << "nothing is laid out or drawn in the asking turn";
    scheduler.advance(0);
    EXPECT_EQ(held.jobs.size(), 1u) << "one drawing, of the icon last asked for";
    held.runAll();
    scheduler.runPosted();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(icons->images(fill, QStringLiteral("5dk")),
              statusItemIconImages(fill, QStringLiteral("5dk")));

    // Back to the drawn icon before the turn: the other is never drawn.
    (void)icons->images(circle, {});
    (void)icons->images(fill, QStringLiteral("5dk"));
    scheduler.advance(0);
    EXPECT_TRUE(held.jobs.empty());

    // The owner goes before its turn: the turn does nothing.
    (void)icons->images(circle, {});
    icons.reset();
    scheduler.advance(0);
    EXPECT_TRUE(held.jobs.empty());
    EXPECT_EQ(announced, 1);
}

// Asking for the icon never waits for the global thread pool, which the application's
// background jobs share: on a machine with few cores those may hold every thread of it. The
// icon arrives once a thread is free again.
TEST(StatusItemAppearance, AskingForTheIconDoesNotWaitForABusyPool) {
    const QString symbol = QStringLiteral("circle.fill");
    const QString countdown = QStringLiteral("12dk");
    const QList<QImage> expected = statusItemIconImages(symbol, countdown);

    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore started;
    QSemaphore gate;
    QSemaphore ended;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            started.release();
            gate.acquire();
            ended.release();
        });
    }
    // The holding jobs use the semaphores above: however the test ends, they are let go and have
    // ended before those go. (Left waking, one of them waited on a semaphore already gone, and
    // the application's end waited for it for ever.)
    bool opened = false;
    const auto openGate = [&] {
        if (!std::exchange(opened, true)) {
            gate.release(threads);
        }
    };
    const auto letGo = qScopeGuard([&] {
        openGate();
        ended.acquire(threads);
    });
    ASSERT_TRUE(started.tryAcquire(threads, 30'000));

    ManualScheduler scheduler;
    int announced = 0;
    StatusItemIcons icons(scheduler, [&] { ++announced; });
    // Asked on a thread of its own, so that a call that waits fails the test instead of hanging.
    std::promise<QList<QImage>> answer;
    std::future<QList<QImage>> answered = answer.get_future();
    std::thread asker([&] { answer.set_value(icons.images(symbol, countdown)); });
    const bool returned = answered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    openGate();
    asker.join();
    ASSERT_TRUE(returned) << "asking for the icon waited for the busy pool";
    EXPECT_TRUE(answered.get().isEmpty()) << "nothing could be drawn yet";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (announced == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        scheduler.runPosted();
    }
    ASSERT_EQ(announced, 1) << "the icon never arrived";
    EXPECT_EQ(icons.images(symbol, countdown), expected);
}

TEST(StatusItemAppearance, OnlyHostsKnownToDrawTheLabelAreTrustedWithIt) {
    for (const char* program : {"gnome-shell", "ayatana-indicator-application-service",
                                "indicator-application-service", "unity-panel-service"}) {
        EXPECT_TRUE(StatusNotifierItem::hostDrawsLabel(QString::fromLatin1(program))) << program;
    }
    for (const char* program : {"kded6", "kded5", "plasmashell", "waybar", "snixembed",
                                "xfce4-panel", "OrvelTestServices", ""}) {
        EXPECT_FALSE(StatusNotifierItem::hostDrawsLabel(QString::fromLatin1(program))) << program;
    }
}

namespace {

// The image at `size` of the icon set.
QImage atSize(const QList<QImage>& icons, int size) {
    for (const QImage& icon : icons) {
        if (icon.width() == size) {
            return icon;
        }
    }
    return {};
}

// Rows (top, bottom) holding light, opaque ink: the glyph colour of the digits and symbols.
std::pair<int, int> lightInkRows(const QImage& image, int fromRow = 0) {
    int top = -1;
    int bottom = -1;
    for (int y = fromRow; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && pixel.lightness() > 170) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    return {top, bottom};
}

} // namespace

// Pictures of the small tray icons for a person to look at, with the texts a tray without a
// label shows; each is checked for tall light digits on a solid badge.
TEST(StatusItemAppearance, SmallIconsCarryALegibleCountdown) {
    const QDir folder(QCoreApplication::applicationDirPath());
    for (const QString& text :
         {QStringLiteral("3dk"), QStringLiteral("12dk"), QStringLiteral("45dk"),
          QStringLiteral("3sa"), QStringLiteral("2g")}) {
        const QList<QImage> icons = statusItemIconImages(QStringLiteral("circle"), text);
        for (const int size : {16, 22, 24}) {
            const QImage icon = atSize(icons, size);
            ASSERT_FALSE(icon.isNull());
            const QString name = QStringLiteral("tray-%1-%2.png").arg(text).arg(size);
            const QString path = folder.filePath(name);
            const QString partial =
                path + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
            EXPECT_TRUE(icon.scaled(size * 8, size * 8).save(partial));
            QFile::remove(path);
            QFile::rename(partial, path);
            // The number stands at least half as tall as the icon, the unit under it.
            const auto [top, bottom] = lightInkRows(icon);
            ASSERT_GE(top, 0) << name.toStdString();
            EXPECT_GE(bottom - top + 1, size * 0.75) << name.toStdString();
            const auto [numberTop, numberBottom] =
                lightInkRows(icon.copy(0, 0, size, size / 2 + 1));
            EXPECT_GE(numberBottom - numberTop + 1, size * 0.4) << name.toStdString();
            EXPECT_EQ(qAlpha(icon.pixel(size / 2, size - 2)), 255) << "a solid badge, no halo";
        }
    }
}

// At tray sizes the warning triangle keeps its "!" apart from its body: down the middle
// column there is dark or clear ink between light parts of the triangle.
TEST(StatusItemAppearance, TheSmallWarningTriangleKeepsItsMarkApart) {
    const QList<QImage> icons = statusItemIconImages(QStringLiteral("exclamationmark.triangle"));
    for (const int size : {16, 22, 24}) {
        const QImage icon = atSize(icons, size);
        const int middle = size / 2;
        bool seenLight = false;
        bool seenGapAfterLight = false;
        bool lightAfterGap = false;
        for (int y = 0; y < size; ++y) {
            bool light = false;
            for (int x = middle - 1; x <= middle; ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                light = light || (pixel.alpha() > 200 && pixel.lightness() > 170);
            }
            if (light && seenGapAfterLight) {
                lightAfterGap = true;
            }
            if (!light && seenLight) {
                seenGapAfterLight = true;
            }
            seenLight = seenLight || light;
        }
        // The body is light all around the mark, so the column either shows the mark's dark
        // cut-out between light body, or the mark is not light along the whole column.
        int lightRows = 0;
        for (int y = 0; y < size; ++y) {
            const QColor pixel = icon.pixelColor(middle, y);
            lightRows += pixel.alpha() > 200 && pixel.lightness() > 170 ? 1 : 0;
        }
        EXPECT_TRUE(lightAfterGap || lightRows < size / 3) << size;
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("tray-warning-%1.png").arg(size));
        const QString partial =
            path + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
        icon.scaled(size * 8, size * 8).save(partial);
        QFile::remove(path);
        QFile::rename(partial, path);
    }
}

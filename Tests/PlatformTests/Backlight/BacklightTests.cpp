/*
 * Holds two backlight implementations to the same expectations: one that reads sysfs files and one
 * that keeps its levels in memory. The test parameter picks the implementation, and `set` hides
 * how each is changed, by writing files in the fake tree or by calling the fake directly. The last
 * test covers the in-memory one alone and its record of the threads that read it.
 */
#include "Platform/Backlight/InProcessBacklight.h"
#include "Platform/Backlight/SysfsBacklight.h"
#include "TestSupport/FakeSystemTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace orvel;

namespace {

// One set of cases for the seam: the kernel's files in a fixture tree, and the in-memory fake.
// `set` changes a kind's level the way the desktop would (none: the machine has no such light).
class BacklightContract : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (QLatin1String(GetParam()) == QLatin1String("Sysfs")) {
            // Nothing has been written under this path yet, and the first checks expect that to
            // read as no light.
            backlight =
                std::make_shared<SysfsBacklight>(tree.filePath(QStringLiteral("sys/class")));
            set = [this](BacklightKind kind, std::optional<double> level) {
                const QString folder = kind == BacklightKind::screen
                                           ? QStringLiteral("sys/class/backlight/acpi_video0")
                                           : QStringLiteral("sys/class/leds/tpacpi::kbd_backlight");
                // Taking away the brightness alone must be enough to make the light disappear; the
                // maximum stays behind.
                if (!level) {
                    tree.remove(folder + QStringLiteral("/brightness"));
                    return;
                }
                // With a maximum of 200 the levels used here fall on whole numbers, 0.25 on 50 and
                // 0.75 on 150, so they come back exact and can be compared for equality.
                tree.write(folder + QStringLiteral("/max_brightness"), "200\n");
                tree.write(folder + QStringLiteral("/brightness"),
                           QByteArray::number(qRound(*level * 200)) + '\n');
            };
        } else {
            auto fake = std::make_shared<InProcessBacklight>();
            backlight = fake;
            // The lambda holds its own shared pointer, so the fake lives as long as either `set`
            // or `backlight` does.
            set = [fake](BacklightKind kind, std::optional<double> level) {
                fake->setLevel(kind, level);
            };
        }
    }

    testsupport::FakeSystemTree tree;
    std::shared_ptr<Backlight> backlight;
    std::function<void(BacklightKind, std::optional<double>)> set;
};

} // namespace

TEST_P(BacklightContract, EachKindReadsItsOwnLevelAnewOnEveryCall) {
    EXPECT_EQ(backlight->level(BacklightKind::screen), std::nullopt) << "no light at all";
    EXPECT_EQ(backlight->level(BacklightKind::keyboard), std::nullopt);

    struct Step {
        const char* what;
        std::optional<double> screen;
        std::optional<double> keyboard;
    };
    // A level remembered from an earlier read would show up as wrong in the next step. The last
    // step also sets 0.0, a real level that must not be confused with no light.
    const Step steps[] = {
        {"both lights", 0.5, 0.25},
        {"the screen changed, the keyboard not", 0.75, 0.25},
        {"the keyboard's light went away", 0.75, std::nullopt},
        {"fully dark screen", 0.0, 1.0},
    };
    for (const Step& step : steps) {
        set(BacklightKind::screen, step.screen);
        set(BacklightKind::keyboard, step.keyboard);
        EXPECT_EQ(backlight->level(BacklightKind::screen), step.screen) << step.what;
        EXPECT_EQ(backlight->level(BacklightKind::keyboard), step.keyboard) << step.what;
    }
}

// The parameter becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(, BacklightContract, ::testing::Values("Sysfs", "InProcess"),
                         [](const auto& info) { return std::string(info.param); });

TEST(InProcessBacklight, RecordsTheThreadOfEveryRead) {
    InProcessBacklight backlight;
    backlight.setLevel(BacklightKind::screen, 0.3);
    // Joined before the next read, so the worker's read is certain to be the first one recorded.
    std::thread([&] { EXPECT_EQ(backlight.level(BacklightKind::screen), 0.3); }).join();
    EXPECT_EQ(backlight.level(BacklightKind::keyboard), std::nullopt);
    // The keyboard read found no light and still counts.
    ASSERT_EQ(backlight.readCount(), 2);
    EXPECT_NE(backlight.readThreads().at(0), std::this_thread::get_id());
    EXPECT_EQ(backlight.readThreads().at(1), std::this_thread::get_id());
}

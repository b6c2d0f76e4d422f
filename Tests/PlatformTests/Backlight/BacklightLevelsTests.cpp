/*
 * Checks how light levels are read from a tree laid out like /sys/class: which devices are listed,
 * which one decides the level, and how brightness and maximum become a number from 0 to 1. The
 * fixture writes the small files that the kernel would offer. readBacklightDevices() lists the
 * devices of a kind found there, and readBacklightLevel() gives the level of the preferred one, or
 * nullopt when there is none.
 */
#include "Platform/Backlight/BacklightLevels.h"
#include "TestSupport/FakeSystemTree.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A /sys/class of the test's own.
class BacklightTree : public ::testing::Test {
protected:
    void write(const QString& relativePath, const QByteArray& contents) {
        root.write(relativePath, contents);
    }

    // Values get the trailing newline that sysfs files have, so an empty brightness becomes a file
    // with only a newline. Without a type no type file is written.
    void device(const QString& folder, const QByteArray& brightness, const QByteArray& maximum,
                const QByteArray& type = {}) {
        write(folder + QStringLiteral("/brightness"), brightness + '\n');
        write(folder + QStringLiteral("/max_brightness"), maximum + '\n');
        if (!type.isEmpty()) {
            write(folder + QStringLiteral("/type"), type + '\n');
        }
    }

    testsupport::FakeSystemTree root;
};

} // namespace

TEST_F(BacklightTree, TheFirmwareControlWinsOverPlatformAndRawOnes) {
    // The levels 5/10 = 0.5, 300/1200 = 0.25 and 7/100 = 0.07 all differ, so the level read tells
    // which device was chosen.
    device(QStringLiteral("backlight/acpi_video0"), "5", "10", "firmware");
    device(QStringLiteral("backlight/intel_backlight"), "300", "1200", "raw");
    device(QStringLiteral("backlight/nv_backlight"), "7", "100", "platform");

    const auto devices = readBacklightDevices(root.path(), BacklightKind::screen);
    ASSERT_EQ(devices.size(), 3);
    // The raw device stands second, although the platform one is preferred to it further down: the
    // order of the list is not the order of choice.
    EXPECT_EQ(devices.at(1).name, QStringLiteral("intel_backlight"));
    EXPECT_DOUBLE_EQ(devices.at(1).level(), 0.25);
    EXPECT_EQ(readBacklightLevel(BacklightKind::screen, root.path()), 0.5);

    QFile::remove(root.filePath(QStringLiteral("backlight/acpi_video0/type")));
    EXPECT_EQ(readBacklightLevel(BacklightKind::screen, root.path()), 0.07)
        << "without its type the first device falls behind the typed ones";
}

TEST_F(BacklightTree, OnlyKeyboardLightsAmongTheLedsCount) {
    // Its 1/1 would be a usable level, so it is left out for being another kind of light and not
    // for its numbers.
    device(QStringLiteral("leds/input3::capslock"), "1", "1");
    device(QStringLiteral("leds/tpacpi::kbd_backlight"), "1", "2");
    device(QStringLiteral("leds/dell::kbd_backlight"), "3", "3");

    const auto devices = readBacklightDevices(root.path(), BacklightKind::keyboard);
    ASSERT_EQ(devices.size(), 2);
    // Written last but listed first, so creation order does not matter. Its 3/3 gives 1.0, where
    // the other keyboard's 1/2 would give 0.5.
    EXPECT_EQ(devices.at(0).name, QStringLiteral("dell::kbd_backlight"));
    EXPECT_EQ(readBacklightLevel(BacklightKind::keyboard, root.path()), 1.0) << "first by name";
    EXPECT_EQ(readBacklightLevel(BacklightKind::screen, root.path()), std::nullopt);
}

TEST_F(BacklightTree, DevicesWithoutAUsableLevelAreLeftOut) {
    struct Case {
        const char* name;
        QByteArray brightness;
        QByteArray maximum;
    };
    // Dividing would give 0/0 for the first case and a level of -3 for the second; the other two
    // hold no number.
    const Case cases[] = {
        {"zero maximum", "0", "0"},
        {"negative maximum", "3", "-1"},
        {"words", "bright", "10"},
        {"empty", "", "10"},
    };
    for (const Case& each : cases) {
        device(QStringLiteral("backlight/") + QString::fromLatin1(each.name), each.brightness,
               each.maximum);
    }
    // A brightness file the kernel refuses to hand out (here: a link to nowhere).
    root.link(root.filePath(QStringLiteral("nowhere")),
              QStringLiteral("backlight/locked/brightness"));
    // The maximum is good here, so only the unreadable brightness can rule the device out.
    write(QStringLiteral("backlight/locked/max_brightness"), "10\n");
    // No maximum at all.
    write(QStringLiteral("backlight/half/brightness"), "4\n");

    EXPECT_TRUE(readBacklightDevices(root.path(), BacklightKind::screen).isEmpty());
    EXPECT_EQ(readBacklightLevel(BacklightKind::screen, root.path()), std::nullopt);

    // 12/10 would be 1.2 and is capped at 1.0. The broken devices are still in the tree and must
    // not hide this one.
    device(QStringLiteral("backlight/good"), "12", "10");
    EXPECT_EQ(readBacklightLevel(BacklightKind::screen, root.path()), 1.0)
        << "a brightness above the maximum is shown as full";
}

TEST_F(BacklightTree, AMissingClassFolderMeansNoLight) {
    EXPECT_EQ(readBacklightLevel(BacklightKind::screen, root.filePath(QStringLiteral("none"))),
              std::nullopt);
    EXPECT_EQ(readBacklightLevel(BacklightKind::keyboard, root.filePath(QStringLiteral("none"))),
              std::nullopt);
}

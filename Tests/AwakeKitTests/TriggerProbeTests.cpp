/*
 * Checks how raw system readings become one TriggerEnvironment. The first tests feed the parsing
 * and selection functions directly with kernel text, power sources, volumes and a made-up process
 * folder. The later ones build a SystemTriggerProbe from replaceable readers, a power source and a
 * screen lock, and look at what sample() returns. The needs passed to sample() decide which costly
 * readers run, and the probe keeps the last processor ticks, so its usage figure depends on the
 * sample before.
 */
#include "AwakeKit/SystemTriggerProbe.h"
#include "AwakeKit/TriggerProbeReadings.h"

#include "Platform/PowerSources/InProcessPowerSources.h"
#include "Platform/PowerSources/PowerSupplyFiles.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"
#include "TestSupport/FakeSystemTree.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::triggerprobe;

namespace {

// The core rows of the first text add up to 400 user, 100 system and 500 idle ticks, a busy share
// of 500 in 1000. Those of the second give 1300 user, 200 system and 600 idle plus 20 of I/O wait.
TEST(TriggerProbeProcessor, TheBusyShareIsTakenOverTheTicksSinceThePreviousPoll) {
    const QByteArray first = "cpu  400 0 100 500 0 0 0 0 0 0\n"
                             "cpu0 100 0 50 250 0 0 0 0 0 0\n"
                             "cpu1 300 0 50 250 0 0 0 0 0 0\n"
                             "intr 1 2 3\n";
    const QByteArray second = "cpu  1300 0 200 600 0 0 0 0 0 0\n"
                              "cpu0 1000 0 100 300 0 0 0 0 0 0\n"
                              "cpu1 300 0 100 300 20 0 0 0 0 0\n";
    const auto firstCores = parseProcessorTicks(first);
    const auto secondCores = parseProcessorTicks(second);
    ASSERT_TRUE(firstCores && secondCores);
    const CPUTicks a = machineTicks(*firstCores);
    const CPUTicks b = machineTicks(*secondCores);
    EXPECT_EQ(a, (CPUTicks{400, 100, 500, 0}));

    // With no previous ticks, or with counters that went back, the share is taken over the current
    // totals: 500 of 1000 gives 0.5. When no tick passed, the result is 0 and not a division by
    // zero.
    const struct {
        const char* what;
        std::optional<CPUTicks> previous;
        CPUTicks current;
        double expected;
    } cases[] = {
        {"the first poll: the share since start-up", std::nullopt, a, 0.5},
        // busy 900 + 100 (+ 20 I/O wait counts as idle) over 1000 + 120 idle.
        {"between two polls", a, b, 1000.0 / 1120.0},
        {"no tick counted between the polls", b, b, 0.0},
        {"counters that went back (a core went offline) start over", b, a, 0.5},
        {"no tick at all", std::nullopt, CPUTicks{}, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(busyFraction(c.previous, c.current), c.expected) << c.what;
    }
}

TEST(TriggerProbePower, BatteryAndAdapterFromTheSources) {
    // Both values are optional because a source may report neither, and the last row needs one
    // without a maximum.
    auto battery = [](std::optional<std::int64_t> current, std::optional<std::int64_t> maximum) {
        PowerSourceDescription source;
        source.currentCapacity = current;
        source.maxCapacity = maximum;
        return source;
    };
    // 4 of 7 is 57.14 and gives 57; 1 of 8 is 12.5 and gives 13. In the last row the maximum of 0
    // and the absent one are skipped, so 9 of 10 gives 90. Without a usable battery the answer is
    // 100, so that a desktop never looks like a machine running low.
    const struct {
        const char* what;
        std::optional<PowerSourcesInfo> info;
        std::int64_t percent;
        bool onPower;
    } cases[] = {
        {"sources not read yet", std::nullopt, 100, false},
        {"a desktop without battery", PowerSourcesInfo{true, {}}, 100, true},
        {"4 of 7 units", PowerSourcesInfo{false, {battery(4, 7)}}, 57, false},
        {"a half rounds away from zero", PowerSourcesInfo{true, {battery(1, 8)}}, 13, true},
        {"a source without a maximum is passed over",
         PowerSourcesInfo{false, {battery(3, 0), battery(30, std::nullopt), battery(9, 10)}}, 90,
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(batteryPercent(c.info), c.percent) << c.what;
        EXPECT_EQ(isOnPower(c.info), c.onPower) << c.what;
    }
}

// The mains adapter is offline and the battery reports 42, so the result is 42 percent and not on
// power. The third text has no type and a capacity that is not a number, and it must not disturb
// the values from the other two.
TEST(TriggerProbePower, TheKernelsUeventFilesGiveThePercent) {
    // The fallback without UPower: the kernel's power-supply files, a garbled one among them.
    const std::vector<PowerSupply> supplies{
        parsePowerSupplyUevent("POWER_SUPPLY_NAME=AC\nPOWER_SUPPLY_TYPE=Mains\n"
                               "POWER_SUPPLY_ONLINE=0\n"),
        parsePowerSupplyUevent("POWER_SUPPLY_NAME=BAT0\nPOWER_SUPPLY_TYPE=Battery\n"
                               "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=42\n"),
        parsePowerSupplyUevent("garbage without equals\n=\nPOWER_SUPPLY_CAPACITY=x\n"),
    };
    const PowerSourcesInfo info = powerSourcesInfo(supplies);
    EXPECT_EQ(batteryPercent(info), 42);
    EXPECT_FALSE(isOnPower(info));
}

// The root is listed under its path, and a volume below a media or mount folder under its label,
// or under the last part of its path if it has none ("disk"). Left out are the boot partition
// despite its label, system mounts, the bare media folder and the volume whose last field is
// false.
TEST(TriggerProbeVolumes, OnlyVolumesAPersonSeesAreListed) {
    const QList<MountedVolume> volumes{
        {QStringLiteral("/"), QString(), true},
        {QStringLiteral("/boot/efi"), QStringLiteral("EFI"), true},
        {QStringLiteral("/proc"), QString(), true},
        {QStringLiteral("/run/user/1000"), QString(), true},
        {QStringLiteral("/media/ayse/YEDEK"), QStringLiteral("YEDEK"), true},
        {QStringLiteral("/run/media/ayse/disk"), QString(), true},
        {QStringLiteral("/mnt/nas"), QStringLiteral("Arşiv"), true},
        {QStringLiteral("/mnt/cd"), QStringLiteral("CD"), false},
        {QStringLiteral("/media/"), QString(), true},
    };
    EXPECT_EQ(visibleVolumeNames(volumes),
              (QSet<QString>{QStringLiteral("/"), QStringLiteral("YEDEK"), QStringLiteral("disk"),
                             QStringLiteral("Arşiv")}));
}

class ProcFolder : public ::testing::Test {
protected:
    // The exe link is optional; without it the name in the stat file is all there is to go by.
    void addProcess(int pid, const QByteArray& stat, const QString& exe = {}) {
        const QString folder = QString::number(pid);
        root.write(folder + QStringLiteral("/stat"), stat);
        if (!exe.isEmpty()) {
            root.link(exe, folder + QStringLiteral("/exe"));
        }
    }

    // A /proc of the test's own.
    testsupport::FakeSystemTree root;
};

// "Spotify" comes out in lower case. "zoom-meeting-ag" is exactly 15 bytes long, and the program's
// path completes it to "zoom-meeting-agent". The entry without a closing bracket and the folder
// whose name is not a number give no name, and a missing root gives an empty set, not an error.
TEST_F(ProcFolder, ProcessNamesAreLowerCasedAndCompletedFromTheProgram) {
    const QString tail = QStringLiteral(" S 1 1 1 0 -1 0 0 0 0 0 5 6 0 0 20 0 1 0 100 0 7");
    addProcess(1, "1 (systemd)" + tail.toUtf8());
    addProcess(20, "20 (Spotify)" + tail.toUtf8());
    // The kernel keeps 15 bytes; the program's path has the whole name.
    addProcess(31, "31 (zoom-meeting-ag)" + tail.toUtf8(),
               QStringLiteral("/opt/zoom/zoom-meeting-agent"));
    addProcess(40, "40 (broken");
    root.makeFolder(QStringLiteral("self"));

    EXPECT_EQ(processNames(root.path()),
              (QSet<QString>{QStringLiteral("systemd"), QStringLiteral("spotify"),
                             QStringLiteral("zoom-meeting-agent")}));
    EXPECT_TRUE(processNames(root.path() + QStringLiteral("/missing")).isEmpty());
}

// Readers that count their calls.
struct CountingReaders {
    int costly = 0;
    int cheap = 0;
    // Read anew on each call of the reader, so a test can move the counters between two samples.
    // Left empty, it stands for a system without processor counters.
    std::optional<CPUTicks> ticks;

    // The lambdas hold a pointer to this object, so it must stay in place and outlive any probe
    // built from them.
    TriggerProbeReaders readers() {
        TriggerProbeReaders r;
        // Two outputs with the same rectangle: one is the built-in panel, which leaves one
        // external display, and the shared area makes them count as mirrored.
        r.displays = [this] {
            ++cheap;
            return std::optional<QList<RandROutput>>(
                QList<RandROutput>{{QStringLiteral("eDP-1"), 1, QRect(0, 0, 10, 10)},
                                   {QStringLiteral("HDMI-1"), 2, QRect(0, 0, 10, 10)}});
        };
        r.processorTicks = [this] {
            ++cheap;
            return ticks;
        };
        r.idleSeconds = [this] {
            ++cheap;
            return std::optional<double>(12.5);
        };
        // Counted as costly, like audio, Bluetooth and processes: these four may run only if the
        // needs ask for them.
        r.wifiNetwork = [this] {
            ++costly;
            return std::optional<QString>(QStringLiteral("Ev"));
        };
        r.isAudioOutputActive = [this] {
            ++costly;
            return true;
        };
        r.mountedVolumes = [this] {
            ++cheap;
            return QSet<QString>{QStringLiteral("/")};
        };
        r.connectedBluetooth = [this] {
            ++costly;
            return QSet<QString>{QStringLiteral("Kulaklık")};
        };
        r.runningApps = [this] {
            ++cheap;
            return QSet<QString>{QStringLiteral("firefox")};
        };
        r.frontmostApp = [this] {
            ++cheap;
            return std::optional<QString>(QStringLiteral("firefox"));
        };
        r.runningProcesses = [this] {
            ++costly;
            return QSet<QString>{QStringLiteral("ffmpeg")};
        };
        return r;
    }
};

// Samples twice with one probe, first without needs and then with all four. The first must leave
// the costly fields at their neutral values while the others are filled in; the second must call
// each costly reader once, which brings the counter from 0 to 4.
TEST(SystemTriggerProbe, CostlyReadingsAreTakenOnlyWhenNeeded) {
    CountingReaders counting;
    auto power = std::make_shared<InProcessPowerSources>();
    SystemTriggerProbe probe(counting.readers(), power, nullptr);

    const TriggerEnvironment cheap = probe.sample({});
    EXPECT_EQ(counting.costly, 0);
    // An empty value here means "not asked for": the reader would have answered with a network
    // name.
    EXPECT_EQ(cheap.wifiNetwork, std::nullopt);
    EXPECT_FALSE(cheap.isAudioOutputActive);
    EXPECT_TRUE(cheap.connectedBluetooth.isEmpty());
    EXPECT_TRUE(cheap.runningProcesses.isEmpty());
    EXPECT_EQ(cheap.externalDisplays, 1);
    EXPECT_TRUE(cheap.isMirroring);
    EXPECT_EQ(cheap.systemIdle, 12.5);
    EXPECT_EQ(cheap.frontmostApp, QStringLiteral("firefox"));

    EnvironmentNeeds all;
    for (const int member : {EnvironmentNeeds::wifi, EnvironmentNeeds::bluetooth,
                             EnvironmentNeeds::audio, EnvironmentNeeds::processes}) {
        all.insert(member);
    }
    const TriggerEnvironment full = probe.sample(all);
    EXPECT_EQ(counting.costly, 4);
    EXPECT_EQ(full.wifiNetwork, QStringLiteral("Ev"));
    EXPECT_TRUE(full.isAudioOutputActive);
    EXPECT_EQ(full.connectedBluetooth, QSet<QString>{QStringLiteral("Kulaklık")});
    EXPECT_EQ(full.runningProcesses, QSet<QString>{QStringLiteral("ffmpeg")});
}

TEST(SystemTriggerProbe, PowerLockAndProcessorFollowTheirSources) {
    CountingReaders counting;
    auto power = std::make_shared<InProcessPowerSources>();
    InProcessScreenLockSource lock;
    // Set before the probe is built, so the answer is there however early the probe asks for it.
    lock.setQueryAnswer(true);
    SystemTriggerProbe probe(counting.readers(), power, &lock);

    // Nothing read yet: neutral power, and the lock as the first query answered.
    TriggerEnvironment sample = probe.sample({});
    EXPECT_EQ(sample.batteryPercent, 100);
    EXPECT_FALSE(sample.isOnPower);
    EXPECT_TRUE(sample.isScreenLocked);
    EXPECT_EQ(sample.cpuUsage, 0.0) << "no processor counters";

    PowerSourceDescription battery;
    battery.currentCapacity = 4;
    battery.maxCapacity = 7;
    // Changed after the probe was built: it holds the source itself, not a copy of its first
    // reading, so the next sample sees 4 of 7 as 57 percent.
    power->setInfo(PowerSourcesInfo{true, {battery}});
    lock.setLocked(false);
    // The sample before had no counters, so there is nothing to compare with and the share covers
    // all ticks: 400 busy of 800 gives 0.5.
    counting.ticks = CPUTicks{300, 100, 400, 0};
    sample = probe.sample({});
    EXPECT_EQ(sample.batteryPercent, 57);
    EXPECT_TRUE(sample.isOnPower);
    EXPECT_FALSE(sample.isScreenLocked);
    EXPECT_DOUBLE_EQ(sample.cpuUsage, 0.5);

    counting.ticks = CPUTicks{390, 100, 410, 0}; // 90 busy of 100 since the last sample
    // Works only because the probe kept the ticks of the sample before. Taken over the totals, the
    // share would be 490 of 900 instead.
    EXPECT_DOUBLE_EQ(probe.sample({}).cpuUsage, 0.9);
}

// Covers three kinds of absence at once: readers never set, readers that return no value, and null
// pointers for power and lock. The whole environment is compared, so a field that strays from
// neutral fails the test.
TEST(SystemTriggerProbe, ReadersThatAreMissingOrFailGiveNeutralValues) {
    TriggerProbeReaders failing;
    failing.displays = [] { return std::optional<QList<RandROutput>>(); };
    failing.idleSeconds = [] { return std::optional<double>(); };
    SystemTriggerProbe probe(failing, nullptr, nullptr);
    EnvironmentNeeds all{15};
    EXPECT_EQ(probe.sample(all), neutralTriggerEnvironment());
}

} // namespace

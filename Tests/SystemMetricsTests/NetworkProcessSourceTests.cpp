/*
 * Checks the network and process sources, which turn growing counters into rates by comparing a
 * sample with an earlier one. The fixtures write text in the format of Linux's /proc files into a
 * fake tree, set the snapshot's timestamp by hand and call sample(), so the elapsed time is the
 * difference of two chosen instants and no test has to wait. A test passes the same snapshot to
 * its successive samples, which shows whether a source without a result leaves the old figures in
 * place. Two further tests check free functions directly, and the last one lists the real
 * processes of the machine.
 */
#include "TestSupport/FakeSystemTree.h"

#include "Platform/SystemStats/ProcessStats.h"
#include "SystemMetrics/NetworkSource.h"
#include "SystemMetrics/ProcessSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace orvel;
using orvel::testsupport::FakeSystemTree;

// Bridges, virtual-ethernet pairs and ifb mirror traffic that the real interface already
// counted (a container's download crosses veth, docker0 and eth0): they do not count again.
TEST(NetworkTotals, LoopbackTunnelsPeerLinksAndMirrorsDoNotCount) {
    for (const char* name :
         {"lo0",       "lo",      "utun3",       "gif0",       "stf0",    "awdl0",
          "llw0",      "anpi1",   "tun0",        "tap1",       "wg0",     "sit0",
          "gre0",      "ip6tnl0", "p2p-wlan0-0", "veth3f2a1b", "docker0", "docker_gwbridge",
          "br-1f2e3d", "virbr0",  "virbr0-nic",  "ifb0",       "ifb4eth0"}) {
        EXPECT_FALSE(countsTowardNetworkTotal(QString::fromLatin1(name))) << name;
    }
    // Lo0 counts because the comparison is case-sensitive, and bridge0 counts although br-1f2e3d
    // does not.
    for (const char* name : {"en0", "en7", "bridge0", "eth0", "wlp2s0", "enx00e04c680001", "Lo0"}) {
        EXPECT_TRUE(countsTowardNetworkTotal(QString::fromLatin1(name))) << name;
    }
}

// Both functions divide the counter's growth by the elapsed seconds, and the process share reads
// the counter as nanoseconds. From 1,000 to 4,000 in 1.5 s is 2,000 per second for the network,
// but 3,000 ns in 1.5 s, or 2e-6 of a core, for a process. No value means that no rate can be
// told, which differs from 0, the answer when the counter stood still.
TEST(Rates, NetworkRateAndProcessShareNeedAPreviousValueAForwardCounterAndTime) {
    const struct {
        const char* name;
        std::optional<std::uint64_t> previous;
        // Unsigned, so a plain subtraction would wrap to a huge number when the counter fell from
        // 4,000 to 1,000; the table expects no value there.
        std::uint64_t current;
        TimeInterval elapsed;
        std::optional<double> network;
        std::optional<double> process;
    } cases[] = {
        {"no previous value", std::nullopt, 4000, 1.5, std::nullopt, std::nullopt},
        {"1,000 to 4,000 over 1.5 s", 1000, 4000, 1.5, 2000, 2e-6},
        {"two seconds of processor time over 2 s", 1'000'000'000, 3'000'000'000, 2, 1e9, 1.0},
        {"a counter that went backwards", 4000, 1000, 1, std::nullopt, std::nullopt},
        {"no time passed", 1000, 4000, 0, std::nullopt, std::nullopt},
        {"time ran backwards", 1000, 4000, -1, std::nullopt, std::nullopt},
        {"nothing moved", 1000, 1000, 2, 0, 0},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(networkRate(testCase.previous, testCase.current, testCase.elapsed),
                  testCase.network)
            << testCase.name;
        const auto share = processCPUShare(testCase.previous, testCase.current, testCase.elapsed);
        // Presence is compared first because both optionals are dereferenced below.
        ASSERT_EQ(share.has_value(), testCase.process.has_value()) << testCase.name;
        if (share) {
            EXPECT_DOUBLE_EQ(*share, *testCase.process) << testCase.name;
        }
    }
}

namespace {

// Builds the text of /proc/net/dev: two header lines, then for each interface its name, a colon
// and sixteen numbers. Received bytes are the first number and sent bytes the ninth; the rest is
// filler.
QByteArray netDev(const std::vector<std::tuple<const char*, std::uint64_t, std::uint64_t>>& rows) {
    QByteArray text = "Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n";
    for (const auto& [name, received, sent] : rows) {
        text += QByteArray(name) + ": " + QByteArray::number(received) + " 1 0 0 0 0 0 0 " +
                QByteArray::number(sent) + " 1 0 0 0 0 0 0\n";
    }
    return text;
}

class NetworkSourceTest : public ::testing::Test {
protected:
    FakeSystemTree tree;
    std::unique_ptr<NetworkSource> source;
    MetricsSnapshot snapshot;

    void SetUp() override {
        // Building the source takes no baseline from these zeros: the first sampleAt() of a test
        // still gives no reading.
        tree.write(QStringLiteral("proc/net/dev"), netDev({{"lo", 0, 0}, {"eth0", 0, 0}}));
        source = std::make_unique<NetworkSource>(tree.roots());
    }
    // Instants must rise within a test, since the rate is the counters' growth divided by the
    // difference of the timestamps.
    void sampleAt(TimeInterval instant,
                  const std::vector<std::tuple<const char*, std::uint64_t, std::uint64_t>>& rows) {
        tree.write(QStringLiteral("proc/net/dev"), netDev(rows));
        snapshot.timestamp = instant;
        source->sample(snapshot);
    }
};

} // namespace

TEST_F(NetworkSourceTest, TheFirstSampleOnlyRecordsAndTheSecondGivesTheRate) {
    sampleAt(10, {{"lo", 0, 0}, {"eth0", 1000, 500}});
    EXPECT_EQ(snapshot.network, std::nullopt);
    // Over 2 s, received grows by 4,000 and sent by 1,000, hence 2,000 and 500 per second. Had lo
    // counted, it would have added 450,000 to both.
    sampleAt(12, {{"lo", 900000, 900000}, {"eth0", 5000, 1500}});
    EXPECT_EQ(snapshot.network, (NetworkReading{2000, 500})) << "loopback left out";

    source->invalidate();
    // Cleared by hand because a source without a rate leaves the field alone; the old reading
    // would otherwise still be there and the next check would fail.
    snapshot.network.reset();
    sampleAt(13, {{"lo", 0, 0}, {"eth0", 6000, 1600}});
    EXPECT_EQ(snapshot.network, std::nullopt) << "the first sample after invalidate()";
    sampleAt(14, {{"lo", 0, 0}, {"eth0", 7000, 1700}});
    EXPECT_EQ(snapshot.network, (NetworkReading{1000, 100}));
}

TEST_F(NetworkSourceTest, InterfacesThatAppearOrDisappearMakeNoSpikeAndNoGap) {
    sampleAt(0, {{"eth0", 1000, 1000}});
    // A tethered phone comes up with counters already running.
    sampleAt(1, {{"eth0", 2000, 1500}, {"usb0", 9'000'000'000, 4'000'000'000}});
    EXPECT_EQ(snapshot.network, (NetworkReading{1000, 500}));
    // Now usb0 has a baseline: 500 + 4,000 received and 100 + 2,000 sent in one second.
    sampleAt(2, {{"eth0", 2500, 1600}, {"usb0", 9'000'004'000, 4'000'002'000}});
    EXPECT_EQ(snapshot.network, (NetworkReading{4500, 2100}));
    // It goes away again: the total drops, the rate of the others stays.
    sampleAt(3, {{"eth0", 3500, 1700}});
    EXPECT_EQ(snapshot.network, (NetworkReading{1000, 100}));
}

TEST_F(NetworkSourceTest, ACounterThatWentBackwardsWritesNothingAndBecomesTheBaseline) {
    sampleAt(0, {{"eth0", 5000, 1000}});
    sampleAt(1, {{"eth0", 6000, 1100}});
    ASSERT_EQ(snapshot.network, (NetworkReading{1000, 100}));
    // The driver was reloaded: received fell while sent rose.
    sampleAt(2, {{"eth0", 10, 1200}});
    EXPECT_EQ(snapshot.network, (NetworkReading{1000, 100})) << "the previous reading stays";
    // Measured from the sample at 2 s: 210 - 10 = 200 received and 1,300 - 1,200 = 100 sent.
    sampleAt(3, {{"eth0", 210, 1300}});
    EXPECT_EQ(snapshot.network, (NetworkReading{200, 100}));
}

TEST_F(NetworkSourceTest, AnUnreadableFileChangesNothing) {
    sampleAt(0, {{"eth0", 0, 0}});
    tree.remove(QStringLiteral("proc/net/dev"));
    snapshot.timestamp = 1;
    source->sample(snapshot);
    // Both the counters and the instant of the last good read are kept, so 2,000 bytes are spread
    // over 2 s. Counting the time from the failed pass at 1 s would give 2,000 per second instead
    // of 1,000.
    sampleAt(2, {{"eth0", 2000, 200}});
    EXPECT_EQ(snapshot.network, (NetworkReading{1000, 100})) << "the baseline of 0 s was kept";
}

namespace {

// Builds one /proc/<pid>/stat line. The name stands unescaped between parentheses; user and system
// time are fields 14 and 15 and the start time is field 22, all in clock ticks, and resident
// memory is field 24, in pages.
QByteArray statLine(int pid, const QByteArray& name, std::uint64_t user, std::uint64_t system,
                    std::uint64_t start = 100, std::uint64_t rssPages = 10) {
    return QByteArray::number(pid) + " (" + name + ") S 1 1 1 0 -1 4194304 100 0 0 0 " +
           QByteArray::number(user) + ' ' + QByteArray::number(system) + " 0 0 20 0 1 0 " +
           QByteArray::number(start) + " 100000 " + QByteArray::number(rssPages) + " 0 0 0\n";
}

class ProcessSourceTest : public ::testing::Test {
protected:
    FakeSystemTree tree;
    std::unique_ptr<ProcessSource> source;
    MetricsSnapshot snapshot;
    // Times in stat are clock ticks, so the tests write them as multiples of this: hz ticks are
    // one second of processor time whatever the machine's tick rate.
    const std::uint64_t hz = clockTicksPerSecond();

    void SetUp() override {
        tree.write(QStringLiteral("proc/uptime"), "1 1\n");
        source = std::make_unique<ProcessSource>(tree.roots());
    }
    // Writes no cmdline file, so the default of 10 resident pages matters: a process with neither
    // a command line nor resident memory is taken for a kernel thread and left out of the list.
    void stat(int pid, const QByteArray& name, std::uint64_t user, std::uint64_t system,
              std::uint64_t start = 100, std::uint64_t rssPages = 10) {
        tree.write(QStringLiteral("proc/%1/stat").arg(pid),
                   statLine(pid, name, user, system, start, rssPages));
    }
    void sampleAt(TimeInterval instant) {
        snapshot.timestamp = instant;
        source->sample(snapshot);
    }
    // Returns null when the pid is not listed. The pointer leads into snapshot.processes, so look
    // it up again after another sample.
    const ProcessReading* find(int pid) const {
        for (const auto& reading : snapshot.processes) {
            if (reading.id == pid) {
                return &reading;
            }
        }
        return nullptr;
    }
};

} // namespace

TEST_F(ProcessSourceTest, TheSecondSampleGivesEachProcessItsShareAndMemory) {
    stat(1, "systemd", 0, 0);
    stat(200, "Web Content", hz, 0);
    // The name holds parentheses of its own. A reader that stopped at the first closing one would
    // take the name to be "a" and read the following fields from the wrong place.
    stat(300, "a) R (b", 0, 0);
    sampleAt(100);
    EXPECT_TRUE(snapshot.processes.isEmpty()) << "the first sample only records";

    stat(1, "systemd", 0, 0);
    stat(200, "Web Content", 4 * hz, 2 * hz, 100, 2560); // 5 s of processor time in 2 s
    stat(300, "a) R (b", hz / 2, hz / 2);                // 1 s in 2 s
    stat(400, "newcomer", 50 * hz, 0);                   // not in the first sample
    sampleAt(102);

    // Pids 1, 200 and 300 have two readings each. An idle process is listed with a share of 0,
    // while 400 has nothing to compare with and is left out.
    ASSERT_EQ(snapshot.processes.size(), 3);
    EXPECT_EQ(snapshot.processes[0].id, 1) << "in the order of /proc";
    EXPECT_DOUBLE_EQ(snapshot.processes[0].cpu, 0);
    const ProcessReading* web = find(200);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->name, QStringLiteral("Web Content"));
    EXPECT_DOUBLE_EQ(web->cpu, 2.5) << "several busy threads exceed one core";
    EXPECT_EQ(web->memory, 2560 * memoryPageSize());
    EXPECT_EQ(web->bundleIdentifier, std::nullopt);
    const ProcessReading* odd = find(300);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->name, QStringLiteral("a) R (b"));
    EXPECT_DOUBLE_EQ(odd->cpu, 0.5);
    EXPECT_EQ(find(400), nullptr);
}

TEST_F(ProcessSourceTest, VanishedReusedAndUnreadableProcessesGetNoShare) {
    stat(10, "ends", 0, 0);
    stat(11, "reused", 100 * hz, 0, /*start*/ 100);
    stat(12, "stays", 0, 0);
    sampleAt(0);

    // 10 is still listed but its files are gone; 11 is a new process with more time than the
    // old one had; 13 has a stat file that is not one.
    tree.remove(QStringLiteral("proc/10/stat"));
    // The later start time tells the two processes apart. By pid alone, 200 - 100 = 100 s of
    // processor time in one second would give a share of 100 cores.
    stat(11, "reused", 200 * hz, 0, /*start*/ 900);
    stat(12, "stays", hz, 0);
    tree.write(QStringLiteral("proc/13/stat"), "13 (broken");
    sampleAt(1);
    ASSERT_EQ(snapshot.processes.size(), 1);
    EXPECT_EQ(snapshot.processes[0].id, 12);

    // The reused pid has a share from its own start on.
    stat(11, "reused", 201 * hz, 0, 900);
    stat(12, "stays", hz, 0);
    sampleAt(2);
    ASSERT_NE(find(11), nullptr);
    EXPECT_DOUBLE_EQ(find(11)->cpu, 1.0);
}

TEST_F(ProcessSourceTest, NamesFallBackToThePid) {
    stat(42, "", 0, 0);
    sampleAt(0);
    stat(42, "", hz, 0);
    sampleAt(1);
    ASSERT_EQ(snapshot.processes.size(), 1);
    EXPECT_EQ(snapshot.processes[0].name, QStringLiteral("pid 42"));
}

TEST_F(ProcessSourceTest, AProcessThatRenamesItselfIsListedUnderItsNewName) {
    stat(7, "launcher", 0, 0);
    sampleAt(0);
    stat(7, "launcher", hz, 0);
    sampleAt(1);
    ASSERT_EQ(snapshot.processes.size(), 1);
    EXPECT_EQ(snapshot.processes[0].name, QStringLiteral("launcher"));
    // The pid and the start time are unchanged, so it is still the same process and keeps its
    // baseline; the name comes from the newest sample.
    stat(7, "indexer", 2 * hz, 0);
    sampleAt(2);
    ASSERT_EQ(snapshot.processes.size(), 1);
    EXPECT_EQ(snapshot.processes[0].name, QStringLiteral("indexer"));
}

TEST_F(ProcessSourceTest, NoShareOrNoProcFolderLeavesTheListAsItWas) {
    stat(5, "idle", 0, 0);
    sampleAt(0);
    stat(5, "idle", hz, 0);
    sampleAt(1);
    const auto listed = snapshot.processes;
    ASSERT_EQ(listed.size(), 1);

    // Drops the baseline, so the sample at 2 s can only record. The list from 1 s must survive
    // that rather than be emptied.
    source->invalidate();
    sampleAt(2);
    EXPECT_EQ(snapshot.processes, listed) << "the first sample after invalidate()";

    // A separate source whose /proc folder does not exist must not clear a list that is already in
    // the snapshot.
    ProcessSource missing(SystemStatsRoots{QStringLiteral("/nonexistent/proc"), {}, {}});
    missing.sample(snapshot);
    EXPECT_EQ(snapshot.processes, listed);
}

// Kernel threads have neither a command line nor resident memory: they are not programs the
// user runs, so they are not listed. A program with no memory resident at the moment still is.
TEST_F(ProcessSourceTest, KernelThreadsAreNotListed) {
    // Covers the four combinations: 2 has no cmdline file and no resident memory, 9 an empty
    // cmdline and no memory, 30 a command line but no memory, and 31 memory but no cmdline file.
    // Either sign of a program is enough to be listed.
    const auto both = [&](std::uint64_t ticks) {
        stat(2, "kthreadd", ticks, 0, 100, 0);
        stat(9, "kworker/0:1-events", ticks, 0, 100, 0);
        stat(30, "swapped-out", ticks, 0, 100, 0);
        stat(31, "editor", ticks, 0, 100, 20);
    };
    tree.write(QStringLiteral("proc/9/cmdline"), "");
    // The length is passed because a NUL separates the arguments, and a plain C string would end
    // there: 20 characters, the NUL and 3 more make 24.
    tree.write(QStringLiteral("proc/30/cmdline"), QByteArray("/usr/bin/swapped-out\0--x", 24));
    both(0);
    sampleAt(0);
    both(hz);
    sampleAt(1);
    QList<int> listed;
    for (const ProcessReading& reading : snapshot.processes) {
        listed.append(reading.id);
    }
    EXPECT_EQ(listed, (QList<int>{30, 31}));
}

// A pass that cannot list /proc keeps the baseline: the next pass that can gives every process
// its share since the last good one, instead of starting over.
TEST_F(ProcessSourceTest, AFailedListingKeepsTheBaselineAndTheList) {
    stat(5, "worker", 0, 0);
    sampleAt(0);
    stat(5, "worker", hz, 0);
    sampleAt(1);
    const auto listed = snapshot.processes;
    ASSERT_EQ(listed.size(), 1);

    const QString proc = tree.roots().proc;
    // Moving the folder away makes the listing itself fail, unlike a single missing stat file, and
    // keeps its contents for the move back.
    ASSERT_TRUE(QDir().rename(proc, proc + QStringLiteral(".away")));
    sampleAt(2);
    EXPECT_EQ(snapshot.processes, listed) << "the snapshot is untouched";
    ASSERT_TRUE(QDir().rename(proc + QStringLiteral(".away"), proc));

    // From the good sample at 1 s to the one at 3 s the process uses 5 - 1 = 4 s in 2 s, a share
    // of 2.0. With the baseline lost it would have no share at all in this pass.
    stat(5, "worker", 5 * hz, 0);
    sampleAt(3);
    ASSERT_EQ(snapshot.processes.size(), 1);
    EXPECT_DOUBLE_EQ(snapshot.processes[0].cpu, 2.0) << "4 s of processor time since 1 s";
}

TEST(ProcessSourceOnThisMachine, ListsThisProcess) {
    ProcessSource source;
    MetricsSnapshot snapshot;
    snapshot.timestamp = 0;
    source.sample(snapshot);
    // The second is claimed, not waited for: shares need a positive elapsed time, and the source
    // takes it from the timestamps.
    snapshot.timestamp = 1;
    source.sample(snapshot);
    const auto self = std::find_if(snapshot.processes.begin(), snapshot.processes.end(),
                                   [](const auto& reading) { return reading.id == ::getpid(); });
    ASSERT_NE(self, snapshot.processes.end());
    // This is the test executable's name, so renaming the executable breaks the check. It has 18
    // characters, while Linux cuts the name in stat to 15, so there the full name has to come from
    // elsewhere.
    EXPECT_EQ(self->name, QStringLiteral("SystemMetricsTests"));
    EXPECT_GT(self->memory, 0u);
    EXPECT_FALSE(std::any_of(snapshot.processes.begin(), snapshot.processes.end(),
                             [](const auto& reading) { return reading.id < 1; }));
}

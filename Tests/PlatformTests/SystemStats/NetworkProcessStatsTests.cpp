/*
 * Checks the parsers for network counters and process status lines on literal text, and the
 * process folder readers on a temporary tree that stands in for /proc. The two kinds of parser
 * treat bad input differently: the network parser drops a bad line and keeps its neighbours, while
 * the process parser returns nothing unless all the values it needs can be read. ProcessFiles
 * works by process number: readStat loads the raw text that contents() then returns, and name()
 * turns a possibly shortened command name into a full one.
 */
#include "Platform/SystemStats/NetworkStats.h"
#include "Platform/SystemStats/ProcessStats.h"
#include "TestSupport/FakeSystemTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// 6.x, with the header and a loopback, a wired and a container interface.
constexpr char netDev6[] =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
    "drop fifo colls carrier compressed\n"
    "    lo: 9104212   87654    0    0    0     0          0         0  9104212   87654    0    "
    "0    0     0       0          0\n"
    "  eth0: 1234567890 1000000 0 12 0 0 0 4321 98765432 500000 0 0 0 0 0 0\n"
    "veth1a2b3c: 500 5 0 0 0 0 0 0 700 7 0 0 0 0 0 0\n";

// 2.4 wrote a large receive counter right against the colon.
constexpr char netDev24[] =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
    "drop fifo colls carrier compressed\n"
    "  eth0:4294967295 10 0 0 0 0 0 0 17 2 0 0 0 0 0 0\n";

} // namespace

// Received bytes are the first number after the colon and sent bytes the ninth: for eth0 these are
// 1234567890 and 98765432. The two header lines must give no entry.
TEST(NetworkDevices, EveryInterfaceLineGivesItsReceivedAndSentBytes) {
    const auto interfaces = parseNetworkDevices(netDev6);
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_EQ(interfaces[0], (InterfaceCounters{"lo", 9104212, 9104212}));
    EXPECT_EQ(interfaces[1], (InterfaceCounters{"eth0", 1234567890, 98765432}));
    EXPECT_EQ(interfaces[2], (InterfaceCounters{"veth1a2b3c", 500, 700}));

    // With no space after the colon, the name has to end at the colon itself. 4294967295 is 2^32 -
    // 1, the top of a 32-bit counter.
    const auto old = parseNetworkDevices(netDev24);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0], (InterfaceCounters{"eth0", 4294967295, 17}));
}

// bad0 stops after eight numbers, so the ninth, the sent bytes, does not exist. The good lines
// stand first and last, which shows that reading goes on past the bad ones, and the last has no
// line feed.
TEST(NetworkDevices, MalformedLinesAreLeftOutAndTheRestIsKept) {
    const auto interfaces = parseNetworkDevices("  eth0: 10 1 0 0 0 0 0 0 20 2 0 0 0 0 0 0\n"
                                                "  bad0: 10 1 0 0 0 0 0 0\n"   // no transmit
                                                "  bad1: x 1 0 0 0 0 0 0 20\n" // not a number
                                                "     : 10 1 0 0 0 0 0 0 20\n" // no name
                                                "  wlan0: 30 1 0 0 0 0 0 0 40 2 0 0 0 0 0 0");
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[0].name, "eth0");
    EXPECT_EQ(interfaces[1], (InterfaceCounters{"wlan0", 30, 40}));
    EXPECT_TRUE(parseNetworkDevices("").empty());
}

TEST(NetworkDevices, TotalsSumOnlyTheAcceptedInterfaces) {
    // The predicate sees each interface name and decides whether it counts. Leaving out the
    // loopback keeps its 9104212 bytes out of both sums, so just eth0 and veth1a2b3c are added.
    const auto totals = sumNetworkCounters(
        parseNetworkDevices(netDev6), [](QByteArrayView name) { return !name.startsWith("lo"); });
    EXPECT_EQ(totals, (NetworkTotals{1234567890 + 500, 98765432 + 700}));
}

// The command may itself contain ") " and words that look like fields. In the third case, stopping
// at the first closing parenthesis would give the command "a" and shift the fields by four, so the
// twelfth word after it, the user ticks, would read 100 instead of 17.
TEST(ProcessStat, NamesWithSpacesAndParenthesesEndAtTheLastParenthesis) {
    const struct {
        const char* name;
        QByteArray text;
        QByteArray command;
    } cases[] = {
        {"plain",
         "1234 (bash) S 1 1234 1234 34816 1 4194304 100 0 0 0 17 5 0 0 20 0 1 0 "
         "4242 10000000 321 18446744073709551615 0 0 0 0 0 0 0 0 0 0 0 0 17 0 0 0\n",
         "bash"},
        {"spaces",
         "1234 (Web Content) S 1 1234 1234 0 -1 4194304 100 0 0 0 17 5 0 0 20 0 1 0 "
         "4242 10000000 321 0\n",
         "Web Content"},
        {"parentheses and a fake field list",
         "1234 (a) R 1 2 (b)) S 1 1234 1234 0 -1 4194304 100 0 0 0 17 5 0 0 20 0 1 0 4242 "
         "10000000 321 0\n",
         "a) R 1 2 (b)"},
        {"empty name",
         "1234 () S 1 1234 1234 0 -1 4194304 100 0 0 0 17 5 0 0 20 0 1 0 4242 "
         "10000000 321 0\n",
         ""},
    };
    // The texts share their pid, ticks, start time and resident pages, so one set of expectations
    // shows that the command's form does not shift the fields after it.
    for (const auto& testCase : cases) {
        const auto stat = parseProcessStat(testCase.text);
        ASSERT_TRUE(stat) << testCase.name;
        EXPECT_EQ(stat->pid, 1234) << testCase.name;
        EXPECT_EQ(stat->command, testCase.command) << testCase.name;
        EXPECT_EQ(stat->userTicks, 17u) << testCase.name;
        EXPECT_EQ(stat->systemTicks, 5u) << testCase.name;
        EXPECT_EQ(stat->startTicks, 4242u) << testCase.name;
        EXPECT_EQ(stat->residentPages, 321u) << testCase.name;
    }
}

// The result is all or nothing: the line cut before rss still has its pid, ticks and start time,
// yet it is refused as a whole.
TEST(ProcessStat, TruncatedOrMalformedLinesGiveNothing) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"no closing parenthesis", "1234 (bash S 1 1234 1234 0 -1 4194304 100 0 0 0 17 5"},
        {"no pid", "(bash) S 1 1234 1234 0 -1 4194304 100 0 0 0 17 5 0 0 20 0 1 0 4242 1 2 0"},
        {"cut before rss",
         "1234 (bash) S 1 1234 1234 0 -1 4194304 100 0 0 0 17 5 0 0 20 0 1 0 4242"},
        {"utime not a number",
         "1234 (bash) S 1 1234 1234 0 -1 4194304 100 0 0 0 x 5 0 0 20 0 1 0 4242 1 2 0"},
    };
    for (const auto& testCase : cases) {
        EXPECT_FALSE(parseProcessStat(testCase.text)) << testCase.name;
    }
}

// The count before the last field is -1. Turned into an unsigned number it would become an
// enormous one, so it is clamped to 0, and the rest of the line stays valid.
TEST(ProcessStat, ANegativeResidentCountReadsAsNothingResident) {
    const auto stat = parseProcessStat(
        "7 (kworker/0:1) I 2 0 0 0 -1 69238880 0 0 0 0 3 9 0 0 20 0 1 0 12 0 -1 0");
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->residentPages, 0u);
    EXPECT_EQ(stat->systemTicks, 9u);
}

// GoogleTest builds a new fixture for each test, so entries made in one test are not there in the
// next.
class ProcessFolder : public ::testing::Test {
protected:
    // A /proc of the test's own.
    testsupport::FakeSystemTree root;
};

TEST_F(ProcessFolder, OnlyPositiveNumericEntriesAreProcesses) {
    // 2147483648 is 2^31, one more than std::int32_t holds, and "42a" begins with digits but is no
    // number. Both must be left out rather than wrapped or cut short.
    for (const char* entry : {"1", "42", "0", "self", "net", "42a", "2147483648"}) {
        ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromLatin1(entry)));
    }
    root.write(QStringLiteral("uptime"), "1 1\n");
    auto pids = listProcessIDs(root.path());
    ASSERT_TRUE(pids);
    // The order in which a folder lists its entries is not fixed, so the numbers are sorted before
    // they are compared.
    std::sort(pids->begin(), pids->end());
    EXPECT_EQ(*pids, (std::vector<std::int32_t>{1, 42}));
    // A folder that cannot be listed gives an empty optional, not an empty list.
    EXPECT_FALSE(listProcessIDs(root.path() + QStringLiteral("/missing")));
}

TEST_F(ProcessFolder, AProcessThatEndedCannotBeReadAndANameOfFifteenBytesIsCompleted) {
    ProcessFiles files(root.path());
    EXPECT_FALSE(files.readStat(99)); // listed, then gone

    root.write(QStringLiteral("10/stat"), "10 (bash) S 1 0");
    ASSERT_TRUE(files.readStat(10));
    // readStat only fetches the text: this line is far too short for parseProcessStat, yet reading
    // it succeeds.
    EXPECT_EQ(files.contents(), "10 (bash) S 1 0");
    EXPECT_EQ(files.name(10, "bash"), QStringLiteral("bash"));

    // The kernel cut the name to 15 bytes; the executable's link completes it.
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/11")));
    // The link's target need not exist on the machine running the test, as the name is taken from
    // the link's text.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/libexec/gnome-session-binary"),
                            root.path() + QStringLiteral("/11/exe")));
    EXPECT_EQ(files.name(11, "gnome-session-b"), QStringLiteral("gnome-session-binary"));

    // No readable link (another user's process): the command line's first word.
    root.write(QStringLiteral("12/cmdline"),
               QByteArray("/opt/tools/evolution-addressbook-factory\0--flag\0", 49));
    EXPECT_EQ(files.name(12, "evolution-addre"), QStringLiteral("evolution-addressbook-factory"));

    // A program that renamed itself keeps its own name.
    root.write(QStringLiteral("13/cmdline"), QByteArray("/usr/bin/python3\0script.py\0", 27));
    // This name is 15 bytes long as well, so it could have been cut. But "python3" does not begin
    // with it, so the command line is no completion of it and the given name stays.
    EXPECT_EQ(files.name(13, "worker-thread-1"), QStringLiteral("worker-thread-1"));

    // Nothing at all to go by.
    EXPECT_EQ(files.name(14, ""), std::nullopt);
}

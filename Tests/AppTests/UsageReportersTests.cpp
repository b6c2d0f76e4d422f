/*
 * Checks how usage events travel from a reporter to an analytics client or to a file descriptor.
 * Recording doubles stand in for the client and the wrapped reporter, so expectations compare
 * calls and event names in order. The local client is tested against a data folder below a
 * temporary home, and the echoing reporter writes into a pipe that is drained after the sends.
 */
#include "AppTestSupport.h"

#include "App/UsageAnalyticsClient.h"
#include "App/UsageReporters.h"

#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace orvel;
using testsupport::RecordingAnalyticsClient;

namespace {

// Both ends of a pipe, closed when the test ends.
struct Pipe {
    // Both ends stay -1 when the pipe cannot be made, which a test can check before it hands out
    // the write end.
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        // Non-blocking, because the write end is still open while the test drains: a blocking read
        // of the emptied pipe would wait forever.
        if (::pipe2(ends, O_NONBLOCK) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        ::close(read);
        ::close(write);
    }
    QByteArray drain() const {
        QByteArray bytes;
        char buffer[512];
        ssize_t count = 0;
        // Ends on -1 once the pipe is empty, or on 0 if the write end were closed.
        while ((count = ::read(read, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, count);
        }
        return bytes;
    }
};

} // namespace

TEST(AnalyticsUsageReporterTest, WithoutTheConfigurationFileNoCallReachesTheClient) {
    RecordingAnalyticsClient client;

    EXPECT_FALSE(AnalyticsUsageReporter::start(true, client));
    EXPECT_FALSE(AnalyticsUsageReporter::start(false, client));

    EXPECT_TRUE(client.calls.isEmpty());
}

TEST(AnalyticsUsageReporterTest, SendsOnlyWhileTheSettingAllowsItAskingAtEveryEvent) {
    RecordingAnalyticsClient client;
    client.file = QStringLiteral("/data/UsageAnalytics.plist");
    bool allowed = false;

    EXPECT_TRUE(AnalyticsUsageReporter::start(allowed, client));
    // The predicate reads the variable by reference, so each assignment below takes effect at the
    // next send without a new reporter.
    AnalyticsUsageReporter reporter([&] { return allowed; }, client);
    reporter.send(UsageEvent::appLaunched);
    allowed = true;
    reporter.send(UsageEvent::joinTapped);
    allowed = false;
    reporter.send(UsageEvent::alertShown);

    // Starting with the setting off still configures the client and then turns collection off. Of
    // the three events, the one sent while the setting was on gets through.
    EXPECT_EQ(client.calls,
              (QStringList{QStringLiteral("configure /data/UsageAnalytics.plist"),
                           QStringLiteral("collection off"), QStringLiteral("event join_tapped")}));
}

TEST(AnalyticsUsageReporterTest, StopsOnceWhatItAsksIsGone) {
    RecordingAnalyticsClient client;
    auto owner = std::make_shared<bool>(true);
    // Holding the owner weakly lets the reporter outlive it without keeping it alive. After the
    // reset, lock() gives null, the predicate answers false and the second event is dropped.
    AnalyticsUsageReporter reporter(
        [weak = std::weak_ptr<bool>(owner)] {
            const auto alive = weak.lock();
            return alive && *alive;
        },
        client);

    reporter.send(UsageEvent::appLaunched);
    owner.reset();
    reporter.send(UsageEvent::appLaunched);

    EXPECT_EQ(client.calls, QStringList{QStringLiteral("event app_launched")});
}

TEST(LocalUsageAnalyticsClientTest, IsConfiguredExactlyWhenItsFileIsInTheDataFolder) {
    testsupport::TemporaryHome home;
    const QString folder = LocalUsageAnalyticsClient::defaultDataFolder();
    EXPECT_EQ(folder, home.dataHome() + QStringLiteral("/Orvel"));
    LocalUsageAnalyticsClient client(folder);
    EXPECT_FALSE(client.configurationFile());
    EXPECT_FALSE(AnalyticsUsageReporter::start(true, client));
    EXPECT_FALSE(client.isConfigured());

    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/UsageAnalytics.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty: its presence is enough to configure the local client.
    file.close();

    // The same client object found no file earlier, so the lookup must not remember that first
    // answer.
    EXPECT_EQ(client.configurationFile(), file.fileName());
    EXPECT_TRUE(AnalyticsUsageReporter::start(true, client));
    EXPECT_TRUE(client.isConfigured());
    EXPECT_TRUE(client.isCollectionEnabled());
    client.setCollectionEnabled(false);
    EXPECT_FALSE(client.isCollectionEnabled());
}

TEST(EchoingUsageReporterTest, WritesOneLinePerEventThenPassesItOn) {
    Pipe pipe;
    ASSERT_GE(pipe.write, 0);
    auto wrapped = std::make_shared<testsupport::RecordingUsageReporter>();
    EchoingUsageReporter reporter(wrapped, pipe.write);

    reporter.send(UsageEvent::appLaunched);
    reporter.send(UsageEvent::alertSuppressedByPresence);

    EXPECT_EQ(pipe.drain(),
              QByteArrayLiteral("olay: app_launched\nolay: alert_suppressed_by_presence\n"));
    EXPECT_EQ(wrapped->events(), (QStringList{QStringLiteral("app_launched"),
                                              QStringLiteral("alert_suppressed_by_presence")}));
}

TEST(EchoingUsageReporterTest, EchoesAlsoWhatTheSilentReporterDrops) {
    Pipe pipe;
    // The silent reporter passes nothing on, so the line in the pipe comes from the echoing
    // wrapper alone.
    EchoingUsageReporter reporter(std::make_shared<SilentUsageReporter>(), pipe.write);

    reporter.send(UsageEvent::updateCheckFailed);

    EXPECT_EQ(pipe.drain(), QByteArrayLiteral("olay: update_check_failed\n"));
}

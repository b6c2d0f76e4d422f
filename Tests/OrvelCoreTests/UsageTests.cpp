#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/Usage.h"

#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

class RecordingReporter final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    std::vector<UsageEvent> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<UsageEvent> m_events;
};

// Puts the silent reporter back whatever a test installed.
struct ReporterGuard {
    ~ReporterGuard() { Usage::setReporter(nullptr); }
};

} // namespace

TEST(Usage, EventNamesAreSnakeCaseInDeclarationOrder) {
    const auto& all = allCases<UsageEvent>();
    ASSERT_EQ(all.size(), 83U);
    EXPECT_EQ(all.front(), UsageEvent::appLaunched);
    EXPECT_EQ(all.back(), UsageEvent::privilegedHelperUnavailable);
    EXPECT_EQ(rawText(UsageEvent::appLaunched), u"app_launched"_s);
    EXPECT_EQ(rawText(UsageEvent::nowPlayingControlUsed), u"now_playing_control_used"_s);
    EXPECT_EQ(fromRaw<UsageEvent>(u"force_delete_refused_sip"), UsageEvent::forceDeleteRefusedSIP);
    EXPECT_EQ(fromRaw<UsageEvent>(u"App_Launched"), std::nullopt);
    QSet<QString> names;
    for (UsageEvent event : all) {
        const QString name = rawText(event);
        EXPECT_EQ(fromRaw<UsageEvent>(name), event) << name.toStdString();
        EXPECT_EQ(name, name.toLower());
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 83);
}

TEST(Usage, SendingWithoutAReporterDoesNothing) {
    ASSERT_NE(Usage::reporter(), nullptr);
    EXPECT_NE(dynamic_cast<SilentUsageReporter*>(Usage::reporter().get()), nullptr);
    Usage::send(UsageEvent::appLaunched);
}

TEST(Usage, EveryEventReachesTheInstalledReporterOnceInOrder) {
    ReporterGuard guard;
    auto recorder = std::make_shared<RecordingReporter>();
    Usage::setReporter(recorder);
    Usage::send(UsageEvent::appLaunched);
    Usage::send(UsageEvent::settingsOpened);
    Usage::send(UsageEvent::appLaunched);
    EXPECT_EQ(recorder->events(), (std::vector{UsageEvent::appLaunched, UsageEvent::settingsOpened,
                                               UsageEvent::appLaunched}));
}

TEST(Usage, SendersOnManyThreadsKeepTheirReporterAliveWhileItIsReplaced) {
    ReporterGuard guard;
    auto first = std::make_shared<RecordingReporter>();
    Usage::setReporter(first);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::unique_ptr<QThread>> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back(QThread::create([&] {
            while (!stop.load()) {
                Usage::send(UsageEvent::timerStarted);
                sent.fetch_add(1);
            }
        }));
        senders.back()->start();
    }
    for (int i = 0; i < 200; ++i) {
        Usage::setReporter(std::make_shared<RecordingReporter>());
    }
    auto last = std::make_shared<RecordingReporter>();
    Usage::setReporter(last);
    first.reset();
    const int before = sent.load();
    while (sent.load() < before + 100) {
        QThread::yieldCurrentThread();
    }
    stop = true;
    for (auto& sender : senders) {
        sender->wait();
    }
    EXPECT_FALSE(last->events().empty());
}

TEST(ModuleDescriptor, AnAbsentRequirementDiffersFromAnEmptyOne) {
    const ModuleDescriptor none{u"clipboard"_s, u"Pano"_s, true, std::nullopt};
    const ModuleDescriptor empty{u"clipboard"_s, u"Pano"_s, true, u""_s};
    EXPECT_NE(none, empty);
    EXPECT_NE(qHash(none), qHash(empty));
    EXPECT_EQ(none, (ModuleDescriptor{u"clipboard"_s, u"Pano"_s, true, std::nullopt}));
    EXPECT_NE(none, (ModuleDescriptor{u"clipboard"_s, u"Pano"_s, false, std::nullopt}));
}

#include "Automation/InProcessAutomationEffects.h"
#include "ModelHarness.h"
#include "OrvelUI/AutomationCoordinator.h"
#include "UITestSupport.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testsupport::ModelHarness;

const QString meetLink = QStringLiteral("https://meet.google.com/abc-defg-hij");

AutomationRuleData rule(QList<AutomationActionData> actions, bool requiresLink = false,
                        QString title = {}) {
    AutomationRuleData data;
    data.id = QUuid::createUuid();
    data.name = QStringLiteral("Toplantı");
    data.titleContains = std::move(title);
    data.requiresMeetingLink = requiresLink;
    data.actions = std::move(actions);
    return data;
}

AutomationActionData volume(double value) {
    return {AutomationActionData::Kind::setSystemVolume, {}, value};
}

AutomationActionData preventSleep() {
    return {AutomationActionData::Kind::preventSleep, {}, 0};
}

struct Rig {
    // Meeting "a" from 09:01 to 09:31, "b" right after it until 10:01, "c" (without link) at
    // 11:00 for half an hour.
    Rig()
        : harness({ModelHarness::meeting(QStringLiteral("a"), QStringLiteral("Plan"),
                                         ModelHarness::referenceStart + 60, 1800, meetLink),
                   ModelHarness::meeting(QStringLiteral("b"), QStringLiteral("Retro"),
                                         ModelHarness::referenceStart + 1860, 1800, meetLink),
                   ModelHarness::meeting(QStringLiteral("c"), QStringLiteral("Plan 2"),
                                         ModelHarness::referenceStart + 7200, 1800)}) {
        coordinator = std::make_unique<AutomationCoordinator>(
            *harness.model, std::make_unique<AutomationRunner>(effects));
    }

    void startAll() {
        coordinator->start();
        harness.startModel();
    }
    // Moves the clock to `seconds` after 09:00.
    void at(TimeInterval seconds) { harness.advance(seconds - harness.scheduler.monotonicNow()); }

    ModelHarness harness;
    // The desktop as the runner sees it, recording each change in one ordered journal.
    std::shared_ptr<InProcessAutomationEffects> effects =
        std::make_shared<InProcessAutomationEffects>();
    InProcessAutomationEffects& desktop = *effects;
    std::unique_ptr<AutomationCoordinator> coordinator;
};

class AutomationCoordinatorTest : public ::testing::Test, protected Rig {};

TEST_F(AutomationCoordinatorTest, RunsWhileTheMeetingIsInProgressAndRevertsOnceAtItsEnd) {
    testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.automation"));
    coordinator->setRules({rule({volume(0.2), preventSleep()})});
    startAll();
    at(30);
    EXPECT_EQ(coordinator->activeEventID(), std::nullopt);
    at(120);
    EXPECT_EQ(coordinator->activeEventID(), QStringLiteral("a"));
    EXPECT_EQ(desktop.journal(), (QStringList{"volume 0.2", "hold"}));
    at(600);
    EXPECT_EQ(desktop.journal().size(), 2);

    // "b" follows straight away: "a" is reverted before "b"'s actions run.
    at(1900);
    EXPECT_EQ(coordinator->activeEventID(), QStringLiteral("b"));
    EXPECT_EQ(desktop.journal(),
              (QStringList{"volume 0.2", "hold", "volume 0.7", "release", "volume 0.2", "hold"}));
    at(3800);
    EXPECT_EQ(coordinator->activeEventID(), std::nullopt);
    at(4000);
    EXPECT_EQ(desktop.volume(), 0.7);
    EXPECT_EQ(log.messages().count(QStringLiteral("otomasyon geri alındı")), 2);
    EXPECT_EQ(log.messages().count(QStringLiteral("otomasyon başlatıldı: 2 eylem")), 2);
}

TEST_F(AutomationCoordinatorTest, LinkRequirementFollowsTheModelsLinks) {
    coordinator->setRules({rule({volume(0.3)}, true, QStringLiteral("plan"))});
    startAll();
    at(120);
    EXPECT_EQ(coordinator->activeEventID(), QStringLiteral("a"));
    at(7300);
    // "c" has no link, so nothing runs, and it is asked about again at each evaluation.
    EXPECT_EQ(coordinator->activeEventID(), std::nullopt);
    coordinator->setRules({rule({volume(0.4)}, false, QStringLiteral("plan"))});
    at(7400);
    EXPECT_EQ(coordinator->activeEventID(), QStringLiteral("c"));
    EXPECT_EQ(desktop.volume(), 0.4);
}

TEST_F(AutomationCoordinatorTest, StopRevertsTheRunningAutomation) {
    coordinator->setRules({rule({volume(0.2), preventSleep()})});
    startAll();
    at(120);
    coordinator->stop();
    EXPECT_EQ(coordinator->activeEventID(), std::nullopt);
    EXPECT_EQ(desktop.journal().mid(2), (QStringList{"volume 0.7", "release"}));
    // Stopped: the model's ticks no longer evaluate.
    at(240);
    EXPECT_EQ(desktop.journal().size(), 4);
}

// Disabling the matching rule, or removing every rule, during the meeting does not revert at
// once; the meeting's end still does. Removing the last rule used to leave the volume and the
// display-sleep hold in place until the application quit.
TEST_F(AutomationCoordinatorTest, ChangedRulesMidMeetingRevertAtTheMeetingsEnd) {
    const AutomationRuleData matching = rule({volume(0.2), preventSleep()});
    for (const QList<AutomationRuleData>& changed :
         {QList<AutomationRuleData>{}, QList<AutomationRuleData>{[&] {
              AutomationRuleData disabled = matching;
              disabled.isEnabled = false;
              return disabled;
          }()}}) {
        SCOPED_TRACE(changed.size());
        Rig fresh;
        fresh.coordinator->setRules({matching});
        fresh.startAll();
        fresh.at(120);
        ASSERT_EQ(fresh.coordinator->activeEventID(), QStringLiteral("a"));
        fresh.coordinator->setRules(changed);
        fresh.at(600);
        EXPECT_EQ(fresh.coordinator->activeEventID(), QStringLiteral("a"));
        EXPECT_EQ(fresh.desktop.volume(), 0.2);
        // "b" follows "a"; with no rule that gives actions, the end of "a" leaves nothing active.
        fresh.at(1900);
        EXPECT_EQ(fresh.coordinator->activeEventID(), std::nullopt);
        EXPECT_EQ(fresh.desktop.volume(), 0.7);
        EXPECT_EQ(fresh.desktop.journal().last(), QStringLiteral("release"));
    }
}

// "Toplantı bitince geri al" decides per rule: the end of the meeting undoes what the rules that
// ask for it changed and leaves what the others changed. A later volume of a rule that keeps its
// change is what stays; a rule that reverts after one that keeps goes back to the kept volume.
TEST_F(AutomationCoordinatorTest, TheEndOfTheMeetingUndoesOnlyTheRulesThatAskForIt) {
    const auto ruleWith = [](QList<AutomationActionData> actions, bool reverts) {
        AutomationRuleData data = rule(std::move(actions));
        data.revertsAfterMeeting = reverts;
        return data;
    };
    struct Case {
        const char* name;
        QList<AutomationRuleData> rules;
        double volumeAfter;
        bool holdsAfter;
        bool logsRevert;
    };
    const Case cases[] = {
        {"one rule that keeps", {ruleWith({volume(0.2), preventSleep()}, false)}, 0.2, true, false},
        {"one rule that reverts",
         {ruleWith({volume(0.2), preventSleep()}, true)},
         0.7,
         false,
         true},
        {"reverting volume, kept hold",
         {ruleWith({volume(0.2)}, true), ruleWith({preventSleep()}, false)},
         0.7,
         true,
         true},
        {"kept volume, reverting hold",
         {ruleWith({volume(0.2)}, false), ruleWith({preventSleep()}, true)},
         0.2,
         false,
         true},
        {"reverting volume overridden by a kept one",
         {ruleWith({volume(0.2)}, true), ruleWith({volume(0.5)}, false)},
         0.5,
         false,
         false},
        {"kept volume, then a reverting one",
         {ruleWith({volume(0.5)}, false), ruleWith({volume(0.2)}, true)},
         0.5,
         false,
         true},
        {"a hold both keep and revert",
         {ruleWith({preventSleep()}, true), ruleWith({preventSleep()}, false)},
         0.7,
         true,
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        testsupport::LogCapture log(QStringLiteral("com.qelvoran.Orvel.automation"));
        Rig fresh;
        fresh.coordinator->setRules(test.rules);
        fresh.startAll();
        fresh.at(120);
        ASSERT_EQ(fresh.coordinator->activeEventID(), QStringLiteral("a"));
        // "a" ends and "b", which the same rules match, begins; then "b" ends with nothing after.
        fresh.at(1900);
        fresh.coordinator->setRules({});
        fresh.at(3800);
        EXPECT_EQ(fresh.coordinator->activeEventID(), std::nullopt);
        EXPECT_EQ(fresh.desktop.volume(), test.volumeAfter);
        EXPECT_EQ(fresh.desktop.journal().count(QStringLiteral("hold")) >
                      fresh.desktop.journal().count(QStringLiteral("release")),
                  test.holdsAfter)
            << fresh.desktop.journal().join(u", ").toStdString();
        EXPECT_EQ(log.messages().contains(QStringLiteral("otomasyon geri alındı")),
                  test.logsRevert);
    }
}

TEST_F(AutomationCoordinatorTest, EqualRulesChangeNothing) {
    const QList<AutomationRuleData> rules{rule({volume(0.2)})};
    coordinator->setRules(rules);
    int changes = 0;
    QObject::connect(coordinator.get(), &AutomationCoordinator::rulesChanged,
                     [&changes] { ++changes; });
    coordinator->setRules(rules);
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(coordinator->rules().size(), 1);
    EXPECT_EQ(coordinator->rules().first().data(), rules.first());
}

} // namespace
} // namespace orvel

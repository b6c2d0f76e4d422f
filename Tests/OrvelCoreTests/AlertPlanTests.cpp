/*
 * Checks how alertPlan() turns meetings and an AlertSettings into a list of notices, takeovers and
 * escalations sorted by fire time. The tests share one fixed instant, now, so results do not
 * depend on the real clock. inMinutes() places meetings relative to it, and planFor() renders a
 * plan as short strings in seconds from it. Expected strings therefore follow directly from a
 * meeting's start, its end and the three offsets in the settings.
 */
#include "MeetingFixtures.h"

#include "OrvelCore/AlertPlan.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;
using testsupport::at;
using testsupport::meeting;

namespace {

const Date now = at("2026-03-02T10:00:00");

// "kind@seconds-from-now/event" for compact expectations.
QStringList summary(const QList<PlannedAlert>& plan) {
    // The strings carry kind, time and event but not the title, so two meetings that share an id
    // look the same here.
    QStringList result;
    for (const auto& alert : plan) {
        result.append(QStringLiteral("%1@%2/%3")
                          .arg(rawText(alert.kind))
                          .arg(alert.fireDate - now)
                          .arg(alert.eventID));
    }
    return result;
}

// A negative start gives a meeting that is already running. Without a title the id is used, which
// keeps meetings with different ids from being merged as duplicates of each other. For example, a
// start of 20 and a length of 30 run from now+1200 to now+3000.
MeetingEvent inMinutes(const char* id, double startMinutes, double lengthMinutes,
                       const char* title = nullptr) {
    return meeting(id, now + startMinutes * 60, now + (startMinutes + lengthMinutes) * 60,
                   title != nullptr ? title : id);
}

QStringList planFor(const QList<MeetingEvent>& events,
                    const AlertSettings& settings = AlertSettings::defaultValue(),
                    std::int64_t limit = 32) {
    return summary(alertPlan(events, settings, now, limit));
}

} // namespace

TEST(AlertPlan, IdentifiersAndKinds) {
    const PlannedAlert alert(QStringLiteral("evt-1"), AlertKind::takeover, now);
    // The identifier is the prefix, the raw kind and the event id, without the fire time, so a
    // rescheduled alert keeps its identifier.
    EXPECT_EQ(alert.id, QStringLiteral("orvel.alert.takeover.evt-1"));
    EXPECT_EQ(PlannedAlert::identifierPrefix, "orvel.alert.");
    EXPECT_EQ(fromRaw<AlertKind>(u"escalation"), AlertKind::escalation);
    // Raw names are matched with case, so a capital letter makes the name unknown.
    EXPECT_EQ(fromRaw<AlertKind>(u"Notice"), std::nullopt);
    EXPECT_EQ(allCases<AlertKind>(),
              (std::array{AlertKind::notice, AlertKind::takeover, AlertKind::escalation}));
    EXPECT_EQ(alert, PlannedAlert(QStringLiteral("evt-1"), AlertKind::takeover, now));
    EXPECT_NE(alert, PlannedAlert(QStringLiteral("evt-1"), AlertKind::takeover, now + 1));
}

TEST(AlertPlan, DefaultSettings) {
    const auto& settings = AlertSettings::defaultValue();
    // The expected times in the tests below are worked out from these defaults; changing one here
    // shifts them.
    EXPECT_EQ(settings.noticeLeadTime, 300);
    EXPECT_EQ(settings.takeoverLeadTime, 60);
    EXPECT_TRUE(settings.takeoverEnabled);
    EXPECT_EQ(settings.escalationDelay, 120);
    EXPECT_EQ(settings.filter, EventFilter::defaultValue());
    EXPECT_TRUE(settings.snoozedUntil.isEmpty());
    // Repeated calls return the same object, so holding a reference to it is fine.
    EXPECT_EQ(&AlertSettings::defaultValue(), &settings);
}

TEST(AlertPlan, OneMeetingUnderEachSetting) {
    // The meeting runs from 1200 to 3000 s after now. With the defaults the notice falls at
    // 1200-300=900, the takeover at 1200-60=1140 and the escalation at 1200+120=1320.
    const auto event = inMinutes("m", 20, 30);
    struct Case {
        const char* name;
        std::function<void(AlertSettings&)> change;
        QStringList expected;
    };
    // A notice lead of zero or less turns the notice off, while a takeover lead of zero means at
    // the start. An escalation needs takeovers enabled, a positive delay and a time before the
    // end: 1200+1800=3000 is the end itself, so it is dropped. Joining removes only the
    // escalation, dismissing removes the takeover as well, and muting removes everything.
    const std::vector<Case> cases = {
        {"defaults",
         [](AlertSettings&) {},
         {"notice@900/m", "takeover@1140/m", "escalation@1320/m"}},
        {"no notice",
         [](AlertSettings& s) { s.noticeLeadTime = 0; },
         {"takeover@1140/m", "escalation@1320/m"}},
        {"negative notice",
         [](AlertSettings& s) { s.noticeLeadTime = -60; },
         {"takeover@1140/m", "escalation@1320/m"}},
        {"takeover at start",
         [](AlertSettings& s) { s.takeoverLeadTime = 0; },
         {"notice@900/m", "takeover@1200/m", "escalation@1320/m"}},
        {"takeover off", [](AlertSettings& s) { s.takeoverEnabled = false; }, {"notice@900/m"}},
        {"no escalation",
         [](AlertSettings& s) { s.escalationDelay = 0; },
         {"notice@900/m", "takeover@1140/m"}},
        {"escalation at the end",
         [](AlertSettings& s) { s.escalationDelay = 1800; },
         {"notice@900/m", "takeover@1140/m"}},
        {"joined",
         [](AlertSettings& s) { s.joinedEventIDs = {QStringLiteral("m")}; },
         {"notice@900/m", "takeover@1140/m"}},
        {"dismissed",
         [](AlertSettings& s) { s.dismissedEventIDs = {QStringLiteral("m")}; },
         {"notice@900/m"}},
        {"muted", [](AlertSettings& s) { s.mutedEventIDs = {QStringLiteral("m")}; }, {}},
        {"snoozed past the start",
         [](AlertSettings& s) {
             // The snooze ends after the start at 1200, so the takeover is capped there. The
             // escalation still counts from the start, not from the snooze.
             s.snoozedUntil = {{QStringLiteral("m"), now + 3000}};
         },
         {"notice@900/m", "takeover@1200/m", "escalation@1320/m"}},
        {"snoozed a little",
         [](AlertSettings& s) {
             // 1170 lies between the usual takeover at 1140 and the start at 1200, so it is used
             // as it is.
             s.snoozedUntil = {{QStringLiteral("m"), now + 1170}};
         },
         {"notice@900/m", "takeover@1170/m", "escalation@1320/m"}},
        {"snoozed before the base",
         [](AlertSettings& s) {
             // A snooze can only delay: 60 is earlier than the usual 1140, which therefore stands.
             s.snoozedUntil = {{QStringLiteral("m"), now + 60}};
         },
         {"notice@900/m", "takeover@1140/m", "escalation@1320/m"}},
        {"equal lead times",
         [](AlertSettings& s) { s.takeoverLeadTime = 300; },
         {"notice@900/m", "takeover@900/m", "escalation@1320/m"}},
        {"limit by filter", [](AlertSettings& s) { s.filter.minimumDuration = 3600; }, {}},
    };
    for (const auto& item : cases) {
        // Each case starts again from the defaults, so no change leaks into the next one.
        AlertSettings settings = AlertSettings::defaultValue();
        item.change(settings);
        EXPECT_EQ(planFor({event}, settings), item.expected) << item.name;
    }
}

// An alert must lie strictly after now. For the meeting 30 s away the notice would be at -270 and
// the takeover at -30, which leaves the escalation at 30+120=150. The one that began 60 s ago
// escalates at -60+120=60.
TEST(AlertPlan, OnlyFutureAlertsAroundNow) {
    // 30 s away and long: notice and takeover times have passed, the escalation remains.
    EXPECT_EQ(planFor({inMinutes("soon", 0.5, 10)}),
              QStringList{QStringLiteral("escalation@150/soon")});
    // Running: at most the escalation; ended exactly now: nothing.
    EXPECT_EQ(planFor({inMinutes("running", -1, 10)}),
              QStringList{QStringLiteral("escalation@60/running")});
    EXPECT_TRUE(planFor({inMinutes("ended", -10, 10)}).isEmpty());
    // A notice due exactly now is left out; the takeover of the same meeting stays.
    EXPECT_EQ(
        planFor({inMinutes("edge", 5, 10)}),
        (QStringList{QStringLiteral("takeover@240/edge"), QStringLiteral("escalation@420/edge")}));
    // Takeover off: no escalation even while running.
    AlertSettings noTakeover = AlertSettings::defaultValue();
    // The escalation follows up on a takeover, so turning takeovers off removes it too.
    noTakeover.takeoverEnabled = false;
    EXPECT_TRUE(planFor({inMinutes("running", -1, 10)}, noTakeover).isEmpty());
}

TEST(AlertPlan, OrderAndLimit) {
    // The latest meeting comes first on purpose, to show that the plan does not simply follow the
    // input order.
    const QList<MeetingEvent> events = {
        inMinutes("later", 60, 30),
        inMinutes("b", 20, 30),
        inMinutes("a", 20, 30),
    };
    // Equal starts keep input order (b before a); fire times order the rest.
    EXPECT_EQ(planFor(events),
              (QStringList{"notice@900/b", "notice@900/a", "takeover@1140/b", "takeover@1140/a",
                           "escalation@1320/b", "escalation@1320/a", "notice@3300/later",
                           "takeover@3540/later", "escalation@3720/later"}));
    // The limit cuts the plan after sorting across meetings, so the three earliest alerts remain
    // and not all three of one meeting.
    EXPECT_EQ(planFor(events, AlertSettings::defaultValue(), 3),
              (QStringList{"notice@900/b", "notice@900/a", "takeover@1140/b"}));
    // A limit of zero or below gives an empty plan, down to the smallest 64-bit value.
    EXPECT_TRUE(planFor(events, AlertSettings::defaultValue(), 0).isEmpty());
    EXPECT_TRUE(planFor(events, AlertSettings::defaultValue(), -1).isEmpty());
    EXPECT_TRUE(
        planFor(events, AlertSettings::defaultValue(), std::numeric_limits<std::int64_t>::min())
            .isEmpty());
    // The largest limit means no cut at all: three meetings with three alerts each make nine.
    EXPECT_EQ(
        planFor(events, AlertSettings::defaultValue(), std::numeric_limits<std::int64_t>::max())
            .size(),
        9);
    EXPECT_TRUE(planFor({}).isEmpty());
}

// Copies count as one meeting when their times agree and their titles differ only in letter case
// or surrounding spaces. An equal id alone does not merge two meetings whose titles differ.
TEST(AlertPlan, SameMeetingFromTwoCalendarsAlertsOnce) {
    const QList<MeetingEvent> events = {
        inMinutes("b-2", 20, 30, "Haftalık Plan "),
        inMinutes("a-1", 20, 30, "haftalık plan"),
    };
    // The survivor is the copy the meeting selection follows (the smaller id).
    EXPECT_EQ(planFor(events),
              (QStringList{"notice@900/a-1", "takeover@1140/a-1", "escalation@1320/a-1"}));
    // Muting the followed copy silences its twin too.
    AlertSettings muted = AlertSettings::defaultValue();
    // Only a-1 is muted. The other copy must not step in for it, so muting may not simply remove
    // a-1 before the duplicates are merged.
    muted.mutedEventIDs = {QStringLiteral("a-1")};
    EXPECT_TRUE(planFor(events, muted).isEmpty());
    // Two meetings with one id each (not duplicates) keep their own alerts.
    EXPECT_EQ(planFor({inMinutes("x", 20, 30, "One"), inMinutes("x", 20, 30, "Two")}).size(), 6);
}

TEST(AlertPlan, RunTimeIdsCompareCanonically) {
    // The id set holds the decomposed form; the meeting carries the precomposed one.
    const auto event = inMinutes("caf\u00E9", 20, 30);
    // The same visible text in other code units: a plain e followed by a combining accent, where
    // the meeting has the single character. A plain QString comparison calls them different, so
    // each id lookup has to treat them as equal.
    const QString decomposed = QStringLiteral("cafe\u0301");
    AlertSettings settings = AlertSettings::defaultValue();
    settings.dismissedEventIDs = {decomposed};
    EXPECT_EQ(planFor({event}, settings), QStringList{QStringLiteral("notice@900/caf\u00E9")});
    settings = AlertSettings::defaultValue();
    settings.snoozedUntil = {{decomposed, now + 1170}};
    // Both lookups show in the result: the snooze moves the takeover from 1140 to 1170, and
    // joining removes the escalation.
    settings.joinedEventIDs = {decomposed};
    EXPECT_EQ(planFor({event}, settings), (QStringList{QStringLiteral("notice@900/caf\u00E9"),
                                                       QStringLiteral("takeover@1170/caf\u00E9")}));
    // Muting is added on top of the snooze and the joined state and overrides both.
    settings.mutedEventIDs = {decomposed};
    EXPECT_TRUE(planFor({event}, settings).isEmpty());
}

TEST(AlertPlan, OddInstantsAndDurations) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const auto normal = inMinutes("normal", 20, 30);
    // The malformed meetings surround a normal one, so the planner has to cope with them in the
    // same list. Two of them are picked by index further down, so keep the order.
    const QList<MeetingEvent> odd = {
        meeting("nan-start", Date(nan), now + 600),
        meeting("nan-end", now + 600, Date(nan)),
        meeting("inf-end", now + 600, Date(inf)),
        meeting("neg-inf-start", Date(-inf), now + 600),
        meeting("backwards", now + 1200, now + 600),
        normal,
    };
    // Exact plans are not compared for these values, only two rules: alerts lie after the moment
    // of planning, and they are in order of time. The huge finite values test the arithmetic near
    // the limits of double.
    for (double value : {nan, inf, -inf, 1e300, -1e300}) {
        AlertSettings settings = AlertSettings::defaultValue();
        settings.noticeLeadTime = value;
        settings.takeoverLeadTime = value;
        settings.escalationDelay = value;
        settings.snoozedUntil = {{QStringLiteral("normal"), Date(value)}};
        // The odd value also serves as the current time, not just as a setting.
        for (Date moment : {now, Date(value)}) {
            const auto plan = alertPlan(odd, settings, moment, 32);
            for (const auto& alert : plan) {
                EXPECT_GT(alert.fireDate, moment) << value;
            }
            for (qsizetype index = 1; index < plan.size(); ++index) {
                EXPECT_LE(plan[index - 1].fireDate, plan[index].fireDate);
            }
        }
    }
    // An end before the start: the meeting counts as not ended until its end, so it keeps the
    // alerts before its start; the escalation would fall after its end.
    EXPECT_EQ(planFor({odd[4]}), (QStringList{"notice@900/backwards", "takeover@1140/backwards"}));
    // A meeting with an infinite end is planned like any other.
    EXPECT_EQ(planFor({odd[2]}), (QStringList{"notice@300/inf-end", "takeover@540/inf-end",
                                              "escalation@720/inf-end"}));
    // Without a usable current time no alert can count as lying in the future, so nothing is
    // planned, even for the normal meeting.
    EXPECT_TRUE(alertPlan(odd, AlertSettings::defaultValue(), Date(nan), 32).isEmpty());
}

TEST(AlertPlan, SettingsEqualityAndHash) {
    AlertSettings a = AlertSettings::defaultValue();
    AlertSettings b = a;
    // Both objects get the same entries in opposite order. Equality and hash must ignore insertion
    // order, as equal settings have to give equal hashes.
    a.snoozedUntil = {{QStringLiteral("x"), now}, {QStringLiteral("y"), now + 1}};
    b.snoozedUntil = {{QStringLiteral("y"), now + 1}, {QStringLiteral("x"), now}};
    a.mutedEventIDs = {QStringLiteral("p"), QStringLiteral("q")};
    b.mutedEventIDs = {QStringLiteral("q"), QStringLiteral("p")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The keys stay the same and only one instant changes, which shows that equality also compares
    // the snooze times.
    b.snoozedUntil[QStringLiteral("x")] = now + 5;
    EXPECT_NE(a, b);
}

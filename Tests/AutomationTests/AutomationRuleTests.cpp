/*
 * Pins down how automation rules are matched against a meeting, stored, named and turned into
 * shortcut addresses. Conditions are tested first on their own, then through the functions that
 * pick actions to run and rules to revert from a list. The storage tests send rules and actions
 * through their plain data form and through JSON, and also feed in malformed JSON. Table-driven
 * cases print their name or input on failure where the expectation streams one.
 */
#include "Automation/AutomationRule.h"
#include "OrvelCore/MeetingEvent.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// Builds an accepted half-hour meeting. The defaults, calendar "work" and two attendees, let a
// case spell out just the property it tests.
MeetingEvent meeting(const QString& title, const QString& calendar = QStringLiteral("work"),
                     std::int64_t storedAttendees = 2) {
    return MeetingEvent(QStringLiteral("m1"), title, Date(0), Date(1800), false, calendar,
                        std::nullopt, std::nullopt, std::nullopt, ParticipantStatus::accepted,
                        std::nullopt, storedAttendees);
}

// A fresh id per rule lets a test tell apart rules that are otherwise alike. Rules built here
// revert after the meeting unless a test changes that.
AutomationRule rule(AutomationCondition condition, QList<AutomationAction> actions,
                    bool enabled = true) {
    return AutomationRule(QUuid::createUuid(), QStringLiteral("kural"), enabled,
                          std::move(condition), std::move(actions), true);
}

TEST(AutomationCondition, TestsCalendarTitleAttendeesAndLink) {
    struct Case {
        const char* name;
        AutomationCondition condition;
        MeetingEvent event;
        // Kept beside the event because matches() takes the presence of a link as its own
        // argument.
        bool hasLink;
        bool matches;
    };
    // A condition lists calendars, title text, minimum attendees and whether a link is required.
    // An empty or zero part restricts nothing, and a negative minimum acts like zero. The title
    // test is a case-insensitive substring search on the text as typed: " plan" is found in
    // "Weekly Plan" style titles but not in "Plan", since the blank is not trimmed. The minimum is
    // inclusive, so three attendees satisfy three.
    const Case cases[] = {
        {"empty matches without link", {}, meeting(QStringLiteral("x")), false, true},
        {"empty matches with link", {}, meeting(QStringLiteral("x")), true, true},
        {"calendar member",
         {{QStringLiteral("work")}, {}, 0, false},
         meeting(QStringLiteral("x")),
         false,
         true},
        {"calendar not member",
         {{QStringLiteral("home")}, {}, 0, false},
         meeting(QStringLiteral("x")),
         false,
         false},
        {"title ignoring case",
         {{}, QStringLiteral("plan"), 0, false},
         meeting(QStringLiteral("PLANNING")),
         false,
         true},
        {"title mixed case",
         {{}, QStringLiteral("plan"), 0, false},
         meeting(QStringLiteral("Weekly Plan")),
         false,
         true},
        {"title with leading blank",
         {{}, QStringLiteral(" plan"), 0, false},
         meeting(QStringLiteral("Plan")),
         false,
         false},
        {"three attendees of three",
         {{}, {}, 3, false},
         meeting(QStringLiteral("x"), QStringLiteral("work"), 3),
         false,
         true},
        {"two attendees of three",
         {{}, {}, 3, false},
         meeting(QStringLiteral("x"), QStringLiteral("work"), 2),
         false,
         false},
        {"stored count five",
         {{}, {}, 3, false},
         meeting(QStringLiteral("x"), QStringLiteral("work"), 5),
         false,
         true},
        {"minimum zero",
         {{}, {}, 0, false},
         meeting(QStringLiteral("x"), QStringLiteral("work"), 0),
         false,
         true},
        {"minimum negative",
         {{}, {}, -1, false},
         meeting(QStringLiteral("x"), QStringLiteral("work"), 0),
         false,
         true},
        {"link required, none", {{}, {}, 0, true}, meeting(QStringLiteral("x")), false, false},
        {"link required, found", {{}, {}, 0, true}, meeting(QStringLiteral("x")), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.condition.matches(c.event, c.hasLink), c.matches) << c.name;
    }
}

TEST(AutomationRules, SelectEnabledMatchingRulesInOrder) {
    // The second rule is disabled and the third wants calendar "home" while the meeting is in
    // "work", so the first and the fourth remain.
    const QList<AutomationRule> rules = {
        rule({}, {AutomationAction::setSystemVolume(0.2), AutomationAction::preventSleep()}),
        rule({}, {AutomationAction::quitApp(QStringLiteral("a.b"))}, false),
        rule({{QStringLiteral("home")}, {}, 0, false}, {AutomationAction::launchApp("x")}),
        rule({}, {AutomationAction::setSystemVolume(0.5)}),
    };
    // Actions are joined in rule order and not merged: both volumes stay in the list, and when run
    // in turn the later 0.5 wins over 0.2.
    const QList<AutomationAction> expected = {AutomationAction::setSystemVolume(0.2),
                                              AutomationAction::preventSleep(),
                                              AutomationAction::setSystemVolume(0.5)};
    EXPECT_EQ(actionsToRun(meeting(QStringLiteral("x")), false, rules), expected);
    EXPECT_TRUE(actionsToRun(meeting(QStringLiteral("x")), false, {}).isEmpty());

    QList<AutomationRule> reverting = rules;
    // The last rule still matches the meeting, but no longer asks to be reverted, which leaves the
    // first rule alone in the selection.
    reverting[3].revertsAfterMeeting = false;
    const QList<AutomationRule> selected =
        rulesToRevert(meeting(QStringLiteral("x")), false, reverting);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().id, rules.first().id);
}

TEST(AutomationRules, StoredFormRoundTripsAndIgnoresTheUnusedField) {
    // The data form has room for both a string and a number, while an action of one kind uses at
    // most one of them. The other is reset on construction, so a leftover value can neither make
    // equal actions differ nor be stored again.
    const AutomationActionData volume{AutomationActionData::Kind::setSystemVolume,
                                      QStringLiteral("leftover"), 0.4};
    const AutomationAction action(volume);
    EXPECT_EQ(action, AutomationAction::setSystemVolume(0.4));
    EXPECT_EQ(action.data().stringValue, QString());
    const AutomationActionData quit{AutomationActionData::Kind::quitApp, QStringLiteral("a.b"), 7};
    EXPECT_EQ(AutomationAction(quit).data().doubleValue, 0.0);

    // Uses five kinds of action and fills each part of the condition, with both flags of the rule
    // off, so a field lost on either round trip shows up as an inequality.
    const AutomationRule original(
        QUuid::createUuid(), QStringLiteral("Odak"), false,
        {{QStringLiteral("work"), QStringLiteral("home")}, QStringLiteral("plan"), 3, true},
        {AutomationAction::setSystemVolume(0.3), AutomationAction::quitApp("com.apple.Notes"),
         AutomationAction::launchApp("firefox"), AutomationAction::runShortcut("A&B"),
         AutomationAction::preventSleep()},
        false);
    EXPECT_EQ(AutomationRule(original.data()), original);
    const std::expected<AutomationRule, QString> decoded =
        AutomationRule::fromJSON(original.toJSON());
    // Stops the test here on failure, because the decoded value is dereferenced next and an
    // expected that holds an error has no value to read.
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    EXPECT_EQ(*decoded, original);
}

TEST(AutomationRules, KeyedCodingFormOfActions) {
    // An action is an object with a single key naming its kind, whose value is an object of
    // arguments. The volume has no label and goes under "_0"; a kind without arguments still gets
    // an empty object.
    EXPECT_EQ(AutomationAction::setSystemVolume(0.5).toJSON(),
              (QJsonObject{{"setSystemVolume", QJsonObject{{"_0", 0.5}}}}));
    EXPECT_EQ(AutomationAction::quitApp("a.b").toJSON(),
              (QJsonObject{{"quitApp", QJsonObject{{"bundleIdentifier", "a.b"}}}}));
    EXPECT_EQ(AutomationAction::runShortcut("n").toJSON(),
              (QJsonObject{{"runShortcut", QJsonObject{{"name", "n"}}}}));
    EXPECT_EQ(AutomationAction::preventSleep().toJSON(),
              (QJsonObject{{"preventSleep", QJsonObject{}}}));

    // No key and two keys give the same error, so an ambiguous action is refused instead of one of
    // its keys being picked.
    const QString wrongCount = QStringLiteral("Invalid number of keys found, expected one.");
    EXPECT_EQ(AutomationAction::fromJSON({}).error(), wrongCount);
    EXPECT_EQ(AutomationAction::fromJSON(
                  QJsonObject{{"preventSleep", QJsonObject{}}, {"quitApp", QJsonObject{}}})
                  .error(),
              wrongCount);
    // A known kind is not enough: its argument must be present and of the right type.
    EXPECT_FALSE(AutomationAction::fromJSON(QJsonObject{{"quitApp", QJsonObject{}}}));
    EXPECT_FALSE(
        AutomationAction::fromJSON(QJsonObject{{"setSystemVolume", QJsonObject{{"_0", "x"}}}}));

    QJsonObject missing = AutomationRule({}, {}, true, {}, {}, true).toJSON();
    // Replaces the null id with a real one, so that the id cannot be the reason for the refusal
    // and the removed key is what the test exercises.
    missing.insert(QStringLiteral("id"), QUuid::createUuid().toString());
    missing.remove(QStringLiteral("revertsAfterMeeting"));
    EXPECT_FALSE(AutomationRule::fromJSON(missing));
}

TEST(AutomationRules, DisplayNames) {
    // Percentages are cut, not rounded: 0.999 reads as 99, so 100 is kept for full volume. Zero
    // has a text of its own, which NaN and negative values share, and 1e30 is limited to 100. An
    // application is named by the last non-empty part of its identifier, so a trailing dot makes
    // no difference.
    const std::pair<AutomationAction, const char*> cases[] = {
        {AutomationAction::setSystemVolume(0), "Sesi kapat"},
        {AutomationAction::setSystemVolume(0.3), "Sesi %30 yap"},
        {AutomationAction::setSystemVolume(0.999), "Sesi %99 yap"},
        {AutomationAction::setSystemVolume(1), "Sesi %100 yap"},
        // Described as the volume the runner would set.
        {AutomationAction::setSystemVolume(std::numeric_limits<double>::quiet_NaN()), "Sesi kapat"},
        {AutomationAction::setSystemVolume(1e30), "Sesi %100 yap"},
        {AutomationAction::setSystemVolume(-2), "Sesi kapat"},
        {AutomationAction::quitApp("com.apple.Notes"), "Notes uygulamasını kapat"},
        {AutomationAction::quitApp("com.apple.Notes."), "Notes uygulamasını kapat"},
        {AutomationAction::launchApp("firefox"), "firefox uygulamasını aç"},
        {AutomationAction::runShortcut("Odak Modu"), "“Odak Modu” kısayolunu çalıştır"},
        {AutomationAction::preventSleep(), "Ekranın uyumasını engelle"},
    };
    for (const auto& [action, text] : cases) {
        EXPECT_EQ(action.displayName(), QString::fromUtf8(text));
    }
    // With nothing but dots there is no non-empty part to show, so the identifier itself is
    // returned.
    EXPECT_EQ(AutomationAction::appName(QStringLiteral("...")), QStringLiteral("..."));
    EXPECT_EQ(AutomationAction::appName(QString()), QString());
}

TEST(AutomationRules, ShortcutNamesAreOneEncodedQueryValue) {
    // The whole name must stay inside one query value. A bare & would start another parameter, #
    // would start the fragment, and + may be read as a blank, so they are escaped, and a blank
    // becomes %20. Letters outside ASCII are escaped as their UTF-8 bytes; the unreserved
    // characters -._~ stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"Odak", "shortcuts://run-shortcut?name=Odak"},
        {"A&B", "shortcuts://run-shortcut?name=A%26B"},
        {"Günlük plan", "shortcuts://run-shortcut?name=G%C3%BCnl%C3%BCk%20plan"},
        {"x#y=z+1", "shortcuts://run-shortcut?name=x%23y%3Dz%2B1"},
        {"a/b?c", "shortcuts://run-shortcut?name=a%2Fb%3Fc"},
        {"-._~", "shortcuts://run-shortcut?name=-._~"},
    };
    for (const auto& [name, address] : cases) {
        const QUrl url = shortcutURL(QString::fromUtf8(name));
        EXPECT_TRUE(url.isValid()) << name;
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(address)) << name;
        // Checks the opposite direction: decoding the query gives back the name exactly, so the
        // escaping loses nothing and is not applied twice.
        EXPECT_EQ(url.query(QUrl::FullyDecoded), QStringLiteral("name=") + QString::fromUtf8(name))
            << name;
    }
}

} // namespace
} // namespace orvel

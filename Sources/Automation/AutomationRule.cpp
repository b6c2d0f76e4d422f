/*
 * Decides which actions apply to a meeting and converts rules between in-memory objects, flat data
 * records and JSON. A rule pairs one condition with an ordered list of actions; the selection
 * functions at the end test that condition against an event and collect results in list order.
 * Decoding JSON is strict: the first missing key or wrong type ends it with an error text, and an
 * action's error passes up through its rule unchanged. Writing and reading an action share one
 * payload key lookup, so both sides agree on the key.
 */
#include "Automation/AutomationRule.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/MeetingEvent.h"
#include "SystemAudio/SystemAudio.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <cmath>
#include <utility>

namespace orvel {

namespace {

constexpr const char* module = "Automation";

QString missingKey(const QString& key) {
    return QStringLiteral("keyNotFound: \"%1\"").arg(key);
}

QString typeMismatch(const QString& key) {
    return QStringLiteral("typeMismatch: \"%1\"").arg(key);
}

// The payload key of each action kind, empty for the kind without one.
QString payloadKey(AutomationAction::Kind kind) {
    switch (kind) {
    case AutomationAction::Kind::setSystemVolume:
        return QStringLiteral("_0");
    case AutomationAction::Kind::quitApp:
    case AutomationAction::Kind::launchApp:
        return QStringLiteral("bundleIdentifier");
    case AutomationAction::Kind::runShortcut:
        return QStringLiteral("name");
    case AutomationAction::Kind::preventSleep:
        return {};
    }
    // The switch has no default, so a compiler's switch warning can point out a kind added later
    // without a case. This return covers a value outside the enumeration.
    return {};
}

} // namespace

// Each test can only reject, so the criteria are joined by "and". A criterion left unset (no
// calendars, no text, a minimum below 1, no link required) is skipped, and a condition with
// nothing set matches any event.
bool AutomationCondition::matches(const MeetingEvent& event, bool hasLink) const {
    if (!calendarIDs.isEmpty() && !calendarIDs.contains(event.calendarID)) {
        return false;
    }
    // A plain substring test: "stand" accepts "Daily Standup". The text is used as it is, so
    // spaces typed around it must occur in the title too.
    if (!titleContains.isEmpty() && !event.title.contains(titleContains, Qt::CaseInsensitive)) {
        return false;
    }
    // With a minimum of 3, two attendees fail and three pass.
    if (minimumAttendees >= 1 && event.attendeeCount() < minimumAttendees) {
        return false;
    }
    if (requiresMeetingLink && !hasLink) {
        return false;
    }
    return true;
}

std::size_t qHash(const AutomationCondition& condition, std::size_t seed) {
    return qHashMulti(seed, condition.calendarIDs, condition.titleContains,
                      condition.minimumAttendees, condition.requiresMeetingLink);
}

// One object carries both a volume and a text. The factories below fill the one their kind uses
// and leave the other at 0 or empty, so the hash, which reads both, is not swayed by a leftover
// value.
AutomationAction::AutomationAction(Kind kind, double volume, QString text)
    : m_kind(kind)
    , m_volume(volume)
    , m_text(std::move(text)) {}

AutomationAction AutomationAction::setSystemVolume(double volume) {
    return {Kind::setSystemVolume, volume, {}};
}

AutomationAction AutomationAction::quitApp(QString bundleIdentifier) {
    return {Kind::quitApp, 0, std::move(bundleIdentifier)};
}

AutomationAction AutomationAction::launchApp(QString bundleIdentifier) {
    return {Kind::launchApp, 0, std::move(bundleIdentifier)};
}

AutomationAction AutomationAction::runShortcut(QString name) {
    return {Kind::runShortcut, 0, std::move(name)};
}

AutomationAction AutomationAction::preventSleep() {
    return {Kind::preventSleep, 0, {}};
}

// Building through the factories takes over just the field that belongs to the kind: a quitApp
// record with a doubleValue of 0.7 becomes an action whose volume is 0.
AutomationAction::AutomationAction(const AutomationActionData& data) {
    switch (data.kind) {
    case Kind::setSystemVolume:
        *this = setSystemVolume(data.doubleValue);
        break;
    case Kind::quitApp:
        *this = quitApp(data.stringValue);
        break;
    case Kind::launchApp:
        *this = launchApp(data.stringValue);
        break;
    case Kind::runShortcut:
        *this = runShortcut(data.stringValue);
        break;
    case Kind::preventSleep:
        *this = preventSleep();
        break;
    }
}

AutomationActionData AutomationAction::data() const {
    return {m_kind, m_text, m_kind == Kind::setSystemVolume ? m_volume : 0.0};
}

// Takes the last non-empty piece between dots: "com.example.Notes" gives "Notes", and so does
// "com.example.Notes." with its trailing dot. Input without such a piece, such as "..", comes back
// unchanged.
QString AutomationAction::appName(const QString& bundleIdentifier) {
    const QStringList pieces = bundleIdentifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? bundleIdentifier : pieces.last();
}

QString
AutomationAction::displayName(const std::function<QString(const QString&)>& applicationName) const {
    // The lookup is optional, and calling an empty std::function throws, hence the test before the
    // call. Without a lookup, or when it finds no name, the piece cut from the identifier is
    // shown.
    const auto named = [&](const QString& bundleIdentifier) {
        const QString name = applicationName ? applicationName(bundleIdentifier) : QString();
        return name.isEmpty() ? appName(bundleIdentifier) : name;
    };
    switch (m_kind) {
    case Kind::setSystemVolume: {
        // The volume the runner would set: a value outside 0...1 (or not a number) is described
        // as the volume it is clamped to, never as an impossible percentage.
        const double volume = SystemVolume::clamped(m_volume);
        if (volume == 0) {
            return localized(module, QStringLiteral("Sesi kapat"));
        }
        // Turkish puts the percent sign before the number, so the format holds an escaped sign
        // followed by the value. A volume of 0.456 gives 45.6, is cut to 45 and reads as %45.
        return localizedFormat(module, QStringLiteral("Sesi %%%lld yap"),
                               {static_cast<std::int64_t>(std::trunc(volume * 100))});
    }
    case Kind::quitApp:
        return localizedFormat(module, QStringLiteral("%@ uygulamasını kapat"), {named(m_text)});
    case Kind::launchApp:
        return localizedFormat(module, QStringLiteral("%@ uygulamasını aç"), {named(m_text)});
    case Kind::runShortcut:
        return localizedFormat(module, QStringLiteral("“%@” kısayolunu çalıştır"), {m_text});
    case Kind::preventSleep:
        return localized(module, QStringLiteral("Ekranın uyumasını engelle"));
    }
    return {};
}

QJsonObject AutomationAction::toJSON() const {
    QJsonObject payload;
    switch (m_kind) {
    case Kind::setSystemVolume:
        // The volume is written as held, without the clamping displayName applies, so saving a
        // rule does not alter an out-of-range value.
        payload.insert(payloadKey(m_kind), m_volume);
        break;
    case Kind::quitApp:
    case Kind::launchApp:
    case Kind::runShortcut:
        payload.insert(payloadKey(m_kind), m_text);
        break;
    // The payload stays an empty object instead of being left out, because fromJSON refuses a kind
    // whose value is not an object.
    case Kind::preventSleep:
        break;
    }
    return {{QString::fromLatin1(EnumCases<Kind>::raw(m_kind)), payload}};
}

std::expected<AutomationAction, QString> AutomationAction::fromJSON(const QJsonObject& json) {
    // This must come first: the code below reads json.begin(), which needs an entry to point at,
    // and the single key is what selects the kind.
    if (json.size() != 1) {
        return std::unexpected(QStringLiteral("Invalid number of keys found, expected one."));
    }
    const QString caseName = json.begin().key();
    std::optional<Kind> kind;
    for (const Kind candidate : EnumCases<Kind>::all) {
        // The comparison is exact, including case, against the same raw names toJSON writes.
        if (caseName == QLatin1StringView(EnumCases<Kind>::raw(candidate))) {
            kind = candidate;
        }
    }
    if (!kind) {
        return std::unexpected(QStringLiteral("Invalid number of keys found, expected one."));
    }
    if (!json.begin().value().isObject()) {
        return std::unexpected(typeMismatch(caseName));
    }
    const QJsonObject payload = json.begin().value().toObject();
    const QString key = payloadKey(*kind);
    // An empty key stands for the one kind without a payload. A second such kind would need its
    // own branch here, since this one returns preventSleep whatever the kind was.
    if (key.isEmpty()) {
        return preventSleep();
    }
    if (!payload.contains(key)) {
        return std::unexpected(missingKey(key));
    }
    const QJsonValue value = payload.value(key);
    // isDouble holds for whole numbers as well, so 1 and 0.5 pass while the text "0.5" is refused.
    // The range is not checked here.
    if (*kind == Kind::setSystemVolume) {
        if (!value.isDouble()) {
            return std::unexpected(typeMismatch(key));
        }
        return setSystemVolume(value.toDouble());
    }
    if (!value.isString()) {
        return std::unexpected(typeMismatch(key));
    }
    // Only the kinds with a text payload get this far, so the decoded kind can go straight to the
    // constructor.
    return AutomationAction(*kind, 0, value.toString());
}

std::size_t qHash(const AutomationAction& action, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(action.kind()), action.volume(), action.text());
}

AutomationRule::AutomationRule(QUuid id, QString name, bool isEnabled,
                               AutomationCondition condition, QList<AutomationAction> actions,
                               bool revertsAfterMeeting)
    : id(id)
    , name(std::move(name))
    , isEnabled(isEnabled)
    , condition(std::move(condition))
    , actions(std::move(actions))
    , revertsAfterMeeting(revertsAfterMeeting) {}

// The condition is filled by position, so the four values must stay in the order
// AutomationCondition expects. Actions are converted one at a time in the body, which keeps their
// order.
AutomationRule::AutomationRule(const AutomationRuleData& data)
    : id(data.id)
    , name(data.name)
    , isEnabled(data.isEnabled)
    , condition{data.calendarIDs, data.titleContains, data.minimumAttendees,
                data.requiresMeetingLink}
    , revertsAfterMeeting(data.revertsAfterMeeting) {
    for (const AutomationActionData& action : data.actions) {
        actions.append(AutomationAction(action));
    }
}

// Flattens the condition's fields into the record itself; the constructor taking
// AutomationRuleData gathers them again. A field added to a rule has to be handled in both, as
// well as in toJSON, fromJSON and qHash.
AutomationRuleData AutomationRule::data() const {
    AutomationRuleData data;
    data.id = id;
    data.name = name;
    data.isEnabled = isEnabled;
    data.calendarIDs = condition.calendarIDs;
    data.titleContains = condition.titleContains;
    data.minimumAttendees = condition.minimumAttendees;
    data.requiresMeetingLink = condition.requiresMeetingLink;
    data.revertsAfterMeeting = revertsAfterMeeting;
    for (const AutomationAction& action : actions) {
        data.actions.append(action.data());
    }
    return data;
}

QJsonObject AutomationRule::toJSON() const {
    QJsonArray calendars;
    // Sorting makes the output independent of the order in which the container yields its ids, so
    // equal rules give the same array. The sort is case-sensitive: "B" comes before "a".
    QStringList sorted(condition.calendarIDs.begin(), condition.calendarIDs.end());
    sorted.sort();
    for (const QString& calendar : sorted) {
        calendars.append(calendar);
    }
    QJsonArray encodedActions;
    for (const AutomationAction& action : actions) {
        encodedActions.append(action.toJSON());
    }
    // The id is written in upper case without braces, a form QUuid::fromString reads back in
    // fromJSON.
    return {
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("name"), name},
        {QStringLiteral("isEnabled"), isEnabled},
        {QStringLiteral("condition"),
         QJsonObject{
             {QStringLiteral("calendarIDs"), calendars},
             {QStringLiteral("titleContains"), condition.titleContains},
             {QStringLiteral("minimumAttendees"), static_cast<qint64>(condition.minimumAttendees)},
             {QStringLiteral("requiresMeetingLink"), condition.requiresMeetingLink}}},
        {QStringLiteral("actions"), encodedActions},
        {QStringLiteral("revertsAfterMeeting"), revertsAfterMeeting},
    };
}

std::expected<AutomationRule, QString> AutomationRule::fromJSON(const QJsonObject& json) {
    // Presence is checked for the whole top level before a value is read, in the order listed:
    // with both "name" and "actions" absent, the error names "name". Keys not listed are ignored.
    for (const char* key :
         {"id", "name", "isEnabled", "condition", "actions", "revertsAfterMeeting"}) {
        if (!json.contains(QLatin1StringView(key))) {
            return std::unexpected(missingKey(QString::fromLatin1(key)));
        }
    }
    AutomationRule rule;
    rule.id = QUuid::fromString(json.value(QStringLiteral("id")).toString());
    // A value that is not text turns into an empty string, and fromString returns the null id for
    // text it cannot parse. This one test therefore catches a wrong type, malformed text and a
    // null id alike.
    if (rule.id.isNull()) {
        return std::unexpected(typeMismatch(QStringLiteral("id")));
    }
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue enabled = json.value(QStringLiteral("isEnabled"));
    const QJsonValue reverts = json.value(QStringLiteral("revertsAfterMeeting"));
    if (!name.isString() || !enabled.isBool() || !reverts.isBool()) {
        // Names the first key that failed: if isEnabled and revertsAfterMeeting are both wrong,
        // the error mentions isEnabled.
        return std::unexpected(typeMismatch(!name.isString() ? QStringLiteral("name")
                                            : !enabled.isBool()
                                                ? QStringLiteral("isEnabled")
                                                : QStringLiteral("revertsAfterMeeting")));
    }
    rule.name = name.toString();
    rule.isEnabled = enabled.toBool();
    rule.revertsAfterMeeting = reverts.toBool();

    // toObject gives an empty object for a value of another type, so a condition that is, say, a
    // string is reported as lacking "calendarIDs".
    const QJsonObject condition = json.value(QStringLiteral("condition")).toObject();
    for (const char* key :
         {"calendarIDs", "titleContains", "minimumAttendees", "requiresMeetingLink"}) {
        if (!condition.contains(QLatin1StringView(key))) {
            return std::unexpected(missingKey(QString::fromLatin1(key)));
        }
    }
    const QJsonValue calendars = condition.value(QStringLiteral("calendarIDs"));
    const QJsonValue title = condition.value(QStringLiteral("titleContains"));
    const QJsonValue attendees = condition.value(QStringLiteral("minimumAttendees"));
    const QJsonValue link = condition.value(QStringLiteral("requiresMeetingLink"));
    // JSON has a single number type, so whole numbers need a test of their own: 3 and 3.0 pass,
    // while 2.5 differs from its truncated 2 and is refused. A failure here is reported under
    // "condition", not under the inner key.
    if (!calendars.isArray() || !title.isString() || !attendees.isDouble() || !link.isBool() ||
        attendees.toDouble() != std::trunc(attendees.toDouble())) {
        return std::unexpected(typeMismatch(QStringLiteral("condition")));
    }
    for (const QJsonValue& calendar : calendars.toArray()) {
        if (!calendar.isString()) {
            return std::unexpected(typeMismatch(QStringLiteral("calendarIDs")));
        }
        rule.condition.calendarIDs.insert(calendar.toString());
    }
    rule.condition.titleContains = title.toString();
    // toInteger falls back to 0 for a number with a fraction, which matches would read as no
    // minimum. The truncation test above keeps such numbers from getting here.
    rule.condition.minimumAttendees = attendees.toInteger();
    rule.condition.requiresMeetingLink = link.toBool();

    const QJsonValue actions = json.value(QStringLiteral("actions"));
    if (!actions.isArray()) {
        return std::unexpected(typeMismatch(QStringLiteral("actions")));
    }
    for (const QJsonValue& action : actions.toArray()) {
        if (!action.isObject()) {
            return std::unexpected(typeMismatch(QStringLiteral("actions")));
        }
        std::expected<AutomationAction, QString> decoded =
            AutomationAction::fromJSON(action.toObject());
        // One bad action rejects the whole rule, so a rule is never returned with part of its
        // actions. An empty array is accepted and gives a rule that does nothing.
        if (!decoded) {
            return std::unexpected(decoded.error());
        }
        rule.actions.append(*decoded);
    }
    return rule;
}

std::size_t qHash(const AutomationRule& rule, std::size_t seed) {
    return qHashMulti(seed, rule.id, rule.name, rule.isEnabled, rule.condition, rule.actions,
                      rule.revertsAfterMeeting);
}

// Each enabled, matching rule adds its whole action list, in rule order. Nothing is merged or
// dropped: if two rules set the volume to 0.2 and 0.5, both actions are returned, 0.2 first.
QList<AutomationAction> actionsToRun(const MeetingEvent& event, bool hasLink,
                                     const QList<AutomationRule>& rules) {
    QList<AutomationAction> actions;
    for (const AutomationRule& rule : rules) {
        if (rule.isEnabled && rule.condition.matches(event, hasLink)) {
            actions.append(rule.actions);
        }
    }
    return actions;
}

// Returns whole rules, not just their actions, so the caller can tell which rule each action came
// from. The conditions are tested afresh, so an event edited since actionsToRun was called, or a
// different hasLink, can select other rules than those that ran.
QList<AutomationRule> rulesToRevert(const MeetingEvent& event, bool hasLink,
                                    const QList<AutomationRule>& rules) {
    QList<AutomationRule> selected;
    for (const AutomationRule& rule : rules) {
        if (rule.isEnabled && rule.revertsAfterMeeting && rule.condition.matches(event, hasLink)) {
            selected.append(rule);
        }
    }
    return selected;
}

// Encoding the name keeps characters such as "&" and "#" from ending the query value early: "Focus
// & Mute" becomes "Focus%20%26%20Mute". Letters outside ASCII are encoded byte by byte from their
// UTF-8 form.
QUrl shortcutURL(const QString& name) {
    // QByteArray::toPercentEncoding leaves exactly RFC 3986's unreserved characters as they are.
    return QUrl::fromEncoded(QByteArrayLiteral("shortcuts://run-shortcut?name=") +
                                 name.toUtf8().toPercentEncoding(),
                             QUrl::StrictMode);
}

} // namespace orvel

#pragma once

#include "OrvelCore/AutomationDefinitions.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <expected>
#include <functional>

namespace orvel {

struct MeetingEvent;

// Which meetings a rule applies to.
struct AutomationCondition {
    // Empty: every calendar.
    QSet<QString> calendarIDs;
    // Empty: any title; otherwise the title must contain it, ignoring case.
    QString titleContains;
    // 0 or less: no minimum.
    std::int64_t minimumAttendees = 0;
    bool requiresMeetingLink = false;

    // `hasLink`: at least one meeting link was found in the meeting.
    [[nodiscard]] bool matches(const MeetingEvent& event, bool hasLink) const;

    friend bool operator==(const AutomationCondition&, const AutomationCondition&) = default;
};
std::size_t qHash(const AutomationCondition& condition, std::size_t seed = 0);

// One thing a rule does. Only the payload of its kind is kept (a volume for setSystemVolume, an
// application identifier for quitApp and launchApp, a name for runShortcut), so two actions are
// equal when their kind and payload are.
class AutomationAction {
public:
    using Kind = AutomationActionData::Kind;

    static AutomationAction setSystemVolume(double volume);
    static AutomationAction quitApp(QString bundleIdentifier);
    static AutomationAction launchApp(QString bundleIdentifier);
    static AutomationAction runShortcut(QString name);
    static AutomationAction preventSleep();

    // From the stored form; the field the kind does not use is ignored.
    explicit AutomationAction(const AutomationActionData& data);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] double volume() const { return m_volume; }
    // The application identifier or the shortcut name.
    [[nodiscard]] const QString& text() const { return m_text; }

    // The stored form: "" and 0 for the field the kind does not use.
    [[nodiscard]] AutomationActionData data() const;
    // One line for the log and the rule list, in the interface language; an application is
    // called what `applicationName` calls it (its desktop entry's name), else `appName`.
    [[nodiscard]] QString
    displayName(const std::function<QString(const QString&)>& applicationName = {}) const;
    // The last non-empty dot-separated piece of an application identifier ("Notes" of
    // "com.apple.Notes"), or the whole identifier when it has none.
    [[nodiscard]] static QString appName(const QString& bundleIdentifier);

    // The keyed coding form: {"<kind>": {payload}}.
    [[nodiscard]] QJsonObject toJSON() const;
    // Fails with the reason when the object does not hold exactly one known case key with its
    // payload.
    [[nodiscard]] static std::expected<AutomationAction, QString> fromJSON(const QJsonObject& json);

    friend bool operator==(const AutomationAction&, const AutomationAction&) = default;

private:
    AutomationAction(Kind kind, double volume, QString text);

    Kind m_kind = Kind::preventSleep;
    double m_volume = 0;
    QString m_text;
};
std::size_t qHash(const AutomationAction& action, std::size_t seed = 0);

// One rule in its working form.
struct AutomationRule {
    QUuid id;
    QString name;
    bool isEnabled = true;
    AutomationCondition condition;
    QList<AutomationAction> actions;
    // Whether the end of the meeting undoes what this rule's actions changed.
    bool revertsAfterMeeting = true;

    AutomationRule() = default;
    AutomationRule(QUuid id, QString name, bool isEnabled, AutomationCondition condition,
                   QList<AutomationAction> actions, bool revertsAfterMeeting);
    explicit AutomationRule(const AutomationRuleData& data);

    [[nodiscard]] AutomationRuleData data() const;
    [[nodiscard]] QJsonObject toJSON() const;
    [[nodiscard]] static std::expected<AutomationRule, QString> fromJSON(const QJsonObject& json);

    friend bool operator==(const AutomationRule&, const AutomationRule&) = default;
};
std::size_t qHash(const AutomationRule& rule, std::size_t seed = 0);

// The actions of the enabled rules that match the meeting, rule by rule in order, each rule's
// actions in its own order. Nothing is merged: two volume actions stay two, the later one wins.
[[nodiscard]] QList<AutomationAction> actionsToRun(const MeetingEvent& event, bool hasLink,
                                                   const QList<AutomationRule>& rules);
// The enabled matching rules that ask to be reverted after the meeting.
[[nodiscard]] QList<AutomationRule> rulesToRevert(const MeetingEvent& event, bool hasLink,
                                                  const QList<AutomationRule>& rules);

// The address that asks the desktop to run a named shortcut. The name is one query value,
// percent-encoded as RFC 3986 requires (everything but the unreserved characters), so "A&B" or
// "x#y" stay one name and cannot add parameters.
[[nodiscard]] QUrl shortcutURL(const QString& name);

} // namespace orvel

#pragma once

#include "OrvelCore/Coding.h"
#include "OrvelCore/Enumeration.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>

namespace orvel {

// One global key combination: a hardware-independent virtual key code and a modifier mask
// (0x100 command, 0x200 shift, 0x800 option, 0x1000 control). Whether a combination may be
// registered is decided by the hot-key service, not here.
struct ShortcutBinding {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;

    friend constexpr bool operator==(const ShortcutBinding&, const ShortcutBinding&) = default;
};

// One action of an automation rule. The argument a kind does not take is empty text or 0.
struct AutomationActionData {
    enum class Kind { setSystemVolume, quitApp, launchApp, runShortcut, preventSleep };

    Kind kind = Kind::setSystemVolume;
    // A bundle identifier (quitApp, launchApp) or the user's shortcut name (runShortcut).
    QString stringValue;
    // The output volume from 0 to 1 (setSystemVolume).
    double doubleValue = 0;

    friend bool operator==(const AutomationActionData& lhs, const AutomationActionData& rhs);
};

template <> struct EnumCases<AutomationActionData::Kind> {
    using Kind = AutomationActionData::Kind;
    static constexpr std::array all{Kind::setSystemVolume, Kind::quitApp, Kind::launchApp,
                                    Kind::runShortcut, Kind::preventSleep};
    static constexpr std::string_view raw(Kind value) {
        switch (value) {
        case Kind::setSystemVolume:
            return "setSystemVolume";
        case Kind::quitApp:
            return "quitApp";
        case Kind::launchApp:
            return "launchApp";
        case Kind::runShortcut:
            return "runShortcut";
        case Kind::preventSleep:
            return "preventSleep";
        }
        return "setSystemVolume";
    }
};

// One meeting-automation rule as stored. The automation service matches it against meetings.
struct AutomationRuleData {
    QUuid id;
    QString name;
    bool isEnabled = true;
    // Empty: every calendar.
    QSet<QString> calendarIDs;
    // Empty: any title.
    QString titleContains;
    // 0 or less: no minimum.
    std::int64_t minimumAttendees = 0;
    bool requiresMeetingLink = false;
    bool revertsAfterMeeting = true;
    QList<AutomationActionData> actions;

    friend bool operator==(const AutomationRuleData& lhs, const AutomationRuleData& rhs);
};

std::size_t qHash(const ShortcutBinding& binding, std::size_t seed = 0);
std::size_t qHash(AutomationActionData::Kind kind, std::size_t seed = 0);
std::size_t qHash(const AutomationActionData& action, std::size_t seed = 0);
std::size_t qHash(const AutomationRuleData& rule, std::size_t seed = 0);

template <> struct Codable<ShortcutBinding> {
    static QJsonValue encode(const ShortcutBinding& binding, coding::Encoder& encoder);
    static coding::Decoded<ShortcutBinding> decode(const QJsonValue& json,
                                                   const coding::CodingPath& path);
};

template <> struct Codable<AutomationActionData> {
    static QJsonValue encode(const AutomationActionData& action, coding::Encoder& encoder);
    static coding::Decoded<AutomationActionData> decode(const QJsonValue& json,
                                                        const coding::CodingPath& path);
};

template <> struct Codable<AutomationRuleData> {
    static QJsonValue encode(const AutomationRuleData& rule, coding::Encoder& encoder);
    static coding::Decoded<AutomationRuleData> decode(const QJsonValue& json,
                                                      const coding::CodingPath& path);
};

} // namespace orvel

template <> struct std::hash<orvel::ShortcutBinding> {
    std::size_t operator()(const orvel::ShortcutBinding& value) const {
        return orvel::qHash(value);
    }
};
template <> struct std::hash<orvel::AutomationActionData> {
    std::size_t operator()(const orvel::AutomationActionData& value) const {
        return orvel::qHash(value);
    }
};
template <> struct std::hash<orvel::AutomationRuleData> {
    std::size_t operator()(const orvel::AutomationRuleData& value) const {
        return orvel::qHash(value);
    }
};

#pragma once

// The rules of the keep-awake editors, apart from their widgets: the new trigger, validity, the
// write-back of one condition, the add-condition menu as data, the percent and minute
// conversions and the weekday order.

#include "OrvelCore/AwakeTrigger.h"
#include "SettingsUI/TriggerSystemLists.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <optional>

namespace orvel {

// A trigger that is not stored yet: a new upper-case UUID, the localized default name, enabled,
// no conditions, every condition required, the default options.
[[nodiscard]] AwakeTrigger newAwakeTrigger();

// A name that is not blank and at least one condition.
[[nodiscard]] bool isSavable(const AwakeTrigger& trigger);

// Puts `condition` at `index`; false (and nothing changed) when the list has no such position
// any more, as when a field reports its text after its line was removed.
bool replaceCondition(AwakeTrigger& trigger, qsizetype index, AwakeCondition condition);
bool removeCondition(AwakeTrigger& trigger, qsizetype index);

// Whole percent of a load fraction, rounded half away from zero, kept within 0 to 100; a value
// that is not a number shows as 0.
[[nodiscard]] std::int64_t percentOfFraction(double fraction);
[[nodiscard]] double fractionOfPercent(std::int64_t percent);
// One step of 5 up (direction 1) or down (-1), kept within 0 to 100.
[[nodiscard]] std::int64_t steppedPercent(std::int64_t percent, int direction);
// "%" before the number ("%50").
[[nodiscard]] QString percentText(std::int64_t percent);

// The choices of the idle-time picker: label and seconds.
struct IdleChoice {
    QString label;
    double seconds = 0;
};
[[nodiscard]] QList<IdleChoice> idleChoices();

// The seven weekday numbers (1 Sunday … 7 Saturday) starting at `firstWeekday` (same numbering).
[[nodiscard]] QList<int> orderedWeekdays(int firstWeekday);
// The first day of the week of `locale`, numbered 1 Sunday … 7 Saturday.
[[nodiscard]] int firstWeekday(const QLocale& locale);
// The very short name of weekday `weekday` (1 Sunday … 7 Saturday) in `locale`; "?" outside.
[[nodiscard]] QString weekdaySymbol(int weekday, const QLocale& locale);
// The wall-clock time of a minute of the day; values outside 0 to 1439 roll over (1500 is 01:00,
// -30 is 23:30).
[[nodiscard]] QTime timeOfMinuteOfDay(std::int64_t minute);
[[nodiscard]] std::int64_t minuteOfDay(QTime time);

// The display name of the application `bundle`: "Seç" when empty, the name of the first listed
// running application with that id, else of the first installed one, else the last non-empty
// dot-separated piece (the id itself when it has none).
[[nodiscard]] QString applicationLabel(const QString& bundle,
                                       const QList<ApplicationEntry>& applications,
                                       const QList<ApplicationEntry>& installed = {});

// The names `lists` know applications by, for the conditions' phrases; empty for an id they do
// not know.
[[nodiscard]] AwakeCondition::ApplicationNamer applicationNamer(const TriggerSystemSnapshot& lists);

// One item of the add-condition menu: a button that adds `condition`, a divider, or a submenu.
struct ConditionMenuItem {
    enum class Kind { button, divider, submenu };
    Kind kind = Kind::button;
    QString title;
    std::optional<AwakeCondition> condition;
    QList<ConditionMenuItem> items;
};

// The add-condition menu over the lists read last; `timeZone` is the identifier a new schedule
// is given.
[[nodiscard]] QList<ConditionMenuItem> conditionMenuItems(const TriggerSystemSnapshot& lists,
                                                          const QString& timeZone);

} // namespace orvel

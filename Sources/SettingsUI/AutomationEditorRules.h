#pragma once

// The rules of the automation editors, apart from their widgets: the new rule, the summary line
// of a rule, the text of an action, application names and the add-action menu as data.

#include "OrvelCore/AutomationDefinitions.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// A rule that is not stored yet: a new id, the localized default name, enabled, every calendar,
// no conditions, reverting after the meeting, no actions.
[[nodiscard]] AutomationRuleData newAutomationRule();

// The conditions (or "tüm toplantılar"), an arrow and the number of actions.
[[nodiscard]] QString ruleSummary(const AutomationRuleData& rule);

struct CommonApp {
    QString name;
    QString bundle;
};
// Applications offered in the quit and launch menus.
[[nodiscard]] QList<CommonApp> commonApps();
// The name of `bundle` among the common applications, else its last non-empty dot-separated
// piece, else the identifier itself.
[[nodiscard]] QString appName(const QString& bundle);

// Whole percent of a volume, cut towards zero and kept within 0 to 100; not a number is 0.
[[nodiscard]] std::int64_t volumePercent(double volume);
// The line that describes one action.
[[nodiscard]] QString describeAction(const AutomationActionData& action);

// One item of the add-action menu: an action, a divider, or a submenu.
struct ActionMenuItem {
    enum class Kind { button, divider, submenu };
    Kind kind = Kind::button;
    QString title;
    std::optional<AutomationActionData> action;
    QList<ActionMenuItem> items;
};
[[nodiscard]] QList<ActionMenuItem> actionMenuItems();

} // namespace orvel

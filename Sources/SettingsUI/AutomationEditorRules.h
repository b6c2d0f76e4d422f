#pragma once

// The rules of the automation editors, apart from their widgets: the new rule, the summary line
// of a rule, the text of an action, application names and the add-action menu as data.

#include "OrvelCore/AutomationDefinitions.h"
#include "SettingsUI/TriggerSystemLists.h"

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

// The name of `bundle` among `applications` (the installed ones), else its last non-empty
// dot-separated piece, else the identifier itself.
[[nodiscard]] QString appName(const QString& bundle,
                              const QList<ApplicationEntry>& applications = {});

// Whole percent of a volume, cut towards zero and kept within 0 to 100; not a number is 0.
[[nodiscard]] std::int64_t volumePercent(double volume);
// The line that describes one action, naming applications as `applications` do.
[[nodiscard]] QString describeAction(const AutomationActionData& action,
                                     const QList<ApplicationEntry>& applications = {});

// One item of the add-action menu: an action, a divider, or a submenu.
struct ActionMenuItem {
    enum class Kind { button, divider, submenu };
    Kind kind = Kind::button;
    QString title;
    std::optional<AutomationActionData> action;
    QList<ActionMenuItem> items;
    // A theme icon name or an icon file; empty for none.
    QString icon;
};
// The add-action menu; the quit and open submenus offer `applications` (the installed ones).
[[nodiscard]] QList<ActionMenuItem>
actionMenuItems(const QList<ApplicationEntry>& applications = {});

} // namespace orvel

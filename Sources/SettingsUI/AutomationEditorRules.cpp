/*
 * Turns automation rules and their actions into the localized text that the editors show, and
 * lists the add-action menu as plain data. Nothing here keeps state or touches a widget: each
 * function works from its arguments, and the installed applications are passed in by the caller.
 * An application's identifier goes into an action's stringValue when the menu is built, and
 * describeAction later maps it back to a name through appName.
 */
#include "SettingsUI/AutomationEditorRules.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/Texts.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {
using Kind = AutomationActionData::Kind;
} // namespace

// The id is made here, before the rule is stored anywhere, so a rule can be matched by id from its
// first save on.
AutomationRuleData newAutomationRule() {
    AutomationRuleData rule;
    rule.id = QUuid::createUuid();
    rule.name = localized(kModule, QStringLiteral("Yeni kural"));
    rule.isEnabled = true;
    rule.minimumAttendees = 0;
    rule.requiresMeetingLink = false;
    rule.revertsAfterMeeting = true;
    return rule;
}

// Joins the conditions that are set in a fixed order: title, attendees, link. A rule with title
// “Demo”, a minimum of 3 and two actions reads “başlıkta “Demo”, 3+ katılımcı → 2 eylem” in the
// Turkish source text.
QString ruleSummary(const AutomationRuleData& rule) {
    QStringList fragments;
    if (!rule.titleContains.isEmpty()) {
        fragments.append(
            localizedFormat(kModule, QStringLiteral("başlıkta “%@”"), {rule.titleContains}));
    }
    // Zero means no attendee condition, so it adds no fragment.
    if (rule.minimumAttendees > 0) {
        fragments.append(
            localizedFormat(kModule, QStringLiteral("%lld+ katılımcı"), {rule.minimumAttendees}));
    }
    if (rule.requiresMeetingLink) {
        fragments.append(localized(kModule, QStringLiteral("görüntülü")));
    }
    const QString conditions = fragments.isEmpty()
                                   ? localized(kModule, QStringLiteral("tüm toplantılar"))
                                   : fragments.join(QStringLiteral(", "));
    return localizedFormat(kModule, QStringLiteral("%@ → %lld eylem"),
                           {conditions, std::int64_t(rule.actions.size())});
}

// Without a match, “org.example.Player” gives “Player”. An identifier that is empty or only dots
// leaves no pieces and comes back unchanged.
QString appName(const QString& bundle, const QList<ApplicationEntry>& applications) {
    for (const ApplicationEntry& application : applications) {
        if (application.bundle == bundle) {
            return application.name;
        }
    }
    const QStringList pieces = bundle.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? bundle : pieces.last();
}

std::int64_t volumePercent(double volume) {
    // Settings written elsewhere may hold anything; clamp before converting so that no value
    // is out of the integer's range.
    if (std::isnan(volume)) {
        // Clamping would let a NaN through, since its comparisons are all false, and converting it
        // to an integer is undefined.
        return 0;
    }
    // 0.555 gives 55, 1.7 gives 100 and a negative volume gives 0.
    return static_cast<std::int64_t>(std::trunc(std::clamp(volume * 100, 0.0, 100.0)));
}

QString describeAction(const AutomationActionData& action,
                       const QList<ApplicationEntry>& applications) {
    switch (action.kind) {
    case Kind::setSystemVolume:
        // Only an exact zero reads as muting; 0.004 is cut to 0 percent but still takes the text
        // with a number.
        if (action.doubleValue == 0) {
            return localized(kModule, QStringLiteral("Sesi kapat"));
        }
        return localizedFormat(kModule, QStringLiteral("Sesi %%%lld yap"),
                               {volumePercent(action.doubleValue)});
    case Kind::quitApp:
        return localizedFormat(kModule, QStringLiteral("%@ uygulamasını kapat"),
                               {appName(action.stringValue, applications)});
    case Kind::launchApp:
        return localizedFormat(kModule, QStringLiteral("%@ uygulamasını aç"),
                               {appName(action.stringValue, applications)});
    case Kind::runShortcut:
        return localizedFormat(kModule, QStringLiteral("“%@” kısayolunu çalıştır"),
                               {action.stringValue});
    case Kind::preventSleep:
        return localized(kModule, QStringLiteral("Ekranın uyumasını engelle"));
    }
    // Reached only when kind holds a value outside the cases above.
    return {};
}

QList<ActionMenuItem> actionMenuItems(const QList<ApplicationEntry>& applications) {
    using Item = ActionMenuItem;
    // Both application submenus share this builder and differ only in the kind of action. An empty
    // application list leaves the submenus in the menu, without items.
    const auto appItems = [&applications](Kind kind) {
        QList<Item> items;
        for (const ApplicationEntry& application : applications) {
            items.append({Item::Kind::button,
                          application.name,
                          AutomationActionData{kind, application.bundle, 0},
                          {},
                          application.icon});
        }
        return items;
    };
    return {
        {Item::Kind::button,
         localized(kModule, QStringLiteral("Sesi kapat")),
         AutomationActionData{Kind::setSystemVolume, {}, 0},
         {}},
        {Item::Kind::button,
         localized(kModule, QStringLiteral("Sesi %30 yap")),
         AutomationActionData{Kind::setSystemVolume, {}, 0.3},
         {}},
        {Item::Kind::button,
         localized(kModule, QStringLiteral("Ekranın uyumasını engelle")),
         AutomationActionData{Kind::preventSleep, {}, 0},
         {}},
        {Item::Kind::divider, {}, std::nullopt, {}},
        {Item::Kind::submenu, localized(kModule, QStringLiteral("Uygulama kapat")), std::nullopt,
         appItems(Kind::quitApp)},
        {Item::Kind::submenu, localized(kModule, QStringLiteral("Uygulama aç")), std::nullopt,
         appItems(Kind::launchApp)},
    };
}

} // namespace orvel

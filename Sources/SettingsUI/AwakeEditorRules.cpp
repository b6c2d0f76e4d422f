/*
 * Helpers behind the keep-awake dialogs: they make and check triggers, convert between stored
 * values and what the widgets display, and describe the add-condition menu as plain data. A
 * trigger starts in newAwakeTrigger, takes its conditions from the buttons of conditionMenuItems,
 * and may be stored once isSavable accepts it. The percent helpers form a round trip between a
 * stored fraction and a whole number, and the weekday helpers translate to and from Qt's day
 * numbers. The functions keep no state between calls: system lists and the locale come in as
 * arguments.
 */
#include "SettingsUI/AwakeEditorRules.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Text.h"
#include "SettingsUI/EditorListRules.h"
#include "SettingsUI/Texts.h"

#include <QHash>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {
constexpr std::int64_t kMinutesPerDay = 1440;
} // namespace

bool isBlankName(const QString& name) {
    return text::trimmedWhitespace(name).isEmpty();
}

AwakeTrigger newAwakeTrigger() {
    AwakeTrigger trigger;
    trigger.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    trigger.name = localized(kModule, QStringLiteral("Yeni tetikleyici"));
    trigger.isEnabled = true;
    trigger.matchMode = TriggerMatchMode::all;
    trigger.options = AwakeOptions::defaultValue();
    return trigger;
}

bool isSavable(const AwakeTrigger& trigger) {
    return !isBlankName(trigger.name) && !trigger.conditions.isEmpty();
}

bool replaceCondition(AwakeTrigger& trigger, qsizetype index, AwakeCondition condition) {
    // qsizetype is signed, so a negative index needs its own test; with 3 conditions the accepted
    // range is 0 to 2.
    if (index < 0 || index >= trigger.conditions.size()) {
        return false;
    }
    trigger.conditions[index] = std::move(condition);
    return true;
}

bool removeCondition(AwakeTrigger& trigger, qsizetype index) {
    if (index < 0 || index >= trigger.conditions.size()) {
        return false;
    }
    trigger.conditions.removeAt(index);
    return true;
}

std::int64_t percentOfFraction(double fraction) {
    // Imported settings may hold anything; clamp before converting so that no value is out of
    // the integer's range.
    if (std::isnan(fraction)) {
        // Comparisons with NaN are false, so the clamp below could not bring it into range, and
        // converting it to an integer would be undefined.
        return 0;
    }
    // 0.426 becomes 42.6 and rounds to 43; 7.0 becomes 700 and is cut to 100, as is infinity.
    const double percent = std::clamp(fraction * 100, 0.0, 100.0);
    return static_cast<std::int64_t>(std::round(percent));
}

double fractionOfPercent(std::int64_t percent) {
    return double(percent) / 100;
}

std::int64_t steppedPercent(std::int64_t percent, int direction) {
    // Bounding the start first keeps the addition from overflowing on a huge stored value. Steps
    // are not aligned to multiples of 5: 52 goes up to 57, while 98 goes to 103 and is cut to 100.
    const std::int64_t start = std::clamp<std::int64_t>(percent, -1000, 1000);
    return std::clamp<std::int64_t>(start + 5 * direction, 0, 100);
}

QString percentText(std::int64_t percent) {
    return QStringLiteral("%") + QString::number(percent);
}

QList<IdleChoice> idleChoices() {
    // conditionMenuItems starts a new idle condition at 300 seconds; keep that value among these
    // entries so that the new line begins on an offered choice.
    return {{localized(kModule, QStringLiteral("1 dk")), 60},
            {localized(kModule, QStringLiteral("5 dk")), 300},
            {localized(kModule, QStringLiteral("15 dk")), 900},
            {localized(kModule, QStringLiteral("30 dk")), 1800}};
}

QList<int> orderedWeekdays(int firstWeekday) {
    QList<int> days;
    for (int i = 0; i < 7; ++i) {
        // Shifts to a zero-based day, wraps it and shifts back: from 2, the step i = 6 gives 7 % 7
        // + 1 = 1. The extra + 7 is for starts below 1, since a C++ remainder keeps the sign: 0
        // gives -1, then 6, then day 7.
        days.append(((firstWeekday - 1 + i) % 7 + 7) % 7 + 1);
    }
    return days;
}

// Monday becomes 1 % 7 + 1 = 2, and Sunday, 7 in Qt, wraps to 0 and becomes 1.
int firstWeekday(const QLocale& locale) {
    // Qt numbers Monday 1 … Sunday 7.
    return int(locale.firstDayOfWeek()) % 7 + 1;
}

QString weekdaySymbol(int weekday, const QLocale& locale) {
    if (weekday < 1 || weekday > 7) {
        return QStringLiteral("?");
    }
    // The reverse of the mapping in firstWeekday: Sunday 1 becomes 7, and Wednesday 4 becomes 3.
    const int qtDay = weekday == 1 ? 7 : weekday - 1;
    const QString narrow = locale.dayName(qtDay, QLocale::NarrowFormat);
    // Some locales (the C locale among them) have digits for narrow names; a letter reads better.
    bool isNumber = false;
    // Called for its success flag alone; the parsed number is dropped.
    narrow.toInt(&isNumber);
    return isNumber ? text::graphemePrefix(locale.dayName(qtDay, QLocale::ShortFormat), 1) : narrow;
}

QTime timeOfMinuteOfDay(std::int64_t minute) {
    // The remainder of a negative minute is negative, so a day is added before reducing again: -30
    // becomes 1410, which splits into 23 and 30.
    const std::int64_t rolled = ((minute % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    return QTime(int(rolled / 60), int(rolled % 60));
}

std::int64_t minuteOfDay(QTime time) {
    // An invalid QTime reports -1 for both hour and minute, which would give -61; it counts as
    // midnight instead. Seconds are dropped.
    return time.isValid() ? time.hour() * 60 + time.minute() : 0;
}

QString applicationLabel(const QString& bundle, const QList<ApplicationEntry>& applications,
                         const QList<ApplicationEntry>& installed) {
    if (bundle.isEmpty()) {
        return localized(kModule, QStringLiteral("Seç"));
    }
    for (const QList<ApplicationEntry>* list : {&applications, &installed}) {
        for (const ApplicationEntry& application : *list) {
            if (application.bundle == bundle) {
                return application.name;
            }
        }
    }
    // "org.demo.Editor" gives "Editor"; an id made of dots alone leaves no pieces and is returned
    // whole.
    const QStringList pieces = bundle.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? bundle : pieces.last();
}

AwakeCondition::ApplicationNamer applicationNamer(const TriggerSystemSnapshot& lists) {
    QHash<QString, QString> names;
    // QHash::insert replaces the value of an existing key, so the list walked last decides and
    // this order matters. Within one list a repeated id keeps its last name, whereas
    // applicationLabel takes the first.
    for (const QList<ApplicationEntry>* list :
         {&lists.installedApplications, &lists.runningApplications}) {
        for (const ApplicationEntry& application : *list) {
            names.insert(application.bundle, application.name); // the running one wins
        }
    }
    // The lambda holds its own copy of the hash, so it stays usable after `lists` is gone.
    return [names](const QString& bundle) { return names.value(bundle); };
}

namespace {
using Item = ConditionMenuItem;

// Of the three makers this one alone sets a condition. fillConditionMenu dereferences it without a
// test, so a button item must have one.
Item button(QString title, AwakeCondition::Value value) {
    return {Item::Kind::button, std::move(title), AwakeCondition{std::move(value)}, {}};
}

Item divider() {
    return {Item::Kind::divider, {}, std::nullopt, {}};
}

Item submenu(QString title, QList<Item> items) {
    return {Item::Kind::submenu, std::move(title), std::nullopt, std::move(items)};
}

} // namespace

QList<ConditionMenuItem> conditionMenuItems(const TriggerSystemSnapshot& lists,
                                            const QString& timeZone) {
    using C = AwakeCondition;
    QList<Item> volumes;
    for (const QString& name : lists.mountedVolumeNames) {
        volumes.append(button(name, C::VolumeMounted{name}));
    }
    QList<Item> running;
    QList<Item> frontmost;
    for (const ApplicationEntry& application : lists.runningApplications) {
        // The title is the display name, but the condition stores the bundle id.
        running.append(button(application.name, C::AppRunning{application.bundle}));
        frontmost.append(button(application.name, C::AppFrontmost{application.bundle}));
    }
    // This entry carries an empty name, to be filled in on the condition's own line. It must stay
    // ahead of the first divider, because the search field of a long submenu hides entries after
    // that point.
    const QString byHand = localized(kModule, QStringLiteral("Adı elle yaz…"));
    // The programs running as the menu opens, under the names the condition matches.
    QList<Item> processes{button(byHand, C::ProcessRunning{})};
    if (!lists.runningProcessNames.isEmpty()) {
        processes.append(divider());
        for (const QString& name : lists.runningProcessNames) {
            processes.append(button(name, C::ProcessRunning{name}));
        }
    }
    QList<Item> bluetooth{button(byHand, C::BluetoothDeviceConnected{})};
    if (!lists.connectedBluetoothNames.isEmpty()) {
        bluetooth.append(divider());
        for (const QString& name : lists.connectedBluetoothNames) {
            bluetooth.append(button(name, C::BluetoothDeviceConnected{name}));
        }
    }
    // The starting values use different units: battery levels are percents, the processor load is
    // a fraction (0.5 shows as 50), and idle time is in seconds. The schedule runs Monday to
    // Friday, from 540 (09:00) to 1080 (18:00).
    return {
        button(localized(kModule, QStringLiteral("Harici ekran bağlı")),
               C::ExternalDisplayConnected{}),
        button(localized(kModule, QStringLiteral("Ekran yansıtılıyor")), C::DisplayMirroring{}),
        button(localized(kModule, QStringLiteral("Güç adaptörü bağlı")),
               C::PowerAdapterConnected{}),
        divider(),
        button(localized(kModule, QStringLiteral("Pil en az…")), C::BatteryAtLeast{50}),
        button(localized(kModule, QStringLiteral("Pil en fazla…")), C::BatteryAtMost{20}),
        button(localized(kModule, QStringLiteral("İşlemci en az…")), C::CpuUsageAtLeast{0.5}),
        button(localized(kModule, QStringLiteral("Yakın zamanda kullanıldı…")),
               C::SystemIdleAtMost{300}),
        button(localized(kModule, QStringLiteral("Ses çalıyor")), C::AudioOutputActive{}),
        button(localized(kModule, QStringLiteral("Ekran kilitli")), C::ScreenLocked{}),
        divider(),
        submenu(localized(kModule, QStringLiteral("Birim bağlı…")), volumes),
        submenu(localized(kModule, QStringLiteral("Uygulama çalışıyor…")), running),
        submenu(localized(kModule, QStringLiteral("Uygulama önde…")), frontmost),
        submenu(localized(kModule, QStringLiteral("Süreç çalışıyor…")), processes),
        divider(),
        button(localized(kModule, QStringLiteral("Wi-Fi ağı…")),
               C::WifiNetwork{lists.currentWifiNetwork.value_or(QString())}),
        submenu(localized(kModule, QStringLiteral("Bluetooth cihazı…")), bluetooth),
        divider(),
        button(localized(kModule, QStringLiteral("Belirli saatlerde…")),
               C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, timeZone}),
    };
}

} // namespace orvel

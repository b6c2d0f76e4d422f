// The one-line phrases that describe keep-awake conditions and triggers to the user.

#include "OrvelCore/AwakeTrigger.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Numeric.h"
#include "OrvelCore/InterfaceLanguage.h"

#include <QLocale>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace orvel {

using namespace Qt::StringLiterals;

namespace {

constexpr const char* module = "OrvelCore";

QString phrase(const QString& key) {
    return localized(module, key);
}

QString phrase(const QString& key, std::initializer_list<LocalizedArgument> values) {
    return localizedFormat(module, key, values);
}

// A real rounded half away from zero, as a whole number; values beyond the 64-bit range (only
// possible through hand-edited settings) saturate, NaN gives 0.
std::int64_t roundedWhole(double value) {
    return saturatingInt64(roundHalfAwayFromZero(value));
}

QString idleDescription(double seconds) {
    const std::int64_t n = roundedWhole(seconds);
    if (n <= 59) {
        return phrase(u"%lld sn"_s, {n});
    }
    const std::int64_t minutes = n / 60;
    if (n < 3600 || minutes % 60 != 0) {
        return phrase(u"%lld dk"_s, {minutes});
    }
    const std::int64_t hours = n / 3600;
    if (n < 86400 || hours % 24 != 0) {
        return phrase(u"%lld sa"_s, {hours});
    }
    return phrase(u"%lld gün"_s, {n / 86400});
}

// The application's name as `named` knows it, else the last non-empty piece of its identifier.
QString applicationName(const QString& bundleIdentifier,
                        const AwakeCondition::ApplicationNamer& named) {
    if (named) {
        if (QString name = named(bundleIdentifier); !name.isEmpty()) {
            return name;
        }
    }
    const QStringList pieces = bundleIdentifier.split(u'.', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? bundleIdentifier : pieces.last();
}

QString weekdayDescription(const std::set<std::int64_t>& weekdays) {
    if (weekdays.empty()) {
        return phrase(u"gün seçilmedi"_s);
    }
    if (weekdays.size() == 7) {
        return phrase(u"her gün"_s);
    }
    // The calendar's own short symbols, not the interface language's: a calendar without a
    // locale of its own gives the C locale's names.
    const QLocale calendarLocale = QLocale::c();
    QStringList symbols;
    for (std::int64_t day : weekdays) {
        if (day < 1 || day > 7) {
            continue;
        }
        // 1 = Sunday … 7 = Saturday here; Qt counts 1 = Monday … 7 = Sunday.
        const int qtDay = day == 1 ? 7 : static_cast<int>(day - 1);
        symbols.append(calendarLocale.dayName(qtDay, QLocale::ShortFormat));
    }
    return symbols.join(u", "_s);
}

// A time of day as the interface tells time ("18:00", "6:00 PM"); the end of the day is "24:00"
// on a 24-hour clock and midnight on a 12-hour one.
QString clockText(std::int64_t minuteOfDay) {
    const std::int64_t clamped = std::clamp<std::int64_t>(minuteOfDay, 0, 1440);
    const QLocale locale;
    const QString format = Locale::hourMinuteFormat(locale);
    const bool twelveHour = format.contains(u'a', Qt::CaseInsensitive);
    if (clamped == 1440 && !twelveHour) {
        return u"24:00"_s;
    }
    return locale.toString(QTime(int(clamped / 60) % 24, int(clamped % 60)), format);
}

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

} // namespace

QString AwakeCondition::summary(const ApplicationNamer& named) const {
    using C = AwakeCondition;
    return std::visit(
        Overloaded{
            [](const C::ExternalDisplayConnected&) { return phrase(u"harici ekran bağlı"_s); },
            [](const C::DisplayMirroring&) { return phrase(u"ekran yansıtılıyor"_s); },
            [](const C::PowerAdapterConnected&) { return phrase(u"güç adaptörü bağlı"_s); },
            [](const C::BatteryAtLeast& c) { return phrase(u"pil en az %%%lld"_s, {c.percent}); },
            [](const C::BatteryAtMost& c) { return phrase(u"pil en fazla %%%lld"_s, {c.percent}); },
            [](const C::CpuUsageAtLeast& c) {
                return phrase(u"işlemci en az %%%lld"_s, {roundedWhole(c.fraction * 100)});
            },
            [](const C::SystemIdleAtMost& c) {
                return phrase(u"son %@ içinde kullanıldı"_s, {idleDescription(c.seconds)});
            },
            [](const C::WifiNetwork& c) { return phrase(u"“%@” ağına bağlı"_s, {c.name}); },
            [](const C::AudioOutputActive&) { return phrase(u"ses çalıyor"_s); },
            [](const C::VolumeMounted& c) { return phrase(u"“%@” birimi bağlı"_s, {c.name}); },
            [](const C::BluetoothDeviceConnected& c) {
                return phrase(u"“%@” Bluetooth ile bağlı"_s, {c.name});
            },
            [&named](const C::AppRunning& c) {
                return phrase(u"%@ çalışıyor"_s, {applicationName(c.bundleIdentifier, named)});
            },
            [&named](const C::AppFrontmost& c) {
                return phrase(u"%@ önde"_s, {applicationName(c.bundleIdentifier, named)});
            },
            [](const C::ProcessRunning& c) { return phrase(u"“%@” süreci çalışıyor"_s, {c.name}); },
            [](const C::ScreenLocked&) { return phrase(u"ekran kilitli"_s); },
            [](const C::Schedule& c) {
                return phrase(u"%@ %@–%@"_s,
                              {weekdayDescription(c.weekdays), clockText(c.startMinuteOfDay),
                               clockText(c.endMinuteOfDay)});
            },
        },
        value);
}

QString AwakeTrigger::conditionSummary(const AwakeCondition::ApplicationNamer& named) const {
    if (conditions.isEmpty()) {
        return phrase(u"koşul yok — hiçbir zaman çalışmaz"_s);
    }
    const QString joiner = phrase(matchMode == TriggerMatchMode::any ? u" veya "_s : u" ve "_s);
    QStringList parts;
    parts.reserve(conditions.size());
    for (const auto& condition : conditions) {
        parts.append(condition.summary(named));
    }
    return parts.join(joiner);
}

} // namespace orvel

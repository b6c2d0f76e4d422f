/*
 * Decides whether the conditions of a trigger hold for a sampled environment at a given moment,
 * and gives conditions, triggers and environments their equality, hash and JSON form. isSatisfied
 * runs `holds` on the conditions, which compares each one with the snapshot; a schedule goes on to
 * scheduleHolds, which needs a zone from the time-zone database. For a condition, the variant
 * index selects the case name and `fields` lists the payload, so equality, hashing and decoding
 * share one field order, while encoding names the fields itself. Adding a case therefore touches
 * the name table, `fields`, `holds`, encode and decode.
 */
#include "OrvelCore/AwakeTrigger.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"
#include "OrvelCore/TextSets.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>

namespace orvel {

using namespace Qt::StringLiterals;
using Condition = AwakeCondition;

namespace {

// Joins the lambdas of a visitor into one overload set, in which an exact type wins over a generic
// parameter.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

// In discriminator order.
constexpr std::array conditionCaseNames{"externalDisplayConnected"_L1,
                                        "displayMirroring"_L1,
                                        "powerAdapterConnected"_L1,
                                        "batteryAtLeast"_L1,
                                        "batteryAtMost"_L1,
                                        "cpuUsageAtLeast"_L1,
                                        "systemIdleAtMost"_L1,
                                        "wifiNetwork"_L1,
                                        "audioOutputActive"_L1,
                                        "volumeMounted"_L1,
                                        "bluetoothDeviceConnected"_L1,
                                        "appRunning"_L1,
                                        "appFrontmost"_L1,
                                        "processRunning"_L1,
                                        "screenLocked"_L1,
                                        "schedule"_L1};
// Catches a missing or surplus name, but not two names in the wrong order: swapping
// "batteryAtLeast" and "batteryAtMost" would still compile and exchange their meaning in JSON.
static_assert(conditionCaseNames.size() == std::variant_size_v<AwakeCondition::Value>);

// Shared by encode and decode so that both sides spell a key the same way. Changing one changes
// the stored format.
constexpr auto nameKey = "name"_L1;
constexpr auto bundleIdentifierKey = "bundleIdentifier"_L1;
constexpr auto weekdaysKey = "weekdays"_L1;
constexpr auto startKey = "startMinuteOfDay"_L1;
constexpr auto endKey = "endMinuteOfDay"_L1;
constexpr auto zoneKey = "timeZoneIdentifier"_L1;

// The payload of each case as a tuple of references, in field order, so that equality, hashing
// and decoding walk the same list. Works on const and mutable cases alike.
template <typename Case> auto fields(Case& c) {
    using C = std::remove_const_t<Case>;
    // Cases with the same payload can share a branch because equality and hashing tell them apart
    // by the variant index before they look at the fields.
    if constexpr (std::is_same_v<C, Condition::BatteryAtLeast> ||
                  std::is_same_v<C, Condition::BatteryAtMost>) {
        return std::tie(c.percent);
    } else if constexpr (std::is_same_v<C, Condition::CpuUsageAtLeast>) {
        return std::tie(c.fraction);
    } else if constexpr (std::is_same_v<C, Condition::SystemIdleAtMost>) {
        return std::tie(c.seconds);
    } else if constexpr (std::is_same_v<C, Condition::WifiNetwork> ||
                         std::is_same_v<C, Condition::VolumeMounted> ||
                         std::is_same_v<C, Condition::BluetoothDeviceConnected> ||
                         std::is_same_v<C, Condition::ProcessRunning>) {
        return std::tie(c.name);
    } else if constexpr (std::is_same_v<C, Condition::AppRunning> ||
                         std::is_same_v<C, Condition::AppFrontmost>) {
        return std::tie(c.bundleIdentifier);
    } else if constexpr (std::is_same_v<C, Condition::Schedule>) {
        // The decoder pairs its keys with this tuple by position, so a new order here needs the
        // same order in the Schedule call of decode.
        return std::tie(c.weekdays, c.startMinuteOfDay, c.endMinuteOfDay, c.timeZoneIdentifier);
    } else {
        // For cases without a payload. The empty tuple makes two of them equal as soon as their
        // indexes match, and leaves the index as the only thing hashed. A new case with fields
        // also lands here until it gets a branch of its own.
        return std::tuple<>();
    }
}

// Being no template, this overload wins over the one below for strings, so text is compared
// canonically and other types with ==.
bool fieldEqual(const QString& a, const QString& b) {
    return text::canonicallyEqual(a, b);
}
template <typename T> bool fieldEqual(const T& a, const T& b) {
    return a == b;
}

// Overloaded by field type so that the fold in qHash can call one name for any payload. The string
// version must agree with fieldEqual: texts that compare equal need equal hashes.
std::size_t fieldHash(std::size_t seed, const QString& value) {
    return hashing::text(seed, value);
}
std::size_t fieldHash(std::size_t seed, double value) {
    return hashing::real(seed, value);
}
std::size_t fieldHash(std::size_t seed, std::int64_t value) {
    return hashing::plain(seed, static_cast<qint64>(value));
}
// The size goes in first, then the days in the ascending order of std::set, so equal sets hash
// alike however they were filled. {7, 1} feeds 2, 1, 7.
std::size_t fieldHash(std::size_t seed, const std::set<std::int64_t>& values) {
    seed = hashing::plain(seed, static_cast<qint64>(values.size()));
    for (std::int64_t value : values) {
        seed = hashing::plain(seed, static_cast<qint64>(value));
    }
    return seed;
}

// An environment without a value matches nothing, not even an empty wanted name.
bool textMatches(const std::optional<QString>& sampled, const QString& wanted) {
    return sampled.has_value() && text::canonicallyEqual(*sampled, wanted);
}

// Where the time-zone database lives: $TZDIR first, as the C library reads it, then the folders
// Qt looks in.
const QStringList& zoneDatabaseFolders() {
    // Built once, at the first call, and kept for the life of the process; a later change of TZDIR
    // has no effect.
    static const QStringList folders = [] {
        QStringList result;
        const QString configured = qEnvironmentVariable("TZDIR");
        // An unset variable reads as an empty string, so unset and empty are both skipped. An
        // empty folder would turn the lookup into a path from the root.
        if (!configured.isEmpty()) {
            result.append(configured);
        }
        result.append(
            {u"/usr/share/zoneinfo"_s, u"/usr/lib/zoneinfo"_s, u"/usr/share/lib/zoneinfo"_s});
        return result;
    }();
    return folders;
}

// Whether `name` is a zone of the time-zone database: folder and file names of letters, digits,
// ".", "_", "-" and "+" ("Europe/Istanbul", "Etc/GMT-3") naming a file of the database. Qt also
// makes zones of UTC offsets ("UTC+03:00"), POSIX rules ("XYZ-3") and paths; those name no zone
// of the database. The machine's own zone file and the database's other layouts ("posix/",
// "right/") are files of the database but no zone names either.
bool isDatabaseZoneName(const QString& name) {
    // Only names below "posix/" and "right/" need refusing here: the bare "posix" is a folder and
    // fails the file test at the end.
    if (name.isEmpty() || name == "localtime"_L1 || name == "posixrules"_L1 ||
        name.startsWith("posix/"_L1) || name.startsWith("right/"_L1)) {
        return false;
    }
    for (const QStringView part : QStringView(name).split(u'/')) {
        // A leading, trailing or doubled slash gives an empty part, so absolute paths stop here.
        // The leading dot rules out "." and "..", which keeps the name from climbing out of the
        // database folder.
        if (part.isEmpty() || part.startsWith(u'.')) {
            return false;
        }
        // Compares plain ASCII ranges, because QChar::isLetter would also accept letters of other
        // scripts. "UTC+03:00" fails at the colon, while "XYZ-3" passes and is left to the file
        // test.
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                                 (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'-' ||
                                 u == u'+';
            if (!allowed) {
                return false;
            }
        }
    }
    // One folder with such a file is enough. isFile is false for a folder, so "Europe" alone is no
    // zone, and it follows symbolic links, so a zone stored as a link to another counts.
    return std::ranges::any_of(zoneDatabaseFolders(), [&name](const QString& folder) {
        return QFileInfo(folder + u'/' + name).isFile();
    });
}

// The zone of the time-zone database with exactly this name, or none.
std::optional<QTimeZone> zoneNamed(const QString& identifier) {
    // Checked before QTimeZone sees the name, since Qt would also build zones from offsets and
    // rules that the database does not hold.
    if (!isDatabaseZoneName(identifier)) {
        return std::nullopt;
    }
    const QByteArray name = identifier.toUtf8();
    QTimeZone zone(name);
    // The id is compared as well, so that a zone Qt reports under a different name is not taken
    // for the one asked for.
    if (!zone.isValid() || zone.id() != name) {
        return std::nullopt;
    }
    return zone;
}

// Converts the moment to the schedule's own zone and then tests weekday and minute there, so the
// machine's zone plays no part. Anything that cannot be converted makes the schedule not hold.
bool scheduleHolds(const Condition::Schedule& schedule, Date at) {
    // A zone that does not exist makes the schedule fail: silently using UTC or the local zone
    // would keep the machine awake at hours the user never chose.
    const std::optional<QTimeZone> zone = zoneNamed(schedule.timeZoneIdentifier);
    if (!zone) {
        return false;
    }
    const QDateTime instant = at.toQDateTime();
    if (!instant.isValid()) {
        return false;
    }
    const QDateTime local = instant.toTimeZone(*zone);
    if (!local.isValid()) {
        return false;
    }
    // Qt counts 1 = Monday … 7 = Sunday; the schedule counts 1 = Sunday … 7 = Saturday.
    const std::int64_t weekday = local.date().dayOfWeek() % 7 + 1;
    // Sunday is 7 in Qt and becomes 7 % 7 + 1 = 1; Monday becomes 2 and Saturday 7. The weekday is
    // that of the local date at this moment, and with an empty set the schedule never holds.
    if (!schedule.weekdays.contains(weekday)) {
        return false;
    }
    // Seconds are dropped: 17:59:59 is minute 1079, so a window that ends at 1080 holds right up
    // to 18:00.
    const std::int64_t minute = local.time().hour() * 60 + local.time().minute();
    const std::int64_t start = schedule.startMinuteOfDay;
    const std::int64_t end = schedule.endMinuteOfDay;
    // The start is included and the end is not. 540 to 1080 holds from 09:00 until just before
    // 18:00, an end of 1440 reaches the end of the day because the last minute is 1439, and equal
    // values give an empty window.
    if (end >= start) {
        return start <= minute && minute < end;
    }
    // The window runs over midnight, so one side is enough. With 1320 to 360, minute 1400 passes
    // by the start and minute 100 by the end, while 720 fails both.
    return minute >= start || minute < end;
}

// Tests one condition against the snapshot; only a schedule uses `at`. There is no generic lambda
// here on purpose of the type check: a new case without its own test does not compile.
bool holds(const Condition& condition, const TriggerEnvironment& e, Date at) {
    return std::visit(
        Overloaded{
            [&](const Condition::ExternalDisplayConnected&) { return e.externalDisplays > 0; },
            [&](const Condition::DisplayMirroring&) { return e.isMirroring; },
            [&](const Condition::PowerAdapterConnected&) { return e.isOnPower; },
            [&](const Condition::BatteryAtLeast& c) { return e.batteryPercent >= c.percent; },
            [&](const Condition::BatteryAtMost& c) { return e.batteryPercent <= c.percent; },
            // Comparisons with NaN are false, so a non-number on either side never holds.
            [&](const Condition::CpuUsageAtLeast& c) { return e.cpuUsage >= c.fraction; },
            [&](const Condition::SystemIdleAtMost& c) { return e.systemIdle <= c.seconds; },
            [&](const Condition::WifiNetwork& c) { return textMatches(e.wifiNetwork, c.name); },
            [&](const Condition::AudioOutputActive&) { return e.isAudioOutputActive; },
            [&](const Condition::VolumeMounted& c) {
                return text::setCanonicallyContains(e.mountedVolumes, c.name);
            },
            [&](const Condition::BluetoothDeviceConnected& c) {
                return text::setCanonicallyContains(e.connectedBluetooth, c.name);
            },
            [&](const Condition::AppRunning& c) {
                return text::setCanonicallyContains(e.runningApps, c.bundleIdentifier);
            },
            [&](const Condition::AppFrontmost& c) {
                return textMatches(e.frontmostApp, c.bundleIdentifier);
            },
            [&](const Condition::ProcessRunning& c) {
                // Only the wanted name is lowercased here. The set is used as it is, so it is
                // expected to hold process names already lowercased in the same way.
                return text::setCanonicallyContains(e.runningProcesses,
                                                    text::lowercasedLocaleFree(c.name));
            },
            [&](const Condition::ScreenLocked&) { return e.isScreenLocked; },
            [&](const Condition::Schedule& c) { return scheduleHolds(c, at); },
        },
        condition.value);
}

} // namespace

bool operator==(const AwakeCondition& lhs, const AwakeCondition& rhs) {
    // Must come first: std::get below throws if the right side holds another case.
    if (lhs.value.index() != rhs.value.index()) {
        return false;
    }
    return std::visit(
        [&rhs](const auto& a) {
            using Case = std::decay_t<decltype(a)>;
            const auto& b = std::get<Case>(rhs.value);
            // Unpacks both field tuples and compares them pairwise, stopping at the first
            // difference. With no fields the fold over && is true.
            return std::apply(
                [&b](const auto&... left) {
                    return std::apply(
                        [&](const auto&... right) { return (fieldEqual(left, right) && ...); },
                        fields(b));
                },
                fields(a));
        },
        lhs.value);
}

std::size_t qHash(const AwakeCondition& condition, std::size_t seed) {
    // Keeps "battery at least 20" and "battery at most 20" apart, whose payloads are the same
    // number.
    seed = hashing::plain(seed, static_cast<qint64>(condition.value.index()));
    return std::visit(
        [seed](const auto& c) {
            // The captured seed is read-only inside the lambda, so the running value needs a copy.
            // The comma fold then feeds the fields in from left to right, each step building on
            // the last.
            std::size_t result = seed;
            std::apply(
                [&result](const auto&... field) { ((result = fieldHash(result, field)), ...); },
                fields(c));
            return result;
        },
        condition.value);
}

std::size_t qHash(TriggerMatchMode mode, std::size_t seed) {
    // Hashes the mode's text rather than the number of its enumerator, so the hash does not hang
    // on the order of the enumerators.
    return hashing::text(seed, rawText(mode));
}

// The order of the conditions counts: the same conditions listed differently make unequal
// triggers, although isSatisfied gives both the same answer.
bool operator==(const AwakeTrigger& lhs, const AwakeTrigger& rhs) {
    return text::canonicallyEqual(lhs.id, rhs.id) && text::canonicallyEqual(lhs.name, rhs.name) &&
           lhs.isEnabled == rhs.isEnabled && lhs.conditions == rhs.conditions &&
           lhs.matchMode == rhs.matchMode && lhs.options == rhs.options;
}

std::size_t qHash(const AwakeTrigger& trigger, std::size_t seed) {
    seed = hashing::text(seed, trigger.id);
    seed = hashing::text(seed, trigger.name);
    seed = hashing::plain(seed, trigger.isEnabled);
    // The number of conditions goes in ahead of them, to mark where the list ends and the
    // following fields begin.
    seed = hashing::plain(seed, static_cast<qint64>(trigger.conditions.size()));
    for (const auto& condition : trigger.conditions) {
        seed = hashing::combine(seed, qHash(condition));
    }
    seed = qHash(trigger.matchMode, seed);
    return hashing::combine(seed, qHash(trigger.options));
}

// Sets and optional texts are compared canonically, the rest with ==. A snapshot with NaN as
// processor load or idle time is therefore unequal to itself and looks changed at each comparison.
bool operator==(const TriggerEnvironment& lhs, const TriggerEnvironment& rhs) {
    return lhs.externalDisplays == rhs.externalDisplays && lhs.isMirroring == rhs.isMirroring &&
           lhs.isOnPower == rhs.isOnPower && lhs.batteryPercent == rhs.batteryPercent &&
           lhs.cpuUsage == rhs.cpuUsage && lhs.systemIdle == rhs.systemIdle &&
           hashing::optionalTextEqual(lhs.wifiNetwork, rhs.wifiNetwork) &&
           lhs.isAudioOutputActive == rhs.isAudioOutputActive &&
           text::setsCanonicallyEqual(lhs.mountedVolumes, rhs.mountedVolumes) &&
           text::setsCanonicallyEqual(lhs.connectedBluetooth, rhs.connectedBluetooth) &&
           text::setsCanonicallyEqual(lhs.runningApps, rhs.runningApps) &&
           hashing::optionalTextEqual(lhs.frontmostApp, rhs.frontmostApp) &&
           text::setsCanonicallyEqual(lhs.runningProcesses, rhs.runningProcesses) &&
           lhs.isScreenLocked == rhs.isScreenLocked;
}

// Covers the same fields as operator== above, with the matching notion of text equality. A new
// field compared there should be added here as well, and one hashed here must be compared there,
// or equal snapshots could hash differently.
std::size_t qHash(const TriggerEnvironment& e, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<qint64>(e.externalDisplays));
    seed = hashing::plain(seed, e.isMirroring);
    seed = hashing::plain(seed, e.isOnPower);
    seed = hashing::plain(seed, static_cast<qint64>(e.batteryPercent));
    seed = hashing::real(seed, e.cpuUsage);
    seed = hashing::real(seed, e.systemIdle);
    seed = hashing::optional(seed, e.wifiNetwork, hashing::text);
    seed = hashing::plain(seed, e.isAudioOutputActive);
    // Takes the set first and the seed second, the reverse of the hashing functions around it.
    seed = text::canonicalSetHash(e.mountedVolumes, seed);
    seed = text::canonicalSetHash(e.connectedBluetooth, seed);
    seed = text::canonicalSetHash(e.runningApps, seed);
    seed = hashing::optional(seed, e.frontmostApp, hashing::text);
    seed = text::canonicalSetHash(e.runningProcesses, seed);
    return hashing::plain(seed, e.isScreenLocked);
}

bool isSatisfied(const QList<AwakeCondition>& conditions, TriggerMatchMode matching,
                 const TriggerEnvironment& environment, Date at) {
    // std::all_of is true for an empty range, so without this check a trigger with no conditions
    // would hold all the time in the mode that asks for all of them.
    if (conditions.isEmpty()) {
        return false;
    }
    const auto test = [&](const AwakeCondition& c) { return holds(c, environment, at); };
    if (matching == TriggerMatchMode::any) {
        // Both algorithms stop at the first condition that settles the answer, so later ones, such
        // as a schedule with its zone lookup, may not be evaluated.
        return std::any_of(conditions.cbegin(), conditions.cend(), test);
    }
    return std::all_of(conditions.cbegin(), conditions.cend(), test);
}

QJsonValue Codable<AwakeCondition>::encode(const AwakeCondition& condition,
                                           coding::Encoder& encoder) {
    const auto name = conditionCaseNames[condition.value.index()];
    const coding::CodingPath casePath = encoder.path().appending(name);
    // The payload is written with the case's path so that an error names it.
    const auto payload = [&](auto write) {
        // The object lives here while `write` fills it through `put`. The visitors receive `put`
        // by value, but it holds references, so the copy still writes into this object.
        QJsonObject object;
        const auto put = [&](QLatin1StringView key, const auto& value) {
            const coding::CodingPath path = casePath.appending(key);
            object.insert(key, encoder.encodeAt(path, value));
        };
        write(put);
        return coding::caseObject(name, object);
    };
    // The generic lambda at the end serves the cases without a payload and writes the name alone.
    // A new case with fields would compile through it and lose them, so it needs its own lambda.
    return std::visit(
        Overloaded{
            [&](const Condition::BatteryAtLeast& c) {
                return payload([&](auto put) { put(coding::unlabelledKey, c.percent); });
            },
            [&](const Condition::BatteryAtMost& c) {
                return payload([&](auto put) { put(coding::unlabelledKey, c.percent); });
            },
            [&](const Condition::CpuUsageAtLeast& c) {
                return payload([&](auto put) { put(coding::unlabelledKey, c.fraction); });
            },
            [&](const Condition::SystemIdleAtMost& c) {
                return payload([&](auto put) { put(coding::unlabelledKey, c.seconds); });
            },
            [&](const Condition::WifiNetwork& c) {
                // The network name goes under the unlabelled key, unlike the volume, device and
                // process names, which use nameKey. Decode makes the same distinction.
                return payload([&](auto put) { put(coding::unlabelledKey, c.name); });
            },
            [&](const Condition::VolumeMounted& c) {
                return payload([&](auto put) { put(nameKey, c.name); });
            },
            [&](const Condition::BluetoothDeviceConnected& c) {
                return payload([&](auto put) { put(nameKey, c.name); });
            },
            [&](const Condition::AppRunning& c) {
                return payload([&](auto put) { put(bundleIdentifierKey, c.bundleIdentifier); });
            },
            [&](const Condition::AppFrontmost& c) {
                return payload([&](auto put) { put(bundleIdentifierKey, c.bundleIdentifier); });
            },
            [&](const Condition::ProcessRunning& c) {
                return payload([&](auto put) { put(nameKey, c.name); });
            },
            [&](const Condition::Schedule& c) {
                return payload([&](auto put) {
                    // The order of these calls does not affect the result, since QJsonObject sorts
                    // its keys.
                    put(weekdaysKey, c.weekdays);
                    put(startKey, c.startMinuteOfDay);
                    put(endKey, c.endMinuteOfDay);
                    put(zoneKey, c.timeZoneIdentifier);
                });
            },
            [&](const auto&) { return coding::caseObject(name); },
        },
        condition.value);
}

coding::Decoded<AwakeCondition> Codable<AwakeCondition>::decode(const QJsonValue& json,
                                                                const coding::CodingPath& path) {
    // Finds the case by name; the index it yields is a position in conditionCaseNames and so also
    // the variant index.
    auto selected = coding::selectCase(json, path, conditionCaseNames);
    if (!selected) {
        return std::unexpected(std::move(selected.error()));
    }
    const coding::CodingPath casePath = path.appending(conditionCaseNames[selected->index]);
    // Reads under the path of the case, as encode writes, so that an error names the condition it
    // occurred in.
    coding::ObjectReader in(selected->payload, casePath);
    // Reads the payload fields of `c` under `keys`, in field order.
    const auto read = [&in]<typename Case>(Case c,
                                           auto... keys) -> coding::Decoded<AwakeCondition> {
        // Expands keys and fields together, first key with first field. A wrong number of keys
        // does not compile, but two swapped keys for fields of the same type, such as startKey and
        // endKey, would go unnoticed.
        std::apply([&](auto&... field) { (in.required(keys, field), ...); }, fields(c));
        return in.finish(AwakeCondition{std::move(c)});
    };
    // The numbers follow conditionCaseNames, so inserting a name in the middle shifts all cases
    // after it. Cases without fields are returned directly and their payload is not read.
    switch (selected->index) {
    case 0:
        return AwakeCondition{Condition::ExternalDisplayConnected{}};
    case 1:
        return AwakeCondition{Condition::DisplayMirroring{}};
    case 2:
        return AwakeCondition{Condition::PowerAdapterConnected{}};
    case 3:
        return read(Condition::BatteryAtLeast{}, coding::unlabelledKey);
    case 4:
        return read(Condition::BatteryAtMost{}, coding::unlabelledKey);
    case 5:
        return read(Condition::CpuUsageAtLeast{}, coding::unlabelledKey);
    case 6:
        return read(Condition::SystemIdleAtMost{}, coding::unlabelledKey);
    case 7:
        return read(Condition::WifiNetwork{}, coding::unlabelledKey);
    case 8:
        return AwakeCondition{Condition::AudioOutputActive{}};
    case 9:
        return read(Condition::VolumeMounted{}, nameKey);
    case 10:
        return read(Condition::BluetoothDeviceConnected{}, nameKey);
    case 11:
        return read(Condition::AppRunning{}, bundleIdentifierKey);
    case 12:
        return read(Condition::AppFrontmost{}, bundleIdentifierKey);
    case 13:
        return read(Condition::ProcessRunning{}, nameKey);
    case 14:
        return AwakeCondition{Condition::ScreenLocked{}};
    // Stands for index 15, the schedule. A case added after it needs its own number, or its
    // payload would be read as a schedule.
    default:
        return read(Condition::Schedule{}, weekdaysKey, startKey, endKey, zoneKey);
    }
}

QJsonValue Codable<AwakeTrigger>::encode(const AwakeTrigger& trigger, coding::Encoder& encoder) {
    // Conditions, match mode and options are handed over as whole values, each encoded by the code
    // for its own type. The keys have to match those in decode below.
    coding::ObjectWriter out(encoder);
    out.put("id"_L1, trigger.id);
    out.put("name"_L1, trigger.name);
    out.put("isEnabled"_L1, trigger.isEnabled);
    out.put("conditions"_L1, trigger.conditions);
    out.put("matchMode"_L1, trigger.matchMode);
    out.put("options"_L1, trigger.options);
    return out.take();
}

coding::Decoded<AwakeTrigger> Codable<AwakeTrigger>::decode(const QJsonValue& json,
                                                            const coding::CodingPath& path) {
    coding::ObjectReader in(json, path);
    AwakeTrigger trigger;
    // Each field is read as required, and the outcome is gathered by `finish`, so a partly filled
    // trigger is not returned as a success.
    in.required("id"_L1, trigger.id);
    in.required("name"_L1, trigger.name);
    in.required("isEnabled"_L1, trigger.isEnabled);
    in.required("conditions"_L1, trigger.conditions);
    in.required("matchMode"_L1, trigger.matchMode);
    in.required("options"_L1, trigger.options);
    return in.finish(std::move(trigger));
}

} // namespace orvel

/*
 * Reads the kernel's power-supply class from its text files and turns it into the same
 * PowerSourcesInfo that the UPower reader produces. readPowerSupplies() parses one PowerSupply per
 * folder entry; powerSourcesInfo() then decides on external power and, with that answer, builds
 * one combined battery and one source per UPS. Values that are missing or malformed stay empty
 * optionals through both steps, so that they are never mistaken for zero. Nothing is kept between
 * calls, which lets the whole pass run on a worker thread.
 */
#include "Platform/PowerSources/PowerSupplyFiles.h"

#include <QDir>
#include <QFile>

#include <charconv>
#include <cmath>

namespace orvel {

namespace {

// The whole trimmed text has to be one decimal number: "85" followed by a newline gives 85, while
// "85%", an empty text or a value too large for 64 bits gives nothing.
std::optional<std::int64_t> number(QByteArrayView text) {
    text = text.trimmed();
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.isEmpty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// Any number other than zero counts as true, 2 as well as 1. Unreadable text stays absent and does
// not become false.
std::optional<bool> flag(QByteArrayView text) {
    const auto value = number(text);
    if (!value) {
        return std::nullopt;
    }
    return *value != 0;
}

bool readSmallFile(const QString& path, QByteArray& contents) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    contents = file.readAll();
    // readAll() returns whatever it got before a failure, so the error has to be checked
    // afterwards to reject partial contents.
    return file.error() == QFile::NoError;
}

// Rounds to the nearest minute, so 90 seconds give 2 and 20 seconds give 0. Absent, zero and
// negative times give nothing, and the cap keeps the result within int.
std::optional<int> minutes(std::optional<std::int64_t> seconds) {
    if (!seconds || *seconds <= 0) {
        return std::nullopt;
    }
    return static_cast<int>(std::min<std::int64_t>((*seconds + 30) / 60, 1'000'000));
}

// Goes through seconds to share the rounding and the cap: 1.5 hours are 5400 seconds, hence 90
// minutes. The check comes first because llround() has no defined result for infinity or NaN.
std::optional<int> hoursToMinutes(double hours) {
    if (!std::isfinite(hours) || hours <= 0) {
        return std::nullopt;
    }
    return minutes(std::llround(hours * 3600));
}

// Scope "Device" marks the battery of a peripheral. Supplies that state no scope or no presence
// are taken as part of the machine, so only an explicit statement excludes one.
bool powersTheMachine(const PowerSupply& supply) {
    return supply.scope != "Device" && supply.present.value_or(true);
}

// Sums one quantity over the batteries, or nothing when one of them lacks it.
template <typename Field>
std::optional<std::int64_t> total(const std::vector<const PowerSupply*>& batteries, Field field) {
    std::int64_t sum = 0;
    for (const PowerSupply* battery : batteries) {
        const std::optional<std::int64_t>& value = battery->*field;
        // Negative amounts count as missing. Summing only some of the batteries would give a wrong
        // ratio, so one gap gives up this quantity and lets the caller try another.
        if (!value || *value < 0) {
            return std::nullopt;
        }
        sum += *value;
    }
    return sum;
}

// Merges the batteries into the single source that readers expect. The caller passes at least one
// battery and has already decided on external power, which sets the state whatever the single
// statuses say.
PowerSourceDescription combinedBattery(const std::vector<const PowerSupply*>& batteries,
                                       bool onExternalPower) {
    PowerSourceDescription battery;
    battery.type = PowerSourceType::internalBattery;
    QStringList names;
    bool discharging = false;
    // One battery is enough to set either flag, so with two batteries both can be true at once.
    for (const PowerSupply* supply : batteries) {
        names << supply->name;
        battery.isCharging = battery.isCharging || supply->status == "Charging";
        discharging = discharging || supply->status == "Discharging";
    }
    // Two batteries are named "BAT0+BAT1".
    battery.name = names.join(QLatin1Char('+'));
    battery.state = onExternalPower ? PowerSourceState::acPower : PowerSourceState::batteryPower;

    const auto energyNow = total(batteries, &PowerSupply::energyNow);
    const auto energyFull = total(batteries, &PowerSupply::energyFull);
    const auto chargeNow = total(batteries, &PowerSupply::chargeNow);
    const auto chargeFull = total(batteries, &PowerSupply::chargeFull);
    const auto capacity = total(batteries, &PowerSupply::capacity);
    // The rate in the same unit as the amount, for the time estimates.
    std::optional<std::int64_t> now;
    std::optional<std::int64_t> full;
    std::optional<std::int64_t> rate;
    // Amount, full value and rate all come from the same family, energy with power or charge with
    // current, because dividing one by the other must give hours. A full value of zero is passed
    // over, as it allows no ratio.
    if (energyNow && energyFull && *energyFull > 0) {
        now = energyNow;
        full = energyFull;
        rate = total(batteries, &PowerSupply::powerNow);
    } else if (chargeNow && chargeFull && *chargeFull > 0) {
        now = chargeNow;
        full = chargeFull;
        rate = total(batteries, &PowerSupply::currentNow);
    } else if (capacity) {
        // Percentages are the last resort and are summed against 100 per battery: 80 and 40 give
        // 120 of 200, which is 60 percent. They have no matching rate, so no time is computed from
        // them.
        now = capacity;
        full = static_cast<std::int64_t>(batteries.size()) * 100;
    }
    battery.currentCapacity = now;
    battery.maxCapacity = full;

    // The driver's own estimates are used only for a single battery; those of several batteries
    // cannot be merged into one time for the set.
    if (batteries.size() == 1) {
        battery.minutesToEmpty = minutes(batteries.front()->timeToEmptyNow);
        battery.minutesToFullCharge = minutes(batteries.front()->timeToFullNow);
    }
    // Fills in only what the driver left out. With 20,000,000 of 50,000,000 left and a rate of
    // 10,000,000, discharging gives 2 hours or 120 minutes to empty, and charging gives 3 hours or
    // 180 minutes to full.
    if (now && full && rate && *rate > 0) {
        const double perHour = static_cast<double>(*rate);
        if (!battery.minutesToEmpty && discharging) {
            battery.minutesToEmpty = hoursToMinutes(static_cast<double>(*now) / perHour);
        }
        if (!battery.minutesToFullCharge && battery.isCharging && *full > *now) {
            battery.minutesToFullCharge =
                hoursToMinutes(static_cast<double>(*full - *now) / perHour);
        }
    }
    return battery;
}

} // namespace

// Takes the text line by line as views into the caller's buffer and copies what it keeps, so the
// result does not depend on that buffer. Unknown keys are ignored, and a text key that occurs
// twice keeps its last value.
PowerSupply parsePowerSupplyUevent(QByteArrayView uevent) {
    PowerSupply supply;
    constexpr QByteArrayView prefix("POWER_SUPPLY_");
    while (!uevent.isEmpty()) {
        const qsizetype feed = uevent.indexOf('\n');
        const QByteArrayView line = feed < 0 ? uevent : uevent.first(feed);
        // A last line without a newline is still handled: the rest becomes empty and the loop ends
        // after it.
        uevent = feed < 0 ? QByteArrayView() : uevent.sliced(feed + 1);
        const qsizetype equals = line.indexOf('=');
        // The prefix contains no equals sign, so in a line that passes the first one lies at or
        // behind the prefix's end and the key's length cannot be negative.
        // POWER_SUPPLY_CAPACITY=85 splits into CAPACITY and 85.
        if (!line.startsWith(prefix) || equals < 0) {
            continue;
        }
        const QByteArrayView key = line.sliced(prefix.size(), equals - prefix.size());
        const QByteArrayView value = line.sliced(equals + 1);
        if (key == "NAME") {
            supply.name = QString::fromUtf8(value);
        } else if (key == "TYPE") {
            supply.type = value.toByteArray();
        } else if (key == "SCOPE") {
            supply.scope = value.toByteArray();
        } else if (key == "STATUS") {
            supply.status = value.toByteArray();
        } else if (key == "PRESENT") {
            supply.present = flag(value);
        } else if (key == "ONLINE") {
            supply.online = flag(value);
        } else if (key == "CAPACITY") {
            supply.capacity = number(value);
        } else if (key == "ENERGY_NOW") {
            supply.energyNow = number(value);
        } else if (key == "ENERGY_FULL") {
            supply.energyFull = number(value);
        } else if (key == "CHARGE_NOW") {
            supply.chargeNow = number(value);
        } else if (key == "CHARGE_FULL") {
            supply.chargeFull = number(value);
        } else if (key == "POWER_NOW") {
            supply.powerNow = number(value);
        } else if (key == "CURRENT_NOW") {
            // Some drivers report a discharging current as negative.
            if (const auto current = number(value)) {
                // A negative value would be treated as missing by total() and cost the battery its
                // time estimates.
                supply.currentNow = std::abs(*current);
            }
        } else if (key == "TIME_TO_EMPTY_NOW") {
            supply.timeToEmptyNow = number(value);
        } else if (key == "TIME_TO_FULL_NOW") {
            supply.timeToFullNow = number(value);
        }
    }
    return supply;
}

// Entries are read in name order, which keeps the combined battery's name and the order of the
// supplies stable; otherwise two equal passes could compare as different. A missing folder gives
// an empty list.
std::vector<PowerSupply> readPowerSupplies(const QString& root) {
    std::vector<PowerSupply> supplies;
    const QDir folder(root);
    // The class folder holds symbolic links to the devices.
    const QStringList entries =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    QByteArray contents;
    for (const QString& entry : entries) {
        // An entry that cannot be read is skipped without giving up the others.
        if (!readSmallFile(folder.filePath(entry + QStringLiteral("/uevent")), contents)) {
            continue;
        }
        PowerSupply supply = parsePowerSupplyUevent(contents);
        if (supply.name.isEmpty()) {
            supply.name = entry;
        }
        // The type decides how powerSourcesInfo() sorts the supply, so it is worth a second file
        // when uevent lacks it. The trim removes the newline, which would break the exact
        // comparison with "Battery".
        if (supply.type.isEmpty() &&
            readSmallFile(folder.filePath(entry + QStringLiteral("/type")), contents)) {
            supply.type = contents.trimmed();
        }
        supplies.push_back(std::move(supply));
    }
    return supplies;
}

PowerSourcesInfo powerSourcesInfo(const std::vector<PowerSupply>& supplies) {
    // These point into `supplies`, which is not changed while they are in use.
    std::vector<const PowerSupply*> batteries;
    std::vector<const PowerSupply*> upses;
    bool anyLine = false;
    bool anyLineOnline = false;
    for (const PowerSupply& supply : supplies) {
        if (!powersTheMachine(supply)) {
            continue;
        }
        if (supply.type == "Battery") {
            batteries.push_back(&supply);
        } else if (supply.type == "UPS") {
            // Whatever is neither a battery nor a UPS counts as an adapter if it reports ONLINE,
            // whatever its type is called. One that is online is enough: a mains supply at 0 and a
            // USB supply at 1 mean external power.
            upses.push_back(&supply);
        } else if (supply.online) {
            anyLine = true;
            anyLineOnline = anyLineOnline || *supply.online;
        }
    }
    PowerSourcesInfo info;
    if (anyLine) {
        info.isOnExternalPower = anyLineOnline;
    } else {
        // Without an adapter to ask, the machine counts as externally powered unless a battery is
        // discharging. With no batteries none_of() is true, which suits a desktop machine.
        info.isOnExternalPower = std::none_of(batteries.begin(), batteries.end(),
                                              [](auto* b) { return b->status == "Discharging"; });
    }
    if (!batteries.empty()) {
        info.sources.append(combinedBattery(batteries, info.isOnExternalPower));
    }
    for (const PowerSupply* supply : upses) {
        PowerSourceDescription ups;
        ups.name = supply->name;
        ups.type = PowerSourceType::ups;
        // A UPS is judged by its own status, not by the machine's adapter; a missing status reads
        // as acPower.
        ups.state = supply->status == "Discharging" ? PowerSourceState::batteryPower
                                                    : PowerSourceState::acPower;
        ups.isCharging = supply->status == "Charging";
        // The capacity is a percentage, so 100 is its scale; without it both values stay absent.
        if (supply->capacity) {
            ups.currentCapacity = supply->capacity;
            ups.maxCapacity = 100;
        }
        ups.minutesToEmpty = minutes(supply->timeToEmptyNow);
        ups.minutesToFullCharge = minutes(supply->timeToFullNow);
        info.sources.append(ups);
    }
    return info;
}

} // namespace orvel

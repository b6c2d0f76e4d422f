/*
 * Tests whether a list of conditions holds for a snapshot of the machine at a given instant, and
 * how conditions and triggers are stored and compared. One sample environment serves as the
 * baseline; a test copies it and changes single fields. Schedules get the most cases, because the
 * instant must first be converted to the schedule's own zone before weekday and minute are read.
 * The coding tests check strictness and the path reported with an error. The last test ties
 * equality to hashing.
 */
#include "OrvelCore/AwakeTrigger.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;
using namespace Qt::StringLiterals;
using C = AwakeCondition;

namespace {

// Values sit exactly on the limits used below: battery 20 for both "at least 20" and "at most 20",
// idle 300, and load 0.75, which binary floating point stores exactly. One volume name is spelled
// with a combining cedilla and one process name starts with a dotless ı, to exercise text
// comparison.
TriggerEnvironment sample() {
    TriggerEnvironment e;
    e.externalDisplays = 1;
    e.isMirroring = false;
    e.isOnPower = true;
    e.batteryPercent = 20;
    e.cpuUsage = 0.75;
    e.systemIdle = 300;
    e.wifiNetwork = u"Ofis Ağı"_s;
    e.isAudioOutputActive = false;
    e.mountedVolumes = {u"Yedek"_s, u"Bas\u0327ka"_s};
    e.connectedBluetooth = {u"Kulaklık"_s};
    e.runningApps = {u"com.example.Editor"_s};
    e.frontmostApp = u"com.example.Editor"_s;
    e.runningProcesses = {u"zoom.us"_s, u"ırmak"_s};
    e.isScreenLocked = false;
    return e;
}

// An instant given as a wall-clock time in a zone.
Date at(const char* zone, int year, int month, int day, int hour, int minute) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(QByteArray(zone))));
}

// With a single condition in the list, the result is that condition's own. The default instant is
// arbitrary and suits conditions that do not look at the clock; schedule tests pass their own.
bool holds(const C& condition, const TriggerEnvironment& e = sample(), Date when = Date(0)) {
    return isSatisfied({condition}, TriggerMatchMode::all, e, when);
}

// Days 2 to 6 are Monday to Friday, and 540 and 1080 are 9 × 60 and 18 × 60 minutes after
// midnight.
C weekdaysNineToSix(const char* zone = "Europe/Istanbul") {
    return {C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, QString::fromLatin1(zone)}};
}

} // namespace

TEST(AwakeTrigger, EachConditionTestsItsOwnField) {
    struct Case {
        C condition;
        bool expected;
        const char* what;
    };
    auto withoutWifi = sample();
    withoutWifi.wifiNetwork.reset();
    // Networks, volumes and bundle ids match whole and by case, though differently composed
    // letters count as equal. Process names differ: the condition's text is lower-cased before the
    // lookup, so "ZOOM.us" finds "zoom.us". That lower-casing must not follow a Turkish locale,
    // where "IRMAK" would become "ırmak" and match the sample.
    const Case cases[] = {
        {{C::ExternalDisplayConnected{}}, true, "one external display"},
        {{C::DisplayMirroring{}}, false, "not mirroring"},
        {{C::PowerAdapterConnected{}}, true, "on power"},
        {{C::BatteryAtLeast{20}}, true, "battery 20 >= 20"},
        {{C::BatteryAtMost{20}}, true, "battery 20 <= 20"},
        {{C::BatteryAtLeast{21}}, false, "battery 20 < 21"},
        {{C::CpuUsageAtLeast{0.75}}, true, "load 0.75 >= 0.75"},
        {{C::CpuUsageAtLeast{std::nan("")}}, false, "NaN threshold never holds"},
        {{C::SystemIdleAtMost{300}}, true, "idle 300 <= 300"},
        {{C::SystemIdleAtMost{299.5}}, false, "idle 300 > 299.5"},
        {{C::WifiNetwork{u"Ofis Ağı"_s}}, true, "same network"},
        {{C::WifiNetwork{u"ofis ağı"_s}}, false, "network in another case"},
        {{C::WifiNetwork{u"Ofis"_s}}, false, "no partial match"},
        {{C::AudioOutputActive{}}, false, "silent"},
        {{C::VolumeMounted{u"Yedek"_s}}, true, "volume"},
        {{C::VolumeMounted{u"yedek"_s}}, false, "volume in another case"},
        {{C::VolumeMounted{u"Ba\u015fka"_s}}, true, "canonically equal volume name"},
        {{C::BluetoothDeviceConnected{u"Kulaklık"_s}}, true, "device"},
        {{C::AppRunning{u"com.example.Editor"_s}}, true, "running application"},
        {{C::AppRunning{u"com.example.editor"_s}}, false, "bundle id in another case"},
        {{C::AppFrontmost{u"com.example.Editor"_s}}, true, "frontmost application"},
        {{C::ProcessRunning{u"ZOOM.us"_s}}, true, "process name lower-cased on its side"},
        {{C::ProcessRunning{u"IRMAK"_s}}, false, "full lower-casing of I is i, not ı"},
        {{C::ProcessRunning{u"zoom"_s}}, false, "no partial process match"},
        {{C::ScreenLocked{}}, false, "unlocked"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holds(c.condition), c.expected) << c.what;
    }
    // An absent network matches no name, even one that the unchanged sample would satisfy.
    EXPECT_FALSE(holds({C::WifiNetwork{u"Ofis Ağı"_s}}, withoutWifi));
    auto nanLoad = sample();
    nanLoad.cpuUsage = std::nan("");
    // Comparisons with NaN are false, so an unreadable load fails even the lowest threshold of 0.
    EXPECT_FALSE(holds({C::CpuUsageAtLeast{0}}, nanLoad));
}

TEST(AwakeTrigger, MatchModesAndEmptyLists) {
    const C holding{C::PowerAdapterConnected{}};
    const C failing{C::ScreenLocked{}};
    const auto e = sample();
    // An empty list does not hold in either mode. The usual rule that "all" is true of nothing, as
    // in std::all_of, would keep a trigger without conditions active all the time.
    EXPECT_FALSE(isSatisfied({}, TriggerMatchMode::all, e, Date(0)));
    EXPECT_FALSE(isSatisfied({}, TriggerMatchMode::any, e, Date(0)));
    // The holding condition sits between two failing ones, so a check of just the first or last
    // entry would give the wrong answer. The "all" case below mirrors this.
    EXPECT_TRUE(isSatisfied({failing, holding, failing}, TriggerMatchMode::any, e, Date(0)));
    EXPECT_FALSE(isSatisfied({failing, failing}, TriggerMatchMode::any, e, Date(0)));
    EXPECT_FALSE(isSatisfied({holding, failing, holding}, TriggerMatchMode::all, e, Date(0)));
    EXPECT_TRUE(isSatisfied({holding, holding}, TriggerMatchMode::all, e, Date(0)));
}

TEST(AwakeTrigger, SchedulesUseTheirOwnZoneWeekdayAndMinutes) {
    struct Case {
        C condition;
        Date when;
        bool expected;
        const char* what;
    };
    // The start, 1320, lies after the end, 120, so the window wraps round midnight. Weekday and
    // minute are both taken from the current local day: Monday 23:30 is minute 1410 and holds,
    // Monday 01:00 is minute 60 and holds, but Tuesday 01:00 does not, although Monday's evening
    // ran into it.
    const C nightOnMonday{C::Schedule{{2}, 1320, 120, u"Europe/Istanbul"_s}};
    // The start minute is included and the end is not, so 600 to 600 is empty, while an end of
    // 1440 still admits 23:59, minute 1439. Rows with a rejected zone use instants that would
    // otherwise fit: 10:00 UTC would pass if an unknown or empty name fell back to UTC, and 07:00
    // UTC would be 10:00 under "UTC+03:00". The failure thus comes from the name. Etc/GMT-3 means
    // UTC+3, as these names carry the reversed sign.
    const Case cases[] = {
        // 2024-06-03 is a Monday, 2024-06-08 a Saturday.
        {weekdaysNineToSix(), at("Europe/Istanbul", 2024, 6, 3, 9, 0), true, "Monday 09:00"},
        {weekdaysNineToSix(), at("Europe/Istanbul", 2024, 6, 3, 17, 59), true, "Monday 17:59"},
        {weekdaysNineToSix(), at("Europe/Istanbul", 2024, 6, 3, 18, 0), false, "end is exclusive"},
        {weekdaysNineToSix(), at("Europe/Istanbul", 2024, 6, 3, 8, 59), false, "before start"},
        {weekdaysNineToSix(), at("Europe/Istanbul", 2024, 6, 8, 10, 0), false, "Saturday"},
        {nightOnMonday, at("Europe/Istanbul", 2024, 6, 3, 23, 30), true, "Monday 23:30"},
        {nightOnMonday, at("Europe/Istanbul", 2024, 6, 3, 1, 0), true, "Monday 01:00"},
        {nightOnMonday, at("Europe/Istanbul", 2024, 6, 4, 1, 0), false, "Tuesday 01:00"},
        {{C::Schedule{{1, 2, 3, 4, 5, 6, 7}, 600, 600, u"UTC"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "equal start and end never holds"},
        {{C::Schedule{{1}, 0, 1440, u"UTC"_s}},
         at("UTC", 2024, 6, 2, 23, 59),
         true,
         "an end of 1440 reaches to midnight on Sunday"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"Mars/Olympus_Mons"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "unknown zone never holds"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u""_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "empty zone never holds"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"localtime"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "the machine's own zone file is no zone name"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"Etc/GMT-3"_s}},
         at("UTC", 2024, 6, 3, 7, 0),
         true,
         "a fixed-offset zone of the database (UTC+3)"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"Etc/UTC"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         true,
         "a zone of the database in a folder"},
        // Qt makes zones of more names than the database holds; they must not hold.
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"UTC+03:00"_s}},
         at("UTC", 2024, 6, 3, 7, 0),
         false,
         "a UTC offset is no database name"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"UTC-05:30"_s}},
         at("UTC", 2024, 6, 3, 15, 0),
         false,
         "a negative UTC offset is no database name"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"XYZ-3"_s}},
         at("UTC", 2024, 6, 3, 7, 0),
         false,
         "a POSIX TZ rule is no database name"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"Etc"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "a folder of the database is no zone"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"./UTC"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "a relative path to a zone is no zone name"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"posix/UTC"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "a copy of the database in another layout is no zone name"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"../../../etc/passwd"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "a path is no zone"},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"europe/istanbul"_s}},
         at("UTC", 2024, 6, 3, 10, 0),
         false,
         "zone identifiers are case-sensitive"},
        {weekdaysNineToSix(), Date(std::nan("")), false, "an instant that is no date"},
        {weekdaysNineToSix(), Date(1e300), false, "an instant beyond the calendar"},
    };
    for (const auto& c : cases) {
        // The sample environment plays no part in a schedule; the instant alone changes from row
        // to row.
        EXPECT_EQ(holds(c.condition, sample(), c.when), c.expected) << c.what;
    }
}

TEST(AwakeTrigger, TheSameInstantDiffersBetweenZones) {
    // 2024-06-03 07:30 UTC is 10:30 in Istanbul and 03:30 in New York.
    const Date instant = at("UTC", 2024, 6, 3, 7, 30);
    EXPECT_TRUE(holds(weekdaysNineToSix("Europe/Istanbul"), sample(), instant));
    EXPECT_FALSE(holds(weekdaysNineToSix("America/New_York"), sample(), instant));
    EXPECT_FALSE(holds(weekdaysNineToSix("UTC"), sample(), instant));
    // Sunday 2024-06-02 23:30 in New York is already Monday 06:30 in Istanbul.
    const C earlyMonday{C::Schedule{{2}, 360, 420, u"Europe/Istanbul"_s}};
    EXPECT_TRUE(holds(earlyMonday, sample(), at("America/New_York", 2024, 6, 2, 23, 30)));
}

TEST(AwakeTrigger, SchedulesFollowDaylightSavingTime) {
    // Berlin moves from 02:00 to 03:00 on 2024-03-31 (a Sunday); 09:00 local is 07:00 UTC after
    // the change and 08:00 UTC before it.
    const C sundayMorning{C::Schedule{{1}, 540, 600, u"Europe/Berlin"_s}};
    EXPECT_TRUE(holds(sundayMorning, sample(), at("UTC", 2024, 3, 31, 7, 0)));
    // One minute earlier is 08:59 local, just short of the start at 540.
    EXPECT_FALSE(holds(sundayMorning, sample(), at("UTC", 2024, 3, 31, 6, 59)));
    const C saturdayMorning{C::Schedule{{7}, 540, 600, u"Europe/Berlin"_s}};
    EXPECT_TRUE(holds(saturdayMorning, sample(), at("UTC", 2024, 3, 30, 8, 0)));
    // The offset must be the one valid at the instant. With the summer offset, 07:00 UTC would
    // read as 09:00 and wrongly hold; the day before the change it is 08:00.
    EXPECT_FALSE(holds(saturdayMorning, sample(), at("UTC", 2024, 3, 30, 7, 0)));
}

TEST(AwakeTrigger, ConditionsHaveTheirCodedForm) {
    EXPECT_EQ(*encodeJsonDocument(C{C::BatteryAtLeast{20}}), R"({"batteryAtLeast":{"_0":20}})");
    EXPECT_EQ(*encodeJsonDocument(C{C::ScreenLocked{}}), R"({"screenLocked":{}})");
    EXPECT_EQ(*encodeJsonDocument(C{C::CpuUsageAtLeast{0.5}}), R"({"cpuUsageAtLeast":{"_0":0.5}})");
    EXPECT_EQ(*encodeJsonDocument(C{C::AppRunning{u"a.b"_s}}),
              R"({"appRunning":{"bundleIdentifier":"a.b"}})");
    // Weekdays are written in ascending order whatever order they were given in, so equal
    // schedules produce the same text. Keys come out sorted as well, as QJsonObject keeps them.
    EXPECT_EQ(*encodeJsonDocument(C{C::Schedule{{6, 2, 3}, 540, 1080, u"UTC"_s}}),
              R"({"schedule":{"endMinuteOfDay":1080,"startMinuteOfDay":540,)"
              R"("timeZoneIdentifier":"UTC","weekdays":[2,3,6]}})");

    const auto decode = [](const char* text) { return decodeJsonDocument<C>(QByteArray(text)); };
    EXPECT_EQ(decode(R"({"screenLocked":{},"unknown":5})").value(), C{C::ScreenLocked{}});
    // A case without values still needs an object as its payload; true is refused.
    EXPECT_EQ(decode(R"({"screenLocked":true})").error().kind,
              coding::DecodingError::Kind::typeMismatch);
    for (const char* bad : {"{}", R"({"screenLocked":{},"audioOutputActive":{}})"}) {
        EXPECT_EQ(decode(bad).error().message, u"Invalid number of keys found, expected one."_s);
    }
    // Repeated weekdays collapse; nothing is validated.
    const auto schedule =
        decode(R"({"schedule":{"weekdays":[2,2,9],"startMinuteOfDay":-5,"endMinuteOfDay":5000,)"
               R"("timeZoneIdentifier":"x"}})");
    // Out-of-range minutes, weekday 9 and a made-up zone survive decoding unchanged, so code that
    // reads a schedule must cope with them itself.
    EXPECT_EQ(schedule.value(), (C{C::Schedule{{2, 9}, -5, 5000, u"x"_s}}));
    // A battery level is a whole number, and 20.5 is refused instead of being rounded.
    EXPECT_FALSE(decode(R"({"batteryAtLeast":{"_0":20.5}})").has_value());
    EXPECT_FALSE(decode(R"({"wifiNetwork":{"name":"x"}})").has_value());
}

TEST(AwakeTrigger, TriggersDecodeStrictly) {
    const AwakeTrigger trigger{u"id-1"_s,
                               u"Sunum"_s,
                               true,
                               {{C::ExternalDisplayConnected{}}, {C::PowerAdapterConnected{}}},
                               TriggerMatchMode::all,
                               AwakeOptions::defaultValue()};
    QJsonObject json = encodeJson(trigger)->toObject();
    EXPECT_EQ(json.value(u"matchMode"_s), u"all"_s);
    EXPECT_EQ(decodeJson<AwakeTrigger>(json).value(), trigger);

    // A mode in the wrong case has the right JSON type but names no known value, hence
    // dataCorrupted and not typeMismatch.
    json.insert(u"matchMode"_s, u"ALL"_s);
    const auto capitals = decodeJson<AwakeTrigger>(json);
    ASSERT_FALSE(capitals.has_value());
    EXPECT_EQ(capitals.error().kind, coding::DecodingError::Kind::dataCorrupted);

    // A valid mode is put back first, so that the missing options are the only thing left to fail.
    json.insert(u"matchMode"_s, u"any"_s);
    json.remove(u"options"_s);
    EXPECT_EQ(decodeJson<AwakeTrigger>(json).error().kind,
              coding::DecodingError::Kind::keyNotFound);

    // One bad condition fails the whole list that holds it.
    QJsonObject good = encodeJson(trigger)->toObject();
    // Despite its name, this copy carries the fault: its second condition lacks the battery level.
    // Its first condition is valid, so the reported index has to be 1.
    good.insert(u"conditions"_s, QJsonArray{QJsonObject{{u"screenLocked"_s, QJsonObject{}}},
                                            QJsonObject{{u"batteryAtLeast"_s, QJsonObject{}}}});
    const auto list =
        decodeJson<QList<AwakeTrigger>>(QJsonArray{encodeJson(trigger).value(), good});
    ASSERT_FALSE(list.has_value());
    // Indexes count from 0: second trigger, second condition, then the case whose payload lacks a
    // key. The path ends at the object that should have held the key.
    EXPECT_EQ(list.error().pathText(), u"[1].conditions[1].batteryAtLeast"_s);
}

TEST(AwakeTrigger, EqualityAndHashing) {
    const C a{C::Schedule{{2, 3}, 540, 1080, u"UTC"_s}};
    const C b{C::Schedule{{3, 2}, 540, 1080, u"UTC"_s}};
    // Weekdays are a set, so 2, 3 and 3, 2 make the same schedule, and the hash must not depend on
    // their order either.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (C{C::Schedule{{3, 2}, 540, 1081, u"UTC"_s}}));
    EXPECT_NE((C{C::BatteryAtLeast{20}}), (C{C::BatteryAtMost{20}}));
    // The payload is the same 20, so the hash has to take in the case as well.
    EXPECT_NE(qHash(C{C::BatteryAtLeast{20}}), qHash(C{C::BatteryAtMost{20}}));
    // ş as one character and as s plus a combining cedilla are the same name, for equality and
    // hash alike.
    EXPECT_EQ((C{C::VolumeMounted{u"Ba\u015fka"_s}}), (C{C::VolumeMounted{u"Bas\u0327ka"_s}}));
    EXPECT_EQ(qHash(C{C::VolumeMounted{u"Ba\u015fka"_s}}),
              qHash(C{C::VolumeMounted{u"Bas\u0327ka"_s}}));
    EXPECT_NE((C{C::VolumeMounted{u"x"_s}}), (C{C::ProcessRunning{u"x"_s}}));

    auto e1 = sample();
    auto e2 = sample();
    // Running processes compare without regard to order, so two snapshots that list them
    // differently are equal and hash alike.
    e2.runningProcesses = {u"ırmak"_s, u"zoom.us"_s};
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(qHash(e1), qHash(e2));
    // A missing front application differs from a present one, which is enough to make the
    // snapshots unequal.
    e2.frontmostApp.reset();
    EXPECT_NE(e1, e2);
}

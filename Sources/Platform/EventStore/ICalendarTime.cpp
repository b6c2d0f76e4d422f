/*
 * Turns the time properties of an iCalendar file into libical times with their zones attached, and
 * those into Unix seconds, occurrence keys and back. A property goes from zonedTimeOf() to
 * withZoneOf(), which asks a ZoneResolver for the zone of its TZID; onClockOf() or
 * exclusionOnClockOf() may then put it on its series' clock before unixTime() reads it as an
 * instant. That order matters, since another zone makes the same digits name another instant. A
 * null zone on a date-time means the system's local zone. ZoneResolver shares cached zone pointers
 * between calls and does not own its calendar.
 */
#include "Platform/EventStore/ICalendarTime.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace orvel::ical {

namespace {

// Zone ids handed to the tzdata loader must look like ids, never like paths out of the
// zoneinfo folder.
bool looksLikeZoneID(const QByteArray& id) {
    // The leading slash is refused here so that an id behind a vendor prefix falls through to the
    // tail search in systemZone().
    if (id.isEmpty() || id.size() > 64 || id.contains("..") || id.startsWith('/')) {
        return false;
    }
    for (char c : id) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' || c == '+';
        // Blanks and dots are outside the set, so a Windows id such as "W. Europe Standard Time"
        // stops here and is left to windowsZone().
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The usual names of UTC lead to libical's one UTC zone, which icaltime_is_utc() recognises by its
// pointer, so TZID=Etc/UTC ends up with the same zone as a time written with a Z. Null when the id
// has the wrong shape or libical has no such zone.
icaltimezone* builtinZone(const QByteArray& id) {
    if (id == "UTC" || id == "Etc/UTC" || id == "GMT" || id == "Z") {
        return icaltimezone_get_utc_timezone();
    }
    if (!looksLikeZoneID(id)) {
        return nullptr;
    }
    return icaltimezone_get_builtin_timezone(id.constData());
}

// The system's zone for an id, also behind a vendor prefix such as
// "/freeassociation.sourceforge.net/Europe/Berlin" or "/citadel.org/20190914_1/Europe/Berlin":
// the longest tail of the path that names a known zone.
icaltimezone* systemZone(const QByteArray& id) {
    if (icaltimezone* zone = builtinZone(id)) {
        return zone;
    }
    if (!id.startsWith('/')) {
        return nullptr;
    }
    // Dropping the leading slash first keeps split() from giving an empty first part, which would
    // count as one of the tail's parts.
    const QList<QByteArray> parts = id.mid(1).split('/');
    // Zone ids of the system have two or three parts ("America/Argentina/Buenos_Aires").
    for (qsizetype count = std::min<qsizetype>(3, parts.size()); count >= 2; --count) {
        // For "/citadel.org/20190914_1/Europe/Berlin" there are four parts: the tail of three,
        // "20190914_1/Europe/Berlin", names no zone, then the tail of two, "Europe/Berlin", does.
        // Going from long to short lets "America/Argentina/Buenos_Aires" match whole before its
        // last two parts are tried.
        const QByteArray tail = parts.mid(parts.size() - count).join('/');
        if (icaltimezone* zone = builtinZone(tail)) {
            return zone;
        }
    }
    // libical's own prefix, which also names single-part zones.
    return icaltimezone_get_builtin_timezone_from_tzid(id.constData());
}

// Windows' display names of its zones, as web mail writes them in TZID in place of the zone's
// id, without the offset in brackets that leads them ("(UTC+01:00) "), which changes with the
// zone's rules: the Windows zone id each stands for. Older names of the same zone are listed
// beside the current ones.
struct WindowsDisplayName {
    // Written without the offset; case and "&" do not matter, because displayNameKey() is applied
    // to it as well.
    const char* name;
    // Handed to Qt's table of Windows zones as it stands, so it has to be spelled as Windows
    // spells the id.
    const char* windowsID;
};
// The order of entries carries no meaning, as lookups go through a hash. Two names may share an
// id, but names that come to the same key would replace one another, the later one staying.
constexpr WindowsDisplayName kWindowsDisplayNames[] = {
    {"International Date Line West", "Dateline Standard Time"},
    {"Coordinated Universal Time-11", "UTC-11"},
    {"Aleutian Islands", "Aleutian Standard Time"},
    {"Hawaii", "Hawaiian Standard Time"},
    {"Marquesas Islands", "Marquesas Standard Time"},
    {"Alaska", "Alaskan Standard Time"},
    {"Coordinated Universal Time-09", "UTC-09"},
    {"Baja California", "Pacific Standard Time (Mexico)"},
    {"Coordinated Universal Time-08", "UTC-08"},
    {"Pacific Time (US & Canada)", "Pacific Standard Time"},
    {"Arizona", "US Mountain Standard Time"},
    {"Chihuahua, La Paz, Mazatlan", "Mountain Standard Time (Mexico)"},
    {"La Paz, Mazatlan", "Mountain Standard Time (Mexico)"},
    {"Mountain Time (US & Canada)", "Mountain Standard Time"},
    {"Central America", "Central America Standard Time"},
    {"Central Time (US & Canada)", "Central Standard Time"},
    {"Easter Island", "Easter Island Standard Time"},
    {"Guadalajara, Mexico City, Monterrey", "Central Standard Time (Mexico)"},
    {"Saskatchewan", "Canada Central Standard Time"},
    {"Bogota, Lima, Quito, Rio Branco", "SA Pacific Standard Time"},
    {"Bogota, Lima, Quito", "SA Pacific Standard Time"},
    {"Chetumal", "Eastern Standard Time (Mexico)"},
    {"Eastern Time (US & Canada)", "Eastern Standard Time"},
    {"Haiti", "Haiti Standard Time"},
    {"Havana", "Cuba Standard Time"},
    {"Indiana (East)", "US Eastern Standard Time"},
    {"Turks and Caicos", "Turks And Caicos Standard Time"},
    {"Asuncion", "Paraguay Standard Time"},
    {"Atlantic Time (Canada)", "Atlantic Standard Time"},
    {"Caracas", "Venezuela Standard Time"},
    {"Cuiaba", "Central Brazilian Standard Time"},
    {"Georgetown, La Paz, Manaus, San Juan", "SA Western Standard Time"},
    {"Santiago", "Pacific SA Standard Time"},
    {"Newfoundland", "Newfoundland Standard Time"},
    {"Araguaina", "Tocantins Standard Time"},
    {"Brasilia", "E. South America Standard Time"},
    {"Cayenne, Fortaleza", "SA Eastern Standard Time"},
    {"City of Buenos Aires", "Argentina Standard Time"},
    {"Buenos Aires", "Argentina Standard Time"},
    {"Greenland", "Greenland Standard Time"},
    {"Montevideo", "Montevideo Standard Time"},
    {"Punta Arenas", "Magallanes Standard Time"},
    {"Saint Pierre and Miquelon", "Saint Pierre Standard Time"},
    {"Salvador", "Bahia Standard Time"},
    {"Coordinated Universal Time-02", "UTC-02"},
    {"Azores", "Azores Standard Time"},
    {"Cabo Verde Is.", "Cape Verde Standard Time"},
    {"Cape Verde Is.", "Cape Verde Standard Time"},
    {"Coordinated Universal Time", "UTC"},
    {"Dublin, Edinburgh, Lisbon, London", "GMT Standard Time"},
    {"Monrovia, Reykjavik", "Greenwich Standard Time"},
    {"Sao Tome", "Sao Tome Standard Time"},
    {"Casablanca", "Morocco Standard Time"},
    {"Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "W. Europe Standard Time"},
    {"Belgrade, Bratislava, Budapest, Ljubljana, Prague", "Central Europe Standard Time"},
    {"Brussels, Copenhagen, Madrid, Paris", "Romance Standard Time"},
    {"Sarajevo, Skopje, Warsaw, Zagreb", "Central European Standard Time"},
    {"West Central Africa", "W. Central Africa Standard Time"},
    {"Amman", "Jordan Standard Time"},
    {"Athens, Bucharest", "GTB Standard Time"},
    {"Athens, Bucharest, Istanbul", "GTB Standard Time"},
    {"Beirut", "Middle East Standard Time"},
    {"Cairo", "Egypt Standard Time"},
    {"Chisinau", "E. Europe Standard Time"},
    {"Damascus", "Syria Standard Time"},
    {"Gaza, Hebron", "West Bank Standard Time"},
    {"Harare, Pretoria", "South Africa Standard Time"},
    {"Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius", "FLE Standard Time"},
    {"Helsinki, Kiev, Riga, Sofia, Tallinn, Vilnius", "FLE Standard Time"},
    {"Jerusalem", "Israel Standard Time"},
    {"Juba", "South Sudan Standard Time"},
    {"Kaliningrad", "Kaliningrad Standard Time"},
    {"Khartoum", "Sudan Standard Time"},
    {"Tripoli", "Libya Standard Time"},
    {"Windhoek", "Namibia Standard Time"},
    {"Baghdad", "Arabic Standard Time"},
    {"Istanbul", "Turkey Standard Time"},
    {"Kuwait, Riyadh", "Arab Standard Time"},
    {"Minsk", "Belarus Standard Time"},
    {"Moscow, St. Petersburg", "Russian Standard Time"},
    {"Moscow, St. Petersburg, Volgograd", "Russian Standard Time"},
    {"Nairobi", "E. Africa Standard Time"},
    {"Volgograd", "Volgograd Standard Time"},
    {"Tehran", "Iran Standard Time"},
    {"Abu Dhabi, Muscat", "Arabian Standard Time"},
    {"Astrakhan, Ulyanovsk", "Astrakhan Standard Time"},
    {"Baku", "Azerbaijan Standard Time"},
    {"Izhevsk, Samara", "Russia Time Zone 3"},
    {"Port Louis", "Mauritius Standard Time"},
    {"Saratov", "Saratov Standard Time"},
    {"Tbilisi", "Georgian Standard Time"},
    {"Yerevan", "Caucasus Standard Time"},
    {"Kabul", "Afghanistan Standard Time"},
    {"Ashgabat, Tashkent", "West Asia Standard Time"},
    {"Ekaterinburg", "Ekaterinburg Standard Time"},
    {"Islamabad, Karachi", "Pakistan Standard Time"},
    {"Qyzylorda", "Qyzylorda Standard Time"},
    {"Chennai, Kolkata, Mumbai, New Delhi", "India Standard Time"},
    {"Sri Jayawardenepura", "Sri Lanka Standard Time"},
    {"Kathmandu", "Nepal Standard Time"},
    {"Astana", "Central Asia Standard Time"},
    {"Dhaka", "Bangladesh Standard Time"},
    {"Omsk", "Omsk Standard Time"},
    {"Yangon (Rangoon)", "Myanmar Standard Time"},
    {"Bangkok, Hanoi, Jakarta", "SE Asia Standard Time"},
    {"Barnaul, Gorno-Altaysk", "Altai Standard Time"},
    {"Hovd", "W. Mongolia Standard Time"},
    {"Krasnoyarsk", "North Asia Standard Time"},
    {"Novosibirsk", "N. Central Asia Standard Time"},
    {"Tomsk", "Tomsk Standard Time"},
    {"Beijing, Chongqing, Hong Kong, Urumqi", "China Standard Time"},
    {"Irkutsk", "North Asia East Standard Time"},
    {"Kuala Lumpur, Singapore", "Singapore Standard Time"},
    {"Perth", "W. Australia Standard Time"},
    {"Taipei", "Taipei Standard Time"},
    {"Ulaanbaatar", "Ulaanbaatar Standard Time"},
    {"Eucla", "Aus Central W. Standard Time"},
    {"Chita", "Transbaikal Standard Time"},
    {"Osaka, Sapporo, Tokyo", "Tokyo Standard Time"},
    {"Pyongyang", "North Korea Standard Time"},
    {"Seoul", "Korea Standard Time"},
    {"Yakutsk", "Yakutsk Standard Time"},
    {"Adelaide", "Cen. Australia Standard Time"},
    {"Darwin", "AUS Central Standard Time"},
    {"Brisbane", "E. Australia Standard Time"},
    {"Canberra, Melbourne, Sydney", "AUS Eastern Standard Time"},
    {"Guam, Port Moresby", "West Pacific Standard Time"},
    {"Hobart", "Tasmania Standard Time"},
    {"Vladivostok", "Vladivostok Standard Time"},
    {"Lord Howe Island", "Lord Howe Standard Time"},
    {"Bougainville Island", "Bougainville Standard Time"},
    {"Chokurdakh", "Russia Time Zone 10"},
    {"Magadan", "Magadan Standard Time"},
    {"Norfolk Island", "Norfolk Standard Time"},
    {"Sakhalin", "Sakhalin Standard Time"},
    {"Solomon Is., New Caledonia", "Central Pacific Standard Time"},
    {"Anadyr, Petropavlovsk-Kamchatsky", "Russia Time Zone 11"},
    {"Auckland, Wellington", "New Zealand Standard Time"},
    {"Coordinated Universal Time+12", "UTC+12"},
    {"Fiji", "Fiji Standard Time"},
    {"Chatham Islands", "Chatham Islands Standard Time"},
    {"Coordinated Universal Time+13", "UTC+13"},
    {"Nuku'alofa", "Tonga Standard Time"},
    {"Samoa", "Samoa Standard Time"},
    {"Kiritimati Island", "Line Islands Standard Time"},
};

// A display name as the table holds it: without the leading "(UTC+01:00) " or "(GMT+01:00) ",
// in lower case, "&" as "and" (some writers spell it out), blanks simplified.
QByteArray displayNameKey(QByteArray name) {
    // Used on the table's names and on the name looked up, so a change here keeps both sides in
    // step. "(UTC-08:00) Pacific Time (US & Canada)" becomes "pacific time (us and canada)".
    name = name.trimmed();
    // The cut is made at the first closing bracket, so a later pair such as "(US & Canada)" stays
    // part of the name. "(UTC) " without an offset is cut the same way.
    if ((name.startsWith("(UTC") || name.startsWith("(GMT")) && name.contains(')')) {
        name = name.mid(name.indexOf(')') + 1);
    }
    // simplified() has to come last: it removes the blank left behind by the cut and the double
    // blanks that replacing "&" with " and " makes.
    return name.toLower().replace("&", " and ").simplified();
}

// The Windows zone id of a display name; empty when the table does not hold it.
QByteArray windowsIDOfDisplayName(const QByteArray& name) {
    // Built on the first call and not changed afterwards; C++ runs the initialisation of a local
    // static once, even with several threads arriving together.
    static const QHash<QByteArray, QByteArray> byName = [] {
        QHash<QByteArray, QByteArray> table;
        for (const WindowsDisplayName& entry : kWindowsDisplayNames) {
            table.insert(displayNameKey(entry.name), entry.windowsID);
        }
        return table;
    }();
    if (!name.startsWith('(')) {
        return {}; // every display name begins with its offset
    }
    return byName.value(displayNameKey(name));
}

// Windows ids are tried before display names. Either way the IANA id found goes back through
// builtinZone(), so the result is a libical zone like those of systemZone(), or null when nothing
// matches.
icaltimezone* windowsZone(const QByteArray& id) {
    QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
    if (iana.isEmpty()) {
        const QByteArray windowsID = windowsIDOfDisplayName(id);
        if (!windowsID.isEmpty()) {
            iana = QTimeZone::windowsIdToDefaultIanaId(windowsID);
        }
    }
    return iana.isEmpty() ? nullptr : builtinZone(iana);
}

// The text of a calendar property of our own kind (X-…), whatever its parameters say of it:
// with VALUE=TEXT, as older exporters write X-WR-TIMEZONE, libical holds it as a text value,
// which icalproperty_get_x() does not hand out.
QByteArray textOf(icalproperty* property) {
    icalvalue* value = icalproperty_get_value(property);
    if (value == nullptr) {
        return {};
    }
    const char* text = nullptr;
    switch (icalvalue_isa(value)) {
    case ICAL_X_VALUE:
        text = icalvalue_get_x(value);
        break;
    case ICAL_TEXT_VALUE:
        text = icalvalue_get_text(value);
        break;
    // Other kinds of value are taken in the form libical would write them in a file, so a value
    // given an unusual VALUE parameter still yields its text.
    default:
        text = icalvalue_as_ical_string(value);
        break;
    }
    // The copy is needed because the text belongs to libical: icalvalue_as_ical_string() returns a
    // buffer that libical reuses later. A null text becomes an empty array.
    return QByteArray(text == nullptr ? "" : text);
}

} // namespace

// Finds the zone for times written without one. The calendar is kept as a plain pointer and read
// again by resolve(), so it has to outlive the resolver. Without a calendar, system zones and
// Windows names still resolve. Calling resolve() from here is sound because the members' default
// initialisers have already run.
ZoneResolver::ZoneResolver(icalcomponent* vcalendar)
    : m_vcalendar(vcalendar) {
    if (vcalendar == nullptr) {
        return;
    }
    for (icalproperty* property = icalcomponent_get_first_property(vcalendar, ICAL_X_PROPERTY);
         property != nullptr;
         property = icalcomponent_get_next_property(vcalendar, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        if (name == nullptr || qstricmp(name, "X-WR-TIMEZONE") != 0) {
            continue;
        }
        QByteArray id = textOf(property).trimmed();
        // Some values come in quotes, as "Europe/Berlin" with the marks included. The size check
        // keeps a single quote mark from counting as both the opening and the closing one.
        if (id.size() >= 2 && id.startsWith('"') && id.endsWith('"')) {
            id = id.mid(1, id.size() - 2).trimmed();
        }
        // An empty value decides nothing, and the search goes on with the next property.
        if (id.isEmpty()) {
            continue;
        }
        m_floatingZone = resolve(id.constData());
        // The floating zone stays null, so floating times fall back to the local clock, and the id
        // is kept for callers to report.
        if (m_floatingZone == nullptr) {
            m_unknownFloatingZone = id;
        }
        // The first value that is not empty settles the matter, even when its zone is unknown;
        // later ones are not read.
        return;
    }
}

// Looks an id up in the last answer, then the cache, then the system, the calendar's VTIMEZONE and
// the Windows names. The zone returned stays the property of libical or of the calendar, so
// callers must not free it. The null check on m_lastID keeps the state before the first call from
// passing for an answer to an empty id.
icaltimezone* ZoneResolver::resolve(const char* tzid) {
    // Most events of a calendar share one zone.
    if (!m_lastID.isNull() && m_lastID == tzid) {
        return m_lastZone;
    }
    const QByteArray id(tzid);
    // From here m_lastID names the new id, so each way out below has to set m_lastZone too, or the
    // next call would get the zone of another id.
    m_lastID = id;
    // Searching with constFind() tells an id known to be unresolvable, stored with a null zone,
    // from one not yet seen.
    if (const auto found = m_known.constFind(id); found != m_known.constEnd()) {
        m_lastZone = found.value();
        return m_lastZone;
    }
    // A zone the system knows is read with the system's rules, whatever the file's VTIMEZONE
    // says: exporters often write one that covers only the few years around the export, and
    // every time outside them would come out an hour off. Only ids the system does not know
    // take the file's definition, then the Windows names' mapping.
    icaltimezone* zone = systemZone(id);
    if (zone == nullptr && m_vcalendar != nullptr) {
        zone = icalcomponent_get_timezone(m_vcalendar, tzid);
    }
    if (zone == nullptr) {
        zone = windowsZone(id);
    }
    // Failures are stored as well, so an unknown id used by many events goes through the whole
    // search once.
    m_known.insert(id, zone);
    m_lastZone = zone;
    return zone;
}

// Attaches a zone without converting: 09:00 with TZID=Europe/Berlin stays 09:00 and gains the
// zone. The three outcomes to tell apart are a resolved zone, `floating` for no TZID, and
// `unknownZone` for a TZID nobody knows.
ZonedTime withZoneOf(icalproperty* property, icaltimetype time, ZoneResolver& zones) {
    ZonedTime result;
    result.time = time;
    // Null times, dates and UTC times take no zone from a TZID or from the calendar, and are not
    // marked floating, so onClockOf() leaves them as they are.
    if (icaltime_is_null_time(time) || time.is_date || icaltime_is_utc(time)) {
        return result;
    }
    icalparameter* tzidParameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (tzidParameter == nullptr) {
        // This may be null when the calendar names no zone; `floating` is set in either case, so
        // that a start with a zone can still override the default.
        result.time.zone = zones.floatingZone();
        result.floating = true;
        return result;
    }
    const char* tzid = icalparameter_get_tzid(tzidParameter);
    if (tzid == nullptr || *tzid == '\0') {
        return result;
    }
    if (icaltimezone* zone = zones.resolve(tzid)) {
        result.time = icaltime_set_timezone(&result.time, zone);
    } else {
        // With a null zone unixTime() reads the digits on the local clock. `floating` stays false:
        // the writer did mean some zone, so onClockOf() does not put the time on the start's.
        result.time.zone = nullptr;
        result.unknownZone = QByteArray(tzid);
    }
    return result;
}

// Replaces the zone and keeps the digits. With a start in Europe/Berlin and a calendar zone of
// America/New_York, an end written as plain 10:00 arrives as 10:00 New York and leaves as 10:00
// Berlin. A start that is a date or has no zone changes nothing.
ZonedTime onClockOf(ZonedTime time, const icaltimetype& start) {
    if (time.floating && !start.is_date && start.zone != nullptr) {
        time.time.zone = start.zone;
    }
    return time;
}

// For a series starting at a floating 09:00, an exclusion of 09:00Z becomes 09:00 on the start's
// clock, digits unchanged, and so meets the occurrence. A start written in UTC or with a TZID is
// not floating, so there a UTC exclusion keeps its instant.
ZonedTime exclusionOnClockOf(ZonedTime time, const ZonedTime& start) {
    if (start.floating && !start.time.is_date && !time.time.is_date && icaltime_is_utc(time.time)) {
        time.time.zone = start.time.zone;
        time.floating = true;
        return time;
    }
    return onClockOf(std::move(time), start.time);
}

ZonedTime zonedTimeOf(icalproperty* property, ZoneResolver& zones) {
    if (property == nullptr) {
        return {};
    }
    icalvalue* value = icalproperty_get_value(property);
    if (value == nullptr) {
        return {};
    }
    const icalvalue_kind kind = icalvalue_isa(value);
    // Values of another kind, such as a period, give a null time; their parts are passed to
    // withZoneOf() directly.
    if (kind != ICAL_DATETIME_VALUE && kind != ICAL_DATE_VALUE) {
        return {};
    }
    return withZoneOf(property, icalvalue_get_datetime(value), zones);
}

// Days are added on the calendar, not as 86,400 seconds apiece, so the result is still a midnight
// when a clock change makes a day 23 or 25 hours long. Month ends carry over: 31 January plus 1 is
// 1 February.
double localMidnight(const icaltimetype& date, int days) {
    const QDate day = QDate(date.year, date.month, date.day).addDays(days);
    const QDateTime midnight(day, QTime(0, 0), Qt::LocalTime);
    if (!midnight.isValid()) {
        // A zone whose day starts at 01:00 on a change day: the first valid local minute.
        return static_cast<double>(QDateTime(day, QTime(1, 0), Qt::LocalTime).toSecsSinceEpoch());
    }
    return static_cast<double>(midnight.toSecsSinceEpoch());
}

// The date check has to come first, since a date usually has no zone either and would otherwise be
// taken for a floating time.
double unixTime(const icaltimetype& time) {
    if (time.is_date) {
        return localMidnight(time);
    }
    if (time.zone == nullptr) {
        const QDateTime local(QDate(time.year, time.month, time.day),
                              QTime(time.hour, time.minute, time.second), Qt::LocalTime);
        return static_cast<double>(local.toSecsSinceEpoch());
    }
    // The zone is passed explicitly because libical reads the digits as UTC when it is given none.
    return static_cast<double>(icaltime_as_timet_with_zone(time, time.zone));
}

// The way back from unixTime(), so both must agree on what a date and a null zone mean: the
// system's local zone.
icaltimetype sameFormAs(double unix, const icaltimetype& like) {
    // floor() rounds towards the past on both sides of 1970: -0.5 becomes -1, where a plain cast
    // would give 0.
    const auto seconds = static_cast<time_t>(std::floor(unix));
    if (like.is_date || like.zone == nullptr) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
        // Starting from the null time leaves the zone null, and the time of day at zero for a
        // date.
        icaltimetype result = icaltime_null_time();
        result.year = local.date().year();
        result.month = local.date().month();
        result.day = local.date().day();
        result.is_date = like.is_date;
        if (!like.is_date) {
            result.hour = local.time().hour();
            result.minute = local.time().minute();
            result.second = local.time().second();
        }
        return result;
    }
    // icaltime_from_timet_with_zone() of this libical marks its result as UTC whatever the
    // zone, so convert from UTC explicitly.
    const icaltimetype utc =
        icaltime_from_timet_with_zone(seconds, 0, icaltimezone_get_utc_timezone());
    // The conversion moves the digits along with the zone: 12:00 UTC in July becomes 14:00 for
    // Europe/Berlin. The cast is there because libical's parameter is not const, while the zone in
    // a time is.
    return icaltime_convert_to_zone(utc, const_cast<icaltimezone*>(like.zone));
}

// Naming a date-time by its instant gives one key however the start is written: on 15 July 2024,
// 09:00 in Europe/Berlin and 08:00 in Europe/London both give "20240715T070000Z". A start without
// a zone goes through the local clock, so its key depends on the system's zone. A date uses its
// own digits and does not.
QString occurrenceKey(const icaltimetype& originalStart) {
    if (originalStart.is_date) {
        return QString::asprintf("%04d%02d%02d", originalStart.year, originalStart.month,
                                 originalStart.day);
    }
    const auto seconds = static_cast<time_t>(std::floor(unixTime(originalStart)));
    tm utc{};
    // gmtime_r() fails when the year does not fit its field; the key is then empty.
    if (::gmtime_r(&seconds, &utc) == nullptr) {
        return {};
    }
    // tm counts years from 1900 and months from 0, hence the two additions.
    return QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                             utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// Nothing is resolved here, so the text does not vary with the system's zone or its zone data. A
// start in Berlin gives "Europe/Berlin:20240105T090000", one without a TZID just
// "20240105T090000", and a missing property an empty string.
QString writtenForm(icalproperty* property) {
    if (property == nullptr) {
        return {};
    }
    QString form = QString::fromUtf8(icalproperty_get_value_as_string(property));
    if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
        form.prepend(QString::fromUtf8(icalparameter_get_tzid(tzid)) + QLatin1Char(':'));
    }
    return form;
}

} // namespace orvel::ical

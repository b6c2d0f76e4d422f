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
    if (id.isEmpty() || id.size() > 64 || id.contains("..") || id.startsWith('/')) {
        return false;
    }
    for (char c : id) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' || c == '+';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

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
    const QList<QByteArray> parts = id.mid(1).split('/');
    // Zone ids of the system have two or three parts ("America/Argentina/Buenos_Aires").
    for (qsizetype count = std::min<qsizetype>(3, parts.size()); count >= 2; --count) {
        const QByteArray tail = parts.mid(parts.size() - count).join('/');
        if (icaltimezone* zone = builtinZone(tail)) {
            return zone;
        }
    }
    // libical's own prefix, which also names single-part zones.
    return icaltimezone_get_builtin_timezone_from_tzid(id.constData());
}

} // namespace

icaltimezone* ZoneResolver::resolve(const char* tzid) {
    // Most events of a calendar share one zone.
    if (!m_lastID.isNull() && m_lastID == tzid) {
        return m_lastZone;
    }
    const QByteArray id(tzid);
    m_lastID = id;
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
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
        if (!iana.isEmpty()) {
            zone = builtinZone(iana);
        }
    }
    m_known.insert(id, zone);
    m_lastZone = zone;
    return zone;
}

ZonedTime withZoneOf(icalproperty* property, icaltimetype time, ZoneResolver& zones) {
    ZonedTime result;
    result.time = time;
    if (icaltime_is_null_time(time) || time.is_date || icaltime_is_utc(time)) {
        return result;
    }
    icalparameter* tzidParameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (tzidParameter == nullptr) {
        result.time.zone = nullptr;
        return result;
    }
    const char* tzid = icalparameter_get_tzid(tzidParameter);
    if (tzid == nullptr || *tzid == '\0') {
        return result;
    }
    if (icaltimezone* zone = zones.resolve(tzid)) {
        result.time = icaltime_set_timezone(&result.time, zone);
    } else {
        result.time.zone = nullptr;
        result.unknownZone = QByteArray(tzid);
    }
    return result;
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
    if (kind != ICAL_DATETIME_VALUE && kind != ICAL_DATE_VALUE) {
        return {};
    }
    return withZoneOf(property, icalvalue_get_datetime(value), zones);
}

double localMidnight(const icaltimetype& date, int days) {
    const QDate day = QDate(date.year, date.month, date.day).addDays(days);
    const QDateTime midnight(day, QTime(0, 0), Qt::LocalTime);
    if (!midnight.isValid()) {
        // A zone whose day starts at 01:00 on a change day: the first valid local minute.
        return static_cast<double>(QDateTime(day, QTime(1, 0), Qt::LocalTime).toSecsSinceEpoch());
    }
    return static_cast<double>(midnight.toSecsSinceEpoch());
}

double unixTime(const icaltimetype& time) {
    if (time.is_date) {
        return localMidnight(time);
    }
    if (time.zone == nullptr) {
        const QDateTime local(QDate(time.year, time.month, time.day),
                              QTime(time.hour, time.minute, time.second), Qt::LocalTime);
        return static_cast<double>(local.toSecsSinceEpoch());
    }
    return static_cast<double>(icaltime_as_timet_with_zone(time, time.zone));
}

icaltimetype sameFormAs(double unix, const icaltimetype& like) {
    const auto seconds = static_cast<time_t>(std::floor(unix));
    if (like.is_date || like.zone == nullptr) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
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
    return icaltime_convert_to_zone(utc, const_cast<icaltimezone*>(like.zone));
}

QString occurrenceKey(const icaltimetype& originalStart) {
    if (originalStart.is_date) {
        return QString::asprintf("%04d%02d%02d", originalStart.year, originalStart.month,
                                 originalStart.day);
    }
    const auto seconds = static_cast<time_t>(std::floor(unixTime(originalStart)));
    tm utc{};
    if (::gmtime_r(&seconds, &utc) == nullptr) {
        return {};
    }
    return QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                             utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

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

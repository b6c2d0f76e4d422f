// GLib's headers name a structure member "signals", which Qt defines as a keyword.
#include <QtGlobal>
#undef signals
#include <libecal/libecal.h>
// Put back once libecal's headers are in, so that a signals section in anything included below
// still compiles. A further GLib header belongs above this line.
#define signals Q_SIGNALS

#include "DesktopCalendarService.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QDateTime>

#include <algorithm>
#include <map>
#include <vector>

namespace orvel::testing {

namespace {

// Serves twice: the constructor looks for the service file of this name, and calendarProcessIDs()
// looks for the name on the bus.
constexpr auto kFactoryName = "org.gnome.evolution.dataserver.Calendar8";
constexpr auto kBackendNamePrefix = "org.gnome.evolution.dataserver.Subprocess.Backend.Calendar";

// Takes over the error: the text is copied out before the error is freed, so the caller must not
// touch it afterwards. A null error gives "failed", which keeps the result non-empty for callers
// that read an empty string as success.
QString take(GError* error) {
    if (error == nullptr) {
        return QStringLiteral("failed");
    }
    QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

} // namespace

// Keeps the GLib types out of the header. Each non-null pointer here, and each client in the map,
// stands for one reference that the destructor gives back.
struct DesktopCalendarService::Native {
    GDBusConnection* connection = nullptr;
    ESourceRegistry* registry = nullptr;
    std::map<QString, ECalClient*> clients;

    // Clients go first, then the registry, and the connection last, the reverse of the order in
    // which they were obtained.
    ~Native() {
        for (auto& [uid, client] : clients) {
            g_object_unref(client);
        }
        if (registry != nullptr) {
            g_object_unref(registry);
        }
        if (connection != nullptr) {
            g_object_unref(connection);
        }
    }

    // Opens a calendar on first use and answers from the map after that. The result is borrowed:
    // the map holds the reference, so callers must not release it. A failure fills in the problem
    // and stores nothing, so the next call tries again. The registry must exist by then.
    ECalClient* client(const QString& uid, QString* problem) {
        if (auto found = clients.find(uid); found != clients.end()) {
            return found->second;
        }
        ESource* source = e_source_registry_ref_source(registry, uid.toUtf8().constData());
        if (source == nullptr) {
            *problem = QStringLiteral("no such calendar");
            return nullptr;
        }
        GError* error = nullptr;
        EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                    static_cast<guint32>(-1), nullptr, &error);
        // Released before the result is looked at, so that the failed and the successful path both
        // give the source back.
        g_object_unref(source);
        if (client == nullptr) {
            *problem = take(error);
            return nullptr;
        }
        clients[uid] = E_CAL_CLIENT(client);
        return E_CAL_CLIENT(client);
    }
};

// Each step needs the one before it, and a failed step returns early with the registry still null,
// which is what isRunning() reports. Nothing is thrown, so a test can ask and skip.
DesktopCalendarService::DesktopCalendarService()
    : m_native(std::make_unique<Native>()) {
    if (!QFileInfo::exists(QStringLiteral("/usr/share/dbus-1/services/") +
                           QString::fromLatin1(kFactoryName) + QStringLiteral(".service"))) {
        return;
    }
    m_bus = std::make_unique<testsupport::PrivateBus>(
        testsupport::PrivateBus::Role::session,
        QStringList{QStringLiteral("/usr/share/dbus-1/services")});
    if (!m_bus->isRunning()) {
        return;
    }
    // Has to be in the environment before g_bus_get_sync below, which finds the session bus
    // through this variable; otherwise the fixture would reach for the session of whoever runs the
    // tests.
    m_sessionBus.emplace("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    // This process's connection to the bus must not end the process when the bus goes first.
    GError* error = nullptr;
    m_native->connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (m_native->connection == nullptr) {
        g_error_free(error);
        return;
    }
    g_dbus_connection_set_exit_on_close(m_native->connection, FALSE);
    m_native->registry = e_source_registry_new_sync(nullptr, &error);
    if (m_native->registry == nullptr) {
        qWarning("desktop calendar service: %s", qPrintable(take(error)));
    }
}

// The GLib objects are let go while their bus still runs, and only then is the bus stopped. The
// environment guards and the temporary home are members, so they outlast both.
DesktopCalendarService::~DesktopCalendarService() {
    m_native.reset();
    m_bus.reset();
}

// The registry is the last thing the constructor makes, so having it means that the bus and the
// connection were made too.
bool DesktopCalendarService::isRunning() const {
    return m_native && m_native->registry != nullptr;
}

QString DesktopCalendarService::addCalendar(const QString& title, const CalendarOptions& options) {
    if (!isRunning()) {
        return {};
    }
    GError* error = nullptr;
    // The new source has its UID before it is committed, which lets a read-only calendar's file be
    // named after it below.
    ESource* source = e_source_new(nullptr, nullptr, &error);
    if (source == nullptr) {
        return {};
    }
    e_source_set_parent(source, "local-stub");
    e_source_set_display_name(source, title.toUtf8().constData());
    // An extension is created by the first request for it and belongs to the source, so neither
    // this one nor the local one below is released here.
    auto* calendar =
        static_cast<ESourceCalendar*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
    e_source_backend_set_backend_name(E_SOURCE_BACKEND(calendar), "local");
    e_source_selectable_set_selected(E_SOURCE_SELECTABLE(calendar), options.selected);
    if (!options.colour.isEmpty()) {
        e_source_selectable_set_color(E_SOURCE_SELECTABLE(calendar),
                                      options.colour.toUtf8().constData());
    }
    auto* local = static_cast<ESourceLocal*>(
        e_source_get_extension(source, E_SOURCE_EXTENSION_LOCAL_BACKEND));
    if (!options.address.isEmpty()) {
        e_source_local_set_email_address(local, options.address.toUtf8().constData());
    }
    // Only a read-only calendar takes its content from the options; for a writable one the
    // components are ignored and addComponents() is the way in. The file is written before the
    // commit makes the source known to the service.
    if (!options.writable) {
        const QString path =
            QDir(m_home.path()).filePath(QString::fromUtf8(e_source_get_uid(source)) + ".ics");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            QString text = QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//EN\n") +
                           options.components.join(QString()) + QStringLiteral("END:VCALENDAR\n");
            // iCalendar lines end in CRLF. The components should come with bare newlines and each
            // end in one, since they are joined with nothing between them.
            file.write(text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
        }
        file.close();
        GFile* custom = g_file_new_for_path(QFile::encodeName(path).constData());
        e_source_local_set_custom_file(local, custom);
        g_object_unref(custom);
        e_source_local_set_writable(local, FALSE);
    }
    const QString uid = QString::fromUtf8(e_source_get_uid(source));
    const bool committed =
        e_source_registry_commit_source_sync(m_native->registry, source, nullptr, &error);
    g_object_unref(source);
    if (!committed) {
        qWarning("calendar not made: %s", qPrintable(take(error)));
        return {};
    }
    return uid;
}

// Time zones are sent one by one as they are met, while the other components are collected and
// created in one call after the loop. An event may therefore come before its zone in the list. If
// a text does not parse, no event has been created yet, but zones already sent stay.
QString DesktopCalendarService::addComponents(const QString& calendarUID,
                                              const QStringList& components) {
    QString problem;
    ECalClient* client = m_native->client(calendarUID, &problem);
    if (client == nullptr) {
        return problem;
    }
    GSList* events = nullptr;
    for (const QString& text : components) {
        QString body = text;
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        ICalComponent* component = i_cal_component_new_from_string(body.toUtf8().constData());
        if (component == nullptr) {
            g_slist_free_full(events, g_object_unref);
            return QStringLiteral("does not parse: ") + text;
        }
        if (i_cal_component_isa(component) == I_CAL_VTIMEZONE_COMPONENT) {
            ICalTimezone* zone = i_cal_timezone_new();
            i_cal_timezone_set_component(zone, component);
            GError* error = nullptr;
            const bool added = e_cal_client_add_timezone_sync(client, zone, nullptr, &error);
            g_object_unref(zone);
            g_object_unref(component);
            if (!added) {
                g_slist_free_full(events, g_object_unref);
                return take(error);
            }
            continue;
        }
        // The list now owns the component, so every way out from here frees the list together with
        // its elements.
        events = g_slist_append(events, component);
    }
    GError* error = nullptr;
    // An empty list, or one with time zones alone, leaves nothing to create and counts as success.
    const bool created = events == nullptr ||
                         e_cal_client_create_objects_sync(client, events, E_CAL_OPERATION_FLAG_NONE,
                                                          nullptr, nullptr, &error);
    g_slist_free_full(events, g_object_unref);
    return created ? QString() : take(error);
}

// An empty result covers a calendar that does not open as well as an event that is not found. A
// recurring event with changed occurrences can give several texts.
QStringList DesktopCalendarService::componentsOf(const QString& calendarUID,
                                                 const QString& eventUID) {
    QString problem;
    ECalClient* client = m_native->client(calendarUID, &problem);
    if (client == nullptr) {
        return {};
    }
    GSList* found = nullptr;
    if (!e_cal_client_get_objects_for_uid_sync(client, eventUID.toUtf8().constData(), &found,
                                               nullptr, nullptr)) {
        return {};
    }
    QStringList texts;
    for (GSList* item = found; item != nullptr; item = item->next) {
        gchar* text = e_cal_component_get_as_string(E_CAL_COMPONENT(item->data));
        texts.append(QString::fromUtf8(text));
        g_free(text);
    }
    g_slist_free_full(found, g_object_unref);
    return texts;
}

QStringList DesktopCalendarService::instances(const QString& calendarUID, qint64 from, qint64 to) {
    QString problem;
    ECalClient* client = m_native->client(calendarUID, &problem);
    if (client == nullptr) {
        return {};
    }
    struct Found {
        qint64 start = 0;
        QString text;
    };
    std::vector<Found> found;
    // Captures nothing, so that it converts to the plain C callback libecal expects; the vector
    // arrives through the data pointer instead.
    const auto collect = [](ICalComponent* component, ICalTime* start, ICalTime*, gpointer data,
                            GCancellable*, GError**) -> gboolean {
        auto& into = *static_cast<std::vector<Found>*>(data);
        const QString title = QString::fromUtf8(i_cal_component_get_summary(component));
        if (i_cal_time_is_date(start)) {
            const QDate date(i_cal_time_get_year(start), i_cal_time_get_month(start),
                             i_cal_time_get_day(start));
            // Local midnight serves only for sorting; the text is made from the date itself, so no
            // zone can shift it. At UTC+3, an all-day event on 2020-04-16 sorts at
            // 2020-04-15T21:00Z and still reads "2020-04-16".
            const qint64 midnight = QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
            into.push_back({midnight, date.toString(Qt::ISODate) + QLatin1Char(' ') + title});
        } else {
            // Read in the start's own zone and printed in UTC: 12:00 at UTC+3 becomes "09:00Z".
            const qint64 instant =
                i_cal_time_as_timet_with_zone(start, i_cal_time_get_timezone(start));
            into.push_back({instant, QDateTime::fromSecsSinceEpoch(instant, Qt::UTC)
                                             .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm'Z'")) +
                                         QLatin1Char(' ') + title});
        }
        // FALSE would end the expansion at this occurrence.
        return TRUE;
    };
    e_cal_client_generate_instances_sync(client, static_cast<time_t>(from), static_cast<time_t>(to),
                                         nullptr, collect, &found);
    // Stable, so occurrences with the same start keep the order in which the service gave them.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs.start < rhs.start; });
    QStringList texts;
    for (const Found& item : found) {
        texts.append(item.text);
    }
    return texts;
}

// Setting the flag changes only this process's copy of the source; the write sends it to the
// registry service. False means an unknown UID or a failed write.
bool DesktopCalendarService::setEnabled(const QString& calendarUID, bool enabled) {
    ESource* source =
        e_source_registry_ref_source(m_native->registry, calendarUID.toUtf8().constData());
    if (source == nullptr) {
        return false;
    }
    e_source_set_enabled(source, enabled);
    GError* error = nullptr;
    const bool written = e_source_write_sync(source, nullptr, &error);
    if (!written) {
        qWarning("calendar not switched: %s", qPrintable(take(error)));
    }
    g_object_unref(source);
    return written;
}

void DesktopCalendarService::setDefaultCalendar(const QString& calendarUID) {
    ESource* source =
        e_source_registry_ref_source(m_native->registry, calendarUID.toUtf8().constData());
    if (source != nullptr) {
        e_source_registry_set_default_calendar(m_native->registry, source);
        g_object_unref(source);
    }
}

// Finds the processes by the names they own on the private bus, so the calendar service of the
// user's own session is not among them.
QList<qint64> DesktopCalendarService::calendarProcessIDs() const {
    QList<qint64> ids;
    if (!m_bus) {
        return ids;
    }
    QDBusConnectionInterface* daemon = m_bus->connection().interface();
    const QStringList names = daemon->registeredServiceNames().value();
    for (const QString& name : names) {
        if (name == QLatin1String(kFactoryName) ||
            name.startsWith(QLatin1String(kBackendNamePrefix))) {
            // A name can leave the bus between the listing and this question, which makes the
            // reply invalid. Only positive ids pass, because the tests hand them to kill(), where
            // zero or a negative number addresses a group of processes.
            if (const auto pid = daemon->servicePid(name); pid.isValid() && pid.value() > 0) {
                // One process may own several matching names but is listed once.
                if (!ids.contains(pid.value())) {
                    ids.append(pid.value());
                }
            }
        }
    }
    return ids;
}

} // namespace orvel::testing

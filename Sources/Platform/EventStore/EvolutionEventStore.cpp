// GLib's headers name a structure member "signals", which Qt defines as a keyword: they come
// first.
#include <libecal/libecal.h>

#include "Platform/EventStore/EvolutionEventStore.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "Platform/EventStore/GLibWorker.h"
#include "Platform/EventStore/ICalendarEventStore.h"
#include "Platform/EventStore/ICalendarExpansion.h"
#include "Platform/EventStore/ICalendarFiles.h"
#include "Platform/EventStore/ICalendarMapping.h"
#include "Platform/EventStore/ICalendarWriting.h"

#include <QDateTime>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

namespace orvel {

namespace {

constexpr const char* kModule = "EventStore";
constexpr const char* kRegistryService = "org.gnome.evolution.dataserver.Sources5";

// Lets a unique_ptr free a GError. The deleter is not run for null, so an ErrorPtr may be built
// from an error that was never set.
struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

QString messageOf(const GError* error) {
    return error == nullptr ? QString() : QString::fromUtf8(error->message);
}

QString textOf(const gchar* text) {
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

// The native libical component behind a libical-glib one (both are the same libical).
icalcomponent* nativeOf(ICalComponent* component) {
    return static_cast<icalcomponent*>(i_cal_object_get_native(I_CAL_OBJECT(component)));
}

// The component in libical-glib form, for the service's calls.
ICalComponent* glibCopyOf(icalcomponent* component) {
    // Goes through iCalendar text, so the copy shares no memory with the tree it came from. The
    // caller owns the result and must unref it; the text in between is freed here.
    char* text = icalcomponent_as_ical_string_r(component);
    ICalComponent* copy = i_cal_component_new_from_string(text);
    free(text);
    return copy;
}

// Takes the first TZID of each property of the event, e.g. Europe/Istanbul from
// DTSTART;TZID=Europe/Istanbul:20260301T090000. Times in UTC carry none and add nothing. The set
// removes repeats, so a zone named by many properties is looked up once.
void collectZoneIDs(icalcomponent* event, QSet<QByteArray>& zoneIDs) {
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY);
         property != nullptr;
         property = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
        if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
            if (const char* id = icalparameter_get_tzid(tzid); id != nullptr && *id != '\0') {
                zoneIDs.insert(QByteArray(id));
            }
        }
    }
}

// Writes the range as a search expression for the service. For 1 to 2 March 2026 in UTC it reads
// (occur-in-time-range? (make-time "20260301T000000Z") (make-time "20260302T000000Z")).
QString rangeQuery(Date from, Date to) {
    return QStringLiteral("(occur-in-time-range? (make-time \"%1\") (make-time \"%2\"))")
        .arg(eventstore::basicUtcText(from), eventstore::basicUtcText(to));
}

EventStoreWriteError writeError(EventStoreWriteError::Kind kind, QString message = {}) {
    return EventStoreWriteError{kind, std::move(message)};
}

// Whether a stored event lies in [from, to), as the expansion decides it for a new one.
bool overlaps(const EventStoreEvent& event, Date from, Date to) {
    // An event without length counts when its start lies in the range: one exactly at `from` is
    // in, one exactly at `to` is out. With a length, a real overlap is needed: for a range from 10
    // to 12, an event from 9 to 10 is out and one from 9 to 11 is in.
    if (event.end <= event.start) {
        return event.start >= from && event.start < to;
    }
    return event.start < to && event.end > from;
}

QString abandonedText() {
    return QStringLiteral("okuma bırakıldı: uygulama kapanıyor");
}

QString notAnsweredText() {
    return localized(kModule, QStringLiteral("Masaüstü takvim hizmeti zamanında yanıt vermedi"));
}

} // namespace

// The state and the work behind the store. Public methods run on the caller's thread and hand a
// closure to the worker; whatever touches the registry, the clients or `calendars` runs in such a
// closure or in a GLib callback on the worker's thread, so those members need no lock. The
// registry state and the last listing cross threads under stateMutex, `abandoned` is atomic and
// the notifier has a lock of its own.
struct EvolutionEventStore::Impl {
    // Leaves pending once and then stays at ready or absent, because the start is posted a single
    // time per store. A store that found the service missing keeps saying so.
    enum class RegistryState { pending, ready, absent };

    // One calendar of the registry, kept from one listing to the next. `source` holds a reference
    // for the entry's whole life; `client` and `view` are dropped by release() and made again by
    // connect(), so either may be null between reads. std::map keeps its entries in place, so a
    // pointer to a Calendar is valid until that entry is erased.
    struct Calendar {
        QString identifier;
        ESource* source = nullptr;
        ECalClient* client = nullptr;
        ECalClientView* view = nullptr;
        EventStoreCalendar info;
        // The account's own address, as the service knows it.
        QString userAddress;
        // Zones the calendar's events name, as the service defines them.
        std::map<QByteArray, ical::ComponentPtr> zones;
        // Its events as the last read that had the time to expand them gave them, for a read
        // that has no time left for the calendar.
        QList<EventStoreEvent> lastEvents;
        // Its last read ran out of time or left a series out as too costly.
        bool costly = false;
    };

    // A calendar's events in one iCalendar tree, ready for expansion.
    struct Fetched {
        // A root without a problem is a success. `problem` alone means that this calendar is
        // passed over and the work goes on with the next; `failed` as well means that the whole
        // read or search must be given up.
        ical::ParsedFile file;
        QString problem;
        bool failed = false;
    };

    explicit Impl(Options given)
        : options(std::move(given)) {}

    Options options;
    // Notified from both sides: the GLib thread reports the service's signals and a calling thread
    // reports its own successful write, so handlers can run on either.
    ChangeNotifier notifier;
    // Set for good when the process quits: reads end at once.
    std::atomic<bool> abandoned = false;

    std::once_flag registryStarted;
    // Set at the start of teardown(). Callbacks of calls still under way look at it and drop what
    // arrives late instead of storing it.
    bool tornDown = false; // GLib thread
    mutable std::mutex stateMutex;
    mutable std::condition_variable stateChanged;
    RegistryState registryState = RegistryState::pending;
    // The calendars as last listed, for a caller whose listing did not finish in time.
    QList<EventStoreCalendar> lastListed;

    // The rest belongs to the GLib thread.
    ESourceRegistry* registry = nullptr;
    GCancellable* registryCancellable = nullptr;
    std::vector<gulong> registryHandlers;
    std::map<QString, Calendar> calendars;
    // Addresses of the enabled mail identities, refilled by list() and merged into every
    // calendar's address set by userAddresses().
    QSet<QString> identityAddresses;

    // Last, so that it is stopped (and its queue drained) while the rest still exists.
    std::unique_ptr<GLibWorker> worker;

    // MARK: registry

    void startRegistry() {
        // Starts a chain of asynchronous steps: get the session bus, ask it to start the registry
        // service, make the registry client. One cancellable spans the chain and a timer cancels
        // it after connectTimeout, so the steps share one deadline instead of having one each. The
        // state leaves pending in onRegistry() or registryFailed().
        registryCancellable = g_cancellable_new();
        GSource* timeout = g_timeout_source_new(
            static_cast<guint>(std::max<qint64>(1, options.connectTimeout.count())));
        // The timer owns a reference to the cancellable, dropped when the timer is destroyed, so
        // it may still fire after teardown() has let go of its own.
        g_source_set_callback(
            timeout,
            [](gpointer data) -> gboolean {
                g_cancellable_cancel(static_cast<GCancellable*>(data));
                return G_SOURCE_REMOVE;
            },
            g_object_ref(registryCancellable), g_object_unref);
        g_source_attach(timeout, worker->context());
        g_source_unref(timeout);
        // The registry's client is made even when nobody answers for it, so the service is
        // started (or found missing) first: the bus answers at once when it cannot start it.
        g_bus_get(G_BUS_TYPE_SESSION, registryCancellable, &Impl::onBus, this);
    }

    static void onBus(GObject* /*object*/, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* raw = nullptr;
        GDBusConnection* connection = g_bus_get_finish(result, &raw);
        // A connection that comes after teardown is given back and handled as a failure without an
        // error text, which ends the chain here.
        if (self->tornDown && connection != nullptr) {
            g_object_unref(connection);
            connection = nullptr;
        }
        if (connection == nullptr) {
            self->registryFailed(ErrorPtr(raw));
            return;
        }
        g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "StartServiceByName",
                               g_variant_new("(su)", kRegistryService, 0u), G_VARIANT_TYPE("(u)"),
                               G_DBUS_CALL_FLAGS_NONE,
                               static_cast<gint>(self->options.connectTimeout.count()),
                               self->registryCancellable, &Impl::onRegistryStarted, self);
        // The call under way keeps a reference of its own, so this one can go at once.
        g_object_unref(connection);
    }

    static void onRegistryStarted(GObject* connection, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* raw = nullptr;
        GVariant* reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &raw);
        if (reply == nullptr) {
            self->registryFailed(ErrorPtr(raw));
            return;
        }
        g_variant_unref(reply);
        // Nothing further is started for a store that is going away.
        if (self->tornDown) {
            return;
        }
        e_source_registry_new(self->registryCancellable, &Impl::onRegistry, self);
    }

    void registryFailed(ErrorPtr error) {
        qCInfo(lcEvolution).noquote()
            << QStringLiteral("masaüstü takvim hizmeti yok: %1").arg(messageOf(error.get()));
        {
            // The state changes under the mutex that waitForRegistry() tests it with. Without
            // that, a waiter could test, miss the notification and sleep until its time ran out.
            const std::lock_guard lock(stateMutex);
            registryState = RegistryState::absent;
        }
        stateChanged.notify_all();
    }

    static void onRegistry(GObject* /*object*/, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* raw = nullptr;
        ESourceRegistry* registry = e_source_registry_new_finish(result, &raw);
        ErrorPtr error(raw);
        if (registry != nullptr && self->tornDown) {
            g_object_unref(registry); // came after the store began to go
            return;
        }
        if (registry == nullptr) {
            self->registryFailed(std::move(error));
            return;
        }
        {
            self->registry = registry;
            // Swapped connections pass `self` as the first argument, which is why onSourceChange()
            // takes the Impl first. The ids are kept for teardown(), which disconnects them before
            // it lets the registry go.
            for (const char* name : {"source-added", "source-removed", "source-enabled",
                                     "source-disabled", "source-changed"}) {
                self->registryHandlers.push_back(g_signal_connect_swapped(
                    registry, name, G_CALLBACK(&Impl::onSourceChange), self));
            }
            qCInfo(lcEvolution).noquote() << QStringLiteral("masaüstü takvim hizmeti bağlandı");
        }
        {
            const std::lock_guard lock(self->stateMutex);
            self->registryState = RegistryState::ready;
        }
        self->stateChanged.notify_all();
        // A caller whose wait for the registry ran out got an empty answer; this notice gives it a
        // reason to ask again.
        self->notifier.notify();
    }

    // Nothing is updated here. The entries in `calendars` follow the registry when list() runs
    // next; the notice gives observers a reason to ask for that.
    static void onSourceChange(Impl* self, ESource* /*source*/) { self->notifier.notify(); }
    static void onViewChange(Impl* self, gpointer /*objects*/) { self->notifier.notify(); }
    // The backend went (it crashed, or the service was restarted): the client is of no use
    // any more, and the next read connects again, which starts the backend again.
    static void onBackendDied(Impl* self, EClient* client) {
        qCInfo(lcEvolution).noquote() << QStringLiteral("takvim arka ucu kapandı");
        for (auto& [identifier, calendar] : self->calendars) {
            // Released entries hold a null client, which cannot match the live one that sent the
            // signal.
            if (E_CLIENT(calendar.client) == client) {
                self->release(calendar);
            }
        }
        self->notifier.notify();
    }

    // Blocks the calling thread, so it must not be called on the GLib thread: the loop that
    // changes the state would then stand still.
    bool waitForRegistry() {
        // Asked for on first need rather than when the store is made, so that a store made and
        // dropped (or never read) starts no service.
        std::call_once(registryStarted, [this] { worker->post([this] { startRegistry(); }); });
        // The extra second leaves room for the timer to cancel the chain and for the failure to be
        // recorded, so a slow service normally shows up as absent. With a connectTimeout of 3000
        // ms the wait lasts at most about 4000 ms. Once the state is decided, later calls return
        // at once.
        std::unique_lock lock(stateMutex);
        stateChanged.wait_for(lock, options.connectTimeout + std::chrono::milliseconds(1000),
                              [&] { return registryState != RegistryState::pending; });
        return registryState == RegistryState::ready;
    }

    // MARK: calendars (GLib thread)

    void release(Calendar& calendar) {
        // Handlers are disconnected before the unref, because another reference could keep the
        // object alive and sending signals to this Impl. The zones are dropped too, so the next
        // client is asked for them again. `source`, `info`, `userAddress` and `lastEvents` stay,
        // which lets the entry connect again and still offer its last events.
        if (calendar.view != nullptr) {
            g_signal_handlers_disconnect_by_data(calendar.view, this);
            g_object_unref(calendar.view);
            calendar.view = nullptr;
        }
        if (calendar.client != nullptr) {
            g_signal_handlers_disconnect_by_data(calendar.client, this);
            g_object_unref(calendar.client);
            calendar.client = nullptr;
        }
        calendar.zones.clear();
    }

    void teardown() {
        // Must run on the GLib thread, which owns these objects. The flag is set before the cancel
        // so that a callback completed by the cancel already sees it. Pointers are cleared after
        // their release, so a second run would find nothing to free.
        tornDown = true;
        if (registryCancellable != nullptr) {
            g_cancellable_cancel(registryCancellable);
        }
        for (auto& [identifier, calendar] : calendars) {
            release(calendar);
            // Balances the reference that list() took when it made the entry.
            g_object_unref(calendar.source);
        }
        calendars.clear();
        if (registry != nullptr) {
            for (const gulong handler : registryHandlers) {
                g_signal_handler_disconnect(registry, handler);
            }
            g_object_unref(registry);
            registry = nullptr;
        }
        if (registryCancellable != nullptr) {
            g_object_unref(registryCancellable);
            registryCancellable = nullptr;
        }
    }

    EventStoreCalendar describe(ESource* source, const QString& identifier, bool writable) const {
        // Uses what the source itself can tell, without a client. The account name is set only
        // when the source has a parent that the registry knows and whose name is not blank;
        // otherwise sourceTitle stays absent.
        EventStoreCalendar info;
        info.identifier = identifier;
        gchar* name = e_source_dup_display_name(source);
        info.title = textOf(name).trimmed();
        g_free(name);
        if (const gchar* parentUID = e_source_get_parent(source);
            parentUID != nullptr && *parentUID != '\0') {
            if (ESource* parent = e_source_registry_ref_source(registry, parentUID)) {
                gchar* account = e_source_dup_display_name(parent);
                if (const QString title = textOf(account).trimmed(); !title.isEmpty()) {
                    info.sourceTitle = title;
                }
                g_free(account);
                g_object_unref(parent);
            }
        }
        auto* selectable = static_cast<ESourceSelectable*>(
            e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
        gchar* color = e_source_selectable_dup_color(selectable);
        if (color != nullptr && *color != '\0') {
            info.colorRGBA = ical::parseColor(textOf(color));
        }
        g_free(color);
        info.allowsContentModifications = writable;
        return info;
    }

    // Connects the calendar's client and its change view; the problem when it could not.
    std::optional<QString> connect(Calendar& calendar, GCancellable* cancellable) {
        // An existing client ends the call here, so callers can ask for a connection before every
        // use. Only a missing client is returned as a problem: without the account's address or
        // the change view the calendar still reads, and the lack of a view costs just its change
        // notices.
        if (calendar.client != nullptr) {
            return std::nullopt;
        }
        GError* raw = nullptr;
        // A finite wait waits for a state change that only this thread's loop would deliver,
        // so it always runs out; "forever" returns as soon as the backend is open.
        EClient* client =
            e_cal_client_connect_sync(calendar.source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                      static_cast<guint32>(-1), cancellable, &raw);
        ErrorPtr error(raw);
        if (client == nullptr) {
            return localizedFormat(kModule, QStringLiteral("%@ açılamadı: %@"),
                                   {calendar.info.title, messageOf(error.get())});
        }
        calendar.client = E_CAL_CLIENT(client);
        g_signal_connect_swapped(client, "backend-died", G_CALLBACK(&Impl::onBackendDied), this);
        gchar* address = nullptr;
        // A GError out-parameter must be null on entry, and the earlier value now belongs to
        // `error`.
        raw = nullptr;
        if (e_client_get_backend_property_sync(client, E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS,
                                               &address, cancellable, &raw)) {
            calendar.userAddress = ical::comparableAddress(textOf(address));
        }
        g_free(address);
        // Frees the error of the address call, if there was one. That failure is not reported, and
        // userAddress keeps the value it had.
        error.reset(raw);
        raw = nullptr;
        // Changes only: the objects there are now are read by the refresh that follows.
        ECalClientView* view = nullptr;
        // The query #t holds for every object, so the view covers the whole calendar.
        if (e_cal_client_get_view_sync(calendar.client, "#t", &view, cancellable, &raw)) {
            e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            for (const char* name : {"objects-added", "objects-modified", "objects-removed"}) {
                g_signal_connect_swapped(view, name, G_CALLBACK(&Impl::onViewChange), this);
            }
            GError* startError = nullptr;
            e_cal_client_view_start(view, &startError);
            if (startError != nullptr) {
                qCWarning(lcEvolution).noquote()
                    << QStringLiteral("değişiklik görünümü başlamadı: %1")
                           .arg(messageOf(startError));
                g_error_free(startError);
            }
            // A view that would not start is kept all the same, so that release() disposes of it
            // like any other.
            calendar.view = view;
        } else {
            error.reset(raw);
            qCWarning(lcEvolution).noquote()
                << QStringLiteral("değişiklik görünümü açılamadı: %1").arg(messageOf(error.get()));
        }
        return std::nullopt;
    }

    // The enabled calendars the desktop shows, in the registry's order, clients connected.
    QList<EventStoreCalendar> list(GCancellable* cancellable) {
        // Brings `calendars` in step with the registry: enabled and selected sources get an entry
        // and a client, and entries whose source is gone, disabled or no longer selected are
        // released. A calendar that does not connect is still listed, as read-only, and the
        // problem goes to the log.
        QList<EventStoreCalendar> listed;
        if (registry == nullptr) {
            return listed;
        }
        // Filled again from nothing, so the address of a removed identity does not linger.
        identityAddresses.clear();
        GList* identities =
            e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_MAIL_IDENTITY);
        for (GList* item = identities; item != nullptr; item = item->next) {
            auto* identity = static_cast<ESourceMailIdentity*>(
                e_source_get_extension(E_SOURCE(item->data), E_SOURCE_EXTENSION_MAIL_IDENTITY));
            if (const QString address =
                    ical::comparableAddress(textOf(e_source_mail_identity_get_address(identity)));
                !address.isEmpty()) {
                identityAddresses.insert(address);
            }
        }
        // The list and one reference to each source in it belong to the caller. Whatever is kept
        // beyond this point needs a reference of its own, as the new calendar entries below take.
        g_list_free_full(identities, g_object_unref);

        QSet<QString> present;
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item != nullptr; item = item->next) {
            ESource* source = E_SOURCE(item->data);
            auto* selectable = static_cast<ESourceSelectable*>(
                e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
            if (!e_source_selectable_get_selected(selectable)) {
                continue;
            }
            // The prefix marks the identifier as belonging to this store; events() sorts out the
            // identifiers that lack it.
            const QString identifier =
                QString::fromLatin1(identifierPrefix) + textOf(e_source_get_uid(source));
            present.insert(identifier);
            // Finds the entry of an earlier listing, with its client, zones and last events, or
            // makes an empty one. Only a new entry takes a reference to the source.
            auto [entry, added] = calendars.try_emplace(identifier);
            Calendar& calendar = entry->second;
            if (added) {
                calendar.identifier = identifier;
                calendar.source = E_SOURCE(g_object_ref(source));
            }
            // Described as read-only for now: whether the calendar can be written to is known once
            // a client is connected.
            calendar.info = describe(source, identifier, false);
            // After a cancel the remaining sources are still visited, just not connected. They are
            // in `present` by then, so the removal pass at the end does not take them for gone.
            if (!g_cancellable_is_cancelled(cancellable)) {
                if (auto problem = connect(calendar, cancellable)) {
                    qCWarning(lcEvolution).noquote() << *problem;
                }
            }
            calendar.info.allowsContentModifications =
                calendar.client != nullptr && !e_client_is_readonly(E_CLIENT(calendar.client));
            // The flag comes from the last read(), so the notice shows in the listing after it and
            // goes once a read clears the flag.
            if (calendar.costly) {
                calendar.info.failure = localized(
                    kModule, QStringLiteral("Okuması çok uzun sürüyor; bir kısmı okunmadı"));
            }
            listed.append(calendar.info);
        }
        g_list_free_full(sources, g_object_unref);
        for (auto it = calendars.begin(); it != calendars.end();) {
            if (present.contains(it->first)) {
                ++it;
                continue;
            }
            release(it->second);
            g_object_unref(it->second.source);
            it = calendars.erase(it);
        }
        return listed;
    }

    // Null when no listing has found the calendar. The pointer is borrowed from the map and must
    // not be kept across a list(), which may erase the entry.
    Calendar* calendarNamed(const QString& identifier) {
        const auto found = calendars.find(identifier);
        return found == calendars.end() ? nullptr : &found->second;
    }

    QSet<QString> userAddresses(const Calendar& calendar) const {
        // Without a folder only $EMAIL counts (an empty path would mean the working folder).
        QSet<QString> addresses =
            ical::userAddresses(options.addressesFolder.isEmpty() ? QStringLiteral("/dev/null")
                                                                  : options.addressesFolder);
        addresses.unite(identityAddresses);
        if (!calendar.userAddress.isEmpty()) {
            addresses.insert(calendar.userAddress);
        }
        return addresses;
    }

    // The zones the events name, from the calendar's own definitions, added to the tree so
    // that expansion resolves them as it would a file's VTIMEZONEs.
    void addZones(Calendar& calendar, const QSet<QByteArray>& zoneIDs, icalcomponent* vcalendar,
                  GCancellable* cancellable) {
        // Each zone is fetched once per client and kept in the calendar. The tree gets a clone,
        // because it owns what is added to it while the kept definition must serve later reads.
        for (const QByteArray& id : zoneIDs) {
            auto known = calendar.zones.find(id);
            if (known == calendar.zones.end()) {
                ICalTimezone* zone = nullptr;
                GError* raw = nullptr;
                ical::ComponentPtr definition;
                if (e_cal_client_get_timezone_sync(calendar.client, id.constData(), &zone,
                                                   cancellable, &raw) &&
                    zone != nullptr) {
                    if (ICalComponent* component = i_cal_timezone_get_component(zone)) {
                        // The native component is cloned before its wrapper is let go, so the
                        // definition does not depend on the wrapper.
                        definition.reset(icalcomponent_new_clone(nativeOf(component)));
                        g_object_unref(component);
                    }
                }
                if (raw != nullptr) {
                    g_error_free(raw);
                }
                // An unknown zone is remembered too; expansion then falls back to the system's
                // zones by name, and reports it when they do not know it either.
                known = calendar.zones.emplace(id, std::move(definition)).first;
            }
            if (known->second) {
                icalcomponent_add_component(vcalendar,
                                            icalcomponent_new_clone(known->second.get()));
            }
        }
    }

    // One calendar's components as a parsed tree. A failed call drops the client, so the next
    // read connects again (and the service starts the backend again when it had gone).
    template <typename Query>
    Fetched fetch(Calendar& calendar, GCancellable* cancellable, Query query) {
        // `query` appends components to the vector and returns false with an error set when its
        // call fails. It hands over ownership either way: the tree takes the components after a
        // success, and this method frees them after a failure, including those appended before the
        // failing call.
        Fetched fetched;
        fetched.file.label = calendar.info.title;
        std::vector<icalcomponent*> components;
        // A client whose backend went before this call (the service restarted it, and the news
        // has not reached this thread yet) is connected again once. A backend that goes while
        // it answers fails the read.
        for (int attempt = 0;; ++attempt) {
            if (auto problem = connect(calendar, cancellable)) {
                fetched.problem = *problem;
                // A calendar that cannot be opened is a problem of its own and the others are
                // still read. If the call was cancelled, the time is up for the whole read, so it
                // counts as failed.
                fetched.failed = g_cancellable_is_cancelled(cancellable);
                return fetched;
            }
            GError* raw = nullptr;
            if (query(calendar.client, components, cancellable, &raw)) {
                break;
            }
            for (icalcomponent* component : components) {
                icalcomponent_free(component);
            }
            components.clear();
            const ErrorPtr error(raw);
            // The backend answered and does not hold the object, as happens when locate() asks one
            // calendar after another for a UID. The client is kept and `failed` stays false, so
            // the search moves on.
            if (g_error_matches(error.get(), E_CAL_CLIENT_ERROR,
                                E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND)) {
                fetched.problem = messageOf(error.get());
                return fetched;
            }
            release(calendar);
            // Attempt 0 may go round once more with a new client; attempt 1 ends in failure. A
            // call that timed out is not repeated, since it could take just as long again, and
            // neither is a cancelled one.
            if (attempt == 0 && !answeredTooLate(error.get()) &&
                !g_cancellable_is_cancelled(cancellable)) {
                continue;
            }
            fetched.problem = localizedFormat(kModule, QStringLiteral("%@ okunamadı: %@"),
                                              {calendar.info.title, messageOf(error.get())});
            fetched.failed = true;
            return fetched;
        }
        // One VCALENDAR holds everything, so grouping and expansion meet the same shape as in a
        // parsed file. The components belong to this tree once they are added.
        fetched.file.root.reset(icalcomponent_new_vcalendar());
        QSet<QByteArray> zoneIDs;
        for (icalcomponent* component : components) {
            collectZoneIDs(component, zoneIDs);
            icalcomponent_add_component(fetched.file.root.get(), component);
        }
        addZones(calendar, zoneIDs, fetched.file.root.get(), cancellable);
        // A borrowed pointer into the tree that `root` owns; the tree must be kept for as long as
        // this list is used.
        fetched.file.calendars.push_back(fetched.file.root.get());
        return fetched;
    }

    // The call reached the backend and it did not answer (it went, or took too long).
    static bool answeredTooLate(const GError* error) {
        return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
               g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    }

    static bool listObjects(ECalClient* client, const QByteArray& sexp,
                            std::vector<icalcomponent*>& out, GCancellable* cancellable,
                            GError** error) {
        // The matches are cloned because the wrappers in the service's list are freed below. After
        // false nothing has been appended; after true the caller owns the clones.
        GSList* found = nullptr;
        if (!e_cal_client_get_object_list_sync(client, sexp.constData(), &found, cancellable,
                                               error)) {
            return false;
        }
        for (GSList* item = found; item != nullptr; item = item->next) {
            out.push_back(
                icalcomponent_new_clone(nativeOf(static_cast<ICalComponent*>(item->data))));
        }
        g_slist_free_full(found, g_object_unref);
        return true;
    }

    // The components with an occurrence in the window, and every component of the series
    // among them: a time-range query may leave out a series' changed occurrences (the local
    // backend indexes an override made later by nothing), and without them the series would
    // show those occurrences unchanged. One more query per calendar fetches them by UID.
    Fetched fetchRange(Calendar& calendar, const QByteArray& sexp, GCancellable* cancellable) {
        return fetch(calendar, cancellable,
                     [&](ECalClient* client, std::vector<icalcomponent*>& out, GCancellable* cancel,
                         GError** error) {
                         if (!listObjects(client, sexp, out, cancel, error)) {
                             return false;
                         }
                         // Say the range query gave a single event A and a weekly series B. B has
                         // a rule, so its UID goes into `series` and the second query is (or (uid?
                         // "B")). Its answer holds B with its changed occurrences; the first copy
                         // of B is freed, A stays, and the result is A and the whole of B with
                         // nothing twice.
                         QSet<QByteArray> series;
                         for (icalcomponent* component : out) {
                             if (icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) ||
                                 icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY)) {
                                 series.insert(QByteArray(icalcomponent_get_uid(component)));
                             }
                         }
                         if (series.isEmpty()) {
                             return true;
                         }
                         GString* byUID = g_string_new("(or");
                         for (const QByteArray& uid : series) {
                             g_string_append(byUID, " (uid? ");
                             // Quotes and escapes the UID, so that one containing a quotation mark
                             // stays a single string in the expression.
                             e_sexp_encode_string(byUID, uid.constData());
                             g_string_append(byUID, ")");
                         }
                         g_string_append(byUID, ")");
                         const QByteArray whole(byUID->str);
                         g_string_free(byUID, TRUE);
                         std::vector<icalcomponent*> complete;
                         if (!listObjects(client, whole, complete, cancel, error)) {
                             // The components already in `out` are left for fetch() to free.
                             return false;
                         }
                         // Removes the first query's copies of each series, which the second
                         // answer replaces. Freeing inside the predicate works because it is
                         // applied exactly once to each element.
                         std::erase_if(out, [&](icalcomponent* component) {
                             if (!series.contains(QByteArray(icalcomponent_get_uid(component)))) {
                                 return false;
                             }
                             icalcomponent_free(component);
                             return true;
                         });
                         out.insert(out.end(), complete.begin(), complete.end());
                         return true;
                     });
    }

    Fetched fetchUID(Calendar& calendar, const QString& uid, GCancellable* cancellable) {
        // The lambda refers to these bytes; fetch() runs it before returning, so they live long
        // enough.
        const QByteArray wanted = uid.toUtf8();
        return fetch(calendar, cancellable,
                     [&](ECalClient* client, std::vector<icalcomponent*>& out, GCancellable* cancel,
                         GError** error) {
                         GSList* found = nullptr;
                         if (!e_cal_client_get_objects_for_uid_sync(client, wanted.constData(),
                                                                    &found, cancel, error)) {
                             return false;
                         }
                         for (GSList* item = found; item != nullptr; item = item->next) {
                             // A series comes as its main event and its changed occurrences in
                             // separate components, and expansion needs them together.
                             out.push_back(icalcomponent_new_clone(nativeOf(
                                 e_cal_component_get_icalcomponent(E_CAL_COMPONENT(item->data)))));
                         }
                         g_slist_free_full(found, g_object_unref);
                         return true;
                     });
    }

    // An occurrence with what it rests on. Its component lies in the tree that `file` owns, so the
    // two must be kept together. `calendar` points into the `calendars` map, so a Located is for
    // use on the GLib thread, within the closure that asked for it.
    struct Located {
        Calendar* calendar = nullptr;
        std::shared_ptr<ical::ParsedFile> file;
        ical::EventGroup group;
        ical::Occurrence occurrence;
    };

    // The occurrence with this identifier: the event's UID, or the UID, "/" and the
    // occurrence's key (a UID may hold "/" itself, so the whole identifier is tried first).
    std::expected<std::optional<Located>, QString> locate(const QString& identifier,
                                                          GCancellable* cancellable) {
        // For "a/b/key" the candidates are "a/b/key" and then "a/b": cutting at the last slash
        // keeps the one inside the UID. A slash in first place gives no second candidate, as the
        // UID would be empty.
        QStringList uids{identifier};
        if (const auto slash = identifier.lastIndexOf(QLatin1Char('/')); slash > 0) {
            uids.append(identifier.left(slash));
        }
        for (auto& [calendarIdentifier, calendar] : calendars) {
            for (const QString& uid : uids) {
                Fetched fetched = fetchUID(calendar, uid, cancellable);
                // A calendar that could not be read ends the search with an error, because the
                // occurrence might have been in it and "not found" would then be untrue.
                if (fetched.failed) {
                    return std::unexpected(fetched.problem);
                }
                // No tree means that the UID is not here or that the calendar did not open;
                // neither stops the search.
                if (!fetched.file.root) {
                    continue;
                }
                auto file = std::make_shared<ical::ParsedFile>(std::move(fetched.file));
                for (auto& group : ical::groupEvents(*file, calendarIdentifier)) {
                    if (group.uid() != uid) {
                        continue;
                    }
                    // Problems met during a lookup are collected and dropped; read() is where they
                    // are reported.
                    QStringList ignored;
                    ical::Expander expander(0, 0, file->label, ignored);
                    if (auto occurrence = expander.find(group, identifier)) {
                        return Located{&calendar, file, std::move(group), std::move(*occurrence)};
                    }
                }
            }
        }
        // An expected value holding an empty optional: nothing failed, but no calendar gave the
        // occurrence.
        return std::optional<Located>{};
    }

    // Each calendar is expanded within the same limits as a file of the calendars folder (see
    // ical::ReadLimits): its occurrences, its share of processor time and the read's.
    EventStoreQueryResult read(Date from, Date to, const QSet<QString>& wanted,
                               GCancellable* cancellable) {
        EventStoreQueryResult result;
        const QByteArray sexp = rangeQuery(from, to).toUtf8();
        // Given the address of the flag, so that abandonReads() on another thread is noticed while
        // this read is under way.
        ical::ReadLimits limits(&abandoned);
        std::vector<ical::Occurrence> occurrences;
        // Calendars are read in the order of their identifiers. A wanted identifier without an
        // entry is passed over without a problem line.
        for (auto& [identifier, calendar] : calendars) {
            if (!wanted.contains(identifier)) {
                continue;
            }
            if (limits.stopRequested()) {
                result.failure = abandonedText();
                return result;
            }
            Fetched fetched = fetchRange(calendar, sexp, cancellable);
            if (fetched.failed) {
                result.failure = fetched.problem;
                return result;
            }
            if (!fetched.problem.isEmpty()) {
                result.problems.append(fetched.problem);
                continue;
            }
            // A calendar of the service is a single tree, so it counts as one calendar with one
            // file.
            limits.beginCalendar();
            limits.beginFile();
            ical::Expander expander(from.unixTime(), to.unixTime(), fetched.file.label,
                                    result.problems, &limits);
            // The vector is shared by all calendars of the read. Without the clearing, one
            // calendar's occurrences would be filed again under the next.
            occurrences.clear();
            for (const auto& group : ical::groupsOf(fetched.file, identifier)) {
                expander.expand(group, occurrences);
                // A limit was reached: the remaining groups are left out, and what was expanded so
                // far is judged below.
                if (expander.cut()) {
                    break;
                }
            }
            // Tested before the results are used, so that a calendar broken off by the quit is not
            // stored as its last events.
            if (limits.stopRequested()) {
                result.failure = abandonedText();
                return result;
            }
            const ical::ReadCut cut = limits.fileCut();
            // Set anew by each read, so a calendar that gets through in time loses its mark. A cut
            // for a reason other than time does not count by itself.
            calendar.costly = cut == ical::ReadCut::time || expander.refusedASeries();
            // Three outcomes. Out of time and late: the stored events that reach into the range
            // stand in. Out of time but not late: the partial result is used, with a line saying
            // so. Otherwise the result is used as it is. The stored events cover the range of the
            // read that gave them: if that was March and April is asked for now, just those
            // reaching into April remain.
            if (limits.fileIsLate() && cut == ical::ReadCut::time) {
                // What the calendar gave when there was time for it stands in for it.
                limits.returnFileOccurrences();
                for (const EventStoreEvent& event : calendar.lastEvents) {
                    if (overlaps(event, from, to)) {
                        result.events.append(event);
                    }
                }
                result.problems.append(localizedFormat(
                    kModule,
                    QStringLiteral("%@: okuması çok uzun sürüyor; son okunan etkinlikleri "
                                   "gösteriliyor"),
                    {calendar.info.title}));
            } else {
                if (cut == ical::ReadCut::time) {
                    result.problems.append(localizedFormat(
                        kModule, QStringLiteral("%@: okuması çok uzun sürüyor; bir kısmı okunmadı"),
                        {calendar.info.title}));
                }
                const QSet<QString> addresses = userAddresses(calendar);
                QList<EventStoreEvent> events;
                events.reserve(static_cast<qsizetype>(occurrences.size()));
                for (const auto& occurrence : occurrences) {
                    events.append(ical::toEvent(occurrence, identifier, addresses));
                }
                // Appended before the move below, which leaves `events` empty.
                result.events.append(events);
                calendar.lastEvents = std::move(events);
            }
            // This line is added to the occurrences that were kept; it does not replace them.
            if (limits.endCalendar()) {
                result.problems.append(localizedFormat(
                    kModule,
                    QStringLiteral("%@: bu aralıkta çok fazla etkinlik var; sonrası alınmadı"),
                    {calendar.info.title}));
            }
        }
        return result;
    }

    std::expected<void, EventStoreWriteError> send(Calendar& calendar, icalcomponent* component,
                                                   GCancellable* cancellable) {
        // E_CAL_OBJ_MOD_THIS limits the change to the component sent, a single event or one
        // changed occurrence, and leaves the rest of a series alone. The calendar must have a
        // client, which move() tests first.
        ICalComponent* changed = glibCopyOf(component);
        GError* raw = nullptr;
        const bool done =
            e_cal_client_modify_object_sync(calendar.client, changed, E_CAL_OBJ_MOD_THIS,
                                            E_CAL_OPERATION_FLAG_NONE, cancellable, &raw);
        g_object_unref(changed);
        const ErrorPtr error(raw);
        if (!done) {
            return std::unexpected(
                writeError(EventStoreWriteError::Kind::failed, messageOf(error.get())));
        }
        return {};
    }

    std::expected<void, EventStoreWriteError> move(const QString& identifier, TimeInterval shift,
                                                   GCancellable* cancellable) {
        auto located = locate(identifier, cancellable);
        if (!located) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::failed, located.error()));
        }
        if (!*located) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::notFound));
        }
        Located& found = **located;
        if (found.calendar->client == nullptr ||
            e_client_is_readonly(E_CLIENT(found.calendar->client))) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::readOnly));
        }
        // Tested after the lookup and the read-only check, so a shift of zero on an unknown or
        // read-only event still reports that error.
        if (shift == 0) {
            return {};
        }
        // The tree is changed as a file's would be; what changed goes to the service: the
        // event or override itself, or the override made for an occurrence of the series,
        // which the service stores for this occurrence only.
        icalcomponent* vcalendar = found.file->root.get();
        // Remembers the events by address, so that one added by moveOccurrence() can be told
        // apart. With a main event M and an override O the set is {M, O}. Moving an unchanged
        // occurrence adds N, which is not in the set and is sent; moving O adds nothing, so O
        // itself is sent.
        QSet<icalcomponent*> before;
        for (icalcomponent* child =
                 icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
             child != nullptr;
             child = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
            before.insert(child);
        }
        const auto moved = ical::moveOccurrence(found.occurrence, found.group, shift,
                                                QDateTime::currentDateTimeUtc());
        if (!moved) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::failed, moved.error()));
        }
        icalcomponent* changed = found.occurrence.source.component;
        for (icalcomponent* child =
                 icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
             child != nullptr;
             child = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
            if (!before.contains(child)) {
                changed = child;
            }
        }
        return send(*found.calendar, changed, cancellable);
    }

    std::expected<std::optional<QString>, EventStoreWriteError>
    create(const EventStoreNewEvent& event, GCancellable* cancellable) {
        // Knows the calendars of the last listing; one added to the desktop since then is notFound
        // until the next list().
        Calendar* calendar = calendarNamed(event.calendarIdentifier);
        if (calendar == nullptr) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::notFound));
        }
        if (auto problem = connect(*calendar, cancellable)) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::failed, *problem));
        }
        if (e_client_is_readonly(E_CLIENT(calendar->client))) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::readOnly));
        }
        const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const ical::ComponentPtr component =
            ical::newEvent(event, uid, QDateTime::currentDateTimeUtc());
        ICalComponent* created = glibCopyOf(component.get());
        gchar* givenUID = nullptr;
        GError* raw = nullptr;
        const bool done = e_cal_client_create_object_sync(
            calendar->client, created, E_CAL_OPERATION_FLAG_NONE, &givenUID, cancellable, &raw);
        g_object_unref(created);
        const ErrorPtr error(raw);
        if (!done) {
            // g_free() accepts null, so this covers a failure with or without a UID written.
            g_free(givenUID);
            return std::unexpected(
                writeError(EventStoreWriteError::Kind::failed, messageOf(error.get())));
        }
        // The service may name the event itself.
        const QString saved = givenUID != nullptr ? textOf(givenUID) : uid;
        g_free(givenUID);
        // An event saved without a usable name is a success with an absent identifier, not an
        // error.
        return saved.isEmpty() ? std::optional<QString>() : std::optional<QString>(saved);
    }
};

// The two limits add up on a first call: up to about 4 seconds for the registry, its margin
// included, and then up to 5 for the work itself. Callers must be prepared to wait that long.
EvolutionEventStore::EvolutionEventStore()
    : EvolutionEventStore(Options{.callTimeout = std::chrono::milliseconds(5000),
                                  .connectTimeout = std::chrono::milliseconds(3000),
                                  .addressesFolder = ICalendarEventStore::defaultFolder()}) {}

EvolutionEventStore::EvolutionEventStore(Options options)
    : d(std::make_unique<Impl>(std::move(options))) {
    d->worker = std::make_unique<GLibWorker>();
}

EvolutionEventStore::~EvolutionEventStore() {
    // teardown() is sent to the GLib thread, where the objects it frees are used. The worker is
    // then destroyed explicitly, while the rest of Impl still exists for callbacks and queued
    // work. The result of the call is not looked at, so running out of time is no error here.
    Impl* impl = d.get();
    (void)d->worker->call<bool>(
        [impl](GCancellable*) {
            impl->teardown();
            return true;
        },
        d->options.callTimeout);
    d->worker.reset();
}

// May block: the first call on a store starts the registry and waits for the outcome. The other
// public methods that need the service go through here first.
bool EvolutionEventStore::isAvailable() const {
    return d->waitForRegistry();
}

bool EvolutionEventStore::isWaitingForService() const {
    return d->worker->isBusy();
}

EventStoreAuthorization EvolutionEventStore::authorizationStatus() const {
    // Nothing to grant: the desktop's calendars are the user's own. Without the service there
    // is nothing to read, which is not a refusal either.
    return isAvailable() ? EventStoreAuthorization::fullAccess
                         : EventStoreAuthorization::notDetermined;
}

std::expected<bool, QString> EvolutionEventStore::requestFullAccess() {
    // There is nobody to ask, so the answer is just whether the service is there, and the error
    // case is not used.
    return isAvailable();
}

QList<EventStoreCalendar> EvolutionEventStore::calendars() {
    if (!isAvailable()) {
        return {};
    }
    Impl* impl = d.get();
    // When the call runs out of time, `listed` is empty and the previous listing is returned, so a
    // slow service does not make the calendars vanish. Before the first completed listing that is
    // an empty list.
    auto listed = d->worker->call<QList<EventStoreCalendar>>(
        [impl](GCancellable* cancellable) { return impl->list(cancellable); },
        d->options.callTimeout);
    // Taken after the worker's call has ended; the GLib thread locks the same mutex when it
    // records the registry's state.
    const std::lock_guard lock(d->stateMutex);
    if (listed) {
        d->lastListed = *listed;
    }
    return d->lastListed;
}

std::optional<EventStoreCalendar> EvolutionEventStore::defaultCalendarForNewEvents() {
    if (!isAvailable()) {
        return std::nullopt;
    }
    Impl* impl = d.get();
    auto found = d->worker->call<std::optional<EventStoreCalendar>>(
        [impl](GCancellable* cancellable) -> std::optional<EventStoreCalendar> {
            // Listing first connects the clients, which is what allowsContentModifications depends
            // on. The desktop's default calendar is then accepted only if it was listed and can be
            // written to; no other calendar is chosen in its place.
            const auto listed = impl->list(cancellable);
            ESource* source = e_source_registry_ref_default_calendar(impl->registry);
            if (source == nullptr) {
                return std::nullopt;
            }
            const QString identifier =
                QString::fromLatin1(identifierPrefix) + textOf(e_source_get_uid(source));
            g_object_unref(source);
            for (const auto& calendar : listed) {
                if (calendar.identifier == identifier && calendar.allowsContentModifications) {
                    return calendar;
                }
            }
            return std::nullopt;
        },
        d->options.callTimeout);
    return found.value_or(std::nullopt);
}

EventStoreQueryResult EvolutionEventStore::events(Date from, Date to,
                                                  const QSet<QString>& calendarIdentifiers) {
    // Keeps the identifiers of this store. With none left the method returns before it touches the
    // registry, so a query for another store's calendars does not start the service.
    QSet<QString> wanted;
    for (const QString& identifier : calendarIdentifiers) {
        if (identifier.startsWith(QLatin1String(identifierPrefix))) {
            wanted.insert(identifier);
        }
    }
    if (wanted.isEmpty()) {
        return {};
    }
    // Tested ahead of isAvailable(), so that a quitting process does not wait for the registry.
    // Relaxed order is enough, as the flag guards no other data.
    if (d->abandoned.load(std::memory_order_relaxed)) {
        EventStoreQueryResult abandoned;
        abandoned.failure = abandonedText();
        return abandoned;
    }
    // A missing service gives an empty result without a failure. One that is there but does not
    // answer in time sets `failure` below, so the caller keeps its earlier read.
    if (!isAvailable()) {
        return {};
    }
    Impl* impl = d.get();
    // The closure takes its arguments by value, so it needs nothing from this frame, whatever
    // becomes of it once the wait ends.
    auto result = d->worker->call<EventStoreQueryResult>(
        [impl, from, to, wanted](GCancellable* cancellable) {
            // An empty map means that no listing has found a calendar yet. Otherwise the read uses
            // the entries of the last listing, and a calendar added since then waits for the next
            // one.
            if (impl->calendars.empty()) {
                impl->list(cancellable);
            }
            return impl->read(from, to, wanted, cancellable);
        },
        d->options.callTimeout);
    if (!result) {
        EventStoreQueryResult failed;
        failed.failure = notAnsweredText();
        return failed;
    }
    if (result->failure) {
        qCWarning(lcEvolution).noquote()
            << QStringLiteral("okuma başarısız: %1").arg(*result->failure);
    }
    return std::move(*result);
}

std::optional<EventStoreEvent> EvolutionEventStore::event(const QString& identifier) {
    if (!isAvailable()) {
        return std::nullopt;
    }
    Impl* impl = d.get();
    auto found = d->worker->call<std::optional<EventStoreEvent>>(
        [impl, identifier](GCancellable* cancellable) -> std::optional<EventStoreEvent> {
            if (impl->calendars.empty()) {
                impl->list(cancellable);
            }
            auto located = impl->locate(identifier, cancellable);
            // A search that failed and one that found nothing both come back as absent.
            if (!located || !*located) {
                return std::nullopt;
            }
            // The names refer into `located`, which keeps the tree alive while toEvent() reads the
            // occurrence.
            const auto& [calendar, file, group, occurrence] = **located;
            return ical::toEvent(occurrence, calendar->identifier, impl->userAddresses(*calendar));
        },
        d->options.callTimeout);
    return found.value_or(std::nullopt);
}

std::expected<std::optional<QString>, EventStoreWriteError>
EvolutionEventStore::saveNewEvent(const EventStoreNewEvent& event) {
    if (!isAvailable()) {
        return std::unexpected(writeError(EventStoreWriteError::Kind::notFound));
    }
    Impl* impl = d.get();
    using Result = std::expected<std::optional<QString>, EventStoreWriteError>;
    // There are two layers: the outer one is empty when no answer came in time, the inner one
    // holds the service's own success or error. Running out of time does not prove that nothing
    // was stored, and each attempt uses a new UID, so a blind retry could create a second event.
    auto saved = d->worker->call<Result>(
        [impl, event](GCancellable* cancellable) -> Result {
            if (impl->calendars.empty()) {
                impl->list(cancellable);
            }
            return impl->create(event, cancellable);
        },
        d->options.callTimeout);
    if (!saved) {
        return std::unexpected(writeError(EventStoreWriteError::Kind::failed, notAnsweredText()));
    }
    // Handlers run on this thread, before the caller gets its result.
    if (*saved) {
        d->notifier.notify();
    }
    return std::move(*saved);
}

std::expected<void, EventStoreWriteError> EvolutionEventStore::moveEvent(const QString& identifier,
                                                                         TimeInterval shift) {
    if (!isAvailable()) {
        return std::unexpected(writeError(EventStoreWriteError::Kind::notFound));
    }
    Impl* impl = d.get();
    using Result = std::expected<void, EventStoreWriteError>;
    auto moved = d->worker->call<Result>(
        [impl, identifier, shift](GCancellable* cancellable) -> Result {
            if (impl->calendars.empty()) {
                impl->list(cancellable);
            }
            return impl->move(identifier, shift, cancellable);
        },
        d->options.callTimeout);
    if (!moved) {
        return std::unexpected(writeError(EventStoreWriteError::Kind::failed, notAnsweredText()));
    }
    // A shift of zero succeeds without a write, so observers are not told of a change.
    if (*moved && shift != 0) {
        d->notifier.notify();
    }
    return std::move(*moved);
}

std::expected<void, EventStoreWriteError>
EvolutionEventStore::setParticipation(const QString& /*identifier*/,
                                      EventStoreParticipantStatus /*status*/) {
    // Refused without looking at the identifier or contacting the service, so an unknown event
    // gets this same error.
    return std::unexpected(writeError(
        EventStoreWriteError::Kind::failed,
        localized(kModule, QStringLiteral("Masaüstü takvimi davetlere yanıt gönderemiyor"))));
}

EventStoreObservation EvolutionEventStore::observeChanges(std::function<void()> handler) {
    return d->notifier.observe(std::move(handler));
}

void EvolutionEventStore::abandonReads() {
    // Seen by events() before it starts and by read() around each calendar's expansion; it is not
    // reset. A service call already under way is not cancelled by this.
    d->abandoned = true;
}

} // namespace orvel

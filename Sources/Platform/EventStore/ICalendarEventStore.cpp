#include "Platform/EventStore/ICalendarEventStore.h"

#include "OrvelBase/Localization.h"
#include "Platform/EventStore/CalendarFolderWatcher.h"
#include "Platform/EventStore/ICalendarExpansion.h"
#include "Platform/EventStore/ICalendarMapping.h"
#include "Platform/EventStore/ICalendarWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace orvel {

namespace {

constexpr const char* kModule = "EventStore";
// One burst of file events (a synchroniser run, an editor's save) becomes one notification.
constexpr TimeInterval kCoalescing = 0.3;
// The calendar new events go into when the folder has none that takes them.
constexpr auto kDefaultCalendarName = "Orvel";
// How far past the window of the read that kept a cut file's outcome (see KeptOutcome) a later
// read still takes it: a refresh's window moves with the clock, and a file cut short is read
// again once a day even when it does not change.
constexpr double kKeptOutcomeReach = 24 * 3600;
// Unreadable items of a folder calendar named beside it; the rest are counted.
constexpr qsizetype kMaximumNamedItems = 5;

void configureLibical() {
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

EventStoreWriteError writeError(EventStoreWriteError::Kind kind, QString message = {}) {
    return EventStoreWriteError{kind, std::move(message)};
}

QString tooCostly() {
    return localized(kModule, QStringLiteral("Okuması çok uzun sürüyor; bir kısmı okunmadı"));
}

// Whether a stored event lies in [from, to), as the expansion decides it for a new one.
bool overlaps(const EventStoreEvent& event, Date from, Date to) {
    if (event.end <= event.start) {
        return event.start >= from && event.start < to;
    }
    return event.start < to && event.end > from;
}

} // namespace

struct ICalendarEventStore::Impl {
    struct Located {
        ical::CalendarLocation location;
        std::shared_ptr<ical::ParsedFile> file;
        ical::EventGroup group;
        ical::Occurrence occurrence;
    };

    QString root;
    mutable std::mutex mutex;
    ical::ParsedFileCache cache;
    ChangeNotifier notifier;
    std::unique_ptr<CalendarFolderWatcher> watcher;
    QStringList watchedFolders;
    QStringList watchedFiles;
    QList<ical::CalendarLocation> listing;
    // What the last listing could not read (a sub-folder without permission).
    QStringList listingProblems;
    std::vector<ical::ListingStamp> listingStamps;
    // The files whose last read ran out of time or left a series out as too costly, by path.
    QSet<QString> costly;
    // What the expansion of a file that was cut short (out of time, or a series cut off or left
    // out) gave, by path: a later read takes it while the file is unchanged, rather than spend
    // the same time again on every refresh.
    struct KeptOutcome {
        ical::FileIdentity identity;
        // The window it was read for.
        double from = 0;
        double to = 0;
        // The occurrences the calendar could still take then, and whether they ran out: with
        // more to give now, the file is read again.
        int occurrencesLeft = 0;
        bool ranOutOfOccurrences = false;
        QList<EventStoreEvent> events;
        QStringList problems;
    };
    QHash<QString, KeptOutcome> kept;
    // What each file's last read said of it (the version it read, and the lines), for the
    // calendar list.
    struct ReadProblems {
        ical::FileIdentity identity;
        QStringList lines;
    };
    QHash<QString, ReadProblems> readProblems;
    // Each file's events as its last read gave them that had the time to read it (in that
    // read's window), for a read that has no time left for the file.
    QHash<QString, QList<EventStoreEvent>> lastEvents;
    // Set for good when the process quits: reads end at once.
    std::atomic<bool> abandoned = false;

    // The calendars now in the folder; forgets parsed files that left it and renews the watch.
    // A refresh asks several times in a row, and a folder of many items takes a while to list,
    // so the last listing is reused while nothing it looked at has changed.
    QList<ical::CalendarLocation> discover() {
        if (ical::stampsHold(listingStamps)) {
            for (auto& location : listing) {
                if (!location.isFolder) {
                    location.writable = ical::isReplaceable(location.path);
                }
            }
            return listing;
        }
        listingStamps.clear();
        listingProblems.clear();
        listing = ical::discoverCalendars(root, &listingStamps, &listingProblems);
        const QList<ical::CalendarLocation>& locations = listing;
        QSet<QString> present;
        for (const auto& location : locations) {
            for (const auto& item : location.itemPaths) {
                present.insert(item);
            }
        }
        cache.keepOnly(present);
        lastEvents.removeIf([&](const auto& entry) { return !present.contains(entry.key()); });
        costly.removeIf([&](const QString& path) { return !present.contains(path); });
        kept.removeIf([&](const auto& entry) { return !present.contains(entry.key()); });
        updateWatch(locations);
        return locations;
    }

    QString watchableRoot() const {
        QFileInfo folder(root);
        while (!folder.exists() && !folder.isRoot()) {
            folder.setFile(folder.absolutePath());
        }
        return folder.absoluteFilePath();
    }

    void updateWatch(const QList<ical::CalendarLocation>& locations) {
        QStringList folders{watchableRoot()};
        QStringList files;
        for (const auto& location : locations) {
            if (location.isFolder) {
                folders.append(location.path);
            } else if (QFileInfo(location.path).isSymLink()) {
                // A folder watch does not see writes behind a link to a file elsewhere.
                files.append(location.path);
            }
        }
        if (folders == watchedFolders && files == watchedFiles) {
            return;
        }
        watchedFolders = folders;
        watchedFiles = files;
        QMetaObject::invokeMethod(
            watcher.get(),
            [target = watcher.get(), folders, files] { target->setWatched(folders, files); },
            Qt::QueuedConnection);
    }

    // Why a file cannot be read, or only in part, as the calendar list says it.
    std::optional<QString> failureOf(const QString& path, const ical::ParsedFile& file) const {
        QStringList reasons;
        if (file.failure) {
            reasons.append(*file.failure);
        }
        if (costly.contains(path)) {
            reasons.append(tooCostly());
        }
        if (reasons.isEmpty()) {
            return std::nullopt;
        }
        return reasons.join(QLatin1Char('\n'));
    }

    // The items of a folder calendar that cannot be read, or only in part, one a line with its
    // name, as a file calendar says it of itself.
    std::optional<QString> failureOfItems(const ical::CalendarLocation& location) {
        QStringList lines;
        qsizetype unnamed = 0;
        for (const QString& item : location.itemPaths) {
            const auto reason = failureOf(item, *cache.prepared(item, root));
            if (!reason) {
                continue;
            }
            if (lines.size() == kMaximumNamedItems) {
                ++unnamed;
                continue;
            }
            lines.append(QFileInfo(item).fileName() + QStringLiteral(": ") +
                         QString(*reason).replace(QLatin1Char('\n'), QStringLiteral("; ")));
        }
        if (unnamed > 0) {
            lines.append(localizedFormat(kModule, QStringLiteral("ve %lld öğe daha"),
                                         {static_cast<std::int64_t>(unnamed)}));
        }
        if (lines.isEmpty()) {
            return std::nullopt;
        }
        return lines.join(QLatin1Char('\n'));
    }

    EventStoreCalendar calendarOf(const ical::CalendarLocation& location) {
        EventStoreCalendar calendar;
        calendar.identifier = location.identifier;
        calendar.allowsContentModifications = location.writable;
        // What the last read said of each file that still reads as that read found it; a file
        // changed since is said of again by the read that follows the change.
        const auto addProblemsOf = [&](const QString& path, const ical::ParsedFile& file) {
            const auto read = readProblems.constFind(path);
            if (!file.problem && read != readProblems.cend() && read->identity == file.identity) {
                calendar.problems.append(read->lines);
            }
        };
        if (location.isFolder) {
            calendar.title = location.displayName.value_or(QString());
            if (location.colorText) {
                calendar.colorRGBA = ical::parseColor(*location.colorText);
            }
            // A folder whose every item fails is a calendar that cannot be read, not one with
            // no meetings.
            calendar.failure = failureOfItems(location);
            for (const QString& item : location.itemPaths) {
                addProblemsOf(item, *cache.prepared(item, root));
            }
        } else {
            const auto file = cache.prepared(location.path, root);
            calendar.failure = failureOf(location.path, *file);
            addProblemsOf(location.path, *file);
            // A file read only in part is not written to (see refuseToChange), so it takes no
            // new events either; nor does one with a change of an occurrence left out unread.
            calendar.allowsContentModifications =
                location.writable && !file->failure && !file->hasUnreadableContent();
            if (!file->calendars.empty()) {
                icalcomponent* vcalendar = file->calendars.front();
                std::optional<QString> apple;
                for (icalproperty* property =
                         icalcomponent_get_first_property(vcalendar, ICAL_ANY_PROPERTY);
                     property != nullptr;
                     property = icalcomponent_get_next_property(vcalendar, ICAL_ANY_PROPERTY)) {
                    const auto kind = icalproperty_isa(property);
                    if (kind == ICAL_COLOR_PROPERTY && !calendar.colorRGBA) {
                        calendar.colorRGBA =
                            ical::parseColor(QString::fromUtf8(icalproperty_get_color(property)));
                    } else if (kind == ICAL_X_PROPERTY) {
                        const QByteArray name(icalproperty_get_x_name(property));
                        const QString value =
                            QString::fromUtf8(icalproperty_get_value_as_string(property));
                        if (name == "X-WR-CALNAME" && calendar.title.isEmpty()) {
                            calendar.title = value.trimmed();
                        } else if (name == "X-APPLE-CALENDAR-COLOR" && !apple) {
                            apple = value;
                        }
                    }
                }
                if (!calendar.colorRGBA && apple) {
                    calendar.colorRGBA = ical::parseColor(*apple);
                }
            }
        }
        if (calendar.title.trimmed().isEmpty()) {
            QString name = QFileInfo(location.path).fileName();
            if (!location.isFolder && name.endsWith(QStringLiteral(".ics"), Qt::CaseInsensitive)) {
                name.chop(4);
            }
            calendar.title = name;
        }
        return calendar;
    }

    std::optional<Located> locate(const QString& identifier,
                                  const QList<ical::CalendarLocation>& locations) {
        for (const auto& location : locations) {
            for (const auto& item : location.itemPaths) {
                auto file = cache.load(item, root);
                if (file->problem) {
                    continue;
                }
                for (auto& group : ical::groupEvents(*file, location.identifier)) {
                    const QString uid = group.uid();
                    if (identifier != uid && !identifier.startsWith(uid)) {
                        continue;
                    }
                    QStringList ignored;
                    ical::Expander expander(0, 0, file->label, ignored);
                    if (auto occurrence = expander.find(group, identifier)) {
                        return Located{location, file, std::move(group), std::move(*occurrence)};
                    }
                }
            }
        }
        return std::nullopt;
    }

    // The event with this identifier, ready to be changed: found, in a calendar that takes
    // changes, in a file read whole. Called with the mutex held.
    std::expected<Located, EventStoreWriteError> locateForChange(const QString& identifier) {
        auto located = locate(identifier, discover());
        if (!located) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::notFound));
        }
        if (!located->location.writable) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::readOnly));
        }
        if (auto refusal = refuseToChange(*located->file)) {
            return std::unexpected(*refusal);
        }
        return std::move(*located);
    }

    std::expected<void, EventStoreWriteError> save(const ical::ParsedFile& file) {
        const auto written = ical::writeAtomically(file.path, ical::serialize(file));
        cache.forget(file.path);
        if (!written) {
            return std::unexpected(
                writeError(EventStoreWriteError::Kind::failed,
                           localizedFormat(kModule, QStringLiteral("%@ yazılamadı: %@"),
                                           {file.label, written.error()})));
        }
        return {};
    }

    // A file is changed only when it was read whole; see the class comment.
    static std::optional<EventStoreWriteError> refuseToChange(const ical::ParsedFile& file) {
        if (file.problem) {
            return writeError(EventStoreWriteError::Kind::failed, *file.problem);
        }
        if (file.hasUnreadableContent()) {
            return writeError(
                EventStoreWriteError::Kind::failed,
                localizedFormat(
                    kModule,
                    QStringLiteral("%@ okunamayan satırlar içeriyor; içeriği kaybolmasın "
                                   "diye değiştirilmedi"),
                    {file.label}));
        }
        return std::nullopt;
    }
};

ICalendarEventStore::ICalendarEventStore(Scheduler& scheduler)
    : ICalendarEventStore(defaultFolder(), scheduler) {}

ICalendarEventStore::ICalendarEventStore(QString folder, Scheduler& scheduler)
    : d(std::make_unique<Impl>()) {
    configureLibical();
    d->root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The watcher may outlive this store by a moment when it is deleted later on its own
    // thread, so it keeps the notifier's observers, not the store.
    d->watcher = std::make_unique<CalendarFolderWatcher>(
        scheduler, kCoalescing, [notifier = d->notifier] { notifier.notify(); });
    d->watchedFolders = {d->watchableRoot()};
    d->watcher->setWatched(d->watchedFolders, {});
}

ICalendarEventStore::~ICalendarEventStore() {
    if (d->watcher && d->watcher->thread() != QThread::currentThread()) {
        d->watcher.release()->deleteLater();
    }
}

QString ICalendarEventStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Orvel/Calendars");
}

QString ICalendarEventStore::folder() const {
    return d->root;
}

EventStoreAuthorization ICalendarEventStore::authorizationStatus() const {
    const QFileInfo folder(d->root);
    if (!folder.exists()) {
        return EventStoreAuthorization::notDetermined;
    }
    if (folder.isDir() && folder.isReadable() && folder.isExecutable()) {
        return EventStoreAuthorization::fullAccess;
    }
    return EventStoreAuthorization::denied;
}

std::expected<bool, QString> ICalendarEventStore::requestFullAccess() {
    {
        const std::lock_guard lock(d->mutex);
        if (!QFileInfo::exists(d->root)) {
            if (!QDir().mkpath(d->root)) {
                return std::unexpected(localizedFormat(
                    kModule, QStringLiteral("Takvim klasörü oluşturulamadı: %@"), {d->root}));
            }
            // The calendars are the user's private data.
            QFile::setPermissions(d->root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        d->updateWatch({});
    }
    return authorizationStatus() == EventStoreAuthorization::fullAccess;
}

QList<EventStoreCalendar> ICalendarEventStore::calendars() {
    const std::lock_guard lock(d->mutex);
    QList<EventStoreCalendar> calendars;
    const auto locations = d->discover();
    // A file calendar's name may be inside it. A folder's items are looked at as the last read
    // left them (see failureOfItems): a refresh lists the calendars around each read, and the
    // items of a synchronised folder are many.
    QStringList files;
    for (const auto& location : locations) {
        if (!location.isFolder) {
            files.append(location.path);
        }
    }
    d->cache.prepare(files, d->root);
    for (const auto& location : locations) {
        calendars.append(d->calendarOf(location));
    }
    return calendars;
}

std::optional<EventStoreCalendar> ICalendarEventStore::defaultCalendarForNewEvents() {
    // The first calendar, in folder order, that can take new events.
    for (const auto& calendar : calendars()) {
        if (calendar.allowsContentModifications) {
            return calendar;
        }
    }
    // None (a fresh install has an empty folder): make one, as a system calendar always has a
    // default calendar to write into.
    if (authorizationStatus() != EventStoreAuthorization::fullAccess) {
        return std::nullopt;
    }
    {
        const std::lock_guard lock(d->mutex);
        const QDir folder(d->root);
        QString name = QString::fromLatin1(kDefaultCalendarName) + QStringLiteral(".ics");
        for (int number = 2; QFileInfo::exists(folder.filePath(name)); ++number) {
            name = QStringLiteral("%1 %2.ics")
                       .arg(QString::fromLatin1(kDefaultCalendarName))
                       .arg(number);
        }
        ical::ParsedFile file;
        file.path = folder.filePath(name);
        file.label = name;
        file.root = ical::newCalendar();
        icalproperty* title = icalproperty_new_x(kDefaultCalendarName);
        icalproperty_set_x_name(title, "X-WR-CALNAME");
        icalcomponent_add_property(file.root.get(), title);
        file.calendars.push_back(file.root.get());
        if (!d->save(file)) {
            return std::nullopt;
        }
    }
    d->notifier.notify();
    for (const auto& calendar : calendars()) {
        if (calendar.allowsContentModifications) {
            return calendar;
        }
    }
    return std::nullopt;
}

EventStoreQueryResult ICalendarEventStore::events(Date from, Date to,
                                                  const QSet<QString>& calendarIdentifiers) {
    EventStoreQueryResult result;
    const auto abandoned = [&] {
        if (!d->abandoned.load(std::memory_order_relaxed)) {
            return false;
        }
        result.failure = QStringLiteral("okuma bırakıldı: uygulama kapanıyor");
        return true;
    };
    if (abandoned()) {
        return result;
    }
    const std::lock_guard lock(d->mutex);
    const auto locations = d->discover();
    QStringList wanted;
    for (const auto& location : locations) {
        if (calendarIdentifiers.contains(location.identifier)) {
            wanted.append(location.itemPaths);
        }
    }
    d->cache.prepare(wanted, d->root);
    const QSet<QString> addresses = ical::userAddresses(d->root);
    result.problems = d->listingProblems;
    const double fromSeconds = from.unixTime();
    const double toSeconds = to.unixTime();
    // The budget is for expanding: reading and parsing are bounded by the files' size.
    ical::ReadLimits limits(&d->abandoned);
    std::vector<ical::Occurrence> occurrences;
    for (const auto& location : locations) {
        if (!calendarIdentifiers.contains(location.identifier)) {
            continue;
        }
        limits.beginCalendar();
        for (const auto& item : location.itemPaths) {
            if (abandoned()) {
                return result;
            }
            const auto file = d->cache.prepared(item, d->root);
            if (file->problem) {
                result.problems.append(*file->problem);
                d->costly.remove(item);
                d->kept.remove(item);
                continue;
            }
            limits.beginFile();
            // An unchanged file that was cut short gives what it gave then.
            if (const auto found = d->kept.constFind(item);
                found != d->kept.constEnd() && found->identity == file->identity &&
                fromSeconds >= found->from && toSeconds <= found->to + kKeptOutcomeReach &&
                (!found->ranOutOfOccurrences ||
                 limits.occurrencesLeft() <= found->occurrencesLeft)) {
                result.problems.append(found->problems);
                for (const EventStoreEvent& event : found->events) {
                    if (overlaps(event, from, to)) {
                        if (!limits.takeOccurrence()) {
                            break;
                        }
                        result.events.append(event);
                    }
                }
                if (limits.fileCut() == ical::ReadCut::occurrences) {
                    break;
                }
                continue;
            }
            const qsizetype problemsBefore = result.problems.size();
            const int occurrencesLeft = limits.occurrencesLeft();
            ical::Expander expander(fromSeconds, toSeconds, file->label, result.problems, &limits);
            occurrences.clear();
            for (const auto& group : ical::groupsOf(*file, location.identifier)) {
                expander.expand(group, occurrences);
                if (expander.cut()) {
                    break;
                }
            }
            if (abandoned()) {
                return result;
            }
            const ical::ReadCut cut = limits.fileCut();
            if (cut == ical::ReadCut::time || expander.refusedASeries()) {
                d->costly.insert(item);
            } else {
                d->costly.remove(item);
            }
            d->readProblems.insert(item, {file->identity, result.problems.mid(problemsBefore)});
            if (limits.fileIsLate() && cut == ical::ReadCut::time) {
                // What the file gave when there was time for it stands in for it.
                limits.returnFileOccurrences();
                for (const EventStoreEvent& event : d->lastEvents.value(item)) {
                    if (overlaps(event, from, to)) {
                        result.events.append(event);
                    }
                }
                result.problems.append(localizedFormat(
                    kModule,
                    QStringLiteral("%@: okuması çok uzun sürüyor; son okunan etkinlikleri "
                                   "gösteriliyor"),
                    {file->label}));
                continue;
            }
            if (cut == ical::ReadCut::time) {
                result.problems.append(localizedFormat(
                    kModule, QStringLiteral("%@: okuması çok uzun sürüyor; bir kısmı okunmadı"),
                    {file->label}));
            }
            QList<EventStoreEvent> events;
            events.reserve(static_cast<qsizetype>(occurrences.size()));
            for (const auto& occurrence : occurrences) {
                events.append(ical::toEvent(occurrence, location.identifier, addresses));
            }
            result.events.append(events);
            if (cut == ical::ReadCut::time || expander.cutASeries() || expander.refusedASeries()) {
                d->kept.insert(item, {file->identity, fromSeconds, toSeconds, occurrencesLeft,
                                      cut == ical::ReadCut::occurrences, events,
                                      result.problems.mid(problemsBefore)});
            } else {
                d->kept.remove(item);
            }
            d->lastEvents.insert(item, std::move(events));
            if (cut == ical::ReadCut::occurrences) {
                break;
            }
        }
        if (limits.endCalendar()) {
            result.problems.append(localizedFormat(
                kModule, QStringLiteral("%@: bu aralıkta çok fazla etkinlik var; sonrası alınmadı"),
                {ical::labelOf(d->root, location.path)}));
        }
    }
    return result;
}

std::optional<EventStoreEvent> ICalendarEventStore::event(const QString& identifier) {
    const std::lock_guard lock(d->mutex);
    const auto located = d->locate(identifier, d->discover());
    if (!located) {
        return std::nullopt;
    }
    return ical::toEvent(located->occurrence, located->location.identifier,
                         ical::userAddresses(d->root));
}

std::expected<std::optional<QString>, EventStoreWriteError>
ICalendarEventStore::saveNewEvent(const EventStoreNewEvent& event) {
    QString uid;
    {
        const std::lock_guard lock(d->mutex);
        const auto locations = d->discover();
        const auto location =
            std::find_if(locations.cbegin(), locations.cend(),
                         [&](const auto& l) { return l.identifier == event.calendarIdentifier; });
        if (location == locations.cend()) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::notFound));
        }
        if (!location->writable) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::readOnly));
        }
        uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ical::ComponentPtr component = ical::newEvent(event, uid, QDateTime::currentDateTimeUtc());

        if (location->isFolder) {
            // A new item of its own, as synchronisers expect one event per item.
            ical::ParsedFile item;
            item.path = QDir(location->path).filePath(uid + QStringLiteral(".ics"));
            item.label = ical::labelOf(d->root, item.path);
            item.root = ical::newCalendar();
            icalcomponent_add_component(item.root.get(), component.release());
            item.calendars.push_back(item.root.get());
            if (auto saved = d->save(item); !saved) {
                return std::unexpected(saved.error());
            }
        } else {
            const auto file = d->cache.load(location->path, d->root);
            if (auto refusal = Impl::refuseToChange(*file)) {
                return std::unexpected(*refusal);
            }
            if (file->calendars.empty()) {
                file->root = ical::newCalendar();
                file->calendars.push_back(file->root.get());
            }
            icalcomponent_add_component(file->calendars.front(), component.release());
            if (auto saved = d->save(*file); !saved) {
                return std::unexpected(saved.error());
            }
        }
    }
    d->notifier.notify();
    return uid;
}

std::expected<void, EventStoreWriteError> ICalendarEventStore::moveEvent(const QString& identifier,
                                                                         TimeInterval shift) {
    {
        const std::lock_guard lock(d->mutex);
        const auto located = d->locateForChange(identifier);
        if (!located) {
            return std::unexpected(located.error());
        }
        if (shift == 0) {
            return {}; // nothing to change; the file stays as it is
        }
        const auto moved = ical::moveOccurrence(located->occurrence, located->group, shift,
                                                QDateTime::currentDateTimeUtc());
        if (!moved) {
            d->cache.forget(located->file->path);
            return std::unexpected(writeError(EventStoreWriteError::Kind::failed, moved.error()));
        }
        if (auto saved = d->save(*located->file); !saved) {
            return std::unexpected(saved.error());
        }
    }
    d->notifier.notify();
    return {};
}

std::expected<void, EventStoreWriteError>
ICalendarEventStore::setParticipation(const QString& identifier,
                                      EventStoreParticipantStatus status) {
    {
        const std::lock_guard lock(d->mutex);
        const auto located = d->locateForChange(identifier);
        if (!located) {
            return std::unexpected(located.error());
        }
        const int answered = ical::setParticipation(located->group, ical::userAddresses(d->root),
                                                    status, QDateTime::currentDateTimeUtc());
        if (answered == 0) {
            return std::unexpected(writeError(EventStoreWriteError::Kind::notAnAttendee));
        }
        if (auto saved = d->save(*located->file); !saved) {
            return std::unexpected(saved.error());
        }
    }
    d->notifier.notify();
    return {};
}

EventStoreObservation ICalendarEventStore::observeChanges(std::function<void()> handler) {
    return d->notifier.observe(std::move(handler));
}

void ICalendarEventStore::abandonReads() {
    d->abandoned = true;
}

} // namespace orvel

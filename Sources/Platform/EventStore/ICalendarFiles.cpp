#include "Platform/EventStore/ICalendarFiles.h"

#include "OrvelBase/Localization.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel::ical {

namespace {

constexpr const char* kModule = "EventStore";

QString readSmallText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.read(64 * 1024)).trimmed();
}

ListingStamp stamp(const QString& path) {
    // Two seconds cover the coarsest time stamps in use (FAT keeps two-second times).
    constexpr qint64 settling = 2'000'000'000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    ListingStamp result{path, identityOf(path), true};
    if (result.identity) {
        const qint64 latest =
            std::max(result.identity->modifiedNanoseconds, result.identity->changedNanoseconds);
        result.settled = latest < now - settling;
    }
    return result;
}

bool writableForReplace(const QString& path) {
    // A replace needs the file itself and its folder (for the temporary file and the rename).
    const QFileInfo info(path);
    const QString target = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray file = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK | X_OK) == 0;
}

// The content's lines, each without its line break.
template <typename Visit> void forEachLine(const QByteArray& content, Visit visit) {
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0) {
            end = content.size();
        }
        QByteArrayView line(content.constData() + start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!visit(line)) {
            return;
        }
        start = end + 1;
    }
}

// libical's words for a property it dropped because its value was empty, and for a rule it could
// not read, each followed by what it dropped.
constexpr QByteArrayView kNoValue = "No value for ";
constexpr QByteArrayView kUnreadableRule = "Can't parse as RECUR value in RRULE property.";
constexpr QByteArrayView kDropped = "Removing entire property: ";

// A rule as some exporters write it, mended: COUNT=-1 (or 0) beside an UNTIL means "no count"
// there, and libical refuses the whole rule for it. None when the rule has no such COUNT or
// still does not read without it.
std::optional<icalrecurrencetype> mendedRule(QByteArrayView text) {
    QList<QByteArray> parts = text.trimmed().toByteArray().split(';');
    const auto before = parts.size();
    parts.removeIf([](const QByteArray& part) {
        if (!part.toUpper().startsWith("COUNT=")) {
            return false;
        }
        bool isNumber = false;
        const int count = part.mid(6).toInt(&isNumber);
        return isNumber && count < 1;
    });
    if (parts.size() == before) {
        return std::nullopt;
    }
    const QByteArray mended = parts.join(';');
    icalerror_clear_errno();
    const icalrecurrencetype rule = icalrecurrencetype_from_string(mended.constData());
    const bool read = icalerrno == ICAL_NO_ERROR && rule.freq != ICAL_NO_RECURRENCE;
    icalerror_clear_errno();
    return read ? std::optional(rule) : std::nullopt;
}

// Puts back into `component` and everything under it what exporters commonly write and libical
// marks as an error: an empty value (Google writes "DESCRIPTION:" for every event without
// notes), which is no value rather than damage, and a rule with COUNT=-1. What libical truly
// cannot read keeps its error marker, so the file is still known to be read in part.
void mendExporterQuirks(icalcomponent* component) {
    std::vector<icalproperty*> mended;
    for (icalproperty* error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         error != nullptr;
         error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const char* text = icalproperty_get_xlicerror(error);
        const QByteArrayView message = text != nullptr ? QByteArrayView(text) : QByteArrayView();
        if (message.startsWith(kNoValue)) {
            mended.push_back(error);
        } else if (message.startsWith(kUnreadableRule)) {
            const auto dropped = message.indexOf(kDropped);
            if (dropped < 0) {
                continue;
            }
            if (const auto rule = mendedRule(message.sliced(dropped + kDropped.size()))) {
                icalcomponent_add_property(component, icalproperty_new_rrule(*rule));
                mended.push_back(error);
            }
        }
    }
    for (icalproperty* error : mended) {
        icalcomponent_remove_property(component, error);
        icalproperty_free(error);
    }
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child != nullptr;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        mendExporterQuirks(child);
    }
}

// Whether a content line libical refused is one mendExporterQuirks() reads after all.
bool isMendableLine(QByteArrayView line) {
    // The value begins after the first colon outside a quoted parameter value.
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype index = 0; index < line.size(); ++index) {
        if (line[index] == '"') {
            quoted = !quoted;
        } else if (line[index] == ':' && !quoted) {
            colon = index;
            break;
        }
    }
    if (colon <= 0) {
        return false;
    }
    const QByteArrayView value = line.sliced(colon + 1);
    if (value.trimmed().isEmpty()) {
        return true;
    }
    const QByteArrayView name = line.first(colon);
    return name.compare("RRULE", Qt::CaseInsensitive) == 0 && mendedRule(value).has_value();
}

} // namespace

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedNanoseconds =
        static_cast<qint64>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    identity.changedNanoseconds =
        static_cast<qint64>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    return identity;
}

std::optional<qint64> firstUnreadableLine(const QByteArray& content) {
    struct PropertyDeleter {
        void operator()(icalproperty* property) const { icalproperty_free(property); }
    };
    std::optional<qint64> found;
    QByteArray unfolded;
    qint64 unfoldedLine = 0;
    qint64 number = 0;
    // Whether the content line that began at `unfoldedLine` reads; BEGIN and END lines are the
    // parser's structure, not properties.
    const auto check = [&] {
        const QByteArrayView text(unfolded);
        const auto opens = [&](QByteArrayView prefix) {
            return text.size() >= prefix.size() &&
                   text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
        };
        if (text.trimmed().isEmpty() || opens("BEGIN:") || opens("END:")) {
            return true;
        }
        // A change of one occurrence whose RECURRENCE-ID does not read is left out alone, and
        // each read names it: the damage, if any, is elsewhere.
        if (opens("RECURRENCE-ID:") || opens("RECURRENCE-ID;")) {
            return true;
        }
        const std::unique_ptr<icalproperty, PropertyDeleter> property(
            icalproperty_new_from_string(unfolded.constData()));
        icalerror_clear_errno();
        const bool reads = property != nullptr || isMendableLine(text);
        if (!reads) {
            found = unfoldedLine;
        }
        return reads;
    };
    forEachLine(content, [&](QByteArrayView line) {
        ++number;
        if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
            unfolded.append(line.sliced(1));
            return true;
        }
        if (!check()) {
            return false;
        }
        unfolded = line.toByteArray();
        unfoldedLine = number;
        return true;
    });
    if (!found) {
        check();
    }
    return found;
}

bool ParsedFile::hasUnreadableContent() const {
    return root != nullptr && icalcomponent_count_errors(root.get()) > 0;
}

namespace {

struct ReadResult {
    std::shared_ptr<ParsedFile> file;
    // A file that could not be opened is tried again next time rather than remembered.
    bool remember = true;
};

// Why a file cannot be opened, as the calendar list says it.
QString unreadableReason(int error) {
    if (error == EACCES || error == EPERM) {
        return localized(kModule, QStringLiteral("Okunamıyor: dosyayı okuma izni yok"));
    }
    return localizedFormat(kModule, QStringLiteral("Okunamıyor: %@"),
                           {QString::fromStdString(std::generic_category().message(error))});
}

bool isMarker(QByteArrayView line, QByteArrayView marker) {
    return line.trimmed().compare(marker, Qt::CaseInsensitive) == 0;
}

// Whether the content opens a VCALENDAR, and whether it closes one.
struct CalendarMarkers {
    bool begins = false;
    bool ends = false;
};
CalendarMarkers calendarMarkers(const QByteArray& content) {
    CalendarMarkers markers;
    forEachLine(content, [&](QByteArrayView line) {
        if (line.startsWith("\xEF\xBB\xBF")) {
            line = line.sliced(3); // a byte order mark some programs write first
        }
        markers.begins = markers.begins || isMarker(line, "BEGIN:VCALENDAR");
        markers.ends = markers.ends || isMarker(line, "END:VCALENDAR");
        return true;
    });
    return markers;
}

// libical's words where the value of a RECURRENCE-ID did not read.
constexpr QByteArrayView kRecurrenceIDNotRead = " in RECURRENCE-ID property.";

// Whether every error marker libical left under `component` is where a change of one occurrence
// lost its RECURRENCE-ID. Such a change is left out alone and every read names it; the rest of
// the file reads whole, so the file is not damaged (it is still not written to: see
// ParsedFile::hasUnreadableContent).
bool onlyChangesLeftOut(icalcomponent* component) {
    const bool isEvent = icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
    for (icalproperty* error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         error != nullptr;
         error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const char* text = icalproperty_get_xlicerror(error);
        const bool leftOut =
            isEvent && text != nullptr && QByteArrayView(text).contains(kRecurrenceIDNotRead) &&
            icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) == nullptr;
        if (!leftOut) {
            return false;
        }
    }
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child != nullptr;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (!onlyChangesLeftOut(child)) {
            return false;
        }
    }
    return true;
}

// What the calendar list says of a file libical read, or could not read, as iCalendar.
std::optional<QString> parseFailure(const ParsedFile& parsed, const QByteArray& content) {
    if (!parsed.calendars.empty() &&
        (!parsed.hasUnreadableContent() || onlyChangesLeftOut(parsed.root.get()))) {
        return std::nullopt;
    }
    const CalendarMarkers markers = calendarMarkers(content);
    if (!markers.begins) {
        return localized(kModule, QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok"));
    }
    if (parsed.calendars.empty() && !markers.ends) {
        return localized(kModule, QStringLiteral("Hasarlı: dosya yarıda kesilmiş"));
    }
    if (const auto line = firstUnreadableLine(content)) {
        return localizedFormat(kModule, QStringLiteral("Hasarlı: %lld. satır okunamadı"),
                               {static_cast<std::int64_t>(*line)});
    }
    return localized(kModule, QStringLiteral("Hasarlı: bazı satırları okunamadı"));
}

// Reads and parses one file.
ReadResult readFile(const QString& path, const QString& root,
                    const std::optional<FileIdentity>& identity) {
    auto parsed = std::make_shared<ParsedFile>();
    parsed->path = path;
    parsed->label = labelOf(root, path);
    const QString& label = parsed->label;
    const auto tooLarge = [&](qint64 size) {
        const auto megabytes = static_cast<std::int64_t>(size / (1024 * 1024));
        parsed->problem = localizedFormat(
            kModule, QStringLiteral("%@: dosya çok büyük (%lld MB); okunmadı"), {label, megabytes});
        parsed->failure = localizedFormat(
            kModule, QStringLiteral("Okunmadı: dosya çok büyük (%lld MB)"), {megabytes});
        return ReadResult{parsed};
    };
    const auto unopened = [&](int error) {
        parsed->problem = localizedFormat(kModule, QStringLiteral("%@: dosya açılamadı"), {label});
        parsed->failure = unreadableReason(error);
        return ReadResult{parsed, false};
    };
    if (!identity) {
        const QFileInfo link(path);
        if (link.isSymLink()) {
            // The link is there but what it leads to is not (a synchronised folder moved away).
            parsed->problem =
                localizedFormat(kModule, QStringLiteral("%@: dosya açılamadı"), {label});
            parsed->failure = localizedFormat(
                kModule, QStringLiteral("Okunamıyor: bağlantının gösterdiği %@ yok"),
                {link.symLinkTarget()});
            return ReadResult{parsed, false};
        }
        return unopened(ENOENT);
    }
    parsed->identity = *identity;
    if (identity->size > maximumFileSize) {
        return tooLarge(identity->size);
    }

    // Opened here rather than by QFile, which keeps the reason (errno) to itself.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return unopened(errno);
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return unopened(EIO);
    }
    // Straight into a buffer of the examined size; the file may have changed since it was
    // examined, and what matters is what was read.
    QByteArray content(identity->size, Qt::Uninitialized);
    const qint64 read = file.read(content.data(), content.size());
    content.truncate(std::max<qint64>(0, read));
    if (read == identity->size) {
        char probe = 0;
        if (file.read(&probe, 1) == 1) {
            content.append(probe);
            content.append(file.read(maximumFileSize + 1 - content.size()));
        }
    }
    if (read < 0) {
        return unopened(EIO);
    }
    if (content.size() > maximumFileSize) {
        return tooLarge(content.size());
    }
    const bool blank = std::all_of(content.cbegin(), content.cend(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    if (blank) {
        return ReadResult{parsed}; // a new, empty calendar file: no events, nothing wrong
    }

    parsed->root.reset(icalparser_parse_string(content.constData()));
    if (icalcomponent* top = parsed->root.get()) {
        mendExporterQuirks(top);
        if (icalcomponent_isa(top) == ICAL_VCALENDAR_COMPONENT) {
            parsed->calendars.push_back(top);
        } else if (icalcomponent_isa(top) == ICAL_XROOT_COMPONENT) {
            for (icalcomponent* child =
                     icalcomponent_get_first_component(top, ICAL_VCALENDAR_COMPONENT);
                 child != nullptr;
                 child = icalcomponent_get_next_component(top, ICAL_VCALENDAR_COMPONENT)) {
                parsed->calendars.push_back(child);
            }
        }
    }
    if (parsed->calendars.empty()) {
        parsed->problem = localizedFormat(
            kModule, QStringLiteral("%@: iCalendar takvimi olarak okunamadı"), {label});
    }
    parsed->failure = parseFailure(*parsed, content);
    return ReadResult{parsed};
}

} // namespace

std::shared_ptr<ParsedFile> ParsedFileCache::load(const QString& path, const QString& root) {
    const auto identity = identityOf(path);
    if (identity) {
        if (const auto cached = m_files.constFind(path);
            cached != m_files.constEnd() && (*cached)->identity == *identity) {
            return *cached;
        }
    }
    // Let go of the old version first, so its memory serves the new one.
    m_files.remove(path);
    ReadResult read = readFile(path, root, identity);
    if (read.remember) {
        m_files.insert(path, read.file);
    }
    return read.file;
}

std::shared_ptr<ParsedFile> ParsedFileCache::prepared(const QString& path, const QString& root) {
    if (const auto cached = m_files.constFind(path); cached != m_files.constEnd()) {
        return *cached;
    }
    return load(path, root);
}

void ParsedFileCache::prepare(const QStringList& paths, const QString& root) {
    for (const QString& path : paths) {
        const auto identity = identityOf(path);
        if (identity) {
            if (const auto cached = m_files.constFind(path);
                cached != m_files.constEnd() && (*cached)->identity == *identity) {
                continue;
            }
        }
        m_files.remove(path); // the old version's memory then serves the new one
        ReadResult read = readFile(path, root, identity);
        if (read.remember) {
            m_files.insert(path, std::move(read.file));
        }
    }
}

void ParsedFileCache::forget(const QString& path) {
    m_files.remove(path);
}

void ParsedFileCache::keepOnly(const QSet<QString>& paths) {
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (paths.contains(it.key())) {
            ++it;
        } else {
            it = m_files.erase(it);
        }
    }
}

namespace {

// A file or folder as the file system knows it, whatever links lead to it.
struct RealIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const RealIdentity&, const RealIdentity&) = default;
    friend size_t qHash(const RealIdentity& identity, size_t seed = 0) {
        return qHashMulti(seed, identity.device, identity.inode);
    }
};

struct Entry {
    QString name;
    bool isFile = false;
    bool isFolder = false;
    // A symbolic link whose target is gone: neither a file nor a folder, but what the user put
    // there to be read.
    bool isDanglingLink = false;
    RealIdentity identity;
};

// The visible entries of a folder, sorted by name, links followed; nothing when the folder
// cannot be listed. Straight from readdir: a folder of a thousand items is listed on every
// refresh.
std::optional<QList<Entry>> listFolder(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat folderStatus {};
    if (::stat(encoded.constData(), &folderStatus) != 0) {
        return std::nullopt;
    }
    DIR* directory = ::opendir(encoded.constData());
    if (directory == nullptr) {
        return std::nullopt;
    }
    QList<Entry> entries;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue; // also "." and ".."
        }
        Entry found{QFile::decodeName(entry->d_name)};
        found.identity = {folderStatus.st_dev, entry->d_ino};
        unsigned char type = entry->d_type;
        // A folder may be a mount point, whose own inode readdir does not give.
        if (type == DT_LNK || type == DT_UNKNOWN || type == DT_DIR) {
            struct stat status {};
            const QByteArray path = encoded + '/' + entry->d_name;
            if (::stat(path.constData(), &status) != 0) {
                struct stat link {};
                found.isDanglingLink = errno == ENOENT && ::lstat(path.constData(), &link) == 0 &&
                                       S_ISLNK(link.st_mode);
                if (found.isDanglingLink) {
                    entries.append(std::move(found));
                }
                continue;
            }
            type =
                S_ISDIR(status.st_mode) ? DT_DIR : (S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN);
            found.identity = {status.st_dev, status.st_ino};
        }
        found.isFile = type == DT_REG;
        found.isFolder = type == DT_DIR;
        if (found.isFile || found.isFolder) {
            entries.append(std::move(found));
        }
    }
    ::closedir(directory);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& lhs, const Entry& rhs) { return lhs.name < rhs.name; });
    return entries;
}

bool isCalendarFileName(const QString& name) {
    return name.endsWith(QStringLiteral(".ics"), Qt::CaseInsensitive);
}

// Whether a link whose target is gone was a calendar: one named as a calendar file, or as a
// folder (no extension), as a linked synchronised folder is; not a stray link to a text file.
bool wasCalendarLink(const QString& name) {
    return isCalendarFileName(name) ||
           (!name.contains(QLatin1Char('.')) && name != QLatin1String("addresses"));
}

} // namespace

bool stampsHold(const std::vector<ListingStamp>& stamps) {
    return !stamps.empty() &&
           std::all_of(stamps.begin(), stamps.end(), [](const ListingStamp& old) {
               return old.settled && identityOf(old.path) == old.identity;
           });
}

bool isReplaceable(const QString& path) {
    return writableForReplace(path);
}

QList<CalendarLocation> discoverCalendars(const QString& root, std::vector<ListingStamp>* stamps,
                                          QStringList* problems) {
    QList<CalendarLocation> found;
    const auto note = [stamps](const QString& path) {
        if (stamps != nullptr) {
            stamps->push_back(stamp(path));
        }
    };
    note(root);
    const auto rootEntries = listFolder(root);
    if (!rootEntries) {
        return found;
    }
    // Each real file and folder is read once, however many links lead to it: a link to the
    // calendars folder itself ("loop -> .") would otherwise read every calendar a second time.
    QSet<RealIdentity> seenFolders;
    QSet<RealIdentity> seenFiles;
    if (const auto rootIdentity = identityOf(root)) {
        seenFolders.insert({rootIdentity->device, rootIdentity->inode});
    }
    for (const Entry& entry : *rootEntries) {
        const QString path = root + QLatin1Char('/') + entry.name;
        if (entry.isDanglingLink) {
            // Listed as a calendar that cannot be read (reading it says why), not left out as
            // if it had never been put there.
            if (wasCalendarLink(entry.name)) {
                note(path); // its target coming back changes the listing
                CalendarLocation location;
                location.identifier = entry.name;
                location.path = path;
                location.itemPaths = {path};
                found.append(location);
            }
            continue;
        }
        if (entry.isFile) {
            if (!isCalendarFileName(entry.name) || seenFiles.contains(entry.identity)) {
                continue;
            }
            seenFiles.insert(entry.identity);
            CalendarLocation location;
            location.identifier = entry.name;
            location.path = path;
            location.itemPaths = {path};
            location.writable = writableForReplace(path);
            found.append(location);
            continue;
        }
        if (seenFolders.contains(entry.identity)) {
            continue;
        }
        seenFolders.insert(entry.identity);
        CalendarLocation location;
        location.identifier = entry.name;
        location.path = path;
        location.isFolder = true;
        note(path);
        note(path + QStringLiteral("/displayname"));
        note(path + QStringLiteral("/color"));
        const auto items = listFolder(path);
        if (!items) {
            if (problems != nullptr) {
                problems->append(
                    localizedFormat(kModule, QStringLiteral("%@: klasör okunamadı"), {entry.name}));
            }
            continue;
        }
        bool hasDisplayName = false;
        bool hasColor = false;
        for (const Entry& item : *items) {
            if (item.isDanglingLink && isCalendarFileName(item.name)) {
                location.itemPaths.append(path + QLatin1Char('/') + item.name);
            } else if (item.isFile && isCalendarFileName(item.name)) {
                if (seenFiles.contains(item.identity)) {
                    continue;
                }
                seenFiles.insert(item.identity);
                location.itemPaths.append(path + QLatin1Char('/') + item.name);
            } else if (item.isFile && item.name == QLatin1String("displayname")) {
                hasDisplayName = true;
            } else if (item.isFile && item.name == QLatin1String("color")) {
                hasColor = true;
            }
        }
        if (hasDisplayName) {
            location.displayName = readSmallText(path + QStringLiteral("/displayname"));
        }
        if (hasColor) {
            location.colorText = readSmallText(path + QStringLiteral("/color"));
        }
        if (location.itemPaths.isEmpty() && !hasDisplayName && !hasColor) {
            continue; // an unrelated folder
        }
        const QByteArray encoded = QFile::encodeName(location.path);
        location.writable = ::access(encoded.constData(), W_OK | X_OK) == 0;
        found.append(location);
    }
    return found;
}

QString labelOf(const QString& root, const QString& path) {
    if (path.size() > root.size() + 1 && path.startsWith(root) &&
        path.at(root.size()) == QLatin1Char('/')) {
        return path.mid(root.size() + 1);
    }
    return path;
}

std::optional<QList<double>> parseColor(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (trimmed.startsWith(QLatin1Char('#'))) {
        QString hex = trimmed.mid(1);
        if (hex.size() == 3) {
            hex = QString(hex[0]).repeated(2) + QString(hex[1]).repeated(2) +
                  QString(hex[2]).repeated(2);
        }
        if (hex.size() != 6 && hex.size() != 8) {
            return std::nullopt;
        }
        bool ok = false;
        const quint32 value = hex.toUInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        // Calendar files put alpha last ("#RRGGBBAA").
        const quint32 rgba = hex.size() == 6 ? (value << 8) | 0xFF : value;
        return QList<double>{((rgba >> 24) & 0xFF) / 255.0, ((rgba >> 16) & 0xFF) / 255.0,
                             ((rgba >> 8) & 0xFF) / 255.0, (rgba & 0xFF) / 255.0};
    }
    const QColor named = QColor::fromString(trimmed);
    if (!named.isValid()) {
        return std::nullopt;
    }
    return QList<double>{named.red() / 255.0, named.green() / 255.0, named.blue() / 255.0,
                         named.alpha() / 255.0};
}

QString comparableAddress(const QString& calendarAddress) {
    QString address = calendarAddress.trimmed();
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        address.remove(0, 7);
    }
    return address.toLower();
}

QSet<QString> userAddresses(const QString& root) {
    QSet<QString> addresses;
    QString email = qEnvironmentVariable("EMAIL").trimmed();
    // Also accept the "Name <address>" form some set-ups use.
    if (const auto open = email.lastIndexOf(QLatin1Char('<')); open >= 0) {
        const auto close = email.indexOf(QLatin1Char('>'), open);
        email = email.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
    }
    if (!email.isEmpty()) {
        addresses.insert(comparableAddress(email));
    }
    QFile file(QDir(root).filePath(QStringLiteral("addresses")));
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(file.read(256 * 1024)).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) {
                addresses.insert(comparableAddress(trimmed));
            }
        }
    }
    return addresses;
}

QByteArray serialize(const ParsedFile& file) {
    QByteArray data;
    for (icalcomponent* calendar : file.calendars) {
        char* text = icalcomponent_as_ical_string_r(calendar);
        if (text != nullptr) {
            data.append(text);
            icalmemory_free_buffer(text);
        }
    }
    return data;
}

std::expected<void, QString> writeAtomically(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    QSaveFile file(target.isEmpty() ? path : target);
    if (!file.open(QIODevice::WriteOnly)) {
        return std::unexpected(file.errorString());
    }
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return std::unexpected(reason);
    }
    if (!file.commit()) {
        return std::unexpected(file.errorString());
    }
    return {};
}

} // namespace orvel::ical

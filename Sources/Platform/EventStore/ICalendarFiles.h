#pragma once

// The calendars folder on disk: which entries are calendars, parsed files kept between reads,
// the user's own addresses and atomic writes. Internal to the iCalendar event store.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <libical/ical.h>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace orvel::ical {

struct EventGroup; // ICalendarExpansion.h

struct ComponentDeleter {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// What identifies one version of a file: a rewrite (also an atomic replace) changes it.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> identityOf(const QString& path);

// Larger files are not read: no calendar of a person comes near this, and reading one would
// hold the reader for long.
inline constexpr qint64 maximumFileSize = 50LL * 1024 * 1024;

struct ParsedFile {
    QString path;
    // The path relative to the calendars folder, used in messages.
    QString label;
    FileIdentity identity;
    ComponentPtr root;
    // The VCALENDAR components: the root itself, or each one of a file that holds several.
    std::vector<icalcomponent*> calendars;
    // Why the file gave no calendars (unreadable, too large, not iCalendar), with its label.
    std::optional<QString> problem;
    // Why the file's calendar fails, as the calendar list says it beside the calendar: it gave
    // no calendar (`problem` is then set too), or part of it could not be read. A change of one
    // occurrence whose RECURRENCE-ID does not read is none: it is left out alone, and each read
    // names it among its problems.
    std::optional<QString> failure;
    // The file's events grouped by UID, made once on first use (groupsOf()).
    std::shared_ptr<const std::vector<EventGroup>> groups;

    // libical replaced something it could not read with an error marker; writing the file back
    // would lose that content.
    [[nodiscard]] bool hasUnreadableContent() const;
};

// The number of the first line of iCalendar `content` that libical cannot read as a property
// (counting from 1, a folded line by its first line); none when every line reads. A RECURRENCE-ID
// does not count: a change whose RECURRENCE-ID does not read is left out alone, and named.
std::optional<qint64> firstUnreadableLine(const QByteArray& content);

// Parsed files by path; a file is parsed again only when its identity changed.
class ParsedFileCache final {
public:
    // `root` is the calendars folder the path lies in (for the file's label).
    std::shared_ptr<ParsedFile> load(const QString& path, const QString& root);
    // Reads the files that are new or changed since they were last parsed; prepared() then
    // finds them without looking at the disk again.
    void prepare(const QStringList& paths, const QString& root);
    // Right after prepare(): the file as prepared, without looking at the disk again; what it
    // could not read is read (and reported) by load().
    std::shared_ptr<ParsedFile> prepared(const QString& path, const QString& root);
    void forget(const QString& path);
    void keepOnly(const QSet<QString>& paths);

private:
    QHash<QString, std::shared_ptr<ParsedFile>> m_files;
};

// One calendar of the folder: a *.ics file, or a sub-folder of *.ics items (the layout calendar
// synchronisers write), with its optional "displayname" and "color" files.
struct CalendarLocation {
    QString identifier;
    QString path;
    bool isFolder = false;
    QStringList itemPaths;
    std::optional<QString> displayName;
    std::optional<QString> colorText;
    bool writable = false;
};
// What a listing looked at (folders listed, name and colour files read), each taken just before
// it was looked at. While every stamp still matches, the listing still holds.
struct ListingStamp {
    QString path;
    std::optional<FileIdentity> identity; // absent: the file did not exist
    // False when the path changed so shortly before it was stamped that a later change within
    // the file system's time resolution might not show; such a listing is not reused.
    bool settled = true;
};
// The calendars of the folder. Each real file and folder counts once, however many links lead
// to it; a sub-folder that cannot be listed is named in `problems`.
QList<CalendarLocation> discoverCalendars(const QString& root,
                                          std::vector<ListingStamp>* stamps = nullptr,
                                          QStringList* problems = nullptr);
[[nodiscard]] bool stampsHold(const std::vector<ListingStamp>& stamps);
// Whether the file can be replaced (written through a temporary file and a rename).
[[nodiscard]] bool isReplaceable(const QString& path);

// The label of a path inside the calendars folder.
QString labelOf(const QString& root, const QString& path);

// "#RGB", "#RRGGBB", "#RRGGBBAA" or a CSS colour name as sRGB red, green, blue, alpha in 0...1.
std::optional<QList<double>> parseColor(const QString& text);

// The user's own addresses, lower-case, from $EMAIL and the "addresses" file of the folder.
QSet<QString> userAddresses(const QString& root);
// The address of a calendar user ("mailto:..." in any case), lower-case, for matching.
QString comparableAddress(const QString& calendarAddress);

// The file's content in iCalendar form.
QByteArray serialize(const ParsedFile& file);
// Replaces the file in one step (temporary file and rename); a symbolic link keeps pointing at
// the replaced file.
std::expected<void, QString> writeAtomically(const QString& path, const QByteArray& data);

} // namespace orvel::ical

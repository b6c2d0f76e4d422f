/*
 * Turns changes in a folder's set of entry names into activities by comparing two listings.
 * start() takes the first listing as the baseline and sets the watch; a change signal leads to
 * scan(), which lists again, reports the names that differ and then makes the new listing the
 * known one. The activity id is built from the entry name alone, so the report that a partial
 * entry is gone carries the same id as the activity that announced it.
 */
#include "NotchModules/Downloads/DownloadsWatcher.h"

#include "NotchModules/Texts.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace orvel {

namespace {
const QString activityPrefix = QStringLiteral("download.");

bool endsWithExtension(const QString& name, const QString& extension) {
    // The name must be longer than the suffix, or the index of the full stop would be negative.
    // "a.part" has 6 characters, so the check looks at index 6 - 4 - 1 = 1; "part" alone fails on
    // length and "counterpart" on the missing full stop.
    return name.size() > extension.size() && name.endsWith(extension) &&
           name.at(name.size() - extension.size() - 1) == u'.';
}
} // namespace

bool downloadIsInProgress(const QString& name) {
    for (const QString& extension : downloadInProgressExtensions) {
        if (endsWithExtension(name, extension)) {
            return true;
        }
    }
    return false;
}

std::optional<QString> DownloadsWatcher::defaultDirectory() {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (location.isEmpty()) {
        return std::nullopt;
    }
    return location;
}

DownloadsWatcher::DownloadsWatcher(std::optional<QString> directory, Clock now, QObject* parent)
    : QObject(parent)
    , m_directory(directory ? *directory : QDir::homePath() + QStringLiteral("/Downloads"))
    , m_now(std::move(now)) {
    assertInterfaceThread();
}

DownloadsWatcher::~DownloadsWatcher() = default;

void DownloadsWatcher::start() {
    assertInterfaceThread();
    stop();
    const std::optional<QSet<QString>> names = currentNames();
    m_known = names.value_or(QSet<QString>());
    // Without a listing there is nothing to compare with yet: the first one that succeeds is
    // the baseline, not a folder full of new downloads.
    m_hasBaseline = names.has_value();
    auto* watcher = new QFileSystemWatcher(this);
    if (!QFileInfo(m_directory).isDir() || !watcher->addPath(m_directory)) {
        delete watcher;
        qCInfo(lcDownloads).noquote() << QStringLiteral("indirmeler klasörü açılamadı");
        return;
    }
    m_watcher = watcher;
    // The folder's parent as well: the system drops the watch of a folder that is removed, and
    // the parent tells when it is made again.
    const QString parent = QFileInfo(QDir::cleanPath(m_directory)).absolutePath();
    // The root folder is its own parent and is not added a second time.
    if (parent != QDir::cleanPath(m_directory) && QFileInfo(parent).isDir()) {
        m_watcher->addPath(parent);
    }
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // Only the folder and its parent are ever added, so any other path means the parent
        // changed.
        if (path == m_directory) {
            scan();
        } else {
            followFolder();
        }
    });
}

void DownloadsWatcher::followFolder() {
    // The parent also signals for unrelated entries, so this usually has nothing to do. addPath
    // comes last because it is the step that acts: it runs only when the folder exists and is not
    // watched.
    if (m_watcher == nullptr || m_watcher->directories().contains(m_directory) ||
        !QFileInfo(m_directory).isDir() || !m_watcher->addPath(m_directory)) {
        return;
    }
    // What arrived while the folder was away, compared with what it held before.
    scan();
}

void DownloadsWatcher::stop() {
    assertInterfaceThread();
    // Deleting null does nothing, so stopping twice or before a start is fine. The known names
    // stay until the next start.
    delete m_watcher;
    m_watcher = nullptr;
}

bool DownloadsWatcher::isWatching() const {
    return m_watcher != nullptr && m_watcher->directories().contains(m_directory);
}

std::optional<QSet<QString>> DownloadsWatcher::currentNames() const {
    std::error_code error;
    std::filesystem::directory_iterator entries(QFile::encodeName(m_directory).toStdString(),
                                                error);
    if (error) {
        return std::nullopt;
    }
    QSet<QString> names;
    // increment() reports a failure through the error code and moves to the end, so the loop stops
    // and the check after it tells a failure from a complete listing.
    for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
        names.insert(QFile::decodeName(entries->path().filename().c_str()));
    }
    if (error) {
        // A listing cut short is no listing: the missing names would read as finished.
        return std::nullopt;
    }
    return names;
}

void DownloadsWatcher::scan() {
    assertInterfaceThread();
    const std::optional<QSet<QString>> current = currentNames();
    if (!current) {
        return;
    }
    if (!m_hasBaseline) {
        m_known = *current;
        m_hasBaseline = true;
        return;
    }
    // When "a.zip.part" becomes "a.zip" between two listings, this loop announces "download.a.zip"
    // as finished and the next one reports "download.a.zip.part" as gone.
    for (const QString& name : *current - m_known) {
        if (onActivity) {
            onActivity(activity(name));
        }
    }
    for (const QString& name : m_known - *current) {
        if (downloadIsInProgress(name) && onFinished) {
            onFinished(activityPrefix + name);
        }
    }
    // Replaced last, since both loops compare against the old names.
    m_known = *current;
}

NotchActivity DownloadsWatcher::activity(const QString& name) const {
    const bool inProgress = downloadIsInProgress(name);
    NotchActivity activity;
    activity.id = activityPrefix + name;
    activity.systemImage =
        inProgress ? QStringLiteral("arrow.down.circle") : QStringLiteral("checkmark.circle");
    activity.title = inProgress ? displayName(name) : name;
    // No value means the share done is not known; 1.0 is a complete download.
    activity.progress = inProgress ? std::nullopt : std::optional<double>(1.0);
    activity.detail = inProgress ? localized(module, QStringLiteral("İniyor"))
                                 : localized(module, QStringLiteral("İndi"));
    // The time the entry was noticed, not a time read from the file.
    activity.startedAt = m_now();
    return activity;
}

QString DownloadsWatcher::displayName(const QString& name) {
    // One pass in list order, each suffix cut at most once: "a.download.crdownload" keeps
    // "a.download".
    QString shortened = name;
    // "film.mkv.part" loses 5 characters and becomes "film.mkv". A later suffix in the list can
    // still match what is left: "a.crdownload.download" becomes "a".
    for (const QString& extension : downloadInProgressExtensions) {
        if (shortened.endsWith(u'.' + extension)) {
            shortened.chop(extension.size() + 1);
        }
    }
    return shortened;
}

} // namespace orvel

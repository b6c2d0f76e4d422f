#pragma once

#include "NotchKit/NotchActivity.h"
#include "OrvelBase/Date.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QFileSystemWatcher;

namespace orvel {

// The suffixes (after a full stop) under which browsers keep a download that is still arriving.
inline const std::array<QString, 4> downloadInProgressExtensions{
    QStringLiteral("download"), QStringLiteral("crdownload"), QStringLiteral("part"),
    QStringLiteral("partial")};

// Whether an entry name is a download still arriving: it ends in a full stop and one of the
// suffixes above, compared exactly (case matters).
[[nodiscard]] bool downloadIsInProgress(const QString& name);

// Watches the user's download folder and turns its new entries into notch activities: an entry
// still arriving shows as a download in progress, any other as a finished download; a partial
// entry that goes away (renamed to its final name, or removed) is reported by its activity id so
// that its activity can be withdrawn. The folder is only read, never written. It is not a notch
// module and has no view. Interface thread only.
class DownloadsWatcher final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Date()>;

    // The desktop's download folder; none when the desktop names none.
    [[nodiscard]] static std::optional<QString> defaultDirectory();

    // `directory` none: "Downloads" in the home folder. `now` stamps the activities' starts.
    // Nothing is opened or read yet.
    DownloadsWatcher(std::optional<QString> directory, Clock now, QObject* parent = nullptr);
    ~DownloadsWatcher() override;

    // Remembers what the folder holds now (those entries are never announced) and watches it;
    // a watch already running is ended first. When the folder cannot be listed now, the first
    // listing that succeeds takes that place. A folder that cannot be watched is logged once and
    // left alone until the next start; one that is removed while watched is watched again when
    // it is made again.
    void start();
    void stop();
    [[nodiscard]] bool isWatching() const;

    std::function<void(const NotchActivity&)> onActivity;
    std::function<void(const QString& activityID)> onFinished;

    [[nodiscard]] const QString& directory() const { return m_directory; }
    // The entry names as of the last start or scan.
    [[nodiscard]] const QSet<QString>& known() const { return m_known; }

    // Compares the folder with what is known and reports the difference; the watch runs it on
    // every change of the folder's entries. A folder that cannot be listed is skipped: the
    // known entries are kept, so running downloads are neither reported finished nor announced
    // again when the folder can be read once more.
    void scan();

private:
    // The entries of the folder, one level, hidden ones included; none when it cannot be listed.
    [[nodiscard]] std::optional<QSet<QString>> currentNames() const;
    [[nodiscard]] NotchActivity activity(const QString& name) const;
    // Watches the folder again once it is back after a removal, and scans it.
    void followFolder();
    [[nodiscard]] static QString displayName(const QString& name);

    QString m_directory;
    Clock m_now;
    QSet<QString> m_known;
    // `m_known` comes from a listing (false while no listing has succeeded since start).
    bool m_hasBaseline = false;
    QFileSystemWatcher* m_watcher = nullptr;
};

} // namespace orvel

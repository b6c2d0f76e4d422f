#pragma once

#include "OrvelBase/RateControl.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace orvel {

// Watches the calendars folder, its calendar sub-folders and linked calendar files through
// inotify, and calls the handler once per burst of changes (a synchroniser rewriting many items,
// or one program's temporary-file-and-rename). A folder watch also sees writes to the files in
// it, so one watch per folder serves any number of items. Lives on the thread that created it,
// which must run an event loop.
class CalendarFolderWatcher final : public QObject {
public:
    CalendarFolderWatcher(Scheduler& scheduler, TimeInterval coalescing,
                          std::function<void()> onChange);
    ~CalendarFolderWatcher() override;

    // Replaces the watched set. Paths that do not exist are skipped.
    void setWatched(const QStringList& folders, const QStringList& files);
    [[nodiscard]] bool isActive() const { return m_fd >= 0; }

private:
    void readEvents();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<QString, int> m_watches;
    Debouncer m_debouncer;
};

} // namespace orvel

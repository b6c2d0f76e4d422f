/*
 * Turns inotify events on a set of folders and files into one debounced callback. setWatched()
 * brings the kernel's watches in line with the wanted paths, the socket notifier calls
 * readEvents() when the descriptor becomes readable, and that empties the queue and asks the
 * debouncer for a call. The content of the events is not looked at, so the handler learns just
 * that something changed. When inotify cannot be opened, m_fd stays negative and setWatched() does
 * nothing.
 */
#include "Platform/EventStore/CalendarFolderWatcher.h"

#include <QFile>
#include <QSocketNotifier>

#include <array>

#include <sys/inotify.h>
#include <unistd.h>

namespace orvel {

namespace {
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                        IN_MOVE_SELF;
constexpr std::uint32_t kFileEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
} // namespace

CalendarFolderWatcher::CalendarFolderWatcher(Scheduler& scheduler, TimeInterval coalescing,
                                             std::function<void()> onChange)
    : m_debouncer(scheduler, coalescing, std::move(onChange)) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this,
                &CalendarFolderWatcher::readEvents);
    }
}

CalendarFolderWatcher::~CalendarFolderWatcher() {
    // The notifier goes before the descriptor is closed, since it must not keep polling a number
    // the system may hand out again.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void CalendarFolderWatcher::setWatched(const QStringList& folders, const QStringList& files) {
    if (m_fd < 0) {
        return;
    }
    QHash<QString, std::uint32_t> wanted;
    for (const QString& folder : folders) {
        wanted.insert(folder, kFolderEvents);
    }
    for (const QString& file : files) {
        // A path given in both lists ends up with the file mask, because this later insert
        // replaces the earlier value.
        wanted.insert(file, kFileEvents);
    }
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        ::inotify_rm_watch(m_fd, it.value());
        it = m_watches.erase(it);
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        // Adding again is cheap and renews a watch whose target was replaced.
        const int watch =
            ::inotify_add_watch(m_fd, QFile::encodeName(it.key()).constData(), it.value());
        if (watch >= 0) {
            m_watches.insert(it.key(), watch);
        } else {
            m_watches.remove(it.key());
        }
    }
}

void CalendarFolderWatcher::readEvents() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        // The descriptor is non-blocking, so an empty queue ends the loop with -1 instead of
        // stalling the thread.
        if (length <= 0) {
            break;
        }
        changed = true;
    }
    if (changed) {
        m_debouncer.request();
    }
}

} // namespace orvel

#pragma once

#include "NotchModules/Shelf/ShelfDesktop.h"

#include <QHash>
#include <QSet>
#include <QThread>

#include <mutex>

namespace orvel {

// Files and links kept in memory, for tests. It records every thread that asked it something,
// so a test can tell that the interface thread never did. Safe from any thread.
class InProcessShelfDesktop final : public ShelfDesktop {
public:
    // A file at `path` (absolute and clean).
    void addFile(const QString& path);
    void removeFile(const QString& path);
    // A symbolic link at `path` that leads to `target` (both absolute and clean); links are
    // followed once, as far as the link itself.
    void addLink(const QString& path, const QString& target);

    // The path cleaned and, when a link sits at it, the link's target.
    [[nodiscard]] QString canonicalPath(const QString& path) override;
    [[nodiscard]] bool exists(const QString& path) override;

    // The threads that called canonicalPath or exists, and how many calls they made.
    [[nodiscard]] QSet<Qt::HANDLE> callingThreads() const;
    [[nodiscard]] int calls() const;

private:
    void noteCall();

    mutable std::mutex m_mutex;
    QSet<QString> m_files;
    QHash<QString, QString> m_links;
    QSet<Qt::HANDLE> m_threads;
    int m_calls = 0;
};

} // namespace orvel

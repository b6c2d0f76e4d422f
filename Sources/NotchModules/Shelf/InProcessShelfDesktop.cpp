/*
 * Answers path questions from a set of files and a map of links in memory, with one mutex guarding
 * them and the record of calls. exists() asks canonicalPath() first, so it follows a link and is
 * counted through that one call.
 */
#include "NotchModules/Shelf/InProcessShelfDesktop.h"

#include <QDir>

namespace orvel {

void InProcessShelfDesktop::addFile(const QString& path) {
    const std::lock_guard lock(m_mutex);
    m_files.insert(path);
}

void InProcessShelfDesktop::removeFile(const QString& path) {
    const std::lock_guard lock(m_mutex);
    m_files.remove(path);
}

void InProcessShelfDesktop::addLink(const QString& path, const QString& target) {
    const std::lock_guard lock(m_mutex);
    m_links.insert(path, target);
}

QString InProcessShelfDesktop::canonicalPath(const QString& path) {
    // Comes before the lock below, because noteCall() takes the same mutex and a std::mutex must
    // not be locked twice by one thread.
    noteCall();
    const QString clean = QDir::cleanPath(path);
    const std::lock_guard lock(m_mutex);
    return m_links.value(clean, clean);
}

bool InProcessShelfDesktop::exists(const QString& path) {
    const QString resolved = canonicalPath(path);
    const std::lock_guard lock(m_mutex);
    return m_files.contains(resolved);
}

QSet<Qt::HANDLE> InProcessShelfDesktop::callingThreads() const {
    const std::lock_guard lock(m_mutex);
    return m_threads;
}

int InProcessShelfDesktop::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

void InProcessShelfDesktop::noteCall() {
    const std::lock_guard lock(m_mutex);
    m_threads.insert(QThread::currentThreadId());
    ++m_calls;
}

} // namespace orvel

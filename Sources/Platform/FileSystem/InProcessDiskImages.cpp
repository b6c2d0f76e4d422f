/*
 * Keeps attached mount points in a list in memory, from which detaching removes them unless it was
 * told to fail; one mutex guards both lists and the failure switch.
 */
#include "Platform/FileSystem/InProcessDiskImages.h"

namespace orvel {

void InProcessDiskImages::attach(const QString& mountPoint) {
    std::lock_guard lock(m_mutex);
    m_attached.append(mountPoint);
}

void InProcessDiskImages::setDetachFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_fails = fails;
}

QStringList InProcessDiskImages::attached() const {
    std::lock_guard lock(m_mutex);
    return m_attached;
}

QStringList InProcessDiskImages::detachCalls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool InProcessDiskImages::detach(const QString& mountPoint) {
    std::lock_guard lock(m_mutex);
    // Recorded before the outcome is known, so refused detachments also appear in detachCalls.
    m_calls.append(mountPoint);
    if (m_fails || !m_attached.contains(mountPoint)) {
        return false;
    }
    m_attached.removeAll(mountPoint);
    return true;
}

} // namespace orvel

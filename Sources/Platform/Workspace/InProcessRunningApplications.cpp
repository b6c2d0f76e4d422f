/*
 * Simulates running applications in memory: launch adds a process under the next id, and terminate
 * removes it and calls the watches on its application. Identifiers pass through
 * bareDesktopIdentifier on the way in, so they compare in one form. The running processes and
 * names are read and changed under m_runningMutex. The watches are not, so making, ending and
 * triggering them belongs on one thread.
 */
#include "Platform/Workspace/InProcessRunningApplications.h"

#include <algorithm>

namespace orvel {

struct InProcessRunningApplications::Watchers {
    struct Entry {
        QString bundleIdentifier;
        std::function<void(const RunningApplication&)> onTerminated;
    };
    // Keys grow with each watch, so callbacks run in the order the watches were made.
    std::map<int, Entry> entries;
    int nextKey = 0;
};

class InProcessRunningApplications::Watch final : public TerminationWatch {
public:
    Watch(std::weak_ptr<Watchers> watchers, int key)
        : m_watchers(std::move(watchers))
        , m_key(key) {}
    // A watch may outlive the applications object; then the lock gives nothing and there is no
    // entry to erase.
    ~Watch() override {
        if (auto watchers = m_watchers.lock()) {
            watchers->entries.erase(m_key);
        }
    }

private:
    std::weak_ptr<Watchers> m_watchers;
    int m_key;
};

InProcessRunningApplications::InProcessRunningApplications()
    : m_watchers(std::make_shared<Watchers>()) {}

InProcessRunningApplications::~InProcessRunningApplications() = default;

QList<RunningApplication> InProcessRunningApplications::applications(const QString& identifier) {
    const QString bare = bareDesktopIdentifier(identifier);
    QList<RunningApplication> found;
    const std::lock_guard lock(m_runningMutex);
    for (const auto& [processID, application] : m_running) {
        if (application.bundleIdentifier == bare) {
            found.append(application);
        }
    }
    return found;
}

std::unique_ptr<TerminationWatch> InProcessRunningApplications::watchTerminations(
    const QString& bundleIdentifier, std::function<void(const RunningApplication&)> onTerminated) {
    const int key = m_watchers->nextKey++;
    m_watchers->entries.emplace(
        key, Watchers::Entry{bareDesktopIdentifier(bundleIdentifier), std::move(onTerminated)});
    return std::make_unique<Watch>(m_watchers, key);
}

QList<RunningDesktopApplication> InProcessRunningApplications::desktopApplications() {
    const std::lock_guard lock(m_runningMutex);
    QList<RunningDesktopApplication> found;
    for (const auto& [processID, application] : m_running) {
        const auto name = m_names.find(application.bundleIdentifier);
        // An application launched without a name is left out, and several processes of one
        // application give one item.
        if (name == m_names.end() ||
            std::any_of(found.cbegin(), found.cend(), [&](const RunningDesktopApplication& known) {
                return known.bundle == application.bundleIdentifier;
            })) {
            continue;
        }
        found.append({name->second, application.bundleIdentifier});
    }
    return found;
}

qint64 InProcessRunningApplications::launch(const QString& bundleIdentifier, const QString& name) {
    const qint64 processID = m_nextProcessID++;
    const std::lock_guard lock(m_runningMutex);
    // An empty name keeps an earlier one, and names outlast terminate, so a relaunch without a
    // name is still listed.
    if (!name.isEmpty()) {
        m_names[bareDesktopIdentifier(bundleIdentifier)] = name;
    }
    m_running.emplace(processID,
                      RunningApplication{processID, bareDesktopIdentifier(bundleIdentifier)});
    return processID;
}

void InProcessRunningApplications::terminate(qint64 processID) {
    RunningApplication application;
    {
        // Released before the callbacks run, so that one may call launch or applications, which
        // take the same lock.
        const std::lock_guard lock(m_runningMutex);
        const auto found = m_running.find(processID);
        if (found == m_running.end()) {
            return;
        }
        application = found->second;
        m_running.erase(found);
    }
    // A watcher may end its own watch or others while it is called.
    std::vector<int> keys;
    for (const auto& [key, entry] : m_watchers->entries) {
        if (entry.bundleIdentifier == application.bundleIdentifier) {
            keys.push_back(key);
        }
    }
    // Keeps the entries alive should a callback destroy this object.
    const std::shared_ptr<Watchers> watchers = m_watchers;
    for (const int key : keys) {
        const auto entry = watchers->entries.find(key);
        if (entry != watchers->entries.end()) {
            // Copied, since erasing its entry would destroy the function while it runs.
            const auto callback = entry->second.onTerminated;
            callback(application);
        }
    }
}

int InProcessRunningApplications::watchCount() const {
    return int(m_watchers->entries.size());
}

} // namespace orvel

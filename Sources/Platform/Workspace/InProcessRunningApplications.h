#pragma once

#include "Platform/Workspace/RunningApplications.h"

#include <map>
#include <mutex>

namespace orvel {

// Running applications kept in memory, for tests: launch and terminate them by hand.
class InProcessRunningApplications final : public RunningApplications {
public:
    InProcessRunningApplications();
    ~InProcessRunningApplications() override;

    QList<RunningApplication> applications(const QString& bundleIdentifier) override;
    std::unique_ptr<TerminationWatch>
    watchTerminations(const QString& bundleIdentifier,
                      std::function<void(const RunningApplication&)> onTerminated) override;

    // Starts an instance and answers its process id.
    qint64 launch(const QString& bundleIdentifier);
    // Ends the instance; its watchers hear of it. An unknown process id is ignored.
    void terminate(qint64 processID);
    // Watches alive now.
    [[nodiscard]] int watchCount() const;

private:
    struct Watchers;
    class Watch;

    // Read by `applications` from any thread.
    mutable std::mutex m_runningMutex;
    std::map<qint64, RunningApplication> m_running;
    std::shared_ptr<Watchers> m_watchers;
    qint64 m_nextProcessID = 1000;
};

} // namespace orvel

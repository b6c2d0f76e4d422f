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

    // The launched applications that were given a name, once each, in the order of their first
    // running instance.
    QList<RunningDesktopApplication> desktopApplications() override;

    // Starts an instance and answers its process id. `name` is the name of the application's
    // desktop entry; without one the application has no entry shown in menus.
    qint64 launch(const QString& bundleIdentifier, const QString& name = {});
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
    // The entry names of the applications launched with one.
    std::map<QString, QString> m_names;
    std::shared_ptr<Watchers> m_watchers;
    qint64 m_nextProcessID = 1000;
};

} // namespace orvel

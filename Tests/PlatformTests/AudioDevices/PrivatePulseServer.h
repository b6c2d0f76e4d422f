#pragma once

#include "TestSupport/TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace orvel::testsupport {

// A PulseAudio server of the test's own, started as a child process with its runtime and state
// folders and its socket in a temporary folder: two null sinks ("speakers", the default, and
// "headset"), a null source ("microphone", the default input), anonymous access, no autospawn,
// no idle exit. While it lives, PULSE_SERVER points this process and the tools it starts at
// it, and HOME at a temporary folder, so nothing reaches the user's own sound server.
// PulseAudio warns about, but accepts, running as root outside system mode, so the same flags
// serve root (CI) and a normal user.
class PrivatePulseServer final {
public:
    PrivatePulseServer();
    // Ends the server by its process id.
    ~PrivatePulseServer();
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // Why the server could not be started; empty once it answers.
    [[nodiscard]] const QString& failure() const { return m_failure; }
    [[nodiscard]] QString socketPath() const;

    // Runs pactl against the server; false (with the reason in the test log) when it fails.
    bool pactl(const QStringList& arguments);
    // Starts `pacat --record` from `device`, its samples thrown away. The process id, or
    // nullopt when the tool does not start.
    std::optional<qint64> startRecording(const QString& device);
    // Ends the server now: no server answers afterwards.
    void stop();

private:
    QTemporaryDir m_folder;
    TemporaryHome m_home;
    EnvironmentGuard m_server;
    QProcess m_process;
    QString m_failure;
    std::vector<std::unique_ptr<QProcess>> m_recorders;
};

} // namespace orvel::testsupport

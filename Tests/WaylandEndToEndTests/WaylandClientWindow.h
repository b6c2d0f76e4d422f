#pragma once

#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <utility>

namespace orvel::testsupport {

// Another application's window, a Wayland client of the session's compositor (KWin or GNOME
// Shell), started with the session's variables and ended with SIGTERM, then SIGKILL.
class WaylandClientWindow final {
public:
    WaylandClientWindow(const QList<std::pair<QString, QString>>& sessionEnvironment,
                        const QString& title) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : sessionEnvironment) {
            environment.insert(name, value);
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(environment);
        endWithThisProcess(m_process);
        m_process.start(QStringLiteral(ORVEL_TEST_WINDOW_PATH),
                        {title, QStringLiteral("700"), QStringLiteral("500")});
        m_shown = waitUntil(
                      [&] {
                          return m_process.state() == QProcess::NotRunning ||
                                 m_process.readAllStandardOutput().contains("shown");
                      },
                      30'000) &&
                  m_process.state() == QProcess::Running;
    }
    ~WaylandClientWindow() { endGently(m_process); }
    WaylandClientWindow(const WaylandClientWindow&) = delete;
    WaylandClientWindow& operator=(const WaylandClientWindow&) = delete;

    [[nodiscard]] bool isShown() const { return m_shown; }

private:
    QProcess m_process;
    bool m_shown = false;
};

} // namespace orvel::testsupport

#pragma once

#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <utility>

namespace orvel::testsupport {

// Another application's window, a Wayland client of the session's compositor (KWin or GNOME
// Shell), or with `Kind::x11` an X11 client of its XWayland, 700 × 500 or maximised; started with
// the session's variables and ended with SIGTERM, then SIGKILL. It counts the presses of a mouse
// button that reach it.
class WaylandClientWindow final {
public:
    enum class Kind { wayland, x11 };
    enum class Size { normal, maximized };

    WaylandClientWindow(const QList<std::pair<QString, QString>>& sessionEnvironment,
                        const QString& title, Kind kind = Kind::wayland, Size size = Size::normal) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : sessionEnvironment) {
            environment.insert(name, value);
        }
        if (kind == Kind::wayland) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
            environment.remove(QStringLiteral("DISPLAY"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        m_process.setProcessEnvironment(environment);
        endWithThisProcess(m_process);
        QStringList arguments = {title, QStringLiteral("700"), QStringLiteral("500")};
        if (size == Size::maximized) {
            arguments.append(QStringLiteral("maximized"));
        }
        m_process.start(QStringLiteral(ORVEL_TEST_WINDOW_PATH), arguments);
        m_shown =
            waitUntil(
                [&] {
                    readOutput();
                    return m_process.state() == QProcess::NotRunning || m_output.contains("shown");
                },
                30'000) &&
            m_process.state() == QProcess::Running;
    }
    ~WaylandClientWindow() { endGently(m_process); }
    WaylandClientWindow(const WaylandClientWindow&) = delete;
    WaylandClientWindow& operator=(const WaylandClientWindow&) = delete;

    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }
    // The presses that have reached the window so far.
    [[nodiscard]] int presses() {
        readOutput();
        return int(m_output.count("pressed "));
    }

private:
    void readOutput() { m_output += m_process.readAllStandardOutput(); }

    QProcess m_process;
    QByteArray m_output;
    bool m_shown = false;
};

} // namespace orvel::testsupport

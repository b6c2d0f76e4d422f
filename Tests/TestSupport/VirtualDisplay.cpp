#include "TestSupport/VirtualDisplay.h"

#include "TestSupport/PeerProcess.h"

#include <QDeadlineTimer>

namespace orvel::testsupport {

VirtualDisplay::VirtualDisplay()
    : VirtualDisplay(QStringList{}) {}

VirtualDisplay::VirtualDisplay(const QStringList& serverArguments) {
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // SIGTERM, so that the server removes its lock file and socket as it goes.
    endWithThisProcess(m_server, SIGTERM);
    // -displayfd picks a free display number and writes it to the given descriptor.
    // -noreset: otherwise the server resets whenever its last client leaves, and a connection
    // that arrives during the reset (a test looking at the windows just after the application
    // ended) is accepted and then never answered, so the test waits on it for ever.
    m_server.start(QStringLiteral("Xvfb"),
                   QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")} +
                       serverArguments);
    if (!m_server.waitForStarted(startBoundMilliseconds)) {
        m_failure = QStringLiteral("Xvfb did not start");
        return;
    }
    // Waits for the server to name its display or to end. A start costs Xvfb about a second of
    // processor time (its keymap is compiled by a program of its own), so on a loaded machine
    // with several suites starting servers at once it takes tens of seconds; the bound only
    // turns a server that hangs into a failure.
    QDeadlineTimer deadline(startBoundMilliseconds);
    while (!m_server.canReadLine() && m_server.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        m_server.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    const QByteArray number = m_server.readLine().trimmed();
    if (!number.isEmpty()) {
        m_name = ":" + number;
    } else if (m_server.state() == QProcess::Running) {
        m_failure = QStringLiteral("Xvfb gave no display number in %1 s")
                        .arg(startBoundMilliseconds / 1000);
    } else {
        m_failure = QStringLiteral("Xvfb ended before it gave a display number (exit code %1)")
                        .arg(m_server.exitCode());
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(startBoundMilliseconds);
    }
}

} // namespace orvel::testsupport

#include "TestSupport/VirtualDisplay.h"

#include "TestSupport/PeerProcess.h"

#include <QDeadlineTimer>

namespace orvel::testsupport {

namespace {
constexpr int startBoundMilliseconds = 10000;
}

VirtualDisplay::VirtualDisplay()
    : VirtualDisplay(QStringList{}) {}

VirtualDisplay::VirtualDisplay(const QStringList& serverArguments) {
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // SIGTERM, so that the server removes its lock file and socket as it goes.
    endWithThisProcess(m_server, SIGTERM);
    // -displayfd picks a free display number and writes it to the given descriptor.
    m_server.start(QStringLiteral("Xvfb"),
                   QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")} +
                       serverArguments);
    if (!m_server.waitForStarted(startBoundMilliseconds)) {
        return;
    }
    QDeadlineTimer deadline(startBoundMilliseconds);
    while (!m_server.canReadLine() && m_server.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        m_server.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    const QByteArray number = m_server.readLine().trimmed();
    if (!number.isEmpty()) {
        m_name = ":" + number;
    }
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(startBoundMilliseconds);
    }
}

} // namespace orvel::testsupport

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvel::testsupport {

// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), so tests
// running in parallel never share one. The fixture owns the server and kills it, by its process
// id, when destroyed; the server also ends with the test process (PeerProcess.h).
class VirtualDisplay final {
public:
    VirtualDisplay();
    // With further arguments for the server (e.g. "-xkbdir <folder>" for a keyboard of its own).
    explicit VirtualDisplay(const QStringList& serverArguments);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // How long the server may take to name its display before the display counts as not running.
    static constexpr int startBoundMilliseconds = 120000;

    [[nodiscard]] bool isRunning() const { return !m_name.isEmpty(); }
    // ":<number>", for xcb_connect or DISPLAY.
    [[nodiscard]] const QByteArray& name() const { return m_name; }
    // Why the server is not running: it did not start, ended, or gave no number in time.
    [[nodiscard]] const QString& failure() const { return m_failure; }

private:
    QProcess m_server;
    QByteArray m_name;
    QString m_failure;
};

} // namespace orvel::testsupport

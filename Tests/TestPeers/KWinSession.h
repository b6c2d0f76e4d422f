#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <utility>

namespace orvel::testsupport {

// A KDE Plasma Wayland session's compositor, headless, for tests of the whole application in a
// Wayland session: KWin on a virtual output of `screen` with its own rootless XWayland, on the
// session bus at `busAddress` (where it serves its scripting, screenshot and screen-saver
// interfaces) and with a runtime folder of its own. The installed program carries a file
// capability that a container may refuse to grant, so a copy without it runs. The fixture owns
// KWin (and through it XWayland) and kills it by its process id when destroyed; it also ends with
// the test process (PeerProcess.h).
class KWinSession final {
public:
    KWinSession(const QString& busAddress, QSize screen);
    ~KWinSession();
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;

    // Whether KWin is on the bus and its XWayland takes connections.
    [[nodiscard]] bool isRunning() const { return m_ready; }
    // Why it did not come up.
    [[nodiscard]] const QString& failure() const { return m_failure; }
    // XWayland's ":<n>".
    [[nodiscard]] const QByteArray& display() const { return m_display; }
    // What an application of this session finds in its environment: the Wayland socket, the
    // runtime folder, the X display and the desktop's name.
    [[nodiscard]] QList<std::pair<QString, QString>> environment() const;

    // What the output shows now, Wayland and X11 windows alike, as KWin composes it; null when
    // KWin did not answer.
    [[nodiscard]] QImage screenshot() const;

private:
    QString m_busAddress;
    QTemporaryDir m_folder;
    QProcess m_compositor;
    QByteArray m_display;
    bool m_ready = false;
    QString m_failure;
};

} // namespace orvel::testsupport

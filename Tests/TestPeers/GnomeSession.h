#pragma once

#include "TestSupport/PrivateBus.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <utility>

namespace orvel::testsupport {

// A GNOME Wayland session for tests of the whole application in one: GNOME Shell 43, headless,
// on a virtual monitor of `screen`, with its XWayland, and GNOME's session manager (running a
// session with no components of its own), both on the session bus at `busAddress`, with a
// stand-in system bus and a runtime folder of their own. The shell's settings are its defaults
// (kept in memory).
//
// XWayland takes the first free display number and cannot be told one, and an X server listens
// on an abstract socket as well as in /tmp/.X11-unix: the shell runs in a private mount and
// network namespace with a fresh /tmp/.X11-unix, so that sessions of tests running side by side
// (and the tests' Xvfb servers) never meet. Its X display is reachable only from inside those
// namespaces: X11 clients start through `launcher()`. Wayland clients and the buses (socket
// files) are reachable from anywhere.
//
// The shell starts its helper programs (the input method's daemon among them, when XWayland
// comes up) through a fork that runs some of its script before the program starts. Now and then,
// on a loaded machine, the fork inherits a lock another of the shell's threads held, hangs on it
// for ever, and the shell waits for it, its whole interface with it. The fixture ends such a fork
// (`releaseHungForks`): the shell then goes on as when the program could not start.
//
// The shell starts in the overview; the fixture leaves it as a user does, with Escape, and waits
// for the banners of the start (run as root, the shell warns of a privileged session) to go. It
// owns the shell and the session manager, kills them by their process id when destroyed, and they
// also end with the test process (PeerProcess.h).
class GnomeSession final {
public:
    GnomeSession(const QString& busAddress, QSize screen);
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    // Whether the shell is up, out of the overview, and its XWayland takes connections.
    [[nodiscard]] bool isRunning() const { return m_ready; }
    // Why it did not come up.
    [[nodiscard]] const QString& failure() const { return m_failure; }
    // True when the failure is this machine's refusal of private namespaces (a container
    // without the rights to make them), not the session's: the test has nothing to run on.
    [[nodiscard]] bool namespacesRefused() const { return m_namespacesRefused; }
    // XWayland's ":<n>" inside the session's namespaces.
    [[nodiscard]] const QByteArray& display() const { return m_display; }
    // What an application of this session finds in its environment: the Wayland socket, the
    // runtime folder, the X display and its authority file, the session type and the desktop.
    [[nodiscard]] QList<std::pair<QString, QString>> environment() const;
    // The program and its first arguments that start a program (following them) inside the
    // session's namespaces, where its X display is.
    [[nodiscard]] QStringList launcher() const;

    // What the monitor shows now, Wayland and X11 windows alike, as the shell composes it; null
    // when the shell did not answer.
    [[nodiscard]] QImage screenshot() const;
    // Whether the shell shows its overview.
    [[nodiscard]] bool overviewShown() const;

    // Real input, through the session's remote desktop interface as a remote user's.
    // One press and release of the key with the X keysym `keysym`.
    bool pressKey(quint32 keysym);
    // The pointer to `at` (in the monitor's pixels).
    bool movePointer(QPoint at);
    // A click of the left button at `at`.
    bool click(QPoint at);

private:
    bool startSessionManager();
    bool startShell(QSize screen);
    // Ends the shell and whatever it started.
    void endShell();
    // Ends a child of the shell that has been a copy of the shell for a while: a fork that hung
    // before running its program.
    void releaseHungForks();
    bool openRemoteDesktop();
    bool leaveOverview();
    void waitForBannersToGo();
    [[nodiscard]] bool remoteInput(const QString& method, const QVariantList& arguments) const;
    [[nodiscard]] QString log(const QString& name) const;

    QString m_busAddress;
    QSize m_screen;
    QTemporaryDir m_folder;
    // Stands in for the system bus, which the shell will not start without.
    std::unique_ptr<PrivateBus> m_systemBus;
    QProcess m_sessionManager;
    QProcess m_shell;
    // The fixture's own connection: it owns the name the shell lets take screenshots, and holds
    // the remote desktop session, which lasts as long as the connection that made it.
    QString m_connectionName;
    QDBusConnection m_connection;
    QString m_remoteDesktop;
    QPoint m_pointer;
    QByteArray m_display;
    QString m_authority;
    // The shell's forks not yet running their program, and since when each was seen so.
    QHash<qint64, QElapsedTimer> m_forks;
    QTimer m_forkWatch;
    bool m_ready = false;
    bool m_namespacesRefused = false;
    QString m_failure;
};

} // namespace orvel::testsupport

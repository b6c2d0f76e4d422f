#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <utility>

namespace orvel::testsupport {

class VirtualDisplay;

// A KDE Plasma Wayland session's compositor, headless, for tests of the whole application in a
// Wayland session: KWin on a virtual output of `screen` with its own rootless XWayland, on the
// session bus at `busAddress` (where it serves its scripting, screenshot and screen-saver
// interfaces) and with a runtime folder of its own. The installed program carries a file
// capability that a container may refuse to grant, so a copy without it runs. The fixture owns
// KWin (and through it XWayland) and kills it by its process id when destroyed; it also ends with
// the test process (PeerProcess.h).
class KWinSession final {
public:
    // Where KWin's input comes from: none (a virtual output), or a keyboard and pointer of its
    // own, as KWin nested in an X server of the fixture's own (Xvfb) takes them from that server:
    // pressKeys() types there, and KWin handles the keys as a seat's (its global shortcuts
    // first, then the window in front).
    enum class Input { none, seat };

    KWinSession(const QString& busAddress, QSize screen, Input input = Input::none);
    ~KWinSession();
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;

    // Whether KWin is on the bus and its XWayland takes connections.
    [[nodiscard]] bool isRunning() const { return m_ready; }
    // Why it did not come up.
    [[nodiscard]] const QString& failure() const { return m_failure; }
    // What KWin wrote to its standard output and error (for a failing test to keep); the
    // `print` of its scripts is there too.
    [[nodiscard]] QString logPath() const { return m_folder.filePath(QStringLiteral("kwin.log")); }
    // XWayland's ":<n>".
    [[nodiscard]] const QByteArray& display() const { return m_display; }
    // What an application of this session finds in its environment: the Wayland socket, the
    // runtime folder, the X display and the desktop's name.
    [[nodiscard]] QList<std::pair<QString, QString>> environment() const;

    // What the output shows now, Wayland and X11 windows alike, as KWin composes it; null when
    // KWin did not answer.
    [[nodiscard]] QImage screenshot() const;

    // Presses the keys of `keySyms` in order and releases them in reverse, on the seat's
    // keyboard (Input::seat), e.g. {Shift_L, Super_L, 'n'}; false without a seat or when a key
    // is not on its keyboard.
    bool pressKeys(const QList<std::uint32_t>& keySyms) const;
    // The seat's pointer to `at` (a point of KWin's output, which covers the seat's screen from
    // its top left corner), and a click of its first button there; false without a seat.
    bool movePointer(QPoint at) const;
    bool click(QPoint at) const;

private:
    bool pointerInput(QPoint at, bool click) const;

    QString m_busAddress;
    // The X server KWin is nested in, with Input::seat.
    std::unique_ptr<VirtualDisplay> m_seat;
    QTemporaryDir m_folder;
    QProcess m_compositor;
    QByteArray m_display;
    bool m_ready = false;
    QString m_failure;
};

} // namespace orvel::testsupport

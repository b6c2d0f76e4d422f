#pragma once

#include "TestSupport/PeerProcess.h"
#include "TestSupport/TestSupport.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <utility>

namespace orvel::testsupport {

// Pixels of the test window's grey (0x80 ± a little) inside `area`, in hundredths of it: where a
// picture holds the Wayland client window, which XWayland's screen never shows.
inline int greyShare(const QImage& image, const QRect& area) {
    int grey = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            const QRgb pixel = image.pixel(x, y);
            grey += (std::abs(qRed(pixel) - 0x80) < 8 && std::abs(qGreen(pixel) - 0x80) < 8 &&
                     std::abs(qBlue(pixel) - 0x80) < 8)
                        ? 1
                        : 0;
            ++all;
        }
    }
    return all == 0 ? 0 : grey * 100 / all;
}

// Another application's window, a Wayland client of the session's compositor (KWin or GNOME
// Shell), or with `Kind::x11` an X11 client of its XWayland, 700 × 500 or maximised; started with
// the session's variables and ended with SIGTERM, then SIGKILL. It counts the presses of a mouse
// button that reach it.
class WaylandClientWindow final {
public:
    enum class Kind { wayland, x11 };
    // `maximizedWithoutFrame`: maximised with no title bar of the compositor's, its own area
    // reaching the screen's top edge.
    enum class Size { normal, maximized, maximizedWithoutFrame };

    // `launcher` starts the program where the session's X display is (GnomeSession::launcher);
    // none: it starts as it is.
    WaylandClientWindow(const QList<std::pair<QString, QString>>& sessionEnvironment,
                        const QString& title, Kind kind = Kind::wayland, Size size = Size::normal,
                        const QStringList& launcher = {}) {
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
        } else if (size == Size::maximizedWithoutFrame) {
            arguments.append(QStringLiteral("maximized-frameless"));
        }
        if (launcher.isEmpty()) {
            m_process.start(QStringLiteral(ORVEL_TEST_WINDOW_PATH), arguments);
        } else {
            m_process.start(launcher.first(),
                            launcher.mid(1) + QStringList{QStringLiteral(ORVEL_TEST_WINDOW_PATH)} +
                                arguments);
        }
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
    // Whether it is (or has been) the active window, as the compositor told it.
    [[nodiscard]] bool hasBeenActive() {
        readOutput();
        return m_output.contains("active");
    }
    // Whether it has copied the text ORVEL_TEST_WINDOW_COPY gave it.
    [[nodiscard]] bool hasCopied() {
        readOutput();
        return m_output.contains("copied");
    }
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

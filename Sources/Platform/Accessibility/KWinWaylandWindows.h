#pragma once

#include "Platform/Accessibility/WaylandWindows.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <memory>

namespace orvel {

// Placing the window in front through KWin's scripting interface on the session bus: each request
// loads a short script (org.kde.kwin.Scripting.loadScript) that moves KWin's active window to its
// screen's target and calls back with the frame it then has; the script is unloaded once it has
// answered, or after a time without an answer (then the window counts as not moved). The window
// in front is left alone when it is one of this process's (the notch), a panel or the desktop.
class KWinWaylandWindows final : public WaylandWindows {
public:
    explicit KWinWaylandWindows(QDBusConnection bus, int answerMilliseconds = 3000);
    ~KWinWaylandWindows() override;
    KWinWaylandWindows(const KWinWaylandWindows&) = delete;
    KWinWaylandWindows& operator=(const KWinWaylandWindows&) = delete;

    [[nodiscard]] bool canPlace() const override;
    void placeActiveWindow(const QList<ScreenTarget>& targets, Placed done) override;
    // Through a script likewise, which calls back with KWin's active window's names and process.
    void activeApplication(Told done) override;

    // The script that answers `request` at the object `path` of `service` with ("active"
    // request, present, desktopFileName, resourceClass, resourceName, pid).
    [[nodiscard]] static QString activeApplicationScript(const QString& service,
                                                         const QString& path, int request);

    // The script for one request: JavaScript for KWin's scripting, answering `request` at the
    // object `path` of `service` with ("placed" request, moved, x, y, width, height).
    [[nodiscard]] static QString placementScript(const QList<ScreenTarget>& targets,
                                                 const QString& service, const QString& path,
                                                 int request, qint64 ownProcess);

private:
    class Answers;
    // Loads `script` as the request's plugin and runs it; the one told hears none at once when
    // it could not be written.
    void load(int request, const QString& script, Placed placed, Told told);
    void finish(int request, std::optional<QRect> frame);
    void finishActive(int request, std::optional<Application> application);

    QDBusConnection m_bus;
    int m_answerMilliseconds;
    std::unique_ptr<Answers> m_answers;
    QString m_path;
    int m_nextRequest = 1;
    struct Pending {
        Placed done;
        Told told;
        QString plugin;
        QString file;
    };
    QHash<int, Pending> m_pending;
};

} // namespace orvel

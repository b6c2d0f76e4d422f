#pragma once

#include "Platform/Accessibility/WaylandWindows.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace orvel {

// Placing the window in front through KWin's scripting interface on the session bus: each request
// loads a short script (org.kde.kwin.Scripting.loadScript) that moves KWin's active window to its
// screen's target and calls back with the frame it then has; the script is unloaded once it has
// answered, or after a time without an answer (then the window counts as not moved). The window
// in front is left alone when it is one of this process's (the notch), a panel or the desktop.
//
// Which window was active when: while activations are followed, one script stays loaded that
// tells this process of each window KWin makes active, with KWin's clock reading as it does, of
// the one active as it starts (since before the history), and of each window closed, hidden or
// minimised (KWin 5; KWin 6 tells of closed and hidden ones). A question for a moment is answered
// once KWin has answered a ping sent after it: every activation KWin told before that has arrived
// by then, as one sender's messages arrive in order. A KWin that comes back on the bus (it
// restarted) gets the script again, and the history starts anew.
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
    void followActivations(bool following) override;
    void applicationCopiedAt(std::int64_t when, Told done) override;

    // The script that follows activations, telling the object `path` of `service` of each
    // ("activated" since, present, desktopFileName, resourceClass, resourceName, pid, isX11,
    // window id) and of each window that goes away ("gone" at, window id).
    [[nodiscard]] static QString activationScript(const QString& service, const QString& path);

    // The script that answers `request` at the object `path` of `service` with ("active"
    // request, present, desktopFileName, resourceClass, resourceName, pid, isX11).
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
    // Loads `file` as the script `plugin` and runs it; `failed` runs when KWin refused it.
    void loadAndRun(const QString& file, const QString& plugin, std::function<void()> failed);
    void loadActivationScript();
    void unloadActivationScript();
    void recordActivation(std::int64_t since, std::optional<Application> application,
                          const QString& window);
    void recordGone(std::int64_t at, const QString& window);
    void answerAt(std::int64_t when, Told done);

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

    bool m_following = false;
    QString m_activationPlugin;
    QString m_activationFile;
    ActivationHistory m_activations;
    // Questions waiting for the script's first telling.
    struct Waiting {
        std::int64_t when = 0;
        Told done;
    };
    QList<Waiting> m_waiting;
    QObject* m_watcher = nullptr;
};

} // namespace orvel

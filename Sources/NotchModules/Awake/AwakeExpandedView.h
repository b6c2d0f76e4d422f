#pragma once

#include "AwakeKit/AwakeQuickDuration.h"
#include "AwakeKit/PowerAssertionKind.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/AwakeSession.h"
#include "Platform/Workspace/RunningApplications.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class AwakeController;
class NotchText;

// The large figure of a running session at `now`: the time left for a session with an end,
// "Açık" for one without a start, otherwise the time since the start.
[[nodiscard]] QString awakeFigure(const AwakeController& controller, Date now);
// The held kinds in raw-value order (disk, display, lid, system).
[[nodiscard]] std::vector<PowerAssertionKind> awakeHeldKinds(const AwakeController& controller);

// The keep-awake session as its views show it, read at one moment.
struct AwakeSnapshot {
    bool isActive = false;
    // Off because nothing on this desktop can hold the screen awake (AwakeController).
    bool nothingCanHold = false;
    // `awakeFigure` while a session runs.
    QString figure;
    std::optional<QString> reason;
    // In raw-value order.
    std::vector<PowerAssertionKind> held;
    // The session has an end, so it can be extended.
    bool extends = false;
    // The options every start uses.
    AwakeOptions options = AwakeOptions::defaultValue();

    friend bool operator==(const AwakeSnapshot&, const AwakeSnapshot&) = default;
};

// What the keep-awake views do to the session.
struct AwakeActions {
    // The session as it is now; the views' one-second clock reads it.
    std::function<AwakeSnapshot()> read;
    std::function<Date()> now;
    std::function<void(AwakeQuickDuration)> start;
    std::function<void(Date)> startUntil;
    std::function<void(const QString& bundleIdentifier, const QString& name)> startWhileRunning;
    std::function<void(TimeInterval)> extend;
    std::function<void()> stop;
    std::function<void(bool AwakeOptions::*, bool)> setOption;
    // The running applications a session may be bound to, sorted by name.
    std::function<QList<RunningDesktopApplication>()> runningApplications;
};

// The keep-awake row of the expanded notch: the presets while idle (with the note that nothing
// can hold a session, after a start that stayed off for that); the figure, the reason with
// the held kinds and the "+30dk" and "Bitir" chips while a session runs. It shows the module's
// snapshot in the widgets it keeps and reads a new one once a second while shown.
class AwakeExpandedView final : public QWidget {
    Q_OBJECT

public:
    AwakeExpandedView(const AwakeSnapshot& snapshot, AwakeActions actions,
                      QWidget* parent = nullptr);

    void setSnapshot(const AwakeSnapshot& snapshot);
    // Reads the session anew, as each second does.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply();

    AwakeSnapshot m_snapshot;
    AwakeActions m_actions;
    QTimer m_tick;
    QWidget* m_idle;
    QWidget* m_active;
    NotchText* m_figure;
    NotchText* m_reason;
    NotchText* m_unavailable;
    // One symbol per kind, in raw-value order; the held ones show.
    std::vector<std::pair<PowerAssertionKind, QWidget*>> m_kinds;
    QWidget* m_extend;
};

} // namespace orvel

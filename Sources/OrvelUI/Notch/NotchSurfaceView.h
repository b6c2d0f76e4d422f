#pragma once

// The root content of the notch panel: the notch root view (the black outline and its
// animations) with what goes inside for each presentation: the calm notch, one band (the
// meeting's live or hint band, a module's event, an activity) or the expanded notch with its
// chrome row and tabs. Which band and which countdown is the controller's scene; the surface only
// draws it. Files dropped on the notch go to the file shelf.

#include "MeetingControl/MeetingController.h"
#include "MeetingLinks/LinkDetection.h"
#include "NotchKit/NotchTypes.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/MeetingEvent.h"
#include "OrvelUI/Notch/NotchCoordinator.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class MeetingModel;
class MeetingTabView;
class NotchActivityView;
class NotchBandRow;
class NotchCalmView;
class NotchController;
class NotchHintView;
class NotchLiveView;
class NotchModule;
class NotchModuleRegistry;
class NotchRootView;
class PresenceMonitor;
class TodayTabView;
class ToolsTabView;
struct CountdownState;
struct OverlayReadiness;

class NotchSurfaceView final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        NotchController& controller;
        NotchModuleRegistry& registry;
        // Either may be absent: no meeting band, and "calendar unavailable" in the tabs.
        MeetingModel* model = nullptr;
        PresenceMonitor* presence = nullptr;
        // The in-meeting controls' state and actions; none: nothing to control.
        MeetingController* meetingController = nullptr;
        Calendar calendar;
        QLocale locale;
        std::function<void(const MeetingEvent&)> onRunningLate;
        std::function<void()> openSettings;
        std::function<void()> openCameraSettings;
        // Local files dropped on the notch; false when nothing takes them (the drop is refused).
        std::function<bool(const QList<QUrl>&)> onDropFiles;
        Scheduler& scheduler;
        std::function<Date()> now;
        // Ticks every second while the content shows a time that moves by the second (expanded,
        // live, a countdown under an hour in the hint band or the calm notch), otherwise when
        // the shown text next changes, at least once a minute.
        bool runsClock = true;
    };

    // What the content shows now.
    enum class Shown { none, calm, hint, live, event, activity, expanded };

    explicit NotchSurfaceView(Parts parts, QWidget* parent = nullptr);
    ~NotchSurfaceView() override;

    // The calm notch's countdown: within the calm window of the scene's meeting, else none.
    [[nodiscard]] std::optional<QString> calmCountdown() const;
    [[nodiscard]] Shown shown() const { return m_shown; }
    // The view of the current content (a band, the calm notch, the expanded stack).
    [[nodiscard]] QWidget* shownView() const { return m_view.data(); }
    // The expanded notch's tab content that shows (a tab or a module's pane); null unless
    // expanded. The tabs shown before stay built, out of sight, while the notch stays open.
    [[nodiscard]] QWidget* tabView() const { return m_tabView.data(); }
    // The combination bound to joining the next meeting, named on the meeting tab's join button.
    void setJoinShortcut(std::optional<ShortcutBinding> binding);
    // The expanded notch's band row (over every tab, not over a module's pane); null otherwise
    // (kept, out of sight, while a module's pane shows).
    [[nodiscard]] NotchBandRow* bandRow() const;
    // What the notch shows, one "key:value" a line, for people and tests outside the process:
    // "state:<state>", "tab:<tab>" and "focus:<module id>" while expanded, "size:<w>x<h>",
    // "bandRow:<height>" and one "band:<module id>" per band view that takes room, and one
    // "tool:<module id> · <meta>" per tile of the open Tools tab.
    [[nodiscard]] QStringList describe() const;
    [[nodiscard]] NotchRootView* root() const { return m_root; }
    // The scene's countdown as of the clock now: its meeting read at `now()` of the parts, so
    // texts with seconds move every second while the scene itself moves once a minute.
    [[nodiscard]] CountdownState clockState() const;
    // The view's clock: the construction date, moved by every tick.
    [[nodiscard]] Date now() const { return m_now; }
    // One tick of the one-second clock (also driven by tests).
    void tick();
    // Brings the content up to date with the observed objects (runs on every change).
    void refresh();
    // Takes dropped URLs: local files only. Returns whether the drop was accepted.
    bool handleDrop(const QList<QUrl>& urls);
    // Makes the expanded notch out of sight, a part a turn from the next (its chrome row, its
    // band row, then the tab it would open on), then lays them out at the open notch's size and
    // draws each once off screen, for an opening that is about to come: the opening takes them
    // as they are. The band row tells the controller its height as it is made, so the notch
    // opens at its full height in one move. Nothing while the notch is open or all is done.
    void prepareExpanded();
    // Lets go of parts made ahead that no opening took (the pointer left the notch).
    void dropPreparedExpanded();
    // How many of the three parts made ahead wait for an opening.
    [[nodiscard]] int preparedParts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Key {
        Shown shown = Shown::none;
        QString id;
        friend bool operator==(const Key&, const Key&) = default;
    };
    [[nodiscard]] QWidget* content(const NotchPresentation& presentation);
    // Lets go of the views of what was shown (they are on their way out).
    void forgetViews();
    [[nodiscard]] Key wanted() const;
    [[nodiscard]] QWidget* build(const Key& key, QWidget* parent);
    [[nodiscard]] QWidget* buildEvent(QWidget* parent);
    [[nodiscard]] QWidget* buildExpanded(QWidget* parent);
    // The expanded notch's stack with its chrome row; and its band row, with the stretch below
    // it that the tabs go above.
    [[nodiscard]] QWidget* makeExpandedStack(QWidget* parent);
    NotchBandRow* addBandRow(QWidget* stack);
    // One part of the expanded notch made ahead, and the next turn asked for while one is left.
    void prepareNextPart();
    // Draws part 0, 1 or 2 made ahead (the chrome row, the band row, the tab) off screen once.
    void renderPreparedPart(int part);
    // The expanded notch's tab: a tab's name, or the prefixed id of the module whose pane shows.
    [[nodiscard]] QString wantedTab() const;
    // Brings the wanted tab forward in the open notch: the view kept from before, or one built
    // now; the one that showed goes out of sight.
    void showTab(const QString& key);
    // Lets go of the panes kept for modules the registry no longer holds as they were.
    void dropStalePanes();
    // The tab's view; `fills` tells whether it takes the whole height (the calendar notice).
    [[nodiscard]] QWidget* buildTab(QWidget* parent, bool& fills);
    [[nodiscard]] QWidget* calendarUnavailable(QWidget* parent) const;
    // The model's countdown as of the clock now, for the meeting tab.
    [[nodiscard]] CountdownState modelClockState() const;
    void update(const Key& key);
    void scheduleTick();
    // Reschedules the tick when what is shown now needs it sooner than it is due.
    void scheduleTickIfSooner();
    // Seconds to the next tick for what is shown now.
    [[nodiscard]] TimeInterval tickInterval() const;
    // Whether what is shown now changes with the clock.
    [[nodiscard]] bool followsClock() const;
    void join(const DetectedLink& link);
    // The link the hint band joins: the first of the meeting's links; none without a model.
    [[nodiscard]] std::optional<DetectedLink> firstLink(const MeetingEvent& event) const;
    // The meeting controller's state; the state of a meeting nobody controls without one.
    [[nodiscard]] MeetingControlState meetingControls() const;
    [[nodiscard]] OverlayReadiness readiness() const;
    // Holds the demand on the meeting controller that what is shown needs (the live band its
    // controls, the meeting tab the devices too), and none while nothing shown needs one or the
    // notch is out of sight.
    void followMeetingDemand();

    Parts m_parts;
    NotchRootView* m_root;
    QPointer<QWidget> m_host;
    // What is shown, and the one typed view of its kind that is up (the others are null).
    QPointer<QWidget> m_view;
    QPointer<NotchCalmView> m_calm;
    QPointer<NotchHintView> m_hint;
    QPointer<NotchLiveView> m_live;
    QPointer<NotchActivityView> m_activity;
    // The expanded notch's tabs built since it opened, by their key (see wantedTab); each view
    // is fed its new value when it shows again. A module's pane remembers its module, and goes
    // with it.
    struct Tab {
        QPointer<QWidget> view;
        bool fills = false;
        QPointer<NotchModule> module;
    };
    // Builds the tab `key` names into `stack`, above the stretch; not shown yet.
    [[nodiscard]] Tab makeTab(const QString& key, QWidget* stack);
    QPointer<QWidget> m_expanded;
    QHash<QString, Tab> m_tabs;
    QString m_tabKey;
    bool m_buildingTab = false;
    // The tab that shows, and the typed views of the tabs built (each null until built).
    QPointer<QWidget> m_tabView;
    QPointer<MeetingTabView> m_meetingTab;
    QPointer<TodayTabView> m_todayTab;
    QPointer<ToolsTabView> m_toolsTab;
    std::optional<ShortcutBinding> m_joinShortcut;
    QPointer<NotchBandRow> m_bandRow;
    // The parts made ahead of an opening (children of this view, never shown until it comes),
    // and the turn that makes the next.
    QPointer<QWidget> m_preparedStack;
    QPointer<NotchBandRow> m_preparedBandRow;
    QString m_preparedTabKey;
    Tab m_preparedTab;
    int m_preparedRenders = 0;
    TaskHandle m_prepareTurn;
    Shown m_shown = Shown::none;
    Key m_key;
    Date m_now;
    TaskHandle m_tickTask;
    // When the pending tick is due, on the scheduler's monotonic clock.
    TimeInterval m_tickDue = 0;
    bool m_controlsRedrawPending = false;
    std::optional<MeetingControlNeed> m_meetingNeed;
    std::unique_ptr<MeetingController::Demand> m_meetingDemand;
};

} // namespace orvel

#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/MeetingEvent.h"
#include "OrvelCore/Settings.h"
#include "OverlayKit/OverlayContent.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>

namespace orvel {

class MeetingModel;
class OvPill;
class NotchLabel;
class OvMonoLabel;

// The start of a later meeting in the tab's list: its time in the interface's format, after its
// day ("Yarın", a weekday, a date) when it is not on the day of `now` in `calendar`.
[[nodiscard]] QString laterStartText(Date start, Date now, const Calendar& calendar);

// The expanded notch's page about the meeting the countdown follows: a large countdown with what
// it counts to, the title and times, join and running-late buttons, the readiness pills, the
// attendees and up to three later meetings; a calm empty state without a next meeting. It keeps
// no state of its own: it follows the model (rebuilt when the next meeting or the upcoming list
// changes, the countdown changed in place) and calls out only through its four actions. Without
// `onFixCamera` (a desktop with no camera settings) the camera pill is a plain label. The
// readiness is the one the takeover shows too (meetingReadiness); a pill has no third state, so
// a device nobody has read, or can, shows as ready: the tab warns only of what is known.
// Interface thread only.
class MeetingTabView final : public QWidget {
    Q_OBJECT

public:
    MeetingTabView(MeetingModel& model, OverlayReadiness readiness,
                   std::function<void(const DetectedLink&)> onJoin,
                   std::function<void(const MeetingEvent&)> onRunningLate,
                   std::function<void()> onFixCamera, std::function<void()> onFixMicrophone,
                   QWidget* parent = nullptr);
    ~MeetingTabView() override;

    [[nodiscard]] const OverlayReadiness& readiness() const { return m_readiness; }
    // Where the countdown is read: the model's state unless the owner has a finer clock (the
    // model moves once a minute far from a meeting, the notch's clock every second). Shows the
    // source's state at once.
    void setCountdownSource(std::function<CountdownState()> source);
    // Reads the countdown source again and updates the countdown and its caption.
    void updateCountdown();
    void setReadiness(const OverlayReadiness& readiness);
    // The combination bound to joining the next meeting, shown on the join button; none: the
    // button names no keys.
    void setJoinShortcut(std::optional<ShortcutBinding> binding);

    // "bitişine" while the meeting runs, "başlamasına" otherwise.
    [[nodiscard]] static QString headline(const CountdownState& state);
    // Start and end as short times joined by " – ", then " · " and the service of the first
    // link when it is a known one.
    [[nodiscard]] static QString subtitle(const MeetingEvent& event,
                                          const QList<DetectedLink>& links);
    // "Katılımcılar · 3/5 kabul"; none without attendees.
    [[nodiscard]] static std::optional<QString> attendeeLabel(const MeetingEvent& event);
    // The upcoming meetings without the shown one, at most three.
    [[nodiscard]] static QList<MeetingEvent> laterMeetings(const QList<MeetingEvent>& upcoming,
                                                           const QString& shownID);

    // The parts as shown now, for tests and assistive technologies (none where absent).
    [[nodiscard]] bool showsEmptyState() const { return m_emptyState != nullptr; }
    [[nodiscard]] QString countdownText() const;
    [[nodiscard]] QString headlineText() const;
    [[nodiscard]] QString subtitleText() const;
    [[nodiscard]] std::optional<QString> attendeeLabelText() const;
    [[nodiscard]] QWidget* joinButton() const { return m_join; }
    [[nodiscard]] QString joinTitle() const { return m_joinTitle; }
    // The keys named on the join button; empty when none are.
    [[nodiscard]] QString joinShortcutText() const;
    [[nodiscard]] QWidget* runningLateButton() const { return m_runningLate; }
    // Microphone, sound and camera, in that order.
    [[nodiscard]] QList<OvPill*> readinessPills() const;
    [[nodiscard]] QWidget* avatarStack() const { return m_avatars; }
    // The ids of the later meetings listed, in order.
    [[nodiscard]] const QStringList& laterIDs() const { return m_laterIDs; }
    // The service names shown on the later rows, in order ("" where none).
    [[nodiscard]] const QStringList& laterServices() const { return m_laterServices; }

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    [[nodiscard]] CountdownState countdownState() const;
    void rebuildReadiness();
    QWidget* makeEmptyState();
    QWidget* makeContent(const MeetingEvent& event);
    QWidget* makeLeadingColumn(const MeetingEvent& event, const QList<DetectedLink>& links);
    QWidget* makeActionRow(const MeetingEvent& event, const QList<DetectedLink>& links);
    QWidget* makeTrailingColumn(const MeetingEvent& event);
    QWidget* makeUpcomingRow(const MeetingEvent& event);

    MeetingModel& m_model;
    OverlayReadiness m_readiness;
    std::function<void(const DetectedLink&)> m_onJoin;
    std::function<void(const MeetingEvent&)> m_onRunningLate;
    std::function<void()> m_onFixCamera;
    std::function<void()> m_onFixMicrophone;
    std::function<CountdownState()> m_countdownSource;
    std::optional<ShortcutBinding> m_joinShortcut;

    QWidget* m_body = nullptr;
    QWidget* m_emptyState = nullptr;
    NotchLabel* m_countdown = nullptr;
    OvMonoLabel* m_headline = nullptr;
    NotchLabel* m_subtitle = nullptr;
    OvMonoLabel* m_attendeeLabel = nullptr;
    QWidget* m_join = nullptr;
    QString m_joinTitle;
    NotchLabel* m_joinHint = nullptr;
    QWidget* m_runningLate = nullptr;
    QWidget* m_readinessRow = nullptr;
    QWidget* m_avatars = nullptr;
    QStringList m_laterIDs;
    QStringList m_laterServices;
    std::optional<CountdownState::Kind> m_shownKind;
};

} // namespace orvel

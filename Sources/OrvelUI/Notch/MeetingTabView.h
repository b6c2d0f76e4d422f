#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/MeetingEvent.h"
#include "OrvelCore/Settings.h"
#include "OrvelDesign/NotchKeyedWidgets.h"
#include "OverlayKit/OverlayContent.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>

class QLabel;

namespace orvel {

class MeetingModel;
class MeetingLaterRow;
class NotchFilledButton;
class NotchLabel;
class OvAvatarStack;
class OvMonoLabel;
class OvPill;
class SymbolGlyph;

// The start of a later meeting in the tab's list: its time in the interface's format, after its
// day ("Yarın", a weekday, a date) when it is not on the day of `now` in `calendar`.
[[nodiscard]] QString laterStartText(Date start, Date now, const Calendar& calendar);

// The expanded notch's page about the meeting the countdown follows: a large countdown with what
// it counts to, the title and times, join and running-late buttons, the readiness pills, the
// attendees and up to three later meetings; a calm empty state without a next meeting. It keeps
// no state of its own: it follows the model and calls out only through its four actions. It keeps
// its widgets: the page with a meeting and the empty state are each made once, when first shown,
// and switched by showing one and hiding the other; a new next meeting, upcoming list or accent
// reaches the widgets there (the later meetings follow by event id), and the countdown changes in
// place. Without `onFixCamera` (a desktop with no camera settings) the camera pill is a plain
// label. The readiness is the one the takeover shows too (meetingReadiness); a pill has no third
// state, so a device nobody has read, or can, shows as ready: the tab warns only of what is known.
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

    // The large countdown's face (also loaded ahead of the first opening).
    [[nodiscard]] static QFont countdownFont();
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
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] QString countdownText() const;
    [[nodiscard]] QString headlineText() const;
    [[nodiscard]] QString subtitleText() const;
    [[nodiscard]] std::optional<QString> attendeeLabelText() const;
    [[nodiscard]] QWidget* joinButton() const;
    [[nodiscard]] QString joinTitle() const { return m_joinTitle; }
    // The keys named on the join button; empty when none are.
    [[nodiscard]] QString joinShortcutText() const;
    [[nodiscard]] QWidget* runningLateButton() const;
    // Microphone, sound and camera, in that order.
    [[nodiscard]] QList<OvPill*> readinessPills() const;
    [[nodiscard]] QWidget* avatarStack() const;
    // The ids of the later meetings listed, in order.
    [[nodiscard]] const QStringList& laterIDs() const { return m_laterIDs; }
    // The service names shown on the later rows, in order ("" where none).
    [[nodiscard]] const QStringList& laterServices() const { return m_laterServices; }

protected:
    bool event(QEvent* event) override;

private:
    // Shows the model's next meeting, or the empty state without one.
    void refresh();
    [[nodiscard]] bool showsMeeting() const;
    [[nodiscard]] CountdownState countdownState() const;
    void showMeeting(const MeetingEvent& event);
    void showEmptyState();
    void showReadiness();
    void showLater(const MeetingEvent& event);
    // The accent's parts: the join button and the caption.
    void restyle();
    QWidget* makeEmptyState();
    QWidget* makeContent();
    QWidget* makeLeadingColumn();
    QWidget* makeActionRow();
    QWidget* makeReadinessRow();
    QWidget* makeTrailingColumn();
    MeetingLaterRow* makeLaterRow(const MeetingEvent& event);
    void showLaterRow(MeetingLaterRow& row, const MeetingEvent& event);

    MeetingModel& m_model;
    OverlayReadiness m_readiness;
    std::function<void(const DetectedLink&)> m_onJoin;
    std::function<void(const MeetingEvent&)> m_onRunningLate;
    std::function<void()> m_onFixCamera;
    std::function<void()> m_onFixMicrophone;
    std::function<CountdownState()> m_countdownSource;
    std::optional<ShortcutBinding> m_joinShortcut;
    // What the buttons act on: the meeting shown and its first link.
    std::optional<MeetingEvent> m_shownEvent;
    std::optional<DetectedLink> m_joinLink;

    // The empty state, made the first time there is no meeting.
    QWidget* m_emptyState = nullptr;
    SymbolGlyph* m_emptySymbol = nullptr;
    NotchLabel* m_emptyText = nullptr;
    QLabel* m_unreadable = nullptr;
    QLabel* m_sources = nullptr;

    // The page with a meeting, made the first time there is one.
    QWidget* m_content = nullptr;
    NotchLabel* m_countdown = nullptr;
    OvMonoLabel* m_headline = nullptr;
    NotchLabel* m_title = nullptr;
    NotchLabel* m_subtitle = nullptr;
    NotchFilledButton* m_join = nullptr;
    NotchLabel* m_joinTitleLabel = nullptr;
    QString m_joinTitle;
    NotchLabel* m_joinHint = nullptr;
    QWidget* m_runningLate = nullptr;
    QList<OvPill*> m_pills;
    QBoxLayout* m_header = nullptr;
    OvMonoLabel* m_attendeeLabel = nullptr;
    OvAvatarStack* m_avatars = nullptr;
    QBoxLayout* m_laterColumn = nullptr;
    NotchKeyedWidgets<MeetingEvent, MeetingLaterRow> m_later;
    QStringList m_laterIDs;
    QStringList m_laterServices;
    std::optional<CountdownState::Kind> m_shownKind;
};

} // namespace orvel

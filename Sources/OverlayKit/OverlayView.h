#pragma once

#include "OrvelBase/Date.h"
#include "OverlayKit/OverlayArming.h"
#include "OverlayKit/OverlayContent.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvel {

class OvAvatarStack;
class OvKeyCap;
class OvMonoLabel;
class OvPulseDot;
class OverlayAgendaBlock;
class OverlayAttendeeRow;
class OverlayButton;
class OverlayCountdownLabel;
class OverlayReadinessRow;
class OverlayTextBlock;
class Scheduler;

// What the takeover shows on one screen: a dark backdrop over the whole screen and on it the
// meeting (headline, title, time and people, agenda) beside the countdown and the readiness of
// microphone, sound and camera, with the action bar and a footnote beneath. The action bar
// stays inert while the view arms; the camera row works at once. Every press of a button calls
// `onAction` once. The view reads no keys. Headline, countdown and up-next line follow the
// clock while the view is shown: the meeting may start (and the next one too) meanwhile.
class OverlayView final : public QWidget {
    Q_OBJECT
public:
    using ActionHandler = std::function<void(const OverlayAction&)>;

    // The backdrop's colour, also the ring of the avatar stack (#0b0a08).
    [[nodiscard]] static const QColor& ground();

    // Arming starts at once on `scheduler`; the countdown reads `now` and redraws every second.
    OverlayView(OverlayContent content, OverlayReadiness readiness, double scrimOpacity,
                double armingDelay, ActionHandler onAction, Scheduler& scheduler,
                std::function<Date()> now, QWidget* parent = nullptr);
    ~OverlayView() override;

    [[nodiscard]] const OverlayContent& content() const { return m_content; }
    [[nodiscard]] const OverlayReadiness& readiness() const { return m_readiness; }
    // Shows a newer readiness (a reading of the devices that arrived after the view was built);
    // the rest of the view, its arming and its countdown are left as they are.
    void setReadiness(const OverlayReadiness& readiness);
    [[nodiscard]] double scrimOpacity() const { return m_scrimOpacity; }
    [[nodiscard]] double armingDelay() const { return m_arming.delay(); }
    [[nodiscard]] bool isArmed() const { return m_arming.isArmed(); }
    [[nodiscard]] double armProgress() const { return m_arming.progress(); }

    // Whether the user keeps typing in their own window while the takeover shows (its windows
    // never take the input focus). Only then does the footnote say so; without such a promise
    // the footnote is hidden. Off until set.
    void setKeepsKeyboardFocus(bool keepsFocus);
    [[nodiscard]] bool keepsKeyboardFocus() const { return m_keepsKeyboardFocus; }
    // Whether the "esc" key cap shows: hidden where no key can reach the takeover (in a Wayland
    // session, the desktop refused it the keyboard even after a click). Shown until set.
    void setShowsKeyHints(bool shows);
    [[nodiscard]] bool showsKeyHints() const { return m_showsKeyHints; }

    // Ends the view's answers: arming and countdown stop and no button reaches `onAction` any
    // more. Called when the overlay is taken down, before the view itself goes.
    void deactivate();
    [[nodiscard]] bool isActive() const { return static_cast<bool>(m_onAction); }

    // The parts, for those who check what is shown.
    [[nodiscard]] OverlayTextBlock* titleBlock() const { return m_title; }
    [[nodiscard]] OvMonoLabel* headlineLabel() const { return m_headline; }
    [[nodiscard]] OvMonoLabel* metaLabel() const { return m_meta; }
    [[nodiscard]] OvAvatarStack* avatarStack() const { return m_avatars; }
    [[nodiscard]] OverlayTextBlock* responseSummaryBlock() const { return m_responseSummary; }
    // Every roster row made; on a screen too short for all of them the last ones are hidden and
    // counted in the overflow line instead.
    [[nodiscard]] const QList<OverlayAttendeeRow*>& attendeeRows() const { return m_rosterRows; }
    [[nodiscard]] int shownAttendeeRowCount() const { return m_shownRosterRows; }
    // The "+N kişi daha" line; hidden when nobody is left out.
    [[nodiscard]] OverlayTextBlock* rosterOverflowBlock() const { return m_rosterOverflow; }
    [[nodiscard]] OverlayAgendaBlock* agendaBlock() const { return m_agenda; }
    [[nodiscard]] OverlayCountdownLabel* countdownLabel() const { return m_countdown; }
    [[nodiscard]] const QList<OverlayReadinessRow*>& readinessRows() const {
        return m_readinessRows;
    }
    [[nodiscard]] const QList<OverlayButton*>& primaryButtons() const { return m_primaryButtons; }
    [[nodiscard]] const QList<OverlayButton*>& secondaryButtons() const {
        return m_secondaryButtons;
    }
    // The up-next line, made when the content has one; gone (nullptr) once that meeting has
    // started.
    [[nodiscard]] OverlayTextBlock* upNextBlock() const { return m_upNext; }
    [[nodiscard]] OvKeyCap* escapeKeyCap() const { return m_escape; }
    // Hidden when it has nothing to promise (setKeepsKeyboardFocus).
    [[nodiscard]] OverlayTextBlock* footnoteBlock() const { return m_footnote; }
    // The columns row, the action bar and the two columns as laid out.
    [[nodiscard]] QRect leadingColumnRect() const { return m_leadingRect; }
    [[nodiscard]] QRect trailingColumnRect() const { return m_trailingRect; }
    [[nodiscard]] QRect actionBarRect() const { return m_actionBarRect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLeadingColumn();
    void buildTrailingColumn();
    void buildReadinessRows();
    void buildActionBar();
    void relayout();
    struct LeadingColumnLayout;
    int layOutLeadingColumn(int top, int height);
    [[nodiscard]] LeadingColumnLayout measureLeadingColumn();
    [[nodiscard]] int fitRoster(int fixedHeight, int rowHeight, int blockWidth);
    [[nodiscard]] int rosterHeight(int shownRows, int blockWidth);
    int placeLeadingHeading(const LeadingColumnLayout& layout, int top);
    int placeAttendees(const LeadingColumnLayout& layout, int top);
    void placeRoster(const LeadingColumnLayout& layout, int top);
    int layOutTrailingColumn(int top, int height);
    void layOutActionBar(int top, int height);
    [[nodiscard]] int actionBarHeight() const;
    void emitAction(const OverlayAction& action);
    void armingChanged();
    void scheduleTick();
    void tick();
    void followClock();
    [[nodiscard]] bool showsUpNext(Date now) const;

    OverlayContent m_content;
    OverlayReadiness m_readiness;
    double m_scrimOpacity;
    ActionHandler m_onAction;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    OverlayArming m_arming;
    TimeInterval m_builtAt;
    int m_ticks = 0;
    TaskHandle m_tick;
    bool m_keepsKeyboardFocus = false;

    OvPulseDot* m_pulse = nullptr;
    OvMonoLabel* m_headline = nullptr;
    OverlayTextBlock* m_title = nullptr;
    OvMonoLabel* m_meta = nullptr;
    OvAvatarStack* m_avatars = nullptr;
    OverlayTextBlock* m_responseSummary = nullptr;
    QList<OverlayAttendeeRow*> m_rosterRows;
    OverlayTextBlock* m_rosterOverflow = nullptr;
    int m_shownRosterRows = 0;
    OverlayAgendaBlock* m_agenda = nullptr;

    OverlayCountdownLabel* m_countdown = nullptr;
    OvMonoLabel* m_readyLabel = nullptr;
    QList<OverlayReadinessRow*> m_readinessRows;

    QList<OverlayButton*> m_primaryButtons;
    QList<OverlayButton*> m_secondaryButtons;
    OvMonoLabel* m_upNextLabel = nullptr;
    OverlayTextBlock* m_upNext = nullptr;
    OvKeyCap* m_escape = nullptr;
    bool m_showsKeyHints = true;
    OverlayTextBlock* m_footnote = nullptr;

    QRect m_leadingRect;
    QRect m_trailingRect;
    QRect m_actionBarRect;
};

} // namespace orvel

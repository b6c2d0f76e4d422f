#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/MeetingEvent.h"
#include "OrvelUI/MenuPanelView.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace orvel {

class OvMonoLabel;
class OvPill;

// The menu panel's card for the meeting the countdown follows: the calendar's dot, whether the
// meeting is next or running, how fresh the calendar data is, the title (two lines at most), a
// large countdown with the time range, and the join control (a pill for one link, a menu for
// several, nothing without links). It holds no state beyond what it is given and only reports
// the chosen link. Interface thread only.
class MenuHeroView final : public QWidget {
    Q_OBJECT

public:
    MenuHeroView(MeetingEvent event, CountdownState state, QList<DetectedLink> links,
                 QColor calendarColor, MenuFreshness freshness,
                 std::function<void(const DetectedLink&)> onJoin, QWidget* parent = nullptr);
    explicit MenuHeroView(const MenuHeroContent& content, QWidget* parent = nullptr);
    ~MenuHeroView() override;

    // The builder the menu panel uses for its card.
    [[nodiscard]] static MenuHeroBuilder builder();

    // A new countdown state; the countdown fades to its new text.
    void setState(CountdownState state);

    [[nodiscard]] const MeetingEvent& event() const { return m_event; }
    [[nodiscard]] const CountdownState& state() const { return m_state; }
    // "Şu an" while the meeting runs, "Sıradaki" otherwise.
    [[nodiscard]] QString stateWord() const;
    [[nodiscard]] QString countdownText() const;
    // Start and end in the short time style, joined by " – ".
    [[nodiscard]] QString timeRange() const;
    // "bitişine" while the meeting runs, "başlamasına" otherwise.
    [[nodiscard]] QString caption() const;
    [[nodiscard]] QColor countdownColor() const;
    [[nodiscard]] QColor freshnessColor() const;
    [[nodiscard]] const QColor& calendarColor() const { return m_calendarColor; }

    // The parts, for tests and assistive technologies.
    [[nodiscard]] OvMonoLabel* stateLabel() const { return m_stateLabel; }
    [[nodiscard]] OvMonoLabel* freshnessLabel() const { return m_freshnessLabel; }
    [[nodiscard]] QWidget* titleView() const { return m_title; }
    [[nodiscard]] QWidget* countdownView() const { return m_countdown; }
    // The pill for one link, none otherwise.
    [[nodiscard]] OvPill* joinPill() const { return m_pill; }
    // The menu button for several links, none otherwise.
    [[nodiscard]] QToolButton* joinMenuButton() const { return m_menuButton; }

private:
    void build();
    void updateAccessibleName();

    MeetingEvent m_event;
    CountdownState m_state;
    QList<DetectedLink> m_links;
    QColor m_calendarColor;
    MenuFreshness m_freshness;
    std::function<void(const DetectedLink&)> m_onJoin;

    OvMonoLabel* m_stateLabel = nullptr;
    OvMonoLabel* m_freshnessLabel = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_countdown = nullptr;
    QWidget* m_caption = nullptr;
    OvPill* m_pill = nullptr;
    QToolButton* m_menuButton = nullptr;
};

} // namespace orvel

#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "CalendarKit/CalendarSnapshot.h"
#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/MeetingEvent.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>

namespace orvel {

class JoinMenuButton;
class OvMonoLabel;
class OvPill;

// The one-line status of the calendar data that the next-meeting card shows.
struct MenuFreshness {
    QString text;
    // The card draws the text in the warning colour.
    bool needsAttention = false;

    friend bool operator==(const MenuFreshness&, const MenuFreshness&) = default;
};
std::size_t qHash(const MenuFreshness& freshness, std::size_t seed = 0);

// What the data's state says to the user: the error first, then whether it was ever read, then
// its age ("Güncel", or "10dk önce" with the age rounded up to minutes in the interface
// locale). Pure.
[[nodiscard]] MenuFreshness menuFreshness(DataFreshness freshness, std::optional<Date> lastRefresh,
                                          const std::optional<CalendarProviderError>& error,
                                          Date now);

// What the next-meeting card is built from.
struct MenuHeroContent {
    MeetingEvent event;
    CountdownState state;
    QList<DetectedLink> links;
    QColor calendarColor;
    MenuFreshness freshness;
    std::function<void(const DetectedLink&)> onJoin;
    // Below this many seconds the countdown shows (and ticks) seconds.
    TimeInterval showsSecondsBelow = 60;
};

// The card's countdown: with seconds ("0:42", "12:05") only while the remaining time is below
// `showsSecondsBelow`, the span in which the meeting model ticks every second; otherwise whole
// minutes counted upward like the menu-bar text ("25dk", "1:05" as hours and minutes below ten
// hours, "12sa" below two days, "3g" after; in English "25m", "12h", "3d"). The units follow
// `locale`, by default the formatting locale the application sets at start-up. "—" when
// nothing is counted.
[[nodiscard]] QString menuHeroCountdownText(const CountdownState& state,
                                            TimeInterval showsSecondsBelow,
                                            const QLocale& locale = QLocale());

// The menu panel's card for the meeting the countdown follows: the calendar's dot, whether the
// meeting is next or running, how fresh the calendar data is, the title (two lines at most), a
// large countdown with the time range, and the join control (a pill for one link, a menu for
// several, nothing without links). It is made once per meeting; the countdown and the freshness
// line change in place. The countdown never gives way: the time range wraps first, and where
// even that leaves too little room the join control moves under the row. Interface thread only.
class MenuHeroView final : public QWidget {
    Q_OBJECT

public:
    MenuHeroView(MeetingEvent event, CountdownState state, QList<DetectedLink> links,
                 QColor calendarColor, MenuFreshness freshness,
                 std::function<void(const DetectedLink&)> onJoin,
                 TimeInterval showsSecondsBelow = 60, QWidget* parent = nullptr);
    explicit MenuHeroView(const MenuHeroContent& content, QWidget* parent = nullptr);
    ~MenuHeroView() override;

    // A new countdown state; the countdown fades to its new text.
    void setState(CountdownState state);
    void setFreshness(const MenuFreshness& freshness);

    [[nodiscard]] const MeetingEvent& event() const { return m_event; }
    [[nodiscard]] const CountdownState& state() const { return m_state; }
    [[nodiscard]] const QList<DetectedLink>& links() const { return m_links; }
    [[nodiscard]] const MenuFreshness& freshness() const { return m_freshness; }
    [[nodiscard]] TimeInterval showsSecondsBelow() const { return m_showsSecondsBelow; }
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
    [[nodiscard]] QWidget* timeRangeView() const { return m_range; }
    [[nodiscard]] QWidget* captionView() const { return m_caption; }
    // The pill for one link, none otherwise.
    [[nodiscard]] OvPill* joinPill() const { return m_pill; }
    // The menu button for several links, none otherwise.
    [[nodiscard]] JoinMenuButton* joinMenuButton() const { return m_menuButton; }
    // Whether the join control sits under the countdown row for want of room beside it.
    [[nodiscard]] bool joinControlIsBelow() const;

    // Every text of the card with the lines it shows as laid out now.
    struct ShownText {
        QWidget* view = nullptr;
        QString text;
        QStringList lines;
        QFont font;
    };
    [[nodiscard]] QList<ShownText> shownTexts() const;

private:
    void build();
    void updateAccessibleName();

    MeetingEvent m_event;
    CountdownState m_state;
    QList<DetectedLink> m_links;
    QColor m_calendarColor;
    MenuFreshness m_freshness;
    std::function<void(const DetectedLink&)> m_onJoin;
    TimeInterval m_showsSecondsBelow;

    OvMonoLabel* m_stateLabel = nullptr;
    OvMonoLabel* m_freshnessLabel = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_row = nullptr;
    QWidget* m_countdown = nullptr;
    QWidget* m_range = nullptr;
    QWidget* m_caption = nullptr;
    OvPill* m_pill = nullptr;
    JoinMenuButton* m_menuButton = nullptr;
};

} // namespace orvel

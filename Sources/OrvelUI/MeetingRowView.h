#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/MeetingEvent.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

class ColorMark;
class TextLine;

// One later meeting in the menu panel's list: start time, a bar in the calendar's colour, the
// title with a one-line detail and a join control offering the meeting's links. A meeting that
// is not running stays quiet: its bar is dimmed and its join control shows only while the
// pointer is over the row. Everything is decided against the panel's fixed `now`.
class MeetingRowView final : public QWidget {
    Q_OBJECT

public:
    // `startTimeWidth` (0: startTimeWidth()) lets the rows of one list share one column.
    MeetingRowView(MeetingEvent event, QList<DetectedLink> links, QColor calendarColor, Date now,
                   std::function<void(const DetectedLink&)> onJoin, QWidget* parent = nullptr,
                   int startTimeWidth = 0);

    // The width of the start-time column: 40 points, or the widest short time of the current
    // locale where that is wider ("11:59 PM"), so that no time is ever cut.
    [[nodiscard]] static int startTimeWidth();

    [[nodiscard]] const MeetingEvent& event() const { return m_event; }
    [[nodiscard]] const QList<DetectedLink>& links() const { return m_links; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    // From the start (inclusive) to the end (exclusive) at `now`.
    [[nodiscard]] bool isRunning() const;

    [[nodiscard]] QString startTimeText() const;
    // "devam ediyor", the first link's service or the location, joined by " · "; none when
    // nothing applies.
    [[nodiscard]] std::optional<QString> detailText() const;
    [[nodiscard]] QString accessibilityDescription() const;

    // The pill (one link) or the menu (several); null without links.
    [[nodiscard]] QWidget* joinControl() const { return m_joinControl; }
    // 1 while the join control shows, 0 while it is hidden.
    [[nodiscard]] double joinControlOpacity() const;
    [[nodiscard]] TextLine* startTimeLabel() const { return m_time; }
    [[nodiscard]] TextLine* titleLabel() const { return m_title; }
    [[nodiscard]] TextLine* detailLabel() const { return m_detail; }
    [[nodiscard]] ColorMark* calendarBar() const { return m_bar; }

    void setHovered(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateJoinVisibility();

    MeetingEvent m_event;
    QList<DetectedLink> m_links;
    QColor m_calendarColor;
    Date m_now;
    std::function<void(const DetectedLink&)> m_onJoin;
    bool m_hovered = false;
    TextLine* m_time = nullptr;
    ColorMark* m_bar = nullptr;
    TextLine* m_title = nullptr;
    TextLine* m_detail = nullptr;
    QWidget* m_joinControl = nullptr;
};

// The start time as the rows show it: the short time of the current locale, no date.
[[nodiscard]] QString shortTimeText(Date date);

} // namespace orvel

#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "OrvelCore/MeetingEvent.h"

#include <QWidget>

#include <functional>
#include <optional>

class QSpacerItem;

namespace orvel {

class NotchController;
class NotchLabel;
class OvMonoLabel;
class OvPill;

// The hint band of the collapsed notch: the next meeting's accent bar, title and subtitle (its
// service and head count) left of the housing, its countdown and a join pill right of it. It keeps
// its widgets for as long as the band shows: the surface hands it each new meeting and countdown,
// and the pill comes and goes with the meeting's link. Interface thread only.
class NotchHintView final : public QWidget {
    Q_OBJECT

public:
    // The title column never grows past this, so a long title stops short of the housing.
    static constexpr int leadingMaximumWidth = 190;

    NotchHintView(NotchController& controller, MeetingEvent event, std::optional<DetectedLink> link,
                  const QString& countdown, std::int64_t attendeeCount,
                  std::function<void(const DetectedLink&)> onJoin, QWidget* parent = nullptr);
    ~NotchHintView() override;

    void setCountdown(const QString& countdown);
    // Shows another meeting (or the same one, edited) in the widgets already there: title,
    // subtitle and countdown change in place, and the join pill shows only while there is a link,
    // joining that link.
    void setMeeting(MeetingEvent event, std::optional<DetectedLink> link,
                    std::int64_t attendeeCount, const QString& countdown);
    [[nodiscard]] const MeetingEvent& event() const { return m_event; }
    [[nodiscard]] const std::optional<DetectedLink>& link() const { return m_link; }

    // The service (when known) and "%lld kişi" (when anyone is counted), joined by " · ".
    [[nodiscard]] static QString subtitle(const std::optional<DetectedLink>& link,
                                          std::int64_t attendeeCount);

    // The parts as shown now, for tests and assistive technologies.
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString subtitleText() const;
    [[nodiscard]] QString countdownText() const;
    // None while the meeting has no link.
    [[nodiscard]] OvPill* joinPill() const { return m_link ? m_join : nullptr; }
    [[nodiscard]] QWidget* leadingPart() const { return m_leading; }
    [[nodiscard]] QWidget* titleView() const;
    [[nodiscard]] int gapWidth() const;

private:
    void updateGap();

    NotchController& m_controller;
    MeetingEvent m_event;
    std::optional<DetectedLink> m_link;
    std::function<void(const DetectedLink&)> m_onJoin;
    QWidget* m_leading = nullptr;
    NotchLabel* m_title = nullptr;
    OvMonoLabel* m_subtitle = nullptr;
    NotchLabel* m_countdown = nullptr;
    OvPill* m_join = nullptr;
    QSpacerItem* m_gap = nullptr;
};

} // namespace orvel

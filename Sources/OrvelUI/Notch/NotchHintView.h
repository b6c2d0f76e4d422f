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
// no state: the surface builds it with a formatted countdown and changes the countdown in place.
// Interface thread only.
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

    // The service (when known) and "%lld kişi" (when anyone is counted), joined by " · ".
    [[nodiscard]] static QString subtitle(const std::optional<DetectedLink>& link,
                                          std::int64_t attendeeCount);

    // The parts as shown now, for tests and assistive technologies.
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString subtitleText() const;
    [[nodiscard]] QString countdownText() const;
    [[nodiscard]] OvPill* joinPill() const { return m_join; }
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

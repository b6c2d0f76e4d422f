#pragma once

#include "OverlayKit/OverlayContent.h"

#include <functional>
#include <memory>

namespace orvel {

class OverlayController;
class Scheduler;

// The full-screen takeover as the alert coordinator drives it: show a meeting, hide it, and the
// three options read at the next show. The application's is the overlay controller; tests put a
// recording one in its place.
class TakeoverOverlay {
public:
    using ActionHandler = std::function<void(const OverlayAction&)>;

    virtual ~TakeoverOverlay() = default;

    // Replaces whatever is shown; every answer of the user goes to `onAction`.
    virtual void show(const OverlayContent& content, const OverlayReadiness& readiness,
                      ActionHandler onAction) = 0;
    // A newer readiness for what is shown; nothing when nothing is.
    virtual void setReadiness(const OverlayReadiness& readiness) = 0;
    // Safe in either state, also from inside the action handler.
    virtual void hide() = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;

    virtual void setScrimOpacity(double opacity) = 0;
    virtual void setArmingDelay(double seconds) = 0;
    virtual void setPrimaryScreenOnly(bool primaryOnly) = 0;
};

// The takeover on the desktop's screens: one overlay controller, over the application's screens.
class OverlayControllerTakeover final : public TakeoverOverlay {
public:
    OverlayControllerTakeover(Scheduler& scheduler, std::function<Date()> now);
    ~OverlayControllerTakeover() override;

    void show(const OverlayContent& content, const OverlayReadiness& readiness,
              ActionHandler onAction) override;
    void setReadiness(const OverlayReadiness& readiness) override;
    void hide() override;
    [[nodiscard]] bool isVisible() const override;
    void setScrimOpacity(double opacity) override;
    void setArmingDelay(double seconds) override;
    void setPrimaryScreenOnly(bool primaryOnly) override;

    [[nodiscard]] OverlayController& controller() const { return *m_controller; }

private:
    std::unique_ptr<OverlayController> m_controller;
};

} // namespace orvel

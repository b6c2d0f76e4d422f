/*
 * Passes the alert coordinator's takeover calls on to one overlay controller, built in the
 * constructor over the system's screen list and owned for the object's whole life.
 */
#include "OrvelUI/AlertCoordinatorOverlay.h"

#include "OverlayKit/OverlayController.h"
#include "Platform/Screens/ScreenList.h"

namespace orvel {

OverlayControllerTakeover::OverlayControllerTakeover(Scheduler& scheduler,
                                                     std::function<Date()> now)
    : m_controller(
          std::make_unique<OverlayController>(scheduler, std::move(now), ScreenList::system())) {}

// Defaulted here because the header only forward-declares OverlayController, and the unique_ptr
// needs the complete type to delete it.
OverlayControllerTakeover::~OverlayControllerTakeover() = default;

void OverlayControllerTakeover::show(const OverlayContent& content,
                                     const OverlayReadiness& readiness, ActionHandler onAction) {
    // The handler came by value, so moving it on avoids another copy of its captures.
    m_controller->show(content, readiness, std::move(onAction));
}

void OverlayControllerTakeover::setReadiness(const OverlayReadiness& readiness) {
    m_controller->setReadiness(readiness);
}

void OverlayControllerTakeover::hide() {
    m_controller->hide();
}

bool OverlayControllerTakeover::isVisible() const {
    // Asked of the controller each time; no flag is kept here that could go stale.
    return m_controller->isVisible();
}

void OverlayControllerTakeover::setScrimOpacity(double opacity) {
    m_controller->setScrimOpacity(opacity);
}

void OverlayControllerTakeover::setArmingDelay(double seconds) {
    m_controller->setArmingDelay(seconds);
}

void OverlayControllerTakeover::setPrimaryScreenOnly(bool primaryOnly) {
    m_controller->setPrimaryScreenOnly(primaryOnly);
}

} // namespace orvel

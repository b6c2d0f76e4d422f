#pragma once

#include "OrvelCore/Enumeration.h"
#include "Platform/SessionEvents/SessionEventCenter.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace orvel {

// The operating-system notifications the application reacts to, as one vocabulary.
enum class SystemEvent {
    didWake,
    willSleep,
    clockChanged,
    timeZoneChanged,
    dayChanged,
    screensChanged,
    sessionBecameActive,
};

template <> struct EnumCases<SystemEvent> {
    static constexpr std::array all{SystemEvent::didWake,
                                    SystemEvent::willSleep,
                                    SystemEvent::clockChanged,
                                    SystemEvent::timeZoneChanged,
                                    SystemEvent::dayChanged,
                                    SystemEvent::screensChanged,
                                    SystemEvent::sessionBecameActive};
    static constexpr std::string_view raw(SystemEvent value) {
        constexpr std::array<std::string_view, 7> names{
            "didWake",    "willSleep",      "clockChanged",       "timeZoneChanged",
            "dayChanged", "screensChanged", "sessionBecameActive"};
        return names[static_cast<std::size_t>(value)];
    }
};

// Hands each system event to one handler on the interface thread, at once and unchanged: no
// coalescing, no reordering; what an event means is the handler's business. Each owner has its
// own observer. Destroying the observer stops it.
class SystemEventObserver final {
public:
    using Handler = std::function<void(SystemEvent)>;

    struct Registration {
        SessionEventCenter* center = nullptr;
        SessionEventCenter::ObserverToken token = 0;
    };

    explicit SystemEventObserver(std::shared_ptr<SessionEventCenter> center);
    ~SystemEventObserver();
    SystemEventObserver(const SystemEventObserver&) = delete;
    SystemEventObserver& operator=(const SystemEventObserver&) = delete;

    // Stops, then registers the seven observations (wake, sleep, session active, clock, time
    // zone, day, screens, in that order) for `handler`.
    void start(Handler handler);
    // Removes every registration, in registration order. Does nothing when idle.
    void stop();

    [[nodiscard]] const std::vector<Registration>& registrations() const { return m_registrations; }

private:
    std::shared_ptr<SessionEventCenter> m_center;
    std::vector<Registration> m_registrations;
};

} // namespace orvel

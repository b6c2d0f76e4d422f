#pragma once

#include "Platform/HotKeys/HotKeyCenter.h"

#include <QList>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace orvel {

// Hot keys kept in memory, for tests: combinations "another application" holds, refusals with
// a status, and presses sent by hand.
class InProcessHotKeyCenter final : public HotKeyCenter {
public:
    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        HotKeyID id;
    };

    void setHandler(Handler handler) override;
    [[nodiscard]] bool hasHandler() const override;
    std::expected<HotKeyReference, HotKeyFailure>
    registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(HotKeyReference reference) override;

    // A combination held elsewhere: registering it fails as taken.
    void takeElsewhere(std::uint32_t keyCode, std::uint32_t modifiers);
    // Every registration from now on is refused with `status` (none: accepted again).
    void refuseWith(std::optional<int> status) { m_refusal = status; }
    // Presses the combination: the handler hears of it when it is registered here.
    void press(std::uint32_t keyCode, std::uint32_t modifiers);

    // As a desktop service that answers later: its binding handler hears `bound`, and with
    // `refusal` every registration is then refused through the failure handler.
    void setFailureHandler(FailureHandler handler) override;
    void setBindingHandler(std::function<void(bool bound)> handler) override;
    void answerBinding(bool bound, std::optional<HotKeyFailure> refusal = std::nullopt);

    [[nodiscard]] QList<Registration> registrations() const;
    [[nodiscard]] int unregisterCount() const { return m_unregisterCount; }

private:
    Handler m_handler;
    FailureHandler m_failureHandler;
    std::function<void(bool)> m_bindingHandler;
    std::map<HotKeyReference, Registration> m_registrations;
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_takenElsewhere;
    std::optional<int> m_refusal;
    HotKeyReference m_nextReference = 1;
    int m_unregisterCount = 0;
};

} // namespace orvel

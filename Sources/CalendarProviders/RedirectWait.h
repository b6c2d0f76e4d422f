#pragma once

#include "CalendarProviders/RedirectListener.h"

#include <optional>

namespace orvel {

class Scheduler;

// A redirect listener's one wait: the first result ends it and goes to the caller waiting for it,
// later on the scheduler's thread, or is kept for the next caller that waits. Later results are
// dropped.
class RedirectWait final {
public:
    using Result = std::expected<RedirectListener::Parameters, OAuthError>;

    explicit RedirectWait(Scheduler& scheduler)
        : m_scheduler(scheduler) {}

    // Waits for the result, or gets the kept one (later, never from inside the call).
    void wait(RedirectListener::CallbackCompletion completion);
    // Ends the wait with `result`; nothing once it has ended.
    void finish(Result result);
    [[nodiscard]] bool isFinished() const { return m_isFinished; }
    // The caller waiting, taken away: to hand it to another listener.
    [[nodiscard]] RedirectListener::CallbackCompletion takeWaiting();

private:
    Scheduler& m_scheduler;
    RedirectListener::CallbackCompletion m_waiting;
    std::optional<Result> m_kept;
    bool m_isFinished = false;
};

} // namespace orvel

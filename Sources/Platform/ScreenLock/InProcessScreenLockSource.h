#pragma once

#include "Platform/ScreenLock/ScreenLockSource.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orvel {

// A lock state set by the test. Queries are answered at once, or held until the test releases
// them, to reproduce an answer that arrives after a change.
class InProcessScreenLockSource final : public ScreenLockSource {
public:
    void queryLocked(std::function<void(std::optional<bool>)> completion) override;
    [[nodiscard]] std::unique_ptr<ScreenLockObservation>
    observe(std::function<void(bool locked)> onChange) override;

    // Changes the state and tells every observer.
    void setLocked(bool locked);
    // nullopt: queries get no answer (as when no service runs).
    void setQueryAnswer(std::optional<bool> answer) { m_answer = answer; }
    void setHoldsQueries(bool holds) { m_holdsQueries = holds; }
    // Answers the held queries with `answer`.
    void answerHeldQueries(std::optional<bool> answer);
    [[nodiscard]] std::size_t observerCount() const { return m_observers.count(); }
    [[nodiscard]] int queryCount() const { return m_queryCount; }

private:
    ScreenLockObservers m_observers;
    std::optional<bool> m_answer = false;
    bool m_holdsQueries = false;
    int m_queryCount = 0;
    std::vector<std::function<void(std::optional<bool>)>> m_held;
};

} // namespace orvel

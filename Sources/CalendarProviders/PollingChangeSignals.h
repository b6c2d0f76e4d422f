#pragma once

#include "CalendarKit/ChangeStream.h"
#include "OrvelBase/Scheduler.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace orvel {

// Change signals of a source that cannot be told about changes: while at least one stream is
// open, one timer signals every open stream once per interval (the first signal one whole
// interval after the timer starts, the next counted from the end of the previous one); the owner
// can also signal at once. No timer runs while no stream is open. Destroying the object stops
// the timer at once; streams still held stay open and silent.
class PollingChangeSignals final {
public:
    PollingChangeSignals(Scheduler& scheduler, TimeInterval pollInterval);
    ~PollingChangeSignals();
    PollingChangeSignals(const PollingChangeSignals&) = delete;
    PollingChangeSignals& operator=(const PollingChangeSignals&) = delete;

    // Registers a stream and starts the timer unless it runs; sends no signal of its own.
    [[nodiscard]] ChangeStream open(std::function<void()> onChange);
    // One signal to every open stream.
    void notifyChanged();

    [[nodiscard]] bool isPolling() const;
    [[nodiscard]] std::size_t openStreamCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace orvel

/*
 * Turns one repeating task into signals for all open streams. Each stream gets an id and an
 * EndOfStream object inside its callback; when the callback is destroyed, that object posts the
 * removal of the id, and removing the last id cancels the task. The signals object owns the shared
 * state, while the task and the stream callbacks refer to it weakly and so do not prolong its
 * life.
 */
#include "CalendarProviders/PollingChangeSignals.h"

#include <set>

namespace orvel {

struct PollingChangeSignals::State {
    State(Scheduler& scheduler, TimeInterval interval)
        : scheduler(scheduler)
        , interval(interval)
        , broadcaster(scheduler) {}

    void startPollingIfNeeded(const std::shared_ptr<State>& self) {
        if (pollTask.isPending()) {
            return;
        }
        schedulePoll(self);
    }

    void schedulePoll(const std::shared_ptr<State>& self) {
        // Capturing `self` strongly would form a cycle, since the state holds the task that holds
        // the callback.
        pollTask = scheduler.schedule(interval, interval / 10, [weak = std::weak_ptr<State>(self)] {
            auto state = weak.lock();
            if (!state) {
                return;
            }
            state->broadcaster.signal();
            state->schedulePoll(state);
        });
    }

    void remove(std::uint64_t id) {
        // An unknown id changes nothing; the timer stops only when this very removal empties the
        // set.
        if (registered.erase(id) > 0 && registered.empty()) {
            pollTask.cancel();
            pollTask = TaskHandle();
        }
    }

    Scheduler& scheduler;
    TimeInterval interval;
    ChangeBroadcaster broadcaster;
    std::set<std::uint64_t> registered;
    std::uint64_t nextID = 1;
    TaskHandle pollTask;
};

namespace {

// Lives inside a stream's callback, so it dies when the stream ends (and any signal already on
// its way has been delivered). It then tells the signals, if they still exist, to forget the
// stream; the stream may end on any thread, so that goes through the scheduler.
template <typename State> class EndOfStream final {
public:
    EndOfStream(std::weak_ptr<State> state, std::uint64_t id)
        : m_state(std::move(state))
        , m_id(id) {}
    // Each copy's destructor would report the end, the first perhaps while the stream is still
    // open. open() therefore holds the object by shared pointer, which leaves the callback
    // copyable.
    EndOfStream(const EndOfStream&) = delete;
    EndOfStream& operator=(const EndOfStream&) = delete;
    ~EndOfStream() {
        if (auto state = m_state.lock()) {
            state->scheduler.post([weak = m_state, id = m_id] {
                if (auto alive = weak.lock()) {
                    alive->remove(id);
                }
            });
        }
    }

private:
    std::weak_ptr<State> m_state;
    std::uint64_t m_id;
};

} // namespace

PollingChangeSignals::PollingChangeSignals(Scheduler& scheduler, TimeInterval pollInterval)
    : m_state(std::make_shared<State>(scheduler, pollInterval)) {}

PollingChangeSignals::~PollingChangeSignals() {
    m_state->pollTask.cancel();
}

ChangeStream PollingChangeSignals::open(std::function<void()> onChange) {
    // Ids are not reused, so a removal that arrives late cannot hit a newer stream.
    const std::uint64_t id = m_state->nextID++;
    m_state->registered.insert(id);
    auto ending = std::make_shared<EndOfStream<State>>(m_state, id);
    auto stream = m_state->broadcaster.open(
        [ending = std::move(ending), onChange = std::move(onChange)] { onChange(); });
    m_state->startPollingIfNeeded(m_state);
    return stream;
}

void PollingChangeSignals::notifyChanged() {
    m_state->broadcaster.signal();
}

bool PollingChangeSignals::isPolling() const {
    return m_state->pollTask.isPending();
}

// A stream that has ended is still counted until its posted removal has run.
std::size_t PollingChangeSignals::openStreamCount() const {
    return m_state->registered.size();
}

} // namespace orvel

#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"

#include <functional>
#include <utility>

namespace orvel {

// A serial queue off the interface thread: jobs run one after another, in the order they were
// queued, on a lane of the process's pool; each result is handed back on the interface thread
// through the scheduler. Destroying the worker never waits: jobs not yet started are dropped,
// the running one ends on its own (it holds what it uses), and no result comes any more.
class SerialWorker final {
public:
    explicit SerialWorker(Scheduler& scheduler)
        : m_background(scheduler, serialBackgroundExecutor()) {}

    template <typename Result>
    void run(std::function<Result()> job, std::function<void(Result)> completion) {
        m_background.run(std::move(job), [completion = std::move(completion)](Result result) {
            if (completion) {
                completion(std::move(result));
            }
        });
    }

private:
    BackgroundRunner m_background;
};

} // namespace orvel

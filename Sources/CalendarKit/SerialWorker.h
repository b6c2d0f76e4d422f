#pragma once

#include "OrvelBase/Scheduler.h"

#include <QThreadPool>

#include <functional>
#include <memory>

namespace orvel {

// A serial queue on a thread of its own: jobs run one after another, in the order they were
// queued, off the interface thread; each result is handed back on the interface thread through
// the scheduler. Destroying the worker drops jobs not yet started and waits for the running one.
class SerialWorker final {
public:
    explicit SerialWorker(Scheduler& scheduler);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    template <typename Result>
    void run(std::function<Result()> job, std::function<void(Result)> completion) {
        Scheduler* scheduler = &m_scheduler;
        enqueue([scheduler, job = std::move(job), completion = std::move(completion)]() mutable {
            auto result = std::make_shared<Result>(job());
            scheduler->post([completion = std::move(completion), result] {
                if (completion) {
                    completion(std::move(*result));
                }
            });
        });
    }

private:
    void enqueue(std::function<void()> job);

    Scheduler& m_scheduler;
    QThreadPool m_pool;
};

} // namespace orvel

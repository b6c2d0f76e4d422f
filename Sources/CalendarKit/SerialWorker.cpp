/*
 * Runs jobs on a pool of one thread; destruction drops the queued jobs and waits for the running
 * one.
 */
#include "CalendarKit/SerialWorker.h"

namespace orvel {

SerialWorker::SerialWorker(Scheduler& scheduler)
    : m_scheduler(scheduler) {
    m_pool.setMaxThreadCount(1);
}

SerialWorker::~SerialWorker() {
    m_pool.clear();
    m_pool.waitForDone();
}

void SerialWorker::enqueue(std::function<void()> job) {
    m_pool.start(std::move(job));
}

} // namespace orvel

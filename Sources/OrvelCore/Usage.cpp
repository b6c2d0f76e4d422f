/*
 * Keeps the process-wide usage reporter in one atomic shared pointer and passes each event to
 * whichever reporter is installed at that moment.
 */
#include "OrvelCore/Usage.h"

#include "OrvelCore/Hashing.h"

#include <atomic>

namespace orvel {

std::size_t qHash(UsageEvent event, std::size_t seed) {
    return hashing::text(seed, rawText(event));
}

namespace Usage {

namespace {
// Built once, on first use, safely from any thread.
std::atomic<std::shared_ptr<UsageReporting>>& current() {
    static std::atomic<std::shared_ptr<UsageReporting>> instance{
        std::make_shared<SilentUsageReporter>()};
    return instance;
}
} // namespace

std::shared_ptr<UsageReporting> reporter() {
    return current().load();
}

void setReporter(std::shared_ptr<UsageReporting> reporter) {
    // Null is replaced before the store, so the shared pointer is never empty and send can call
    // through it without a check.
    if (!reporter) {
        reporter = std::make_shared<SilentUsageReporter>();
    }
    current().store(std::move(reporter));
}

void send(UsageEvent event) {
    const std::shared_ptr<UsageReporting> target = reporter();
    target->send(event);
}

} // namespace Usage

} // namespace orvel

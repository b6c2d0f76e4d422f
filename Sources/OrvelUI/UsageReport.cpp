#include "OrvelUI/UsageReport.h"

#include "OrvelCore/Usage.h"

#include <utility>

namespace orvel::usage {

namespace {
std::function<void(const QString&)>& hook() {
    static std::function<void(const QString&)> instance;
    return instance;
}
} // namespace

void send(std::string_view eventName) {
    // A copy, so that a hook replaced meanwhile is never torn down under a sender.
    const auto receiver = hook();
    const QString name = QString::fromLatin1(eventName.data(), qsizetype(eventName.size()));
    if (receiver) {
        receiver(name);
    } else if (const auto event = fromRaw<UsageEvent>(name)) {
        Usage::send(*event);
    }
}

void setHook(std::function<void(const QString&)> newHook) { hook() = std::move(newHook); }

} // namespace orvel::usage

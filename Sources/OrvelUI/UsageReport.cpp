#include "OrvelUI/UsageReport.h"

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
    if (receiver) {
        receiver(QString::fromLatin1(eventName.data(), qsizetype(eventName.size())));
    }
}

void setHook(std::function<void(const QString&)> newHook) { hook() = std::move(newHook); }

} // namespace orvel::usage

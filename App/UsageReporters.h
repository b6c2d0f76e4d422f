#pragma once

#include "OrvelCore/Usage.h"

#include <functional>
#include <memory>

namespace orvel {

class UsageAnalyticsClient;

// Hands each usage event to the analytics client while the user's usage-statistics setting is
// on; the setting is asked anew at every event. Keeps no other state.
class AnalyticsUsageReporter final : public UsageReporting {
public:
    explicit AnalyticsUsageReporter(std::function<bool()> isEnabled);
    AnalyticsUsageReporter(std::function<bool()> isEnabled, UsageAnalyticsClient& client);

    // Configures the client when its configuration file is present and sets its collection
    // switch; true when it was configured. Without the file no call reaches the client.
    static bool start(bool isEnabled);
    static bool start(bool isEnabled, UsageAnalyticsClient& client);

    void send(UsageEvent event) override;

private:
    std::function<bool()> m_isEnabled;
    UsageAnalyticsClient& m_client;
};

// Writes every event as "olay: <name>" to standard error, one write per line, then passes it on.
class EchoingUsageReporter final : public UsageReporting {
public:
    // `fileDescriptor` is where the lines go (standard error unless a test says otherwise).
    explicit EchoingUsageReporter(std::shared_ptr<UsageReporting> wrapped, int fileDescriptor = 2);

    void send(UsageEvent event) override;

    [[nodiscard]] const std::shared_ptr<UsageReporting>& wrapped() const { return m_wrapped; }

private:
    std::shared_ptr<UsageReporting> m_wrapped;
    int m_fileDescriptor;
};

} // namespace orvel

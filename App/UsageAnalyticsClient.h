#pragma once

#include <QString>

#include <mutex>
#include <optional>

namespace orvel {

// The usage-analytics client as the application uses it: found configured or not, a collection
// switch, and events logged by name without parameters. May be called from any thread.
class UsageAnalyticsClient {
public:
    virtual ~UsageAnalyticsClient() = default;

    // The client's configuration file, when the application's data folder holds one.
    [[nodiscard]] virtual std::optional<QString> configurationFile() const = 0;
    // Sets the client up from that file.
    virtual void configure(const QString& configurationFile) = 0;
    virtual void setCollectionEnabled(bool enabled) = 0;
    virtual void logEvent(const QString& name) = 0;

    // The process's client (a LocalUsageAnalyticsClient over the data folder).
    static UsageAnalyticsClient& shared();
};

// There is no analytics service on this desktop: the client is configured exactly when its file
// "UsageAnalytics.plist" is in the application's data folder ("<XDG data>/Orvel"), keeps the
// collection switch, and sends nothing anywhere.
class LocalUsageAnalyticsClient final : public UsageAnalyticsClient {
public:
    static constexpr const char* configurationFileName = "UsageAnalytics.plist";

    // "<XDG data folder>/Orvel".
    [[nodiscard]] static QString defaultDataFolder();

    explicit LocalUsageAnalyticsClient(QString dataFolder = defaultDataFolder());

    [[nodiscard]] std::optional<QString> configurationFile() const override;
    void configure(const QString& configurationFile) override;
    void setCollectionEnabled(bool enabled) override;
    void logEvent(const QString& name) override;

    [[nodiscard]] bool isConfigured() const;
    [[nodiscard]] bool isCollectionEnabled() const;

private:
    const QString m_dataFolder;
    mutable std::mutex m_mutex;
    bool m_configured = false;
    bool m_collectionEnabled = false;
};

} // namespace orvel

/*
 * Answers whether an analytics configuration file exists in a data folder and remembers two flags,
 * configured and collecting, while logged events are dropped. A mutex guards both flags; the
 * folder is constant after construction and is read without it.
 */
#include "App/UsageAnalyticsClient.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvel {

UsageAnalyticsClient& UsageAnalyticsClient::shared() {
    // Built at the first call; the language makes that initialisation safe when several threads
    // arrive together.
    static LocalUsageAnalyticsClient client;
    return client;
}

QString LocalUsageAnalyticsClient::defaultDataFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Orvel"));
}

LocalUsageAnalyticsClient::LocalUsageAnalyticsClient(QString dataFolder)
    : m_dataFolder(std::move(dataFolder)) {}

std::optional<QString> LocalUsageAnalyticsClient::configurationFile() const {
    const QString path = QDir(m_dataFolder).filePath(QLatin1StringView(configurationFileName));
    // QDir takes an empty path as the current directory, so without the first test a file lying
    // there would count.
    if (m_dataFolder.isEmpty() || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    return path;
}

void LocalUsageAnalyticsClient::configure(const QString&) {
    const std::lock_guard lock(m_mutex);
    m_configured = true;
}

void LocalUsageAnalyticsClient::setCollectionEnabled(bool enabled) {
    const std::lock_guard lock(m_mutex);
    m_collectionEnabled = enabled;
}

void LocalUsageAnalyticsClient::logEvent(const QString&) {
    // Nowhere to send it: the switch is honoured by not collecting either way.
}

bool LocalUsageAnalyticsClient::isConfigured() const {
    const std::lock_guard lock(m_mutex);
    return m_configured;
}

bool LocalUsageAnalyticsClient::isCollectionEnabled() const {
    const std::lock_guard lock(m_mutex);
    return m_collectionEnabled;
}

} // namespace orvel

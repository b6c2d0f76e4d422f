#pragma once

#include "CalendarProviders/HTTPClient.h"

#include <QObject>

class QNetworkAccessManager;

namespace orvel {

class Scheduler;

// HTTP over Qt's network access manager. Built into the network module (OrvelBase/NetworkModule.h);
// the application reaches it through a LazyHTTPClient. Nothing is kept on disk (no cache, cookies
// only in memory). A transfer that stays idle for `idleTimeout` or runs longer than `totalTimeout`
// ends as `unavailable`; every request carries "Accept: application/json" unless it names its own
// Accept header (in any case). Redirects are not followed: they come back as replies.
class NetworkHTTPClient final : public QObject, public HTTPClient {
    Q_OBJECT

public:
    using Configuration = HTTPClientConfiguration;

    NetworkHTTPClient(Scheduler& scheduler, Configuration configuration, QObject* parent = nullptr);
    ~NetworkHTTPClient() override;

    // The configuration the cloud sources use: 20 s idle, 40 s in all, JSON accepted.
    [[nodiscard]] static std::unique_ptr<NetworkHTTPClient> standard(Scheduler& scheduler);

    [[nodiscard]] std::unique_ptr<HTTPTransfer> send(const HTTPRequest& request,
                                                     Completion completion) override;

private:
    Scheduler& m_scheduler;
    Configuration m_configuration;
    QNetworkAccessManager* m_manager;
};

} // namespace orvel

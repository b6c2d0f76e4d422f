#pragma once

#include "CalendarProviders/HTTPClient.h"
#include "OrvelBase/LoadableModule.h"

#include <QStringList>

#include <expected>
#include <functional>
#include <memory>

namespace orvel {

class Scheduler;

// An HTTP client made at its first request rather than up front: the client over the network
// lives in the network module (OrvelBase/NetworkModule.h), which is opened only then. When it
// cannot be made (the module or a library it needs missing), every request ends as
// `unavailable`, as with no network, later on the interface thread; cancelling the transfer
// drops that answer as it would a reply. Used on the interface thread only.
class LazyHTTPClient final : public HTTPClient {
public:
    // The client, or why there is none.
    using Make = MadeOnFirstUse<HTTPClient>::Make;

    LazyHTTPClient(Scheduler& scheduler, Make make);
    ~LazyHTTPClient() override;
    LazyHTTPClient(const LazyHTTPClient&) = delete;
    LazyHTTPClient& operator=(const LazyHTTPClient&) = delete;

    // The network module's client with `configuration`, the module looked for in `folders`.
    [[nodiscard]] static std::unique_ptr<LazyHTTPClient>
    fromModule(Scheduler& scheduler, HTTPClientConfiguration configuration,
               const QStringList& folders);
    [[nodiscard]] static std::unique_ptr<LazyHTTPClient>
    fromModule(Scheduler& scheduler, HTTPClientConfiguration configuration);
    // The configuration the cloud sources use (HTTPClientConfiguration::standard()).
    [[nodiscard]] static std::unique_ptr<LazyHTTPClient> standard(Scheduler& scheduler);

    // Whether the first request has come (and `make` has run).
    [[nodiscard]] bool isMade() const { return m_client.hasRun(); }

    [[nodiscard]] std::unique_ptr<HTTPTransfer> send(const HTTPRequest& request,
                                                     Completion completion) override;

private:
    Scheduler& m_scheduler;
    MadeOnFirstUse<HTTPClient> m_client;
};

} // namespace orvel

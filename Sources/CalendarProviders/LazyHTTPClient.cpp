/*
 * Defers opening the network module until a request needs it, then hands requests to the client
 * obtained from it. The factories build a callable that looks up the module's entry and calls it;
 * nothing is loaded while they run. `send` asks `m_client` for the client, which is when that
 * callable does its work, and forwards the request if there is one. Otherwise it returns a handle
 * whose `unavailable` answer is scheduled, so callers see the same asynchronous behaviour either
 * way.
 */
#include "CalendarProviders/LazyHTTPClient.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/NetworkModule.h"
#include "OrvelBase/Scheduler.h"

namespace orvel {

namespace {

// The module's entry (NetworkModule::httpClientEntry): a new client, owned by the caller.
using Entry = HTTPClient* (*)(Scheduler&, const HTTPClientConfiguration&);

// A request that could not be sent: its `unavailable` answer waits for its turn on the interface
// thread, and goes with the handle.
class UnsentTransfer final : public HTTPTransfer {
public:
    // A delay of 0 still goes through the scheduler, so the caller holds the handle before the
    // completion can run and is able to cancel it.
    UnsentTransfer(Scheduler& scheduler, HTTPClient::Completion completion)
        : m_answer(scheduler.after(0, [completion = std::move(completion)] {
            completion(std::unexpected(CalendarProviderError::unavailable()));
        })) {}
    void cancel() override { m_answer.cancel(); }

private:
    TaskHandle m_answer;
};

} // namespace

LazyHTTPClient::LazyHTTPClient(Scheduler& scheduler, Make make)
    : m_scheduler(scheduler)
    , m_client(std::move(make)) {
    assertInterfaceThread();
}

LazyHTTPClient::~LazyHTTPClient() = default;

std::unique_ptr<LazyHTTPClient> LazyHTTPClient::fromModule(Scheduler& scheduler,
                                                           HTTPClientConfiguration configuration,
                                                           const QStringList& folders) {
    assertInterfaceThread();
    // The callable outlives this call: it owns copies of the configuration and folders but only
    // refers to the scheduler, which must therefore still exist at the first `send`.
    return std::make_unique<LazyHTTPClient>(
        scheduler,
        [&scheduler, configuration = std::move(configuration),
         folders]() -> std::expected<std::unique_ptr<HTTPClient>, QString> {
            const std::expected<void*, QString> found =
                NetworkModule::entry(NetworkModule::httpClientEntry, folders);
            if (!found) {
                return std::unexpected(found.error());
            }
            // The entry arrives as an untyped pointer, so `Entry` must match the module's function
            // signature exactly; the compiler cannot check it. The raw result is wrapped at once
            // because the caller owns it.
            return std::unique_ptr<HTTPClient>(
                reinterpret_cast<Entry>(*found)(scheduler, configuration));
        });
}

std::unique_ptr<LazyHTTPClient> LazyHTTPClient::fromModule(Scheduler& scheduler,
                                                           HTTPClientConfiguration configuration) {
    assertInterfaceThread();
    // The folders are determined now, not at the first request.
    return fromModule(scheduler, std::move(configuration), LoadableModule::searchFolders());
}

std::unique_ptr<LazyHTTPClient> LazyHTTPClient::standard(Scheduler& scheduler) {
    return fromModule(scheduler, HTTPClientConfiguration::standard());
}

std::unique_ptr<HTTPTransfer> LazyHTTPClient::send(const HTTPRequest& request,
                                                   Completion completion) {
    assertInterfaceThread();
    HTTPClient* client = m_client.get();
    if (client == nullptr) {
        return std::make_unique<UnsentTransfer>(m_scheduler, std::move(completion));
    }
    return client->send(request, std::move(completion));
}

} // namespace orvel

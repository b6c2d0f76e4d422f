/*
 * Stands in for a redirect listener until sign-in starts, when it obtains the real one from the
 * network module. Before that, `expectState` stores the state and `waitForCallback` parks its
 * completion in `m_wait`; `start` makes the listener, passes both on and then starts it. From then
 * on calls go straight to `m_listener`. If making fails, `m_wait` and the start completion both
 * end with `loopbackUnavailable`.
 */
#include "CalendarProviders/LazyRedirectListener.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/NetworkModule.h"
#include "OrvelBase/Scheduler.h"

namespace orvel {

namespace {

// The module's entry (NetworkModule::redirectListenerEntry): a new loopback listener for the
// path, owned by the caller.
using Entry = RedirectListener* (*)(const QString& expectedPath, Scheduler&);

} // namespace

LazyRedirectListener::LazyRedirectListener(Scheduler& scheduler, Make make)
    : m_scheduler(scheduler)
    , m_make(std::move(make))
    , m_wait(scheduler) {
    assertInterfaceThread();
}

LazyRedirectListener::~LazyRedirectListener() = default;

std::unique_ptr<LazyRedirectListener> LazyRedirectListener::fromModule(QString expectedPath,
                                                                       Scheduler& scheduler,
                                                                       const QStringList& folders) {
    return std::make_unique<LazyRedirectListener>(
        scheduler,
        [&scheduler, expectedPath = std::move(expectedPath),
         folders]() -> std::expected<std::unique_ptr<RedirectListener>, QString> {
            // Runs inside `start`, so a missing module surfaces there and not when this object is
            // built.
            const std::expected<void*, QString> found =
                NetworkModule::entry(NetworkModule::redirectListenerEntry, folders);
            if (!found) {
                return std::unexpected(found.error());
            }
            return std::unique_ptr<RedirectListener>(
                reinterpret_cast<Entry>(*found)(expectedPath, scheduler));
        });
}

std::unique_ptr<LazyRedirectListener> LazyRedirectListener::fromModule(QString expectedPath,
                                                                       Scheduler& scheduler) {
    return fromModule(std::move(expectedPath), scheduler, LoadableModule::searchFolders());
}

void LazyRedirectListener::start(StartCompletion completion) {
    assertInterfaceThread();
    // A listener stopped before it started never opens a port, as the loopback one does not.
    if (!m_tried && !m_wait.isFinished()) {
        // Set before making, so a failed attempt is not repeated: later starts skip this block and
        // answer `loopbackUnavailable`.
        m_tried = true;
        // Moves the callable out, so whatever it captured is released when this block ends. An
        // empty callable counts as a failure to make the listener.
        const Make make = std::exchange(m_make, nullptr);
        if (auto made = make ? make() : std::unexpected(QString()); made) {
            m_listener = std::move(*made);
            // State and waiting completion are handed over before the made listener starts, so it
            // already knows what to accept and whom to tell when its port opens.
            if (m_expectedState) {
                m_listener->expectState(*m_expectedState);
            }
            if (CallbackCompletion waiting = m_wait.takeWaiting()) {
                m_listener->waitForCallback(std::move(waiting));
            }
        } else {
            m_wait.finish(std::unexpected(OAuthError::loopbackUnavailable()));
        }
    }
    if (m_listener) {
        m_listener->start(std::move(completion));
        return;
    }
    // Reached when making failed or when `stop` came first. Posting keeps the completion from
    // running inside this call.
    m_scheduler.post([completion = std::move(completion)] {
        completion(std::unexpected(OAuthError::loopbackUnavailable()));
    });
}

void LazyRedirectListener::waitForCallback(CallbackCompletion completion) {
    assertInterfaceThread();
    if (m_listener) {
        m_listener->waitForCallback(std::move(completion));
        return;
    }
    m_wait.wait(std::move(completion));
}

void LazyRedirectListener::stop() {
    assertInterfaceThread();
    if (m_listener) {
        m_listener->stop();
        return;
    }
    // Besides answering a waiting completion, this marks the wait as finished, which `start`
    // checks before making anything.
    m_wait.finish(std::unexpected(OAuthError::userCancelled()));
}

void LazyRedirectListener::expectState(const QString& state) {
    assertInterfaceThread();
    if (m_listener) {
        m_listener->expectState(state);
        return;
    }
    // Kept until `start` makes the listener; a later call before then replaces the earlier state.
    m_expectedState = state;
}

} // namespace orvel

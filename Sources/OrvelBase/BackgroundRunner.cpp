#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/BackgroundThreads.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdlib>
#include <deque>

namespace orvel {

namespace {

// A library may end the process with exit() while the application runs: Qt does when the
// connection to the display breaks. The application's objects are never destroyed then, so the
// jobs that end with them (a store's thread, serving for the application's whole life) never
// end either, and a pool's destructor would wait for them for ever: the process would stay,
// without a window, deaf to a polite end. It leaves at once instead. Registered once a pool is
// made, so it runs before that pool's destructor; a return from main has destroyed the
// application object by then, and the pools wait for their threads as always.
void leaveAtOnceOnAnExitWhileRunning() {
    std::atexit([] {
        if (QCoreApplication::instance() != nullptr) {
            std::_Exit(EXIT_FAILURE);
        }
    });
}

} // namespace

QThreadPool& backgroundThreads() {
    // Not Qt's global pool: Qt splits large image conversions and smooth scaling across that
    // pool and makes the calling thread, the interface thread among them, wait for the pieces.
    // Jobs of ours that block there (a probe waiting for its time-out) would hold up a repaint,
    // on a two-core machine with as few as two of them.
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setObjectName(QStringLiteral("orvel.background"));
        leaveAtOnceOnAnExitWhileRunning();
        // With an application object, its end waits for the threads, before static teardown
        // reaches anything they use; without one, the pool's own destructor does.
        if (QCoreApplication::instance() != nullptr) {
            qAddPostRoutine([] { backgroundThreads().waitForDone(); });
        }
        return true;
    }();
    (void)configured;
    return pool;
}

BackgroundExecutor backgroundPool() {
    return [](std::function<void()> job) { backgroundThreads().start(std::move(job)); };
}

namespace {

constexpr int longRunningThreadLimit = 256;

QThreadPool& longRunningThreads() {
    // Destroyed with the other statics when there is no application object; its destructor
    // waits for the threads.
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(longRunningThreadLimit);
        pool.setObjectName(QStringLiteral("orvel.longrunning"));
        leaveAtOnceOnAnExitWhileRunning();
        // With an application object, its end waits for the threads, before static teardown
        // reaches anything they use.
        if (QCoreApplication::instance() != nullptr) {
            qAddPostRoutine([] { longRunningThreads().waitForDone(); });
        }
        return true;
    }();
    (void)configured;
    return pool;
}

} // namespace

BackgroundExecutor longRunningPool() {
    return [](std::function<void()> job) { longRunningThreads().start(std::move(job)); };
}

BackgroundExecutor expiringThreads() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setObjectName(QStringLiteral("orvel.expiring"));
        leaveAtOnceOnAnExitWhileRunning();
        // A thread ends when it finds no job waiting.
        pool.setExpiryTimeout(0);
        if (QCoreApplication::instance() != nullptr) {
            qAddPostRoutine([] { pool.waitForDone(); });
        }
        return true;
    }();
    (void)configured;
    return [](std::function<void()> job) { pool.start(std::move(job)); };
}

namespace {

struct SerialLane {
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    bool draining = false;
};

void drain(const std::shared_ptr<SerialLane>& lane) {
    for (;;) {
        std::function<void()> job;
        {
            const std::lock_guard lock(lane->mutex);
            if (lane->jobs.empty()) {
                lane->draining = false;
                return;
            }
            job = std::move(lane->jobs.front());
            lane->jobs.pop_front();
        }
        job();
    }
}

} // namespace

BackgroundExecutor serialBackgroundExecutor(BackgroundExecutor base) {
    if (!base) {
        base = backgroundPool();
    }
    auto lane = std::make_shared<SerialLane>();
    return [lane, base = std::move(base)](std::function<void()> job) {
        {
            const std::lock_guard lock(lane->mutex);
            lane->jobs.push_back(std::move(job));
            if (lane->draining) {
                return;
            }
            lane->draining = true;
        }
        base([lane] { drain(lane); });
    };
}

bool BackgroundTicket::isCurrent() const {
    if (!m_state) {
        return false;
    }
    const std::lock_guard lock(m_state->mutex);
    return m_state->scheduler != nullptr && m_state->generation.load() == m_generation;
}

bool BackgroundTicket::deliver(std::function<void()> work) const {
    if (!m_state) {
        return false;
    }
    // The runner's destructor takes the same lock: while it is held here and the runner is still
    // there, so is its scheduler, which outlives the runner.
    const std::lock_guard lock(m_state->mutex);
    if (m_state->scheduler == nullptr || m_state->generation.load() != m_generation) {
        return false;
    }
    m_state->scheduler->post([state = m_state, generation = m_generation, work = std::move(work)] {
        // On the scheduler's thread, where the runner is destroyed and superseded too: what
        // is checked here cannot change before the work has run.
        bool current = false;
        {
            const std::lock_guard lock(state->mutex);
            current = state->scheduler != nullptr && state->generation.load() == generation;
        }
        if (current) {
            work();
        }
    });
    return true;
}

BackgroundRunner::BackgroundRunner(Scheduler& scheduler, BackgroundExecutor executor)
    : m_scheduler(scheduler)
    , m_executor(executor ? std::move(executor) : backgroundPool())
    , m_state(std::make_shared<detail::DeliveryState>()) {
    m_state->scheduler = &scheduler;
}

BackgroundRunner::~BackgroundRunner() {
    const std::lock_guard lock(m_state->mutex);
    m_state->scheduler = nullptr;
    m_state->generation.fetch_add(1);
}

std::uint64_t BackgroundRunner::supersede() {
    const std::lock_guard lock(m_state->mutex);
    return m_state->generation.fetch_add(1) + 1;
}

BackgroundTicket BackgroundRunner::ticket() const {
    return BackgroundTicket(m_state, m_state->generation.load());
}

std::uint64_t BackgroundRunner::generation() const {
    return m_state->generation.load();
}

} // namespace orvel

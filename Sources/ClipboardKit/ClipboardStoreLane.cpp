#include "ClipboardKit/ClipboardStoreLane.h"

#include "OrvelBase/Logging.h"

#include <deque>

namespace orvel {

namespace {

// The store's thread: one thread of the long-running pool, started with the first job, that runs
// the jobs in order for as long as anyone holds the executor, then ends once the last job given
// has run.
struct StoreThread {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool started = false;
    bool released = false;

    static void serve(const std::shared_ptr<StoreThread>& thread) {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(thread->mutex);
                thread->wake.wait(lock, [&] { return !thread->jobs.empty() || thread->released; });
                if (thread->jobs.empty()) {
                    return;
                }
                job = std::move(thread->jobs.front());
                thread->jobs.pop_front();
            }
            job();
        }
    }
};

// Held by every copy of the executor: the last one gone lets the thread end.
struct StoreThreadHold {
    std::shared_ptr<StoreThread> thread;
    explicit StoreThreadHold(std::shared_ptr<StoreThread> held)
        : thread(std::move(held)) {}
    StoreThreadHold(const StoreThreadHold&) = delete;
    StoreThreadHold& operator=(const StoreThreadHold&) = delete;
    ~StoreThreadHold() {
        {
            const std::lock_guard lock(thread->mutex);
            thread->released = true;
        }
        thread->wake.notify_all();
    }
};

BackgroundExecutor storeThread() {
    auto thread = std::make_shared<StoreThread>();
    auto hold = std::make_shared<StoreThreadHold>(thread);
    return [thread, hold](std::function<void()> job) {
        bool start = false;
        {
            const std::lock_guard lock(thread->mutex);
            thread->jobs.push_back(std::move(job));
            start = !std::exchange(thread->started, true);
        }
        thread->wake.notify_one();
        if (start) {
            longRunningPool()([thread] { StoreThread::serve(thread); });
        }
    };
}

} // namespace

ClipboardStoreOpening clipboardStoreOpening(std::optional<QString> directory, bool inMemory) {
    return [directory = std::move(directory),
            inMemory]() -> std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError> {
        auto opened = ClipboardStore::open(directory, inMemory);
        if (!opened) {
            return std::unexpected(std::move(opened.error()));
        }
        return std::shared_ptr<ClipboardStore>(std::move(*opened));
    };
}

ClipboardStoreOpening openedClipboardStore(std::shared_ptr<ClipboardStore> store) {
    return [store = std::move(
                store)]() -> std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError> {
        if (!store) {
            return std::unexpected(ClipboardStoreError{QStringLiteral("no clipboard store")});
        }
        return store;
    };
}

ClipboardStoreLane::ClipboardStoreLane(std::shared_ptr<ClipboardStore> store, Scheduler& scheduler,
                                       BackgroundExecutor lane,
                                       std::chrono::milliseconds flushAtEnd)
    : m_slot(std::make_shared<Slot>(Slot{{}, {}, std::move(store)}))
    , m_lane(lane ? std::move(lane) : storeThread())
    , m_flushAtEnd(flushAtEnd)
    , m_answers(scheduler) {}

ClipboardStoreLane::ClipboardStoreLane(ClipboardStoreOpening opening, ClipboardStoreOpened opened,
                                       Scheduler& scheduler, BackgroundExecutor lane,
                                       std::chrono::milliseconds flushAtEnd)
    : m_slot(std::make_shared<Slot>(Slot{std::move(opening), std::move(opened), nullptr}))
    , m_lane(lane ? std::move(lane) : storeThread())
    , m_flushAtEnd(flushAtEnd)
    , m_answers(scheduler) {}

std::shared_ptr<ClipboardStore> ClipboardStoreLane::Slot::take(const BackgroundTicket& ticket) {
    if (opening) {
        const ClipboardStoreOpening open = std::exchange(opening, {});
        auto outcome = open();
        if (outcome) {
            store = *outcome;
        } else {
            qCWarning(lcClipboardStore).noquote()
                << "clipboard history unavailable:" << outcome.error().message;
        }
        if (const ClipboardStoreOpened tell = std::exchange(opened, {})) {
            ticket.deliver([tell, outcome = std::move(outcome)] { tell(outcome); });
        }
    }
    if (store && !connection) {
        // Nothing when the store was opened on this thread.
        connection = std::make_unique<ClipboardStore::ThreadConnection>(*store);
    }
    return store;
}

ClipboardStoreLane::~ClipboardStoreLane() {
    // The store (and the lane's connection to it) goes on the thread that used it, after every
    // job given before.
    m_lane([slot = m_slot] {
        slot->connection.reset();
        slot->store.reset();
    });
    m_slot.reset();
    // At the end of the run: what was asked for just before is saved before the store is let go.
    if (isBusy() && !flush(m_flushAtEnd)) {
        qCWarning(lcClipboardStore).noquote()
            << QStringLiteral("pano geçmişi %1 ms içinde kaydedilemedi; kayıt sürüyor")
                   .arg(m_flushAtEnd.count());
    }
}

bool ClipboardStoreLane::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_pending->mutex);
    return m_pending->finished.wait_for(lock, timeout, [&] { return m_pending->count == 0; });
}

bool ClipboardStoreLane::isBusy() const {
    const std::lock_guard lock(m_pending->mutex);
    return m_pending->count > 0;
}

} // namespace orvel

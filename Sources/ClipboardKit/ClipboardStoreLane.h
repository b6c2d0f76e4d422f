#pragma once

#include "ClipboardKit/ClipboardStore.h"
#include "OrvelBase/BackgroundRunner.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace orvel {

// How a lane comes by its store: called once, by the lane's first job, on the lane's thread.
using ClipboardStoreOpening =
    std::function<std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError>()>;
// What came of that opening: the store, or why there is none.
using ClipboardStoreOpened =
    std::function<void(const std::expected<std::shared_ptr<ClipboardStore>, ClipboardStoreError>&)>;

// Opens the store in `directory` as ClipboardStore::open does, when a lane calls it.
[[nodiscard]] ClipboardStoreOpening
clipboardStoreOpening(std::optional<QString> directory = std::nullopt, bool inMemory = false);
// A store opened already (none: the opening fails).
[[nodiscard]] ClipboardStoreOpening openedClipboardStore(std::shared_ptr<ClipboardStore> store);

// The clipboard store's work off the interface thread: every job runs on the store's one thread,
// in the order given, over one connection to the store for as long as the lane lives, and what it
// answers comes back on the scheduler's thread while the lane lives. A job once given always
// runs, even when the lane is gone before it: the job holds the store, so a change asked for just
// before the application quits is still saved (the application object waits for the store's
// thread before it ends). The interface thread never waits on the lane while the application
// runs: only the lane's end waits, and for a bounded time.
//
// A lane given an opening opens the store with its first job, on its thread, so that the file's
// checks, its schema and the sweep of stray payloads never hold the interface thread up; the
// store then lives on that thread, over the connection it opened, and goes there too. A store
// that cannot be opened is said once (logged, and told to `opened`); the jobs then do nothing and
// answer nothing.
class ClipboardStoreLane final {
public:
    // How long the lane's end waits for the jobs already given.
    static constexpr std::chrono::milliseconds shutdownFlush{3000};

    // `lane` runs every job on one and the same thread, one at a time, in order (a thread of its
    // own when empty; tests pass one that runs each job at once, on their thread); `scheduler`
    // must outlive the lane. `flushAtEnd` bounds the wait at the lane's end. A store opened on
    // another thread gets a connection of the lane's thread's own, for the lane's life.
    ClipboardStoreLane(std::shared_ptr<ClipboardStore> store, Scheduler& scheduler,
                       BackgroundExecutor lane = {},
                       std::chrono::milliseconds flushAtEnd = shutdownFlush);
    // The same over a store `opening` opens on the lane; `opened` (may be empty) hears on the
    // scheduler's thread what came of it, before the answer of the job that opened it.
    ClipboardStoreLane(ClipboardStoreOpening opening, ClipboardStoreOpened opened,
                       Scheduler& scheduler, BackgroundExecutor lane = {},
                       std::chrono::milliseconds flushAtEnd = shutdownFlush);
    // Lets the store go on its thread after the jobs already given, and waits up to
    // `flushAtEnd` for them; those it does not see end still run.
    ~ClipboardStoreLane();
    ClipboardStoreLane(const ClipboardStoreLane&) = delete;
    ClipboardStoreLane& operator=(const ClipboardStoreLane&) = delete;

    // Runs `work(ClipboardStore&)` on the lane, then `done` with its result (nothing for a void
    // result) on the scheduler's thread, unless the lane is gone by then.
    template <class Work, class Done> void run(Work work, Done done) {
        using Result = std::invoke_result_t<Work&, ClipboardStore&>;
        auto answer = std::make_shared<Done>(std::move(done));
        m_pending->given();
        m_lane([slot = m_slot, ticket = m_answers.ticket(), work = std::move(work), answer,
                pending = m_pending]() mutable {
            const Pending::Finish finish{*pending};
            if (const std::shared_ptr<ClipboardStore> store = slot->take(ticket)) {
                if constexpr (std::is_void_v<Result>) {
                    work(*store);
                    ticket.deliver([answer] { (*answer)(); });
                } else {
                    auto result = std::make_shared<Result>(work(*store));
                    ticket.deliver([answer, result] { (*answer)(std::move(*result)); });
                }
            }
            // Before the job counts as finished: whoever waits for it may then let the store go
            // on its own thread.
            slot.reset();
        });
    }
    // Work with nothing to hand back.
    template <class Work> void run(Work work) {
        run(std::move(work), [](auto&&...) {});
    }

    // Waits on the calling thread until every job given so far has run, or `timeout` has
    // passed; true when they have. For the end of the run, never while the interface is in use.
    bool flush(std::chrono::milliseconds timeout);

    // Whether jobs given have not finished yet.
    [[nodiscard]] bool isBusy() const;

private:
    // The store, or how to open it, shared with the jobs; only the lane's thread uses it.
    struct Slot {
        ClipboardStoreOpening opening;
        ClipboardStoreOpened opened;
        std::shared_ptr<ClipboardStore> store;
        // The lane thread's connection to a store opened on another thread.
        std::unique_ptr<ClipboardStore::ThreadConnection> connection;

        // The store, opened first when it is not yet; none when it cannot be.
        std::shared_ptr<ClipboardStore> take(const BackgroundTicket& ticket);
    };

    // The jobs given and not yet finished, shared with them.
    struct Pending {
        std::mutex mutex;
        std::condition_variable finished;
        std::size_t count = 0;

        void given() {
            const std::lock_guard lock(mutex);
            ++count;
        }
        struct Finish {
            Pending& pending;
            ~Finish() {
                {
                    const std::lock_guard lock(pending.mutex);
                    --pending.count;
                }
                pending.finished.notify_all();
            }
        };
    };

    std::shared_ptr<Slot> m_slot;
    BackgroundExecutor m_lane;
    std::chrono::milliseconds m_flushAtEnd;
    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
    // Last, so that it goes first: no answer comes back to an owner being destroyed.
    BackgroundRunner m_answers;
};

} // namespace orvel

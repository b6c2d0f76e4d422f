/*
 * Keeps a connection of its own to the compositor's clipboard, and wraps it for the interface
 * thread as a pasteboard and for background reads as a reader. `connect` sets the connection up
 * with blocking round trips, then starts a thread in `run`, which dispatches events and carries
 * out the jobs other threads queue with `post`. An offer gathers its types as they are announced,
 * becomes the current selection under a new serial, and is then told to the callback. `receive`
 * reads through a pipe on the caller's thread and compares serials as it goes, so a copy replaced
 * midway ends as superseded.
 */
#include "Platform/Pasteboard/WaylandDataControl.h"

#include "OrvelBase/InterfaceThread.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>

#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orvel {

namespace {

// Writes one format of this process's selection to the reader's pipe on a thread of its own: a
// reader that reads slowly, or not at all, holds up neither the connection nor the interface.
void serve(int fd, QByteArray bytes) {
    // The thread is detached and nobody joins it, so it owns what it uses: its own hold on the
    // bytes, which outlives a source cancelled meanwhile, and `fd`, which it closes whether or not
    // the write succeeds. The reader takes that close as the end of the data.
    std::thread([fd, bytes = std::move(bytes)] {
        // A reader that closes its end early must not end the process with SIGPIPE: the signal
        // stays blocked on this thread and the write fails instead.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // The pipe's flags were chosen by the process that made it. With O_NONBLOCK left on, a
        // full pipe would fail the write with EAGAIN, and the loop below would end with only part
        // of the data sent.
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) {
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        }
        qsizetype written = 0;
        bool broken = false;
        // One write may take less than it was given. Of 100000 bytes, a first step of 65536 leaves
        // `written` at 65536, and the next write starts there with 34464 to go.
        while (written < bytes.size()) {
            const ssize_t step = ::write(fd, bytes.constData() + written,
                                         static_cast<size_t>(bytes.size() - written));
            if (step < 0 && errno == EINTR) {
                continue;
            }
            if (step <= 0) {
                broken = errno == EPIPE;
                break;
            }
            written += step;
        }
        ::close(fd);
        if (broken) {
            // Takes the signal the failed write left pending on this thread.
            const timespec none{0, 0};
            sigtimedwait(&pipeSignal, nullptr, &none);
        }
    }).detach();
}

// ext_data_control_manager_v1, which newer compositors offer, is this protocol made a standard:
// the same requests and events in the same order under other names. Only the manager is bound by
// its name; the objects it makes are known on the wire by their ids alone.
const wl_interface& standardManagerInterface() {
    // Static because a proxy bound with an interface keeps pointing at it, so it must outlive
    // every connection. The copy is shallow: it shares the request and event tables of the wlr
    // interface, which is why the wlr functions and listeners work on the objects of either
    // manager.
    static const wl_interface renamed = [] {
        wl_interface copy = zwlr_data_control_manager_v1_interface;
        copy.name = "ext_data_control_manager_v1";
        copy.version = 1;
        return copy;
    }();
    return renamed;
}

} // namespace

// The state behind a WaylandDataControl. `mutex` guards `connected`, `stopping`, `selection`,
// `offer` and `work`; `telling` guards the callbacks and `toldEnded`. `announced` and `sources`
// have no lock, since they are used by the connection's thread, or by the connecting or destroying
// thread while that one is not running. `telling` is not taken with `mutex` held, so a callback
// may ask for `selection()`. The listeners hold this object's address, so it must stay where it
// was allocated.
struct WaylandDataControl::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    zwlr_data_control_device_v1* device = nullptr;
    // An eventfd that gets `run` out of its poll when there is a job or a stop; -1 until `connect`
    // makes it, as its last step before the thread starts.
    int wake = -1;
    std::thread thread;

    mutable std::mutex mutex;
    // Held while onChange is called or replaced: once replaced, the old one is no longer running.
    std::mutex telling;
    bool connected = true;
    bool stopping = false;
    // Whether the connection is made: the selection there until then (which the device tells as
    // it is made, unless nothing is selected) is serial 0, and not announced.
    bool isFollowing = false;
    Selection selection;
    // The offer of the current selection (none when nothing is selected).
    zwlr_data_control_offer_v1* offer = nullptr;
    // Offers announced and not yet made a selection, with the types they offer; the connection's
    // thread only.
    QHash<zwlr_data_control_offer_v1*, QStringList> announced;
    // This process's sources still serving a selection, with their formats.
    QHash<zwlr_data_control_source_v1*, PasteboardContents> sources;
    // Work for the connection's thread, in order.
    std::deque<std::function<void()>> work;
    // Called with `telling` held, a mutex that is not recursive: a callback that itself set or
    // cleared a callback would deadlock, so it should hand such work to another thread or queue
    // it.
    std::function<void(const Selection&)> onChange;
    // Told once the connection stops serving; under `telling`.
    std::function<void()> onEnded;
    bool toldEnded = false;

    // Also cleans up after a `connect` that gave up halfway, so each member is checked before it
    // is released. The thread must be joined first, as it uses everything below, and the protocol
    // objects must go before the display they belong to. An offer is either in `announced` or in
    // `offer`, not in both, so none is destroyed twice.
    ~Connection() {
        if (thread.joinable()) {
            {
                const std::lock_guard lock(mutex);
                stopping = true;
            }
            wakeUp();
            thread.join();
        }
        for (auto each = announced.keyBegin(); each != announced.keyEnd(); ++each) {
            zwlr_data_control_offer_v1_destroy(*each);
        }
        if (offer != nullptr) {
            zwlr_data_control_offer_v1_destroy(offer);
        }
        for (auto each = sources.keyBegin(); each != sources.keyEnd(); ++each) {
            zwlr_data_control_source_v1_destroy(*each);
        }
        if (device != nullptr) {
            zwlr_data_control_device_v1_destroy(device);
        }
        if (manager != nullptr) {
            zwlr_data_control_manager_v1_destroy(manager);
        }
        if (seat != nullptr) {
            wl_seat_destroy(seat);
        }
        if (registry != nullptr) {
            wl_registry_destroy(registry);
        }
        if (display != nullptr) {
            wl_display_disconnect(display);
        }
        if (wake >= 0) {
            ::close(wake);
        }
    }

    // The eventfd adds up what is written to it: three posts before the thread wakes leave a count
    // of 3, which one read takes back to 0. Nothing is lost by that, as `run` takes the whole
    // queue at once.
    void wakeUp() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
    }

    // Queues `job` for the connection's thread; false once the connection is gone.
    bool post(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex);
            // Checked under the lock that guards the queue, so no job is added after `lose` has
            // emptied it. On false the job has not run and will not, and the caller must release
            // whatever it handed over, as `receive` does with its write end.
            if (!connected || stopping) {
                return false;
            }
            work.push_back(std::move(job));
        }
        wakeUp();
        return true;
    }

    // The loop of the connection's thread: take the queued jobs, run them, send their requests,
    // sleep until the compositor or `wake` has something, dispatch. It returns through `lose` when
    // the connection fails, but directly when `stopping` is set, so destroying the connection does
    // not tell `onEnded`.
    void run() {
        const int fd = wl_display_get_fd(display);
        for (;;) {
            std::deque<std::function<void()>> jobs;
            {
                const std::lock_guard lock(mutex);
                if (stopping) {
                    return;
                }
                // Swapped out so that the jobs run without `mutex`: the job `receive` posts takes
                // that lock itself. A job posted after this point has also written to `wake`, so
                // the poll below returns at once and the next round finds it.
                jobs.swap(work);
            }
            for (std::function<void()>& job : jobs) {
                job();
            }
            // libwayland refuses to prepare a read while events already read wait in the queue, so
            // those are dispatched first. Going to sleep with them undispatched could leave a
            // selection unannounced until something else arrived. Once prepared, each path must
            // either read the events or cancel the read.
            while (wl_display_prepare_read(display) != 0) {
                if (wl_display_dispatch_pending(display) < 0) {
                    lose();
                    return;
                }
            }
            // Sends what the jobs and handlers requested before the thread sleeps; otherwise an
            // owner would not hear of a `receive` until some later wake-up. EAGAIN only means that
            // the socket is full for now, not that the connection has failed.
            if (wl_display_flush(display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(display);
                lose();
                return;
            }
            // `revents` starts at 0 and an interrupted poll leaves it so. After EINTR the code
            // below therefore cancels the prepared read, skips `wake` and goes round again.
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
                wl_display_cancel_read(display);
                lose();
                return;
            }
            if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
                if (wl_display_read_events(display) < 0) {
                    lose();
                    return;
                }
            } else {
                wl_display_cancel_read(display);
            }
            // Resets the count, or the next poll would return at once for ever. A job is queued
            // before its wake-up is written, so any wake-up taken here belongs to a job that the
            // next round's swap will find.
            if ((fds[1].revents & POLLIN) != 0) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(wake, &count, sizeof count);
            }
            if (wl_display_dispatch_pending(display) < 0) {
                lose();
                return;
            }
        }
    }

    void lose() {
        {
            const std::lock_guard lock(mutex);
            // A `receive` under way on another thread sees this on its next turn, within about 50
            // ms, and ends as unavailable instead of waiting out its timeout.
            connected = false;
            work.clear();
        }
        tellEnded();
    }

    void tellEnded() {
        const std::lock_guard lock(telling);
        // Both ends of service lead here: after `finished` the loop goes on, and a later loss of
        // the connection calls this again. `toldEnded` lets only the first through. With no
        // callback set it stays false, so that `setOnEnded` can still tell a callback that comes
        // late.
        if (!toldEnded && onEnded) {
            toldEnded = true;
            onEnded();
        }
    }

    // Events.
    void global(wl_registry* from, std::uint32_t name, const char* interface,
                std::uint32_t version) {
        // Only the first seat announced is taken, and likewise the first manager, whichever of its
        // two names it goes by. Later ones are ignored, so a member is not overwritten and its
        // proxy leaked.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
            seat = static_cast<wl_seat*>(wl_registry_bind(from, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 &&
                   manager == nullptr) {
            // Version 1: the clipboard only, no primary selection.
            static_cast<void>(version);
            manager = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(from, name, &zwlr_data_control_manager_v1_interface, 1));
        } else if (std::strcmp(interface, standardManagerInterface().name) == 0 &&
                   manager == nullptr) {
            manager = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(from, name, &standardManagerInterface(), 1));
        }
    }

    void offered(zwlr_data_control_offer_v1* made) {
        static const zwlr_data_control_offer_v1_listener listener{
            .offer =
                [](void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) {
                    auto* self = static_cast<Connection*>(data);
                    const auto found = self->announced.find(offer);
                    if (found != self->announced.end()) {
                        found->append(QString::fromUtf8(mimeType));
                    }
                },
        };
        // The types arrive as events of their own after this one, so the entry and the listener
        // must be in place before this handler returns: libwayland drops events for an object
        // without a listener.
        announced.insert(made, {});
        zwlr_data_control_offer_v1_add_listener(made, &listener, this);
    }

    void selected(zwlr_data_control_offer_v1* chosen) {
        // Read first: the moment the copy was offered, before anything else is done for it.
        const std::int64_t offeredAt = QDateTime::currentMSecsSinceEpoch();
        QStringList types;
        if (chosen != nullptr) {
            // Taken out of `announced`, since `offer` holds it from here on. A null `chosen` means
            // that nothing is selected; it still counts as a change, with no types.
            types = announced.take(chosen);
        }
        bool tells = false;
        Selection now;
        {
            const std::lock_guard lock(mutex);
            if (offer != nullptr) {
                zwlr_data_control_offer_v1_destroy(offer);
            }
            offer = chosen;
            // While `connect` is still making its round trips this is false, so the selection
            // found there keeps serial 0. After that each selection adds one, from 4 to 5 for
            // instance, even when its types are the same as before.
            if (isFollowing) {
                ++selection.serial;
                tells = true;
            }
            selection.types = types;
            selection.offeredAt = offeredAt;
            // Copied under the lock and told after it is released, so that the callback gets one
            // consistent selection and may call back into `selection()`.
            now = selection;
        }
        if (tells) {
            const std::lock_guard lock(telling);
            if (onChange) {
                onChange(now);
            }
        }
    }

    void finished() {
        {
            const std::lock_guard lock(mutex);
            // With the offer gone and `device` null, jobs still in the queue do no harm: the one
            // from `receive` finds no offer and just closes its write end, and `select` returns
            // early. The loop itself keeps running until the connection fails or is destroyed.
            if (offer != nullptr) {
                zwlr_data_control_offer_v1_destroy(offer);
                offer = nullptr;
            }
            connected = false;
        }
        zwlr_data_control_device_v1_destroy(device);
        device = nullptr;
        tellEnded();
    }

    void listenToDevice() {
        static const zwlr_data_control_device_v1_listener listener{
            .data_offer =
                [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* made) {
                    static_cast<Connection*>(data)->offered(made);
                },
            .selection =
                [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* chosen) {
                    static_cast<Connection*>(data)->selected(chosen);
                },
            .finished =
                [](void* data, zwlr_data_control_device_v1*) {
                    static_cast<Connection*>(data)->finished();
                },
            .primary_selection =
                [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* chosen) {
                    // Not asked for (version 1 of the wlroots manager; the standard one tells it
                    // always): the offer is let go.
                    auto* self = static_cast<Connection*>(data);
                    // Removed from `announced` as well as destroyed, or the destructor would
                    // destroy it a second time.
                    if (chosen != nullptr) {
                        self->announced.remove(chosen);
                        zwlr_data_control_offer_v1_destroy(chosen);
                    }
                },
        };
        zwlr_data_control_device_v1_add_listener(device, &listener, this);
    }

    // Connection thread: a new source with `contents`, made the selection.
    void select(const PasteboardContents& contents) {
        if (manager == nullptr || device == nullptr) {
            return;
        }
        static const zwlr_data_control_source_v1_listener listener{
            .send =
                [](void* data, zwlr_data_control_source_v1* source, const char* mimeType,
                   std::int32_t fd) {
                    auto* self = static_cast<Connection*>(data);
                    const auto found = self->sources.constFind(source);
                    std::optional<QByteArray> bytes;
                    // A source or format that is not found still goes to `serve`, with no bytes:
                    // the descriptor has to be closed either way, or the reader would wait for an
                    // end that never comes.
                    if (found != self->sources.constEnd()) {
                        bytes = found->data(QString::fromUtf8(mimeType));
                    }
                    serve(fd, bytes.value_or(QByteArray()));
                },
            .cancelled =
                [](void* data, zwlr_data_control_source_v1* source) {
                    // The compositor will not ask this source for data again, so its contents are
                    // let go. Until this event an older source stays in `sources` beside the newer
                    // one.
                    static_cast<Connection*>(data)->sources.remove(source);
                    zwlr_data_control_source_v1_destroy(source);
                },
        };
        zwlr_data_control_source_v1* source =
            zwlr_data_control_manager_v1_create_data_source(manager);
        zwlr_data_control_source_v1_add_listener(source, &listener, this);
        // The protocol wants every type offered before the source is set as the selection;
        // offering one afterwards is an error that would end the connection.
        for (const PasteboardContents::Format& format : contents.formats) {
            zwlr_data_control_source_v1_offer(source, format.mimeType.toUtf8().constData());
        }
        sources.insert(source, contents);
        zwlr_data_control_device_v1_set_selection(device, source);
    }
};

WaylandDataControl::WaylandDataControl(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

// Defined here because `Connection` is complete only in this file, and destroying the unique_ptr
// needs the whole type.
WaylandDataControl::~WaylandDataControl() = default;

// Blocks for two round trips, so it does not belong on the interface thread. Each early return
// destroys the half-made connection, whose destructor releases what had been made so far.
std::shared_ptr<WaylandDataControl> WaylandDataControl::connect(const QByteArray& displayName) {
    auto connection = std::make_unique<Connection>();
    connection->display =
        wl_display_connect(displayName.isEmpty() ? nullptr : displayName.constData());
    if (connection->display == nullptr) {
        return nullptr;
    }
    static const wl_registry_listener registryListener{
        .global =
            [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
                static_cast<Connection*>(data)->global(registry, name, interface, version);
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };
    connection->registry = wl_display_get_registry(connection->display);
    wl_registry_add_listener(connection->registry, &registryListener, connection.get());
    // The registry's globals arrive during this round trip, through `global`. Only after it are
    // the seat and the manager known, and the device needs both.
    if (wl_display_roundtrip(connection->display) < 0 || connection->seat == nullptr ||
        connection->manager == nullptr) {
        return nullptr;
    }
    connection->device =
        zwlr_data_control_manager_v1_get_data_device(connection->manager, connection->seat);
    connection->listenToDevice();
    // The device tells the selection there now as it is made.
    if (wl_display_roundtrip(connection->display) < 0 || connection->device == nullptr) {
        return nullptr;
    }
    // Set without a lock, which is enough because the thread does not exist yet; the same goes for
    // `wake`. Both must be set before the thread starts.
    connection->isFollowing = true;
    connection->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (connection->wake < 0) {
        return nullptr;
    }
    Connection* running = connection.get();
    connection->thread = std::thread([running] { running->run(); });
    // The constructor is private, so std::make_shared could not call it. Moving the unique_ptr
    // leaves the Connection at its address, which the listeners and the thread already hold.
    return std::shared_ptr<WaylandDataControl>(new WaylandDataControl(std::move(connection)));
}

WaylandDataControl::Selection WaylandDataControl::selection() const {
    const std::lock_guard lock(m_connection->mutex);
    return m_connection->selection;
}

bool WaylandDataControl::isConnected() const {
    const std::lock_guard lock(m_connection->mutex);
    return m_connection->connected;
}

void WaylandDataControl::setOnChange(std::function<void(const Selection&)> onChange) {
    // The lock is held for a whole callback, so this waits for one under way. An owner that clears
    // its callback here may be destroyed as soon as the call returns.
    const std::lock_guard lock(m_connection->telling);
    m_connection->onChange = std::move(onChange);
}

void WaylandDataControl::setOnEnded(std::function<void()> onEnded) {
    const bool ended = !isConnected();
    const std::lock_guard lock(m_connection->telling);
    m_connection->onEnded = std::move(onEnded);
    // A connection that ended before anyone listened is told from here, on the caller's thread,
    // with `telling` held. `toldEnded` keeps this and `tellEnded` from both telling it.
    if (ended && !m_connection->toldEnded && m_connection->onEnded) {
        m_connection->toldEnded = true;
        m_connection->onEnded();
    }
}

bool WaylandDataControl::Selection::cameThroughXWayland() const {
    // Either target is enough: types of text/plain and TARGETS count as X11, text/plain alone does
    // not.
    return types.contains(QLatin1String("TARGETS")) || types.contains(QLatin1String("TIMESTAMP"));
}

std::expected<QByteArray, PasteboardReadFailure>
WaylandDataControl::receive(std::int64_t serial, const QString& mimeType,
                            std::chrono::milliseconds answerTimeout,
                            const std::function<bool()>& isWanted, std::int64_t byteLimit) {
    int ends[2];
    // Close-on-exec matters for the end of the data: a child process that inherited the write end
    // would keep the pipe open, and the read would wait until it timed out.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::unexpected(PasteboardReadFailure::unavailable);
    }
    const int readEnd = ends[0];
    const int writeEnd = ends[1];
    Connection* connection = m_connection.get();
    const QByteArray type = mimeType.toUtf8();
    // The offer is asked on the connection's thread, which alone may use it; the write end goes
    // to the owner and is closed here, so the read ends when the owner closes its copy.
    const bool posted = connection->post([connection, serial, type, writeEnd] {
        zwlr_data_control_offer_v1* offer = nullptr;
        {
            const std::lock_guard lock(connection->mutex);
            // The selection may have changed between the post and this job. The offer is then left
            // alone, and closing the write end lets the reader come to an end.
            if (connection->selection.serial == serial) {
                offer = connection->offer;
            }
        }
        if (offer != nullptr) {
            zwlr_data_control_offer_v1_receive(offer, type.constData(), writeEnd);
            wl_display_flush(connection->display);
        }
        ::close(writeEnd);
    });
    if (!posted) {
        ::close(writeEnd);
        ::close(readEnd);
        return std::unexpected(PasteboardReadFailure::unavailable);
    }
    const auto stillCurrent = [&] {
        const std::lock_guard lock(connection->mutex);
        return connection->selection.serial == serial;
    };
    QByteArray bytes;
    std::optional<PasteboardReadFailure> failure;
    auto lastPiece = std::chrono::steady_clock::now();
    char buffer[65536];
    for (;;) {
        // Checked before each wait, so a replaced or unwanted read stops within about 50 ms even
        // when its owner sends nothing.
        if ((isWanted && !isWanted()) || !stillCurrent()) {
            failure = PasteboardReadFailure::superseded;
            break;
        }
        if (!isConnected()) {
            failure = PasteboardReadFailure::unavailable;
            break;
        }
        // Short waits, so that a newer copy or an unwanted read stops it soon.
        pollfd fd{readEnd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, 50);
        if (ready < 0 && errno != EINTR) {
            failure = PasteboardReadFailure::unavailable;
            break;
        }
        if (ready <= 0) {
            // Measured from the last piece, not from the start: with a timeout of 3000 ms an owner
            // that sends something every two seconds is read to the end, however long that takes.
            // An interrupted poll comes through here too.
            if (std::chrono::steady_clock::now() - lastPiece > answerTimeout) {
                failure = PasteboardReadFailure::timedOut;
                break;
            }
            continue;
        }
        const ssize_t step = ::read(readEnd, buffer, sizeof buffer);
        if (step < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (step <= 0) {
            break; // the owner closed its end: the data is whole
        }
        // A copy past the limit is not taken in further: the owner's write fails as the pipe
        // closes.
        if (bytes.size() + step > byteLimit) {
            failure = PasteboardReadFailure::tooLarge;
            break;
        }
        bytes.append(buffer, step);
        lastPiece = std::chrono::steady_clock::now();
    }
    ::close(readEnd);
    // Asked once more because the pipe also ends when the selection is replaced: the posted job
    // may have closed the write end without asking anyone. Without this check, such a read would
    // pass for a complete, empty format.
    if (!failure && !stillCurrent()) {
        failure = PasteboardReadFailure::superseded;
    }
    if (failure) {
        return std::unexpected(*failure);
    }
    return bytes;
}

void WaylandDataControl::setSelection(const PasteboardContents& contents) {
    Connection* connection = m_connection.get();
    // The contents are captured by value, as the job runs later on the connection's thread, when
    // the caller's own may be gone.
    connection->post([connection, contents] { connection->select(contents); });
}

WaylandDataControlPasteboard::WaylandDataControlPasteboard(
    std::shared_ptr<WaylandDataControl> control, QObject* parent)
    : Pasteboard(parent)
    , m_control(std::move(control)) {
    // Starts at the current serial, so what was on the clipboard beforehand is not announced as a
    // change. The count follows the serials rather than adding one for each signal.
    m_changeCount = m_control->selection().serial;
    // Told on the connection's thread; counted and announced on this one. A call queued for a
    // pasteboard since destroyed is dropped with it, and the destructor waits for a telling
    // under way.
    m_control->setOnChange([this](const WaylandDataControl::Selection& selection) {
        QMetaObject::invokeMethod(
            this,
            [this, serial = selection.serial] {
                if (serial > m_changeCount) {
                    m_changeCount = serial;
                    emit changed();
                }
            },
            Qt::QueuedConnection);
    });
}

WaylandDataControlPasteboard::~WaylandDataControlPasteboard() {
    // Readers share `m_control` and may keep it alive longer than this object, so the callback,
    // which holds a plain `this`, has to be taken out.
    m_control->setOnChange({});
}

Pasteboard::CopyOrigin WaylandDataControlPasteboard::copyOrigin() const {
    const WaylandDataControl::Selection selection = m_control->selection();
    if (selection.types.isEmpty()) {
        return CopyOrigin::unknown;
    }
    return selection.cameThroughXWayland() ? CopyOrigin::x11 : CopyOrigin::wayland;
}

std::optional<std::int64_t> WaylandDataControlPasteboard::copyOfferedAt() const {
    const WaylandDataControl::Selection selection = m_control->selection();
    if (selection.types.isEmpty()) {
        return std::nullopt;
    }
    return selection.offeredAt;
}

QStringList WaylandDataControlPasteboard::types() const {
    assertInterfaceThread();
    return m_control->selection().types;
}

std::optional<QByteArray> WaylandDataControlPasteboard::data(const QString& mimeType) const {
    assertInterfaceThread();
    const WaylandDataControl::Selection selection = m_control->selection();
    // The types and the serial come from one copy of the selection. Should another replace it
    // before the read is done, `receive` notices the old serial and the answer is none, not the
    // newer copy's bytes.
    if (!selection.types.contains(mimeType)) {
        return std::nullopt;
    }
    auto bytes = m_control->receive(selection.serial, mimeType,
                                    WaylandDataControlReader::defaultAnswerTimeout);
    return bytes ? std::optional<QByteArray>(std::move(*bytes)) : std::nullopt;
}

void WaylandDataControlPasteboard::write(const PasteboardContents& contents) {
    assertInterfaceThread();
    m_control->setSelection(contents);
}

namespace {

// One read of one copy: the selection is fixed when it is made, and the formats are fetched one at
// a time through `receive`. The first failure sticks, so that afterwards `types` is empty, `data`
// gives nothing and `finish` reports it.
class DataControlCopyRead final : public PasteboardCopyRead {
public:
    DataControlCopyRead(std::shared_ptr<WaylandDataControl> control,
                        WaylandDataControl::Selection selection, std::function<bool()> isWanted,
                        std::chrono::milliseconds answerTimeout,
                        std::shared_ptr<std::atomic<std::int64_t>> lastRead, std::int64_t byteLimit)
        : m_control(std::move(control))
        , m_selection(std::move(selection))
        , m_isWanted(std::move(isWanted))
        , m_answerTimeout(answerTimeout)
        , m_lastRead(std::move(lastRead))
        , m_bytesLeft(byteLimit) {
        if (!m_control->isConnected()) {
            m_failure = PasteboardReadFailure::unavailable;
        } else if (m_lastRead->load() == m_selection.serial) {
            m_failure = PasteboardReadFailure::alreadyRead;
        }
    }

    [[nodiscard]] QStringList types() const override {
        return m_failure ? QStringList() : m_selection.types;
    }
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override {
        // A format the selection does not offer is simply absent; it does not make the read fail.
        if (m_failure || !m_selection.types.contains(mimeType)) {
            return std::nullopt;
        }
        auto bytes = m_control->receive(m_selection.serial, mimeType, m_answerTimeout, m_isWanted,
                                        m_bytesLeft);
        if (!bytes) {
            m_failure = bytes.error();
            return std::nullopt;
        }
        // The limit covers the formats together: of 1000 bytes, a first format of 600 leaves 400,
        // and a second of 500 then fails as tooLarge.
        m_bytesLeft -= bytes->size();
        return std::move(*bytes);
    }
    [[nodiscard]] std::optional<PasteboardReadFailure> finish() override {
        // Catches a copy replaced after its last format was read, or one of which no format was
        // asked for.
        if (!m_failure && ((m_isWanted && !m_isWanted()) ||
                           m_control->selection().serial != m_selection.serial)) {
            m_failure = PasteboardReadFailure::superseded;
        }
        if (!m_failure) {
            // Stored only for a read without failure, so a copy whose read timed out or was cut
            // short can be tried again.
            m_lastRead->store(m_selection.serial);
        }
        return m_failure;
    }

private:
    std::shared_ptr<WaylandDataControl> m_control;
    WaylandDataControl::Selection m_selection;
    std::function<bool()> m_isWanted;
    std::chrono::milliseconds m_answerTimeout;
    std::shared_ptr<std::atomic<std::int64_t>> m_lastRead;
    mutable std::optional<PasteboardReadFailure> m_failure;
    // What the read may still take in, all its formats together.
    mutable std::int64_t m_bytesLeft;
};

} // namespace

WaylandDataControlReader::WaylandDataControlReader(std::shared_ptr<WaylandDataControl> control,
                                                   std::chrono::milliseconds answerTimeout)
    : m_control(std::move(control))
    , m_answerTimeout(answerTimeout) {}

std::unique_ptr<PasteboardCopyRead> WaylandDataControlReader::read(std::function<bool()> isWanted) {
    // The selection is taken once, here, and all formats of this read are checked against its
    // serial, so they cannot be mixed from two copies.
    return std::make_unique<DataControlCopyRead>(m_control, m_control->selection(),
                                                 std::move(isWanted), m_answerTimeout, m_lastRead,
                                                 byteLimit());
}

} // namespace orvel

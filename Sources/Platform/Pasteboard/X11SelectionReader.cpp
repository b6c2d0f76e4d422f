#include "Platform/Pasteboard/X11SelectionReader.h"

#include "OrvelBase/Logging.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

namespace orvel {

namespace {

using Clock = std::chrono::steady_clock;

template <class T> struct FreeDeleter {
    void operator()(T* pointer) const { std::free(pointer); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// How long one wait sleeps before it looks again whether the read is still wanted.
constexpr std::chrono::milliseconds wantedCheckInterval{50};
// The longest piece asked for in one GetProperty, in 32-bit units (4 MiB).
constexpr std::uint32_t propertyChunkWords = 1U << 20U;

const QString plainTextType = QStringLiteral("text/plain");

// Milliseconds since the machine started, counting its sleep: the clock a process's start is
// told in.
qint64 bootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// When the process `processID` started, in bootMilliseconds(); none when it is gone.
std::optional<qint64> processStart(qint64 processID) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(processID));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = file.readAll();
    // The command's name, in parentheses, may hold spaces; the fields after it are plain. The
    // start time (in clock ticks) is the 22nd field, the 20th after the name.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    bool parsed = false;
    const qint64 ticks = fields.value(19).toLongLong(&parsed);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (!parsed || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    return ticks * 1000 / ticksPerSecond;
}

// The process id given out last on this machine (its namespace), from /proc/loadavg.
std::optional<qint64> lastProcessID() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool parsed = false;
    const qint64 last = file.readAll().trimmed().split(' ').value(4).toLongLong(&parsed);
    return parsed ? std::optional(last) : std::nullopt;
}

// The process of the client that made the resource `id`, as the X server knows it (X-Resource);
// 0 for a client on another machine or a server without the extension.
qint64 clientProcess(xcb_connection_t* connection, std::uint32_t id) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (extension == nullptr || extension->present == 0) {
        return 0;
    }
    xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
        connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr));
    if (!reply) {
        return 0;
    }
    for (xcb_res_client_id_value_iterator_t ids =
             xcb_res_query_client_ids_ids_iterator(reply.get());
         ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(ids.data) >= 1) {
            return *xcb_res_client_id_value_value(ids.data);
        }
    }
    return 0;
}

const char* failureText(PasteboardReadFailure failure) {
    switch (failure) {
    case PasteboardReadFailure::superseded:
        return "yeni kopya";
    case PasteboardReadFailure::ownerGone:
        return "sahip kapandı";
    case PasteboardReadFailure::timedOut:
        return "zaman aşımı";
    case PasteboardReadFailure::unavailable:
        return "ekrana bağlanılamadı";
    case PasteboardReadFailure::alreadyRead:
        return "aynı kopya";
    case PasteboardReadFailure::tooLarge:
        return "çok büyük";
    }
    return "";
}

// A request the read no longer waits for, whose answer the owner may still write: into the
// read's window for `target` at `time` (`awaitingAnswer`), or, in an INCR transfer, as the next
// piece after the read deleted the last one.
struct UnansweredRequest {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_window_t owner = XCB_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    bool awaitingAnswer = false;
    bool inTransfer = false;
    // The owner's next piece arrived before the read stopped, and waits for its deletion.
    bool pieceArrived = false;
};

// How long a stopped read's window waits for the owner's late answer, and how many wait at once.
constexpr std::chrono::seconds lateAnswerWait{30};
constexpr int mostWaitingForLateAnswers = 4;
std::atomic<int> waitingForLateAnswers{0};

// Keeps the window of a read that stopped waiting until the owner has answered into it (and,
// for an answer in INCR pieces, sent them all), the owner is gone, or the wait is over; then
// closes the connection. An owner writing its answer into a window already gone gets an error,
// on which some owners end (xclip does), the user's copy with them.
void closeOnceAnswered(UnansweredRequest request) {
    const std::uint32_t ownerEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(request.connection, request.owner, XCB_CW_EVENT_MASK,
                                 &ownerEvents);
    xcb_flush(request.connection);
    const Clock::time_point deadline = Clock::now() + lateAnswerWait;
    const int descriptor = xcb_get_file_descriptor(request.connection);
    // Lets the owner's next piece come; true when the one there was the empty last one.
    const auto takePiece = [&request] {
        Reply<xcb_get_property_reply_t> piece(xcb_get_property_reply(
            request.connection,
            xcb_get_property(request.connection, 0, request.window, request.property,
                             XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr));
        xcb_delete_property(request.connection, request.window, request.property);
        return !piece || piece->bytes_after == 0;
    };
    bool settled = request.inTransfer && request.pieceArrived && takePiece();
    while (!settled && xcb_connection_has_error(request.connection) == 0) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(request.connection)) {
            const std::uint8_t type = event->response_type & 0x7FU;
            if (type == XCB_SELECTION_NOTIFY) {
                const auto& notify = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (request.awaitingAnswer && notify.requestor == request.window &&
                    notify.target == request.target && notify.time == request.time) {
                    request.awaitingAnswer = false;
                    Reply<xcb_get_property_reply_t> answer(xcb_get_property_reply(
                        request.connection,
                        xcb_get_property(request.connection, 0, request.window, request.property,
                                         XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                        nullptr));
                    // An INCR answer: the pieces follow each deletion, and are let through.
                    request.inTransfer =
                        notify.property != XCB_ATOM_NONE && answer && answer->type == request.incr;
                    settled = !request.inTransfer;
                    xcb_delete_property(request.connection, request.window, request.property);
                }
            } else if (type == XCB_PROPERTY_NOTIFY && request.inTransfer) {
                const auto& change = *reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change.window == request.window && change.atom == request.property &&
                    change.state == XCB_PROPERTY_NEW_VALUE) {
                    settled = takePiece();
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                settled =
                    reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == request.owner;
            } else if (type == 0) {
                // The owner's window was gone before we could watch it.
                const auto* error = reinterpret_cast<xcb_generic_error_t*>(event);
                settled = error->error_code == XCB_WINDOW && error->resource_id == request.owner;
            }
            std::free(event);
        }
        xcb_flush(request.connection);
        const Clock::time_point now = Clock::now();
        if (settled || now >= deadline) {
            break;
        }
        pollfd waiting{descriptor, POLLIN, 0};
        ::poll(
            &waiting, 1,
            int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1));
    }
    xcb_disconnect(request.connection);
}

class SelectionRead final : public PasteboardCopyRead {
public:
    SelectionRead(const QByteArray& displayName, std::chrono::milliseconds answerTimeout,
                  std::function<bool()> isWanted,
                  std::shared_ptr<X11SelectionReader::LastCopy> lastCopy, std::int64_t byteLimit)
        : m_answerTimeout(answerTimeout)
        , m_byteLimit(byteLimit)
        , m_isWanted(std::move(isWanted))
        , m_lastCopy(std::move(lastCopy)) {
        open(displayName);
    }
    ~SelectionRead() override {
        if (m_connection == nullptr) {
            return;
        }
        const bool awaitingAnswer = m_askedTarget != XCB_ATOM_NONE && !m_answered;
        if ((awaitingAnswer || m_inTransfer) && m_hasOwner &&
            xcb_connection_has_error(m_connection) == 0) {
            if (waitingForLateAnswers.fetch_add(1) < mostWaitingForLateAnswers) {
                UnansweredRequest request{
                    m_connection, m_window,      m_owner,        m_property,   m_askedTarget,
                    m_incr,       m_requestTime, awaitingAnswer, m_inTransfer, m_newValues > 0};
                // On a thread of its own: the next read must not wait for a busy owner.
                std::thread([request] {
                    closeOnceAnswered(request);
                    waitingForLateAnswers.fetch_sub(1);
                }).detach();
                return;
            }
            waitingForLateAnswers.fetch_sub(1);
        }
        xcb_disconnect(m_connection);
    }
    SelectionRead(const SelectionRead&) = delete;
    SelectionRead& operator=(const SelectionRead&) = delete;

    [[nodiscard]] QStringList types() const override {
        // The interface's reads are const; what a read learns is kept on the side.
        return const_cast<SelectionRead*>(this)->readTypes();
    }
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override {
        auto* self = const_cast<SelectionRead*>(this);
        std::optional<QByteArray> bytes = self->readData(mimeType);
        self->m_readDigest.addData(mimeType.toUtf8());
        self->m_readDigest.addData(bytes ? QByteArrayView("=") : QByteArrayView("-"));
        if (bytes) {
            self->m_readDigest.addData(*bytes);
        }
        return bytes;
    }
    [[nodiscard]] std::optional<PasteboardReadFailure> finish() override {
        // Taken before the last check for a newer copy, which then covers its one question too.
        std::optional<QByteArray> identity;
        if (!m_failure && m_typesRead && !m_types.isEmpty()) {
            identity = copyIdentity();
        }
        if (!m_failure && m_connection != nullptr) {
            // A newer copy taken after the last answer still makes this read stale. The round
            // trip makes sure every event the server sent before it has arrived.
            std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                                nullptr));
            drainEvents();
            if (!m_failure && xcb_connection_has_error(m_connection) != 0) {
                m_failure = PasteboardReadFailure::unavailable;
            }
        }
        if (!m_failure && m_isWanted && !m_isWanted()) {
            m_failure = PasteboardReadFailure::superseded;
        }
        if (!m_failure && identity) {
            const std::scoped_lock lock(m_lastCopy->mutex);
            if (*identity == m_lastCopy->identity) {
                m_failure = PasteboardReadFailure::alreadyRead;
            } else {
                m_lastCopy->identity = *identity;
            }
        }
        return m_failure;
    }

    // The copy is new when its owner says it took the selection after the launch (its
    // TIMESTAMP, the time of the event the user copied with), or when the owner's process itself
    // began after the launch. An owner's TIMESTAMP may be older than the moment it took the
    // selection (some take the time of the last event they saw), so an early one proves nothing.
    [[nodiscard]] bool wasCopiedSinceLaunch() override {
        if (m_failure || !m_hasOwner || m_connection == nullptr) {
            return false;
        }
        const qint64 self = ::getpid();
        const std::optional<qint64> launched = processStart(self);
        if (!launched) {
            return false;
        }
        readTypes();
        if (const std::optional<qint64> taken = ownershipTime(); taken && *taken > *launched) {
            return true;
        }
        // Process ids are comparable only when the X server counts them as this process does.
        const qint64 owner = clientProcess(m_connection, m_owner);
        if (owner <= 0 || clientProcess(m_connection, m_window) != self) {
            return false;
        }
        if (const std::optional<qint64> started = processStart(owner)) {
            return *started > *launched;
        }
        // The owner's process has ended while its connection lives on: it left a process of its
        // own to serve the copy (a command that goes into the background). Ids are given out in
        // increasing order: one above ours, and not above the last one given out, came after us,
        // unless the ids have wrapped round since, which the last one being below ours shows.
        const std::optional<qint64> last = lastProcessID();
        return last && *last >= self && owner > self && owner <= *last;
    }

private:
    // When the owner took the selection, by its TIMESTAMP, in bootMilliseconds(); none when it
    // does not say.
    std::optional<qint64> ownershipTime() {
        const xcb_atom_t timestamp = atom("TIMESTAMP");
        if (!m_offered.contains(timestamp) || m_requestTime == XCB_CURRENT_TIME) {
            return std::nullopt;
        }
        if (!m_ownerTimestamp) {
            m_ownerTimestamp = convert(timestamp).value_or(QByteArray());
        }
        if (m_ownerTimestamp->size() < qsizetype(sizeof(xcb_timestamp_t))) {
            return std::nullopt;
        }
        xcb_timestamp_t taken = XCB_CURRENT_TIME;
        std::memcpy(&taken, m_ownerTimestamp->constData(), sizeof(taken));
        if (taken == XCB_CURRENT_TIME) {
            return std::nullopt;
        }
        // The server's clock counts milliseconds and wraps round every 49 days: the difference
        // is read as signed.
        const auto before = static_cast<std::int32_t>(m_requestTime - taken);
        return m_requestTimeAt - before;
    }

    void open(const QByteArray& displayName) {
        int screenNumber = 0;
        m_connection =
            xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
        if (xcb_connection_has_error(m_connection) != 0) {
            fail(PasteboardReadFailure::unavailable);
            return;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
            xcb_screen_next(&screens);
        }
        if (screens.rem == 0) {
            fail(PasteboardReadFailure::unavailable);
            return;
        }
        const xcb_screen_t* screen = screens.data;

        // An unmapped window of our own receives the owner's answers as a property.
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK,
                          &eventMask);

        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_incr = atom("INCR");
        m_utf8String = atom("UTF8_STRING");
        m_text = atom("TEXT");
        m_property = atom("ORVEL_SELECTION");

        // XFixes tells of a new owner and of the owner's going away while we read.
        if (const xcb_query_extension_reply_t* xfixes =
                xcb_get_extension_data(m_connection, &xcb_xfixes_id);
            xfixes != nullptr && xfixes->present != 0) {
            Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
                m_connection,
                xcb_xfixes_query_version(m_connection, XCB_XFIXES_MAJOR_VERSION,
                                         XCB_XFIXES_MINOR_VERSION),
                nullptr));
            if (version) {
                m_xfixesFirstEvent = xfixes->first_event;
                xcb_xfixes_select_selection_input(
                    m_connection, m_window, m_clipboard,
                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            }
        }
        Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
        m_owner = owner ? owner->owner : xcb_window_t(XCB_NONE);
        m_hasOwner = m_owner != XCB_NONE;
        if (xcb_connection_has_error(m_connection) != 0) {
            fail(PasteboardReadFailure::unavailable);
            return;
        }
        if (m_hasOwner) {
            takeServerTime();
        }
    }

    // Our window's id can be one an earlier read's connection used, and its owner may still
    // answer that read's requests into our window. Asking with a time of our own (the server's,
    // read from a property change) lets us tell our answers from those: an answer carries the
    // time of the request it answers.
    void takeServerTime() {
        m_awaitingTime = true;
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_property,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        if (!waitUntil([this] { return !m_awaitingTime; })) {
            return;
        }
        xcb_delete_property(m_connection, m_window, m_property);
    }

    // What tells this copy from another: its owner, the time it took the selection (when the
    // owner says) and every format read.
    [[nodiscard]] QByteArray copyIdentity() {
        QByteArray identity = QByteArray::number(m_owner) + ' ';
        const xcb_atom_t timestamp = atom("TIMESTAMP");
        if (m_offered.contains(timestamp)) {
            if (!m_ownerTimestamp) {
                m_ownerTimestamp = convert(timestamp).value_or(QByteArray());
            }
            identity += m_ownerTimestamp->toHex();
        }
        identity += ' ';
        identity += m_readDigest.result().toHex();
        return identity;
    }

    xcb_atom_t atom(const QByteArray& name) {
        if (const auto found = m_atoms.constFind(name); found != m_atoms.cend()) {
            return *found;
        }
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()),
                            name.constData()),
            nullptr));
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        m_atoms.insert(name, value);
        return value;
    }

    // Counts `bytes` more taken in by this read; false, and the read failed as tooLarge, past the
    // limit.
    bool takeIn(qsizetype bytes) {
        m_bytesTaken += bytes;
        if (m_bytesTaken > m_byteLimit) {
            fail(PasteboardReadFailure::tooLarge);
            return false;
        }
        return true;
    }

    void fail(PasteboardReadFailure failure) {
        if (m_failure) {
            return;
        }
        m_failure = failure;
        if (failure == PasteboardReadFailure::timedOut) {
            qCWarning(lcClipboard, "pano okunamadı: kopyanın sahibi %lld ms içinde yanıt vermedi",
                      static_cast<long long>(m_answerTimeout.count()));
        } else if (failure != PasteboardReadFailure::superseded) {
            qCInfo(lcClipboard, "pano okunamadı: %s", failureText(failure));
        }
    }

    void handle(const xcb_generic_event_t& event) {
        const std::uint8_t type = event.response_type & 0x7FU;
        if (type == XCB_SELECTION_NOTIFY) {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (notify.requestor == m_window && notify.selection == m_clipboard &&
                notify.target == m_askedTarget && notify.time == m_requestTime) {
                m_answered = true;
                m_answerProperty = notify.property;
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notify.window == m_window && notify.atom == m_property &&
                notify.state == XCB_PROPERTY_NEW_VALUE) {
                if (m_awaitingTime) {
                    m_awaitingTime = false;
                    m_requestTime = notify.time;
                    m_requestTimeAt = bootMilliseconds();
                    return;
                }
                ++m_newValues;
            }
        } else if (m_xfixesFirstEvent != 0 &&
                   type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto& notify =
                reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
            if (notify.selection != m_clipboard) {
                return;
            }
            fail(notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER
                     ? PasteboardReadFailure::superseded
                     : PasteboardReadFailure::ownerGone);
        }
    }

    void drainEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            handle(*event);
            std::free(event);
        }
    }

    // Handles events until `done` holds; false when the read failed on the way (a newer copy,
    // the owner gone, no answer within the timeout, no longer wanted).
    template <class Done> bool waitUntil(Done done) {
        xcb_flush(m_connection);
        const Clock::time_point deadline = Clock::now() + m_answerTimeout;
        const int descriptor = xcb_get_file_descriptor(m_connection);
        while (true) {
            drainEvents();
            if (m_failure) {
                return false;
            }
            // Asked before anything else: an owner that answers at once must not keep a read
            // nobody wants going to its end.
            if (m_isWanted && !m_isWanted()) {
                fail(PasteboardReadFailure::superseded);
                return false;
            }
            if (done()) {
                return true;
            }
            if (xcb_connection_has_error(m_connection) != 0) {
                fail(PasteboardReadFailure::unavailable);
                return false;
            }
            const Clock::time_point now = Clock::now();
            if (now >= deadline) {
                fail(PasteboardReadFailure::timedOut);
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            pollfd waiting{descriptor, POLLIN, 0};
            ::poll(&waiting, 1, static_cast<int>(std::min(left, wantedCheckInterval).count() + 1));
        }
    }

    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray bytes;
    };

    // Reads our property whole (in pieces of at most 4 MiB), then deletes it: for an INCR
    // transfer the deletion asks the owner for the next piece.
    std::optional<Property> takeProperty() {
        Property property;
        std::uint32_t offsetWords = 0;
        while (true) {
            Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY,
                                 offsetWords, propertyChunkWords),
                nullptr));
            if (!reply) {
                fail(PasteboardReadFailure::unavailable);
                return std::nullopt;
            }
            property.type = reply->type;
            const int length = xcb_get_property_value_length(reply.get());
            property.bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                  length);
            if (reply->bytes_after == 0 || length == 0) {
                break;
            }
            offsetWords += static_cast<std::uint32_t>(length) / 4U;
        }
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
        return property;
    }

    // Asks the owner for the copy as `target`; nullopt when it refuses or the read fails.
    std::optional<QByteArray> convert(xcb_atom_t target) {
        if (m_failure || !m_hasOwner || target == XCB_ATOM_NONE) {
            return std::nullopt;
        }
        m_answered = false;
        m_answerProperty = XCB_ATOM_NONE;
        m_askedTarget = target;
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property,
                              m_requestTime);
        if (!waitUntil([this] { return m_answered; })) {
            return std::nullopt;
        }
        if (m_answerProperty == XCB_ATOM_NONE) {
            return std::nullopt; // the owner cannot give this target
        }
        // Pieces are announced by new values of the property from here on.
        m_newValues = 0;
        std::optional<Property> first = takeProperty();
        if (!first) {
            return std::nullopt;
        }
        // An answer another requestor's late reply overwrote or deleted: no value at all, a list
        // of targets where we asked for a format, or anything else where we asked for the list.
        if (first->type == XCB_ATOM_NONE ||
            (first->type != m_incr &&
             (target == m_targets) != (first->type == XCB_ATOM_ATOM || first->type == m_targets))) {
            return std::nullopt;
        }
        if (first->type != m_incr) {
            if (!takeIn(first->bytes.size())) {
                return std::nullopt;
            }
            return std::move(first->bytes);
        }
        // INCR: the owner writes one piece at a time, each after we deleted the last; an empty
        // piece ends the transfer.
        m_inTransfer = true;
        QByteArray whole;
        while (true) {
            if (!waitUntil([this] { return m_newValues > 0; })) {
                return std::nullopt;
            }
            --m_newValues;
            std::optional<Property> piece = takeProperty();
            if (!piece) {
                return std::nullopt;
            }
            if (piece->bytes.isEmpty()) {
                m_inTransfer = false;
                return whole;
            }
            // A copy past the limit is not taken in further (the owner's late pieces are left
            // to the window's keeper).
            if (!takeIn(piece->bytes.size())) {
                return std::nullopt;
            }
            whole.append(piece->bytes);
        }
    }

    QStringList readTypes() {
        if (m_typesRead) {
            return m_types;
        }
        m_typesRead = true;
        const std::optional<QByteArray> targets = convert(m_targets);
        if (!targets) {
            return {};
        }
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets->constData());
        const qsizetype count = targets->size() / qsizetype(sizeof(xcb_atom_t));
        QList<xcb_get_atom_name_cookie_t> cookies;
        cookies.reserve(count);
        for (qsizetype index = 0; index < count; ++index) {
            cookies.append(xcb_get_atom_name(m_connection, atoms[index]));
        }
        for (qsizetype index = 0; index < count; ++index) {
            Reply<xcb_get_atom_name_reply_t> reply(
                xcb_get_atom_name_reply(m_connection, cookies[index], nullptr));
            if (!reply) {
                continue;
            }
            const QByteArray name(xcb_get_atom_name_name(reply.get()),
                                  xcb_get_atom_name_name_length(reply.get()));
            m_atoms.insert(name, atoms[index]);
            m_offered.insert(atoms[index]);
            const QString type = mimeType(atoms[index], name);
            if (!type.isEmpty() && !m_types.contains(type)) {
                m_types.append(type);
            }
        }
        return m_types;
    }

    // The MIME type under which Qt's clipboard offers a target, so that what is recorded does
    // not depend on which of the two read the copy.
    [[nodiscard]] QString mimeType(xcb_atom_t target, const QByteArray& name) const {
        if (target == XCB_ATOM_STRING || target == m_utf8String || target == m_text) {
            return plainTextType;
        }
        if (target == XCB_ATOM_PIXMAP) {
            return QStringLiteral("image/ppm");
        }
        return QString::fromLatin1(name);
    }

    std::optional<QByteArray> readData(const QString& mimeType) {
        if (!readTypes().contains(mimeType) || m_failure) {
            return std::nullopt;
        }
        if (mimeType == plainTextType) {
            // Text as UTF-8, from the best of the string targets the owner offers.
            if (m_offered.contains(m_utf8String)) {
                return convert(m_utf8String);
            }
            if (const xcb_atom_t named = m_atoms.value(plainTextType.toLatin1());
                named != XCB_ATOM_NONE && m_offered.contains(named)) {
                return convert(named);
            }
            if (m_offered.contains(XCB_ATOM_STRING)) {
                const std::optional<QByteArray> latin1 = convert(XCB_ATOM_STRING);
                return latin1 ? std::optional(QString::fromLatin1(*latin1).toUtf8()) : std::nullopt;
            }
            return convert(m_text);
        }
        const xcb_atom_t target = m_atoms.value(mimeType.toLatin1(), XCB_ATOM_NONE);
        if (target == XCB_ATOM_NONE || !m_offered.contains(target)) {
            return std::nullopt;
        }
        return convert(target);
    }

    std::chrono::milliseconds m_answerTimeout;
    std::int64_t m_byteLimit;
    std::int64_t m_bytesTaken = 0;
    std::function<bool()> m_isWanted;
    std::shared_ptr<X11SelectionReader::LastCopy> m_lastCopy;
    QCryptographicHash m_readDigest{QCryptographicHash::Sha1};
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_owner = XCB_NONE;
    xcb_timestamp_t m_requestTime = XCB_CURRENT_TIME;
    // When the server's clock read m_requestTime, in bootMilliseconds().
    qint64 m_requestTimeAt = 0;
    // The owner's answer for TIMESTAMP, once asked (empty: none).
    std::optional<QByteArray> m_ownerTimestamp;
    bool m_awaitingTime = false;
    xcb_atom_t m_askedTarget = XCB_ATOM_NONE;
    xcb_window_t m_window = XCB_NONE;
    std::uint8_t m_xfixesFirstEvent = 0;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_atom_t m_utf8String = XCB_ATOM_NONE;
    xcb_atom_t m_text = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QSet<xcb_atom_t> m_offered;
    bool m_hasOwner = false;
    bool m_typesRead = false;
    QStringList m_types;
    bool m_answered = false;
    xcb_atom_t m_answerProperty = XCB_ATOM_NONE;
    int m_newValues = 0;
    // An INCR transfer is under way: each deletion of our property asks the owner for a piece.
    bool m_inTransfer = false;
    std::optional<PasteboardReadFailure> m_failure;
};

} // namespace

X11SelectionReader::X11SelectionReader(QByteArray displayName,
                                       std::chrono::milliseconds answerTimeout)
    : m_displayName(std::move(displayName))
    , m_answerTimeout(answerTimeout) {}

std::unique_ptr<PasteboardCopyRead> X11SelectionReader::read(std::function<bool()> isWanted) {
    return std::make_unique<SelectionRead>(m_displayName, m_answerTimeout, std::move(isWanted),
                                           m_lastCopy, byteLimit());
}

} // namespace orvel

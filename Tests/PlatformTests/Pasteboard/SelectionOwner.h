#pragma once

// An application that owns the X display's CLIPBOARD selection, on a connection and a thread of
// its own: it offers its targets, answers each request, and sends data larger than its piece size
// in INCR pieces. It can stop in the middle of a transfer: go away, or stop answering.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <poll.h>

namespace orvel::testsupport {

class SelectionOwner final {
public:
    using Formats = QList<QPair<QByteArray, QByteArray>>; // target name, bytes

    struct Options {
        // Data longer than this goes in INCR pieces of this size.
        std::size_t pieceSize = 64 * 1024;
        // After this many INCR pieces: -1 never; the owner then goes away or falls silent.
        int vanishAfterPieces = -1;
        int stallAfterPieces = -1;
        // Called on the owner's thread after each INCR piece it sent (1, 2, …).
        std::function<void(int piece)> pieceSent;
        // Above zero: each request for a format is first met by a late answer to a list of
        // targets asked for long ago (as when the server gave the requestor's window id out
        // again), and the true answer follows after this long.
        std::chrono::milliseconds lateAnswerFirst{0};
        // Offers TIMESTAMP: the time it took the selection, new with each take().
        bool tellsTime = false;
    };

    SelectionOwner(const QByteArray& displayName, Formats formats)
        : SelectionOwner(displayName, std::move(formats), Options()) {}
    SelectionOwner(const QByteArray& displayName, Formats formats, Options options)
        : m_formats(std::move(formats))
        , m_options(std::move(options)) {
        m_connection = xcb_connect(displayName.constData(), nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_incr = atom("INCR");
        m_atomType = atom("ATOM");
        m_timestamp = atom("TIMESTAMP");
        if (m_options.tellsTime) {
            m_order.append(m_timestamp);
        }
        for (const auto& format : m_formats) {
            const xcb_atom_t target = atom(format.first);
            if (!m_byTarget.contains(target)) {
                m_order.append(target);
            }
            m_byTarget.insert(target, format.second);
        }
        xcb_flush(m_connection);
        m_thread = std::thread([this] { serve(); });
    }
    ~SelectionOwner() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_connection != nullptr && !m_vanished) {
            xcb_disconnect(m_connection);
        }
    }
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

    // Takes the selection (a new copy); true when the server says we own it. Any thread.
    bool take() {
        std::lock_guard lock(m_mutex);
        if (m_vanished) {
            return false;
        }
        ++m_takes;
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
            xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr),
            &std::free);
        return reply && reply->owner == m_window;
    }
    [[nodiscard]] int piecesSent() const { return m_pieces; }

private:
    xcb_atom_t atom(const QByteArray& name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_connection,
                xcb_intern_atom(m_connection, 0, std::uint16_t(name.size()), name.constData()),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
        xcb_selection_notify_event_t answer{};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.time = request.time;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&answer));
    }

    void writeTargets(const xcb_selection_request_event_t& request) {
        QList<xcb_atom_t> targets{m_targets};
        // In the order given, as an application lists what it prefers first.
        targets.append(m_order);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                            request.property, m_atomType, 32, std::uint32_t(targets.size()),
                            targets.constData());
    }

    void answer(const xcb_selection_request_event_t& request) {
        if (request.target == m_targets) {
            writeTargets(request);
            notify(request, request.property);
            return;
        }
        if (m_options.lateAnswerFirst > std::chrono::milliseconds::zero()) {
            writeTargets(request);
            xcb_selection_request_event_t late = request;
            late.target = m_targets;
            late.time = XCB_CURRENT_TIME;
            notify(late, request.property);
            xcb_flush(m_connection);
            std::this_thread::sleep_for(m_options.lateAnswerFirst);
        }
        if (m_options.tellsTime && request.target == m_timestamp) {
            const std::uint32_t taken = m_takes;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, XCB_ATOM_INTEGER, 32, 1, &taken);
            notify(request, request.property);
            return;
        }
        const auto found = m_byTarget.constFind(request.target);
        if (found == m_byTarget.cend()) {
            notify(request, XCB_ATOM_NONE);
            return;
        }
        const QByteArray& data = *found;
        if (std::size_t(data.size()) <= m_options.pieceSize) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, request.target, 8, std::uint32_t(data.size()),
                                data.constData());
            notify(request, request.property);
            return;
        }
        // INCR: the size first; each deletion of the property asks for the next piece.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = std::uint32_t(data.size());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                            request.property, m_incr, 32, 1, &size);
        m_transfer = Transfer{request.requestor, request.property, request.target, data, 0, true};
        notify(request, request.property);
    }

    // The requestor deleted the property: the next piece, or the empty one that ends it.
    bool sendPiece() {
        Transfer& transfer = *m_transfer;
        const qsizetype left = transfer.data.size() - transfer.offset;
        const auto length =
            std::uint32_t(std::min<qsizetype>(left, qsizetype(m_options.pieceSize)));
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, transfer.requestor,
                            transfer.property, transfer.target, 8, length,
                            transfer.data.constData() + transfer.offset);
        transfer.offset += length;
        if (length == 0) {
            m_transfer.reset();
            return true;
        }
        const int pieces = ++m_pieces;
        xcb_flush(m_connection);
        if (m_options.pieceSent) {
            m_options.pieceSent(pieces);
        }
        if (pieces == m_options.vanishAfterPieces) {
            std::lock_guard lock(m_mutex);
            xcb_disconnect(m_connection);
            m_vanished = true;
            return false;
        }
        if (pieces == m_options.stallAfterPieces) {
            m_transfer.reset();
        }
        return true;
    }

    void serve() {
        const int descriptor = xcb_get_file_descriptor(m_connection);
        while (!m_stop) {
            pollfd waiting{descriptor, POLLIN, 0};
            ::poll(&waiting, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const std::uint8_t type = event->response_type & 0x7FU;
                bool goesOn = true;
                if (type == XCB_SELECTION_REQUEST) {
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                } else if (type == XCB_PROPERTY_NOTIFY && m_transfer) {
                    const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (change->window == m_transfer->requestor &&
                        change->atom == m_transfer->property &&
                        change->state == XCB_PROPERTY_DELETE) {
                        goesOn = sendPiece();
                    }
                }
                std::free(event);
                if (!goesOn) {
                    return;
                }
            }
            xcb_flush(m_connection);
        }
    }

    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t target;
        QByteArray data;
        qsizetype offset;
        bool started;
    };

    Formats m_formats;
    Options m_options;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_atom_t m_atomType = XCB_ATOM_NONE;
    xcb_atom_t m_timestamp = XCB_ATOM_NONE;
    std::atomic<std::uint32_t> m_takes{0};
    QHash<xcb_atom_t, QByteArray> m_byTarget;
    QList<xcb_atom_t> m_order;
    std::optional<Transfer> m_transfer;
    std::atomic<int> m_pieces{0};
    std::atomic<bool> m_stop{false};
    bool m_vanished = false;
    std::mutex m_mutex;
    std::thread m_thread;
};

} // namespace orvel::testsupport

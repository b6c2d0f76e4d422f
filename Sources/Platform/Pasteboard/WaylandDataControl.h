#pragma once

#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/PasteboardContents.h"
#include "Platform/Pasteboard/PasteboardReader.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <memory>

namespace orvel {

// The Wayland compositor's clipboard through its data-control protocol
// (zwlr_data_control_manager_v1, or ext_data_control_manager_v1 where only that is offered): the
// selection of the first seat, whatever window has the
// keyboard, read and set on a connection of its own. A thread of the connection's own waits for
// the compositor's events and makes every request, so neither the interface thread nor a read
// ever waits on it; the other threads hand it work.
//
// Each new selection has a serial one above the last: 0 is the selection there when the
// connection was made. The data of a selection is read through a pipe the owner writes into; a
// read of a selection that another has replaced is superseded.
class WaylandDataControl final {
public:
    // The selection as the compositor last announced it.
    struct Selection {
        std::int64_t serial = 0;
        QStringList types;
        // When the connection heard of it (milliseconds since the epoch, the system clock).
        std::int64_t offeredAt = 0;
        // Whether an X11 window made it: XWayland hands the compositor an X11 owner's targets
        // as they are, the selection protocol's own among them (TARGETS, TIMESTAMP), which no
        // Wayland client offers.
        [[nodiscard]] bool cameThroughXWayland() const;
    };

    // Connects to the compositor at `displayName` ($WAYLAND_DISPLAY when empty) and takes the
    // first seat's data device; none without a compositor or where it offers no data control.
    [[nodiscard]] static std::shared_ptr<WaylandDataControl>
    connect(const QByteArray& displayName = {});
    ~WaylandDataControl();
    WaylandDataControl(const WaylandDataControl&) = delete;
    WaylandDataControl& operator=(const WaylandDataControl&) = delete;

    // Any thread.
    [[nodiscard]] Selection selection() const;
    // Whether the connection still serves (the compositor may go away, or end the device).
    [[nodiscard]] bool isConnected() const;
    // Told, on the connection's thread, of each new selection after the first; replaces the last
    // one told. Empty: nobody is told.
    void setOnChange(std::function<void(const Selection&)> onChange);
    // Told once, on the connection's thread, when the connection stops serving: the compositor
    // ended the device (`finished`) or the connection. Replaces the last one told; told at once
    // when it has already stopped.
    void setOnEnded(std::function<void()> onEnded);

    // The bytes of one format of the selection `serial`, read to the end. Stops as superseded
    // when another selection replaced it or `isWanted` answers false, as timedOut when the owner
    // leaves it waiting longer than `answerTimeout` for a piece, as tooLarge once more than
    // `byteLimit` bytes came, and as unavailable once the connection is gone. Any thread but the
    // connection's.
    [[nodiscard]] std::expected<QByteArray, PasteboardReadFailure>
    receive(std::int64_t serial, const QString& mimeType, std::chrono::milliseconds answerTimeout,
            const std::function<bool()>& isWanted = {},
            std::int64_t byteLimit = std::numeric_limits<std::int64_t>::max());

    // Makes `contents` the selection, served by this connection until another replaces it. Any
    // thread.
    void setSelection(const PasteboardContents& contents);

    struct Connection;

private:
    explicit WaylandDataControl(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> m_connection;
};

// The Wayland selection as the clipboard history's pasteboard: every copy is announced, in any
// window, and a write sets the selection there. Lives on the interface thread.
class WaylandDataControlPasteboard final : public Pasteboard {
    Q_OBJECT

public:
    explicit WaylandDataControlPasteboard(std::shared_ptr<WaylandDataControl> control,
                                          QObject* parent = nullptr);
    ~WaylandDataControlPasteboard() override;

    [[nodiscard]] std::int64_t changeCount() const override { return m_changeCount; }
    [[nodiscard]] QStringList types() const override;
    // Waits for the owner, up to the reader's answer time: the history reads through
    // WaylandDataControlReader instead.
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override;
    void write(const PasteboardContents& contents) override;
    [[nodiscard]] bool seesOtherApplicationsCopies() const override { return true; }
    [[nodiscard]] bool announcesEveryCopy() const override { return true; }
    [[nodiscard]] CopyOrigin copyOrigin() const override;
    [[nodiscard]] std::optional<std::int64_t> copyOfferedAt() const override;

private:
    std::shared_ptr<WaylandDataControl> m_control;
    std::int64_t m_changeCount = 0;
};

// Reads the Wayland selection off the interface thread: the selection there as the read
// begins, its formats through the data-control connection. A read of the selection the last
// whole read gave ends as alreadyRead.
class WaylandDataControlReader final : public PasteboardReader {
public:
    static constexpr std::chrono::milliseconds defaultAnswerTimeout{3000};

    explicit WaylandDataControlReader(
        std::shared_ptr<WaylandDataControl> control,
        std::chrono::milliseconds answerTimeout = defaultAnswerTimeout);

    [[nodiscard]] std::unique_ptr<PasteboardCopyRead> read(std::function<bool()> isWanted) override;

private:
    std::shared_ptr<WaylandDataControl> m_control;
    std::chrono::milliseconds m_answerTimeout;
    // The serial of the last selection read whole, shared with the reads under way.
    std::shared_ptr<std::atomic<std::int64_t>> m_lastRead =
        std::make_shared<std::atomic<std::int64_t>>(-1);
};

} // namespace orvel

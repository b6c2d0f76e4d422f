#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/PasteboardReader.h"

#include <functional>
#include <memory>

namespace orvel {

class WaylandDataControl;
class WaylandDataControlPasteboard;

// The clipboard of a Wayland session as the history reads it: the compositor's data control
// where it serves, else XWayland's clipboard (`fallback`, read through `fallbackReader`).
//
// The data control is connected off the interface thread, since setting it up waits for the
// compositor's answers; until it serves, copies come through the fallback. When the compositor
// ends it (its device finished, or the connection closed: a compositor that restarted), copies
// come through the fallback again, lostCompositorClipboard() says so, and the connection is
// tried again after 1 s, then at doubling intervals up to a minute, until it serves once more.
// A compositor that never offered the data control is not asked again. Interface thread only;
// reader() may be read through from any thread.
class WaylandSessionClipboard final : public Pasteboard {
    Q_OBJECT

public:
    // Connects to the compositor's data control and answers it; null where it cannot (blocks:
    // called off the interface thread).
    using Connector = std::function<std::shared_ptr<WaylandDataControl>()>;

    static constexpr TimeInterval firstRetry = 1.0;
    static constexpr TimeInterval longestRetry = 60.0;

    // `scheduler` outlives the clipboard; the connector runs on `executor` (the pool when empty).
    WaylandSessionClipboard(std::shared_ptr<Pasteboard> fallback,
                            std::shared_ptr<PasteboardReader> fallbackReader, Connector connector,
                            Scheduler& scheduler, BackgroundExecutor executor = {},
                            QObject* parent = nullptr);
    ~WaylandSessionClipboard() override;

    // Reads the copy through the route in use as the read begins.
    [[nodiscard]] std::shared_ptr<PasteboardReader> reader() const;
    // Whether copies come through the compositor's data control now.
    [[nodiscard]] bool usesDataControl() const { return m_dataControl != nullptr; }

    [[nodiscard]] std::int64_t changeCount() const override { return m_changeCount; }
    [[nodiscard]] QStringList types() const override;
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override;
    void write(const PasteboardContents& contents) override;
    [[nodiscard]] bool seesOtherApplicationsCopies() const override;
    [[nodiscard]] bool announcesEveryCopy() const override;
    [[nodiscard]] bool hearsWaylandCopiesLate() const override;
    [[nodiscard]] bool lostCompositorClipboard() const override { return m_lost; }
    [[nodiscard]] CopyOrigin copyOrigin() const override;
    [[nodiscard]] std::optional<std::int64_t> copyOfferedAt() const override;

private:
    class RouteReader;

    [[nodiscard]] const Pasteboard& route() const;
    void connectInBackground();
    void adopt(std::shared_ptr<WaylandDataControl> control);
    void followEnd(const WaylandDataControl* ended);
    void countChange();

    std::shared_ptr<Pasteboard> m_fallback;
    std::shared_ptr<PasteboardReader> m_fallbackReader;
    Connector m_connect;
    Scheduler& m_scheduler;
    std::shared_ptr<RouteReader> m_reader;
    std::shared_ptr<WaylandDataControl> m_control;
    std::unique_ptr<WaylandDataControlPasteboard> m_dataControl;
    std::int64_t m_changeCount = 0;
    bool m_lost = false;
    TimeInterval m_nextRetry = firstRetry;
    TaskHandle m_retry;
    // Last, so that it goes first: no connection comes back to a clipboard being destroyed.
    BackgroundRunner m_connecting;
};

} // namespace orvel

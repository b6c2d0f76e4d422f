#pragma once

#include "OrvelCore/Enumeration.h"

#include <QObject>

#include <array>
#include <functional>
#include <optional>

namespace orvel {

// The keys the overlay answers. (`returnKey` stands for the Return key: `return` is reserved.)
enum class OverlayKey { escape, returnKey, space };

template <> struct EnumCases<OverlayKey> {
    static constexpr std::array all{OverlayKey::escape, OverlayKey::returnKey, OverlayKey::space};
};

// Return and keypad Enter, Space and Escape, whatever the modifiers; none for any other key.
[[nodiscard]] std::optional<OverlayKey> overlayKey(int qtKey);

// Watches the key presses this application receives while an overlay is up, through an event
// filter on the application object that is installed only while watching. A mapped key goes to
// the handler and goes no further (also when the handler ignores it); other keys pass on
// untouched. A key held down is reported once: its auto-repeats are swallowed.
class OverlayKeyMonitor final : public QObject {
    Q_OBJECT
public:
    explicit OverlayKeyMonitor(QObject* parent = nullptr);
    ~OverlayKeyMonitor() override;

    // Stops any earlier watch, then watches with `handler`.
    void start(std::function<void(OverlayKey)> handler);
    // Removes the filter, if any, and forgets the handler.
    void stop();
    [[nodiscard]] bool isWatching() const { return m_watching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(OverlayKey)> m_handler;
    bool m_watching = false;
};

} // namespace orvel

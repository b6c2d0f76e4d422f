#pragma once

#include "OrvelCore/Enumeration.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// The keys the overlay answers. (`returnKey` stands for the Return key: `return` is reserved.)
enum class OverlayKey { escape, returnKey, space };

template <> struct EnumCases<OverlayKey> {
    static constexpr std::array all{OverlayKey::escape, OverlayKey::returnKey, OverlayKey::space};
};

// Return and keypad Enter, Space and Escape, whatever the modifiers; none for any other key.
[[nodiscard]] std::optional<OverlayKey> overlayKey(int qtKey);

class OverlayKeyGrab;

// Watches the overlay's keys while an overlay is up. On an X server it takes them with passive
// grabs on the root window (OverlayKeyGrab), so the overlay needs no input focus and every other
// key goes on to the window the user types in. Elsewhere it watches the key presses this
// application receives, through an event filter on the application object, and the overlay has
// to take the keyboard to see them. Either way, a mapped key goes to the handler and goes no
// further (also when the handler ignores it); other keys pass on untouched; a key held down is
// reported once: its auto-repeats are swallowed. Nothing is grabbed or filtered while not
// watching.
class OverlayKeyMonitor final : public QObject {
    Q_OBJECT
public:
    explicit OverlayKeyMonitor(QObject* parent = nullptr);
    ~OverlayKeyMonitor() override;

    // Whether the keys can be read without the input focus here (an X server): the overlay's
    // windows then never take it.
    [[nodiscard]] static bool readsKeysWithoutFocus();

    // Stops any earlier watch, then watches with `handler`.
    void start(std::function<void(OverlayKey)> handler);
    // Releases the grabs or removes the filter, if any, and forgets the handler.
    void stop();
    [[nodiscard]] bool isWatching() const { return m_watching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(OverlayKey)> m_handler;
    std::unique_ptr<OverlayKeyGrab> m_grab;
    bool m_watching = false;
};

} // namespace orvel

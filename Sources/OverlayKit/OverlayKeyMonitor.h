#pragma once

#include "OrvelCore/Enumeration.h"

#include <QObject>

class QWidget;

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

// Watches the overlay's keys while an overlay is up. On an X server it takes Escape alone with a
// passive grab on the root window (OverlayKeyGrab), so the overlay needs no input focus to be
// dismissed and every other key (Return and Space included) goes on to the window the user types
// in; Return and Space reach the overlay only once the user has given it the focus, as key
// presses this application receives in one of the overlay's windows (`isOverlayWindow`).
// Elsewhere it watches every key press this application receives, through an event filter on
// the application object, and the overlay has to take the keyboard to see them. Either way, a
// mapped key goes to the handler and goes no further (also when the handler ignores it); other
// keys pass on untouched; a key held down is reported once: its auto-repeats are swallowed.
// Nothing is grabbed or filtered while not watching.
class OverlayKeyMonitor final : public QObject {
    Q_OBJECT
public:
    explicit OverlayKeyMonitor(QObject* parent = nullptr);
    ~OverlayKeyMonitor() override;

    // Whether the keys can be read without the input focus here (an X server): the overlay's
    // windows then never take it.
    [[nodiscard]] static bool readsKeysWithoutFocus();

    // Stops any earlier watch, then watches with `handler`. Where keys are read without the
    // focus, `isOverlayWindow` tells the overlay's windows (whose focused key presses are
    // watched) from the application's other windows (whose keys are left alone).
    void start(std::function<void(OverlayKey)> handler,
               std::function<bool(const QWidget* window)> isOverlayWindow = {});
    // Releases the grabs or removes the filter, if any, and forgets the handler.
    void stop();
    [[nodiscard]] bool isWatching() const { return m_watching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool watchesKeysOf(QObject* receiver) const;

    std::function<void(OverlayKey)> m_handler;
    std::function<bool(const QWidget*)> m_isOverlayWindow;
    std::unique_ptr<OverlayKeyGrab> m_grab;
    bool m_watching = false;
};

} // namespace orvel

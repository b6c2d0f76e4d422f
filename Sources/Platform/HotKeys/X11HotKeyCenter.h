#pragma once

#include "Platform/HotKeys/HotKeyCenter.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orvel {

// Global hot keys on X11: a passive key grab on the root window per registration, repeated with
// the NumLock and CapsLock variants so that those locks do not hide a press. A grab the server
// refuses with BadAccess belongs to another client: the registration is taken. Presses arrive
// as KeyPress events and are read by a native event filter. When the keyboard's keys change (the
// core mapping notice, or XKB's new-keyboard and map notices on a connection that uses XKB), every
// grab moves to the key that types its key sym in the new layout.
class X11HotKeyCenter final : public QObject,
                              public HotKeyCenter,
                              private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // On Qt's own connection to the X server, with the filter installed on the application;
    // null when the application does not run on X11.
    [[nodiscard]] static std::unique_ptr<X11HotKeyCenter> onApplicationConnection();
    // On a connection of its own to `displayName` ($DISPLAY when empty), whose events it reads
    // itself and hands to the same filter. Check isConnected().
    explicit X11HotKeyCenter(const QByteArray& displayName, QObject* parent = nullptr);
    // Ungrabs every registered key.
    ~X11HotKeyCenter() override;

    [[nodiscard]] bool isConnected() const;

    void setHandler(Handler handler) override;
    [[nodiscard]] bool hasHandler() const override { return static_cast<bool>(m_handler); }
    std::expected<HotKeyReference, HotKeyFailure>
    registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(HotKeyReference reference) override;
    void setFailureHandler(FailureHandler handler) override {
        m_failureHandler = std::move(handler);
    }
    void setKeyboardChangeHandler(std::function<void()> handler) override {
        m_keyboardChangeHandler = std::move(handler);
    }

private:
    struct Connection;
    struct Grab {
        // The stored key number, whose key sym names the key in any layout.
        std::uint32_t storedKeyCode = 0;
        std::uint8_t keyCode = 0;
        std::uint16_t modifiers = 0;
        HotKeyID id;
    };

    X11HotKeyCenter(std::unique_ptr<Connection> connection, QObject* parent);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Handles one event of our own connection or Qt's; true when it was a press of ours.
    bool handleEvent(const void* event);
    void readOwnEvents();
    // The key that types `storedKeyCode` in the layout in use now; XCB_NO_SYMBOL (0) when none.
    [[nodiscard]] std::uint8_t keyOf(std::uint32_t storedKeyCode) const;
    // Grabs the combination with each lock variant; on a refusal gives back the variants granted.
    [[nodiscard]] std::optional<HotKeyFailure> grab(std::uint8_t keyCode, std::uint16_t modifiers);
    void ungrab(const Grab& grab, std::uint16_t numLock);
    void keyboardChanged();
    // Moves every grab to the keys of the layout in use now.
    void followKeyboard();

    std::unique_ptr<Connection> m_connection;
    Handler m_handler;
    FailureHandler m_failureHandler;
    std::function<void()> m_keyboardChangeHandler;
    bool m_followingKeyboard = false;
    std::map<HotKeyReference, Grab> m_grabs;
    HotKeyReference m_nextReference = 1;
};

} // namespace orvel

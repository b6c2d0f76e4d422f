#pragma once

#include "Platform/HotKeys/HotKeyCenter.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

#include <map>
#include <memory>

namespace orvel {

// Global hot keys on X11: a passive key grab on the root window per registration, repeated with
// the NumLock and CapsLock variants so that those locks do not hide a press. A grab the server
// refuses with BadAccess belongs to another client: the registration is taken. Presses arrive
// as KeyPress events and are read by a native event filter.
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

private:
    struct Connection;
    struct Grab {
        std::uint8_t keyCode = 0;
        std::uint16_t modifiers = 0;
        HotKeyID id;
    };

    X11HotKeyCenter(std::unique_ptr<Connection> connection, QObject* parent);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Handles one event of our own connection or Qt's; true when it was a press of ours.
    bool handleEvent(const void* event);
    void readOwnEvents();
    void ungrab(const Grab& grab);

    std::unique_ptr<Connection> m_connection;
    Handler m_handler;
    std::map<HotKeyReference, Grab> m_grabs;
    HotKeyReference m_nextReference = 1;
};

} // namespace orvel

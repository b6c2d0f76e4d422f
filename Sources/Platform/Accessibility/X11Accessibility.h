#pragma once

#include "Platform/Accessibility/Accessibility.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

struct xcb_connection_t;

namespace orvel {

// Synthetic input on X11: trusted when the server offers XTEST. A keystroke first activates the
// target window (_NET_ACTIVE_WINDOW to the window manager, or the input focus directly when none
// runs), then presses the modifier keys, the key, and lets them go again through XTEST. With a
// window manager the keys wait, without blocking, until it has brought the window forward; when
// it has not within 200 ms nothing is typed, as the keys would land in whatever window the user
// is in. Keeps one connection, opened on first use and again after the server went away.
class X11Accessibility final : public QObject, public Accessibility {
    Q_OBJECT

public:
    // How long a keystroke waits for the window manager to bring its window forward.
    static constexpr std::chrono::milliseconds defaultActivationWait{200};

    // An empty display name means $DISPLAY.
    explicit X11Accessibility(QByteArray displayName = {}, QObject* parent = nullptr,
                              std::chrono::milliseconds activationWait = defaultActivationWait);
    ~X11Accessibility() override;

    // The application's own connection to $DISPLAY, where it has one (none: no such connection).
    // Until a keystroke needs a connection of this object's own, the trust question is answered
    // on it, in one round trip: opening one held the application's start up for about 2 ms.
    static void setApplicationConnection(std::function<xcb_connection_t*()> connection);

    [[nodiscard]] bool isTrusted() override;
    using Accessibility::sendKeystroke;
    bool sendKeystroke(const KeystrokeTarget& target, std::uint32_t keySym, ModifierMask modifiers,
                       KeystrokeDone done) override;

private:
    struct Connection;
    struct PendingKeystroke;

    Connection* connection();
    void typeWhenActive(std::shared_ptr<PendingKeystroke> pending);
    // Types the keys when the window came forward, else logs that it did not; tells the caller.
    void finish(PendingKeystroke& keystroke, bool windowIsActive);
    void type(const PendingKeystroke& keystroke);

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
    int m_activationPolls;
};

} // namespace orvel

#pragma once

#include "Platform/HotKeys/MediaKeys.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace orvel {

// Media keys on X11 through XInput2 raw key presses selected on the root window. Raw events
// reach every client that asks for them, also while the desktop holds a grab on the very key, so
// the desktop's own volume and brightness handling is left alone. It reads them on a connection
// of its own: selecting XInput2 events on the root window through Qt's connection would replace
// the selection Qt keeps there for its device hot-plugging.
class X11MediaKeySource final : public QObject, public MediaKeySource {
    Q_OBJECT

public:
    // To `displayName` ($DISPLAY when empty), connected at start().
    explicit X11MediaKeySource(QByteArray displayName = {}, QObject* parent = nullptr);
    // Stops: the selection ends with the connection.
    ~X11MediaKeySource() override;

    // `unavailable` without a display or without XInput2 2.0.
    std::expected<void, MediaKeyFailure> start(Handler onPress) override;
    void stop() override;
    [[nodiscard]] bool isListening() const override { return m_connection != nullptr; }

private:
    struct Connection;
    void readEvents();

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
    Handler m_handler;
};

} // namespace orvel

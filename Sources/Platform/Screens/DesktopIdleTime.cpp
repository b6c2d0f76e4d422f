/*
 * Asks two desktop services in turn how long the session has been idle and returns the first
 * usable answer in seconds.
 */
#include "Platform/Screens/DesktopIdleTime.h"

#include "OrvelBase/InterfaceThread.h"

#include <QDBusMessage>

namespace orvel {

std::optional<double> readDesktopIdleSeconds(const QDBusConnection& bus, int boundMilliseconds) {
    // Both calls below block their thread. The bound applies to each one, so with 500 the wait can
    // reach about 1000 milliseconds.
    assertOffInterfaceThread();
    const QDBusMessage mutter =
        bus.call(QDBusMessage::createMethodCall(
                     QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                     QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                     QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime")),
                 QDBus::Block, boundMilliseconds);
    if (mutter.type() == QDBusMessage::ReplyMessage && !mutter.arguments().isEmpty()) {
        bool read = false;
        // Mutter counts milliseconds, so 2500 becomes 2.5. An error, an empty reply or a value
        // that does not convert falls through to the next service.
        const qulonglong milliseconds = mutter.arguments().constFirst().toULongLong(&read);
        if (read) {
            return double(milliseconds) / 1000.0;
        }
    }
    // The freedesktop interface counts whole seconds.
    const QDBusMessage screenSaver =
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                QStringLiteral("org.freedesktop.ScreenSaver"),
                                                QStringLiteral("GetSessionIdleTime")),
                 QDBus::Block, boundMilliseconds);
    if (screenSaver.type() == QDBusMessage::ReplyMessage && !screenSaver.arguments().isEmpty()) {
        bool read = false;
        const uint seconds = screenSaver.arguments().constFirst().toUInt(&read);
        if (read) {
            return double(seconds);
        }
    }
    // Neither service gave a readable number; an empty result keeps that apart from an idle time
    // of 0.
    return std::nullopt;
}

} // namespace orvel

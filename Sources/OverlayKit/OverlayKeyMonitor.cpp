#include "OverlayKit/OverlayKeyMonitor.h"

#include "OverlayKit/OverlayX11.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orvel {

std::optional<OverlayKey> overlayKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return OverlayKey::returnKey;
    case Qt::Key_Space:
        return OverlayKey::space;
    case Qt::Key_Escape:
        return OverlayKey::escape;
    default:
        return std::nullopt;
    }
}

OverlayKeyMonitor::OverlayKeyMonitor(QObject* parent)
    : QObject(parent) {}

OverlayKeyMonitor::~OverlayKeyMonitor() {
    stop();
}

bool OverlayKeyMonitor::readsKeysWithoutFocus() {
    return OverlayKeyGrab::isAvailable();
}

void OverlayKeyMonitor::start(std::function<void(OverlayKey)> handler,
                              std::function<bool(const QWidget*)> isOverlayWindow) {
    stop();
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    m_handler = std::move(handler);
    m_isOverlayWindow = std::move(isOverlayWindow);
    if (readsKeysWithoutFocus()) {
        m_grab = OverlayKeyGrab::grab([this](OverlayKey key) {
            // The handler may stop the watch (hiding the overlay); keep it alive for this call.
            const std::function<void(OverlayKey)> handler = m_handler;
            if (handler) {
                handler(key);
            }
        });
    }
    // With the grab, for the keys the overlay's windows receive once the user clicked them.
    application->installEventFilter(this);
    m_watching = true;
}

void OverlayKeyMonitor::stop() {
    if (m_watching) {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeEventFilter(this);
        }
    }
    m_grab.reset();
    m_watching = false;
    m_handler = nullptr;
    m_isOverlayWindow = nullptr;
}

bool OverlayKeyMonitor::watchesKeysOf(QObject* receiver) const {
    if (!m_grab) {
        return true;
    }
    // Keys typed into the application's other windows are the user's, not the overlay's.
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    return widget != nullptr && m_isOverlayWindow && m_isOverlayWindow(widget->window());
}

bool OverlayKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!m_watching || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) ||
        !watchesKeysOf(watched)) {
        return QObject::eventFilter(watched, event);
    }
    const auto* press = static_cast<QKeyEvent*>(event);
    const std::optional<OverlayKey> key = overlayKey(press->key());
    if (!key) {
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Claims the key before any shortcut of the application's other windows can take it, so
        // that the key press itself arrives here.
        event->accept();
        return true;
    }
    // One key press passes the application's filters once per object on its way (the window,
    // then the focused widget and its parents); consuming it at the first stop reports it once.
    if (!press->isAutoRepeat() && m_handler) {
        // The handler may stop the watch (hiding the overlay); keep it alive for this call.
        const std::function<void(OverlayKey)> handler = m_handler;
        handler(*key);
    }
    return true;
}

} // namespace orvel

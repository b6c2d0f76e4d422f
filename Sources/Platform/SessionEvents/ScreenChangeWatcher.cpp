/*
 * Connects the application's screen signals and those of each screen to noteChange(), which folds
 * a burst into a single callback. The first signal sets m_pending and queues a zero-length timer;
 * later ones return early until that timer has run.
 */
#include "Platform/SessionEvents/ScreenChangeWatcher.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace orvel {

ScreenChangeWatcher::ScreenChangeWatcher(std::function<void()> onChange, QObject* parent)
    : QObject(parent)
    , m_onChange(std::move(onChange)) {
    // A plain QCoreApplication fails this cast, and nothing is connected.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return;
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A screen added later needs its own connections, or its geometry and resolution changes
        // would go unnoticed.
        watch(screen);
        noteChange();
    });
    connect(application, &QGuiApplication::screenRemoved, this, &ScreenChangeWatcher::noteChange);
    connect(application, &QGuiApplication::primaryScreenChanged, this,
            &ScreenChangeWatcher::noteChange);
}

void ScreenChangeWatcher::watch(QScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    connect(screen, &QScreen::geometryChanged, this, &ScreenChangeWatcher::noteChange);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChangeWatcher::noteChange);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenChangeWatcher::noteChange);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScreenChangeWatcher::noteChange);
}

void ScreenChangeWatcher::noteChange() {
    if (m_pending) {
        return;
    }
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the callback, so a change that the callback itself causes queues another
        // delivery.
        m_pending = false;
        if (m_onChange) {
            m_onChange();
        }
    });
}

} // namespace orvel

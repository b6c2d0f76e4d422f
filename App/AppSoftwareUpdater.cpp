/*
 * Keeps a cached copy of the updater's can-check flag for the settings window and passes that
 * window's request on to the attached controller. Attaching copies the flag, subscribes to its
 * changes and asks for one more read. Each report then travels through the lifetime runner to the
 * interface thread, where the flag is read afresh.
 */
#include "App/AppSoftwareUpdater.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelCore/Usage.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvel {

AppSoftwareUpdater::AppSoftwareUpdater(std::function<void()> activateApplication, QObject* parent)
    : SoftwareUpdating(parent)
    , m_activateApplication(std::move(activateApplication)) {
    assertInterfaceThread();
}

AppSoftwareUpdater::~AppSoftwareUpdater() {
    assertInterfaceThread();
    // The connection's context is the application object, so Qt would not drop it by itself when
    // this object goes.
    QObject::disconnect(m_observation);
}

void AppSoftwareUpdater::setCanCheckForUpdates(bool value) {
    // Repeated reads of an unchanged flag, such as the second one made while attaching, emit no
    // signal.
    if (value == m_canCheckForUpdates) {
        return;
    }
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged();
}

void AppSoftwareUpdater::refreshFromUpdater() {
    if (m_controller != nullptr) {
        setCanCheckForUpdates(m_controller->updater().canCheckForUpdates());
    }
}

void AppSoftwareUpdater::attach(UpdaterController& controller) {
    assertInterfaceThread();
    m_controller = &controller;
    setCanCheckForUpdates(controller.updater().canCheckForUpdates());
    QObject::disconnect(m_observation);
    // Reports may come from any thread; each one only asks the interface thread to read the
    // current value again (the value a report carries may already be old), while this lives.
    auto report = [this, alive = m_lifetime.ticket()] {
        alive.deliver([this] { refreshFromUpdater(); });
    };
    m_observation = QObject::connect(&controller.updater(), &Updater::canCheckForUpdatesChanged,
                                     QCoreApplication::instance(), report, Qt::DirectConnection);
    // Catches a change that fell between the copy above and the connection.
    report();
}

void AppSoftwareUpdater::checkForUpdates() {
    assertInterfaceThread();
    if (m_activateApplication) {
        m_activateApplication();
    }
    if (m_controller != nullptr) {
        m_controller->checkForUpdates();
    }
}

void AppSoftwareUpdater::updaterDidAbort(Updater&, const UpdateAbortError& error) {
    if (error.code == unreportedAbortCode) {
        return;
    }
    // Queued to the application object's thread, whichever thread the abort came on; the lambda
    // captures nothing of this object.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { Usage::send(UsageEvent::updateCheckFailed); },
        Qt::QueuedConnection);
}

} // namespace orvel

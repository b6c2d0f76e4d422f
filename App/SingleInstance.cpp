#include "App/SingleInstance.h"

#include "OrvelBase/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

namespace orvel {

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    if (m_owned) {
        m_bus.unregisterService(QString::fromLatin1(serviceName));
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
    }
}

SingleInstance::Claim SingleInstance::claim(int answerBoundMilliseconds) {
    if (m_owned) {
        return Claim::first;
    }
    if (!m_bus.isConnected()) {
        qCWarning(lcLifecycle) << "tek kopya denetlenemedi: oturum veri yolu yok";
        return Claim::unclaimed;
    }
    const QString path = QString::fromLatin1(objectPath);
    // The object first, so that a start right after this one finds something to ask.
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots)) {
        qCWarning(lcLifecycle) << "tek kopya denetlenemedi: nesne kaydedilemedi";
        return Claim::unclaimed;
    }
    // Twice at most: an owner that ends between our request and our question leaves the name
    // free for the second round.
    for (int round = 0; round < 2; ++round) {
        if (m_bus.registerService(QString::fromLatin1(serviceName))) {
            m_owned = true;
            return Claim::first;
        }
        switch (askOwnerToShow(answerBoundMilliseconds)) {
        case Answer::shown:
            qCInfo(lcLifecycle) << "orvel zaten çalışıyor: onun paneli açıldı";
            m_bus.unregisterObject(path);
            return Claim::handedOver;
        case Answer::failed:
            // It holds the name, so it runs; a second copy would still double every alert.
            qCWarning(lcLifecycle) << "orvel zaten çalışıyor: paneli açılamadı";
            m_bus.unregisterObject(path);
            return Claim::handedOver;
        case Answer::noOwner:
            break;
        }
    }
    qCWarning(lcLifecycle).noquote()
        << QStringLiteral("tek kopya denetlenemedi: %1").arg(m_bus.lastError().message());
    m_bus.unregisterObject(path);
    return Claim::unclaimed;
}

SingleInstance::Answer SingleInstance::askOwnerToShow(int answerBoundMilliseconds) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QString::fromLatin1(interfaceName), QStringLiteral("Activate"));
    call << QVariantMap();
    // Asynchronously, with the event loop running: the owner may live in this very process
    // (tests), where a blocking call could never be answered.
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, answerBoundMilliseconds));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!watcher.isError()) {
        return Answer::shown;
    }
    const QDBusError error = watcher.error();
    if (error.type() == QDBusError::ServiceUnknown ||
        error.name() == QLatin1StringView("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return Answer::noOwner;
    }
    qCWarning(lcLifecycle).noquote()
        << QStringLiteral("çalışan kopyaya ulaşılamadı: %1").arg(error.message());
    return Answer::failed;
}

void SingleInstance::setOnActivate(std::function<void()> onActivate) {
    m_onActivate = std::move(onActivate);
    if (m_pendingActivation && m_onActivate) {
        m_pendingActivation = false;
        m_onActivate();
    }
}

void SingleInstance::Activate(const QVariantMap&) {
    qCInfo(lcLifecycle) << "başka bir başlatma: panel açılıyor";
    if (!m_onActivate) {
        m_pendingActivation = true;
        return;
    }
    // A copy, so that the callback may replace itself.
    const auto onActivate = m_onActivate;
    onActivate();
}

} // namespace orvel

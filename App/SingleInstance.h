#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvel {

// One copy of the application per session. The first start owns the application's name
// ("com.qelvoran.Orvel") on the session bus and answers org.freedesktop.Application.Activate at
// "/com/qelvoran/Orvel"; a later start finds that owner through the name, asks it to show itself
// and ends, so that the user never gets two tray items and two streams of alerts. The bus frees
// the name when its owner dies, so a start after a crash is a first start again. Interface
// thread only.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static constexpr const char* serviceName = "com.qelvoran.Orvel";
    static constexpr const char* objectPath = "/com/qelvoran/Orvel";
    static constexpr const char* interfaceName = "org.freedesktop.Application";

    enum class Claim {
        // This process owns the name: it is the one copy and starts.
        first,
        // Another process owns it and was asked to show itself: this one ends.
        handedOver,
        // No session bus (or the bus refused the name): it starts, unable to tell.
        unclaimed,
    };

    explicit SingleInstance(QDBusConnection bus, QObject* parent = nullptr);
    // Gives the name and the object back.
    ~SingleInstance() override;

    // Takes the name, or asks its owner to show itself. Waits for the owner's answer (running
    // the event loop) at most `answerBoundMilliseconds`; an owner that does not answer in time
    // still counts as running.
    Claim claim(int answerBoundMilliseconds = 5000);

    // What an activation does in the first copy. One that arrived before is run at once.
    void setOnActivate(std::function<void()> onActivate);

public slots:
    // Another start (or the desktop) asks the application to show itself.
    void Activate(const QVariantMap& platformData);

private:
    enum class Answer { shown, noOwner, failed };
    [[nodiscard]] Answer askOwnerToShow(int answerBoundMilliseconds);

    QDBusConnection m_bus;
    bool m_owned = false;
    bool m_pendingActivation = false;
    std::function<void()> m_onActivate;
};

} // namespace orvel

#pragma once

#include "Platform/HotKeys/HotKeyCenter.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <map>

class QDBusMessage;

namespace orvel {

class BusNameOwner;

// Global hot keys through KDE Plasma's shortcut service (org.kde.kglobalaccel, which KWin hosts
// in a Wayland session): each registration is an action of one component of ours, given its key
// with the service's own settings set aside, and its press comes back as the component's
// globalShortcutPressed signal, whatever window is in front. The service answers later: a key
// it gave to nobody (another component holds it) or a service that does not answer is reported
// through the failure handler. Interface thread only.
class KGlobalAccelHotKeyCenter final : public QObject, public HotKeyCenter {
    Q_OBJECT

public:
    // The names an action is known by: the id the service keeps it under and the name the
    // desktop's shortcut settings show.
    struct ActionNames {
        QString unique;
        QString friendly;
    };

    static constexpr const char* serviceName = "org.kde.kglobalaccel";

    // Registers on `bus` as the component `component` ("orvel"), shown as `componentName`;
    // `names` names the action of each registration.
    KGlobalAccelHotKeyCenter(QDBusConnection bus, QString component, QString componentName,
                             std::function<ActionNames(HotKeyID)> names, QObject* parent = nullptr);
    // Gives every registered key back to the service.
    ~KGlobalAccelHotKeyCenter() override;

    // The object path of a component's signals, as the service makes it from its name.
    [[nodiscard]] static QString componentPath(const QString& component);

    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    [[nodiscard]] bool hasHandler() const override { return static_cast<bool>(m_handler); }
    // Refused at once only for a key Qt has no name for; everything else is the service's to
    // answer.
    std::expected<HotKeyReference, HotKeyFailure>
    registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(HotKeyReference reference) override;
    void setFailureHandler(FailureHandler handler) override {
        m_failureHandler = std::move(handler);
    }

private slots:
    // globalShortcutPressed(s component, s action, x timestamp).
    void shortcutPressed(const QDBusMessage& message);

private:
    struct Registration {
        HotKeyID id;
        ActionNames names;
        int key = 0;
    };

    [[nodiscard]] QStringList actionID(const Registration& registration) const;
    void refuse(HotKeyReference reference, HotKeyFailure failure);

    QDBusConnection m_bus;
    QString m_component;
    QString m_componentName;
    std::function<ActionNames(HotKeyID)> m_names;
    Handler m_handler;
    FailureHandler m_failureHandler;
    std::map<HotKeyReference, Registration> m_registrations;
    HotKeyReference m_nextReference = 1;
    // Who sends the component's signals: anyone else's are forgeries.
    BusNameOwner* m_service = nullptr;
};

} // namespace orvel

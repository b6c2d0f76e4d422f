#pragma once

#include "Platform/HotKeys/HotKeyCenter.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>

class QDBusMessage;

namespace orvel {

class BusNameOwner;

// Global hot keys through the desktop portal (org.freedesktop.portal.GlobalShortcuts), where the
// installed portal offers it: one session of ours, its shortcuts bound as one set (the portal
// may ask the user to confirm or change them), their presses coming back as the portal's
// Activated signal whatever window is in front. Registrations made in one turn of the event loop
// are bound together; a change binds the set again in a new session. A shortcut the portal did
// not bind, or a refusal, is reported through the failure handler. Interface thread only.
class PortalHotKeyCenter final : public QObject, public HotKeyCenter {
    Q_OBJECT

public:
    struct ActionNames {
        QString unique;
        QString description;
    };

    static constexpr const char* serviceName = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* interfaceName = "org.freedesktop.portal.GlobalShortcuts";

    // Asks, without waiting, whether the portal on `bus` offers global shortcuts (it has the
    // interface's version property) and calls `answer` on the interface thread.
    static void askOffered(const QDBusConnection& bus, QObject* context,
                           std::function<void(bool offered)> answer);

    PortalHotKeyCenter(QDBusConnection bus, std::function<ActionNames(HotKeyID)> names,
                       QObject* parent = nullptr);
    // Closes the session, which gives the shortcuts back.
    ~PortalHotKeyCenter() override;

    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    [[nodiscard]] bool hasHandler() const override { return static_cast<bool>(m_handler); }
    std::expected<HotKeyReference, HotKeyFailure>
    registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(HotKeyReference reference) override;
    void setFailureHandler(FailureHandler handler) override {
        m_failureHandler = std::move(handler);
    }
    // After each answer to a binding: whether the portal bound any of the shortcuts. A portal
    // may offer the interface through a backend that cannot bind anything (KDE's on GNOME, with
    // no KDE shortcut service there): only a binding confirms it.
    void setBindingHandler(std::function<void(bool bound)> handler) override {
        m_bindingHandler = std::move(handler);
    }

private slots:
    // Activated(o session, s shortcut, t timestamp, a{sv} options).
    void activated(const QDBusMessage& message);
    // Response(u code, a{sv} results) of a request.
    void responded(const QDBusMessage& message);

private:
    struct Registration {
        HotKeyID id;
        ActionNames names;
        QString trigger;
    };

    void scheduleBind();
    void bind();
    void bindInSession(quint64 generation);
    void refuse(const std::vector<HotKeyReference>& references, HotKeyFailure failure);
    void closeSession();
    void tellBinding(bool bound);
    // Calls `method` with `arguments` and a new request token in `options` (the last argument);
    // `response` gets the request's answer code and results.
    void request(const QString& method, QVariantList arguments,
                 std::function<void(uint code, const QVariantMap& results)> response);

    QDBusConnection m_bus;
    std::function<ActionNames(HotKeyID)> m_names;
    Handler m_handler;
    FailureHandler m_failureHandler;
    std::function<void(bool)> m_bindingHandler;
    std::map<HotKeyReference, Registration> m_registrations;
    HotKeyReference m_nextReference = 1;
    QString m_session;
    // Each bind's number: the answers of a bind overtaken by a newer one are dropped.
    quint64 m_generation = 0;
    bool m_bindScheduled = false;
    quint64 m_nextToken = 1;
    // The requests waiting for their Response, by the request's path.
    std::map<QString, std::function<void(uint, const QVariantMap&)>> m_pending;
    // Who sends the portal's signals: anyone else's are forgeries.
    BusNameOwner* m_portal = nullptr;
};

} // namespace orvel

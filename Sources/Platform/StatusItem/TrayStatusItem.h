#pragma once

#include "Platform/StatusItem/StatusItem.h"

#include <QDBusConnection>

#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace orvel {

class StatusNotifierItem;

// The desktop's status item: a StatusNotifierItem while a StatusNotifierWatcher runs on the
// session bus, otherwise the XEmbed tray icon. It follows the watcher: when one starts later
// the item moves to it, when it restarts the item registers again, and when it goes away for
// good while an XEmbed tray is there the item moves to that tray.
class TrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    enum class Backend { none, statusNotifier, trayIcon };

    struct Fallback {
        std::function<std::unique_ptr<StatusItem>()> make;
        std::function<bool()> isAvailable;
    };
    // The XEmbed tray icon.
    static Fallback trayIconFallback();

    TrayStatusItem(QString id, QDBusConnection connection, Fallback fallback,
                   QObject* parent = nullptr);
    // On the session bus, with the XEmbed tray icon as the fallback.
    explicit TrayStatusItem(QString id, QObject* parent = nullptr);
    ~TrayStatusItem() override;

    void install() override;
    void remove() override;
    [[nodiscard]] bool isInstalled() const override { return m_wanted; }
    void setAppearance(const StatusItemAppearance& appearance) override;
    [[nodiscard]] StatusItemAppearance appearance() const override { return m_appearance; }
    [[nodiscard]] bool showsLabel() const override;
    [[nodiscard]] bool drawsLabel() const override;
    [[nodiscard]] StatusItemPlacement placement() const override;
    [[nodiscard]] std::optional<QRect> geometry() const override;

    [[nodiscard]] Backend backend() const { return m_backendKind; }
    // The StatusNotifierItem in use, if that is the backend.
    [[nodiscard]] StatusNotifierItem* statusNotifierItem() const;

private:
    void chooseInitialBackend();
    void useStatusNotifier();
    void useFallback();
    void adopt(std::unique_ptr<StatusItem> item, Backend kind);
    void onWatcherRegistered();
    void onWatcherUnregistered();

    QString m_id;
    QDBusConnection m_connection;
    Fallback m_fallback;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;
    std::unique_ptr<StatusItem> m_item;
    Backend m_backendKind = Backend::none;
    StatusItemAppearance m_appearance;
    bool m_wanted = false;
    // Counts installs, so that a late answer about the watcher from an earlier install is
    // ignored.
    int m_generation = 0;
};

} // namespace orvel

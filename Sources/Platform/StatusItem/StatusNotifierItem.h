#pragma once

#include "Platform/StatusItem/StatusItem.h"

#include <QDBusConnection>
#include <QDBusContext>

namespace orvel {

class StatusNotifierItemAdaptor;

// The item as a StatusNotifierItem (org.kde.StatusNotifierItem, with the Ayatana label
// properties) exported on a D-Bus connection and registered with the
// org.kde.StatusNotifierWatcher that the desktop's tray runs. Every call to the watcher is
// asynchronous, so a slow or missing tray never blocks the interface thread; so is listening to
// it: its signals are taken from any sender and kept only from the connection that answered the
// registration (naming the watcher's service would make the bus be asked for its owner, and
// wait for the answer, at every install).
class StatusNotifierItem final : public StatusItem, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";

    StatusNotifierItem(QString id, QDBusConnection connection, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    void install() override;
    void remove() override;
    [[nodiscard]] bool isInstalled() const override { return m_installed; }
    void setAppearance(const StatusItemAppearance& appearance) override;
    [[nodiscard]] StatusItemAppearance appearance() const override { return m_appearance; }
    // The protocol carries the label (XAyatanaLabel); hosts that do not draw it still show the
    // tool tip.
    [[nodiscard]] bool showsLabel() const override { return true; }
    // Only hosts known to draw the Ayatana label do (see hostDrawsLabel()); the host is told by
    // the program that owns the watcher's bus name.
    [[nodiscard]] bool drawsLabel() const override { return m_hostDrawsLabel; }
    // Whether the tray run by the program named `program` (its executable's file name) draws
    // the Ayatana label: GNOME Shell's AppIndicator support and the Ayatana and Unity indicator
    // services do; KDE Plasma (kded), waybar, snixembed and others do not, nor does an unknown
    // one.
    [[nodiscard]] static bool hostDrawsLabel(const QString& program);
    // The program that owns the watcher, as last learnt; empty until known.
    [[nodiscard]] const QString& hostProgram() const { return m_hostProgram; }
    [[nodiscard]] StatusItemPlacement placement() const override;
    // Trays do not tell an item where it sits; clicks carry their position instead.
    [[nodiscard]] std::optional<QRect> geometry() const override { return std::nullopt; }

    [[nodiscard]] QString id() const { return m_id; }
    // The bus name the item owns while installed, "org.kde.StatusNotifierItem-<pid>-<n>".
    [[nodiscard]] QString serviceName() const { return m_serviceName; }
    // Registers the installed item again, for a watcher that has just (re)started.
    void registerWithWatcher();

private:
    friend class StatusNotifierItemAdaptor;

    void readHostState();
    void readHostProgram();
    void setHostProgram(const QString& program);
    void setHostRegistered(bool registered);
    // Slots for the watcher's signals (QDBusConnection::connect takes slot names).
    Q_SLOT void onHostRegistered();
    Q_SLOT void onHostUnregistered();
    // Whether the signal being handled comes from the watcher the item is registered with.
    [[nodiscard]] bool fromWatcher() const;
    void listenToWatcher(bool listen);

    QString m_id;
    QString m_serviceName;
    QDBusConnection m_connection;
    StatusNotifierItemAdaptor* m_adaptor;
    StatusItemAppearance m_appearance;
    bool m_installed = false;
    bool m_registered = false;
    bool m_hostRegistered = false;
    bool m_hostDrawsLabel = false;
    QString m_hostProgram;
    QString m_registrationError;
    // The unique bus name of the watcher that accepted the registration; empty before.
    QString m_watcherConnection;
};

} // namespace orvel

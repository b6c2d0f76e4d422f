#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchModules/Bluetooth/BluetoothViews.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <memory>
#include <optional>

namespace orvel {

class BluetoothCenter;
struct BluetoothDevice;

// The Bluetooth devices connected to the machine (id "bluetooth"): it keeps the list of connected
// devices and tells the notch for 2 seconds when one connects or disconnects. It follows the
// Bluetooth service's change signals and, where they cannot be followed, reads the devices every
// 10 seconds. It has no glyph, no tile and no pane; the expanded notch's band row shows why it
// cannot read Bluetooth when the service refuses or knows of no controller. A controller that
// turns up later (the service started, an adapter plugged in) is taken up as it comes.
// Interface thread only.
class BluetoothModule final : public NotchModule {
    Q_OBJECT
public:
    static constexpr const char* moduleID = "bluetooth";
    static constexpr TimeInterval fallbackPollInterval = 10;
    static constexpr TimeInterval fallbackPollTolerance = 2;
    static constexpr TimeInterval setupDelay = 0.05;
    static constexpr TimeInterval eventDuration = 2;

    // Why the module cannot read Bluetooth: the service refused, or it knows of no controller
    // (no Bluetooth hardware, the adapter is off in the kernel, or BlueZ does not run).
    enum class Unavailability { permissionDenied, noController };

    struct State {
        enum class Kind { unavailable, idle, observing, polling };
        Kind kind = Kind::idle;
        // Only while unavailable.
        std::optional<Unavailability> reason;

        friend bool operator==(const State&, const State&) = default;
    };

    using Device = BluetoothDeviceItem;

    struct Change {
        enum class Kind { connected, disconnected };
        Kind kind;
        Device device;

        friend bool operator==(const Change&, const Change&) = default;
        // "<name> bağlandı" or "<name> ayrıldı".
        [[nodiscard]] QString message() const;
    };

    [[nodiscard]] static QString message(Unavailability reason);

    // `center` is the module's own view of the Bluetooth service; `scheduler` runs the set-up
    // delay, the fallback poll and the event's take-back.
    BluetoothModule(std::shared_ptr<BluetoothCenter> center, Scheduler& scheduler,
                    QObject* parent = nullptr);
    ~BluetoothModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override { return QString::fromLatin1(moduleID); }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    // Sets up observing 50 ms later; nothing while it observes, polls or is setting up.
    void activate() override;
    // Stops everything and forgets every device.
    void deactivate() override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] NotchPlacement expandedPlacement() const override {
        return m_state.kind == State::Kind::unavailable ? NotchPlacement::band
                                                        : NotchPlacement::none;
    }
    [[nodiscard]] int expandedOrder() const override { return 80; }

    // MARK: state
    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] bool isUsingFallbackPolling() const {
        return m_state.kind == State::Kind::polling;
    }
    // Whether the service's changes are followed (or read every 10 seconds) now, also while no
    // controller is there to read.
    [[nodiscard]] bool isFollowing() const { return m_following != Following::none; }
    [[nodiscard]] const QList<Device>& connectedDevices() const { return m_connectedDevices; }
    [[nodiscard]] const std::optional<Change>& lastChange() const { return m_lastChange; }
    [[nodiscard]] bool isSettingUp() const { return m_setupTask.isPending(); }

    // MARK: pure parts
    // The difference by id: every disconnection in the old order, then every connection in the
    // new order; devices in both lists give nothing, whatever their names.
    [[nodiscard]] static QList<Change> changes(const QList<Device>& from, const QList<Device>& to);
    // The symbol of a class of device: its major class and the keyboard and pointing bits
    // (mask 0x30) of its minor class (the six bits above the format bits).
    [[nodiscard]] static QString symbolName(quint32 majorClass, quint32 minorClass);
    // The major and minor class a device's class-of-device field gives, or, for a device without
    // one (low energy), those its desktop icon name stands for.
    [[nodiscard]] static std::pair<quint32, quint32> deviceClasses(const BluetoothDevice& device);
    [[nodiscard]] static Device snapshot(const BluetoothDevice& device);

private:
    void installObservers();
    void finishInstalling(bool observing);
    void startFallbackPolling();
    void schedulePoll();
    void onCenterChanged();
    void apply(const Change& change);
    // Takes the controller's coming and going: without one the module says so and forgets the
    // devices; when one comes, its connected devices are read (no change to announce). Returns
    // whether the devices may be compared as usual.
    bool followController();
    void setState(State state);
    [[nodiscard]] QList<Device> currentlyConnectedDevices() const;
    [[nodiscard]] BluetoothSnapshot viewSnapshot() const;

    std::shared_ptr<BluetoothCenter> m_center;
    Scheduler& m_scheduler;
    QString m_displayName;
    State m_state;
    QList<Device> m_connectedDevices;
    std::optional<Change> m_lastChange;
    TaskHandle m_setupTask;
    TaskHandle m_pollTask;
    TaskHandle m_eventClearTask;
    QMetaObject::Connection m_observation;
    // Every deactivation starts a new run; answers of the service for an older run are dropped.
    int m_run = 0;
    // The first read after the set-up is on its way.
    bool m_isInstalling = false;
    enum class Following { none, changes, polling };
    Following m_following = Following::none;
    // Lapses when the module goes: a refresh that answers later finds nothing to update.
    BackgroundRunner m_lifetime{m_scheduler};
};

} // namespace orvel

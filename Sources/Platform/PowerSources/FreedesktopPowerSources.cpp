/*
 * Keeps the latest picture of the machine's power by asking UPower over D-Bus without blocking,
 * and reads the kernel's power-supply files when the bus or the daemon does not answer. A read
 * starts in refresh(), passes through readUPower() and readDevices() or through
 * readPowerSupplyFiles(), and ends in finish(), which stores the result and emits the signals.
 * m_reading is set in refresh() and cleared only in finish(), so a path that failed to reach
 * finish() would block all later reads. Change signals carry no data into the state: they only
 * start a new full read.
 */
#include "Platform/PowerSources/FreedesktopPowerSources.h"

#include "Platform/DBus/BusNameOwner.h"
#include "Platform/PowerSources/PowerSupplyFiles.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QVariantMap>

#include <cmath>
#include <vector>

namespace orvel {

namespace {

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString upowerInterface = QStringLiteral("org.freedesktop.UPower");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// UPower's device types and states (org.freedesktop.UPower.Device).
constexpr uint typeLinePower = 1;
constexpr uint typeBattery = 2;
constexpr uint typeUps = 3;
constexpr uint stateCharging = 1;
constexpr uint stateDischarging = 2;
constexpr uint stateFullyCharged = 4;
constexpr uint statePendingCharge = 5;
constexpr uint statePendingDischarge = 6;

// Sends the call and runs the handler from the event loop once the reply or an error is in. The
// watcher is a child of `context`, which is also the receiver of the connection, so destroying the
// context drops the handler unrun; this is why handlers may capture `this`.
template <typename Handler>
void whenFinished(QObject* context, const QDBusConnection& bus, const QDBusMessage& call,
                  Handler handler) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [handler = std::move(handler)](QDBusPendingCallWatcher* pending) mutable {
                         // Deferred, because the watcher is still emitting its signal here and the
                         // handler reads the reply out of it.
                         pending->deleteLater();
                         handler(*pending);
                     });
}

// GetAll fetches the properties of one interface in a single round trip, so that related values
// such as Type and State come from the same reply.
QDBusMessage getAll(const QString& path, const QString& interface) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(upowerService, path, propertiesInterface, "GetAll");
    call << interface;
    return call;
}

// Rounds to the nearest minute: 90 seconds give (90 + 30) / 60 = 2, while 20 seconds give 0, which
// is still an estimate. A missing property, zero or a negative time gives nothing. The cap keeps
// the quotient within the range of int.
std::optional<int> minutesFromSeconds(const QVariant& value) {
    bool ok = false;
    const qlonglong seconds = value.toLongLong(&ok);
    if (!ok || seconds <= 0) {
        return std::nullopt;
    }
    return static_cast<int>(std::min<qlonglong>((seconds + 30) / 60, 1'000'000));
}

} // namespace

std::optional<PowerSourceDescription>
upowerDeviceDescription(const QString& name, const QVariantMap& properties, bool onBattery) {
    // A missing Type reads as 0, which matches neither a battery nor a UPS, so an empty property
    // map yields nothing.
    const uint type = properties.value(QStringLiteral("Type")).toUInt();
    // A battery that does not say counts as powering the machine; only an explicit false, as for a
    // wireless mouse, excludes it. A UPS is taken whatever this property says.
    const bool powersMachine = properties.value(QStringLiteral("PowerSupply"), true).toBool();
    if (!properties.value(QStringLiteral("IsPresent")).toBool() ||
        !((type == typeBattery && powersMachine) || type == typeUps)) {
        return std::nullopt;
    }
    const uint state = properties.value(QStringLiteral("State")).toUInt();
    PowerSourceDescription description;
    description.name = name;
    description.type =
        type == typeBattery ? PowerSourceType::internalBattery : PowerSourceType::ups;
    // A battery takes the state decided for the whole machine, not its own State, so that a full
    // battery on the adapter reads as acPower and agrees with isOnExternalPower. A UPS is judged
    // by its own State, since it can be discharging by itself.
    if (type == typeBattery) {
        description.state = onBattery ? PowerSourceState::batteryPower : PowerSourceState::acPower;
    } else {
        description.state =
            state == stateDischarging ? PowerSourceState::batteryPower : PowerSourceState::acPower;
    }
    description.isCharging = state == stateCharging;
    bool ok = false;
    const double percentage = properties.value(QStringLiteral("Percentage")).toDouble(&ok);
    // Both capacities are set together or not at all, so readers never get an amount without its
    // scale. A percentage of 57.5 becomes 58 of 100; a missing, non-finite or negative one leaves
    // both absent.
    if (ok && std::isfinite(percentage) && percentage >= 0) {
        description.currentCapacity = std::llround(percentage);
        description.maxCapacity = 100;
    }
    description.minutesToEmpty =
        minutesFromSeconds(properties.value(QStringLiteral("TimeToEmpty")));
    description.minutesToFullCharge =
        minutesFromSeconds(properties.value(QStringLiteral("TimeToFull")));
    return description;
}

bool upowerIsOnExternalPower(bool onBattery, const std::optional<QVariantMap>& displayDevice,
                             const QList<QVariantMap>& devices) {
    // The adapter itself says best whether it is plugged in; OnBattery can lag behind it.
    bool hasLinePower = false;
    // One online adapter settles it, wherever it stands in the list: an offline one followed by an
    // online one still gives true. Offline adapters alone give false and keep the battery state
    // and OnBattery from being consulted.
    for (const QVariantMap& device : devices) {
        if (device.value(QStringLiteral("Type")).toUInt() == typeLinePower) {
            hasLinePower = true;
            if (device.value(QStringLiteral("Online")).toBool()) {
                return true;
            }
        }
    }
    if (hasLinePower) {
        return false;
    }
    // Without an adapter device, the combined battery's state: a full battery, or one held
    // back from charging, is still on the adapter.
    if (displayDevice && displayDevice->value(QStringLiteral("IsPresent")).toBool() &&
        displayDevice->value(QStringLiteral("Type")).toUInt() == typeBattery) {
        switch (displayDevice->value(QStringLiteral("State")).toUInt()) {
        case stateCharging:
        case stateFullyCharged:
        case statePendingCharge:
            return true;
        case stateDischarging:
        case statePendingDischarge:
            return false;
        // Any other state says nothing about the adapter, so the decision falls through to
        // OnBattery.
        default:
            break;
        }
    }
    return !onBattery;
}

// What one UPower read collects before it is turned into a PowerSourcesInfo. The reply handlers
// share it through a shared_ptr, so it lives until the last of them is gone.
struct FreedesktopPowerSources::Reading {
    bool onBattery = false;
    std::optional<QVariantMap> displayDevice;
    // One slot per listed device, in the order of the listing. A slot whose request failed keeps
    // its empty name.
    std::vector<std::pair<QString, QVariantMap>> devices;
    // Replies still outstanding; the one that brings it to zero builds the result.
    int pending = 0;
};

FreedesktopPowerSources::FreedesktopPowerSources(QDBusConnection systemBus, Scheduler& scheduler,
                                                 QObject* parent)
    : FreedesktopPowerSources(std::move(systemBus), scheduler, Options{}, parent) {}

FreedesktopPowerSources::FreedesktopPowerSources(QDBusConnection systemBus, Scheduler& scheduler,
                                                 Options options, QObject* parent)
    : PowerSources(parent)
    , m_bus(std::move(systemBus))
    , m_scheduler(scheduler)
    , m_options(std::move(options))
    , m_background(scheduler, serialBackgroundExecutor()) {
    // Without a bus m_upower stays null. The slots use it unchecked, which holds because they are
    // connected only in this block.
    if (m_bus.isConnected()) {
        m_upower = new BusNameOwner(m_bus, upowerService, this);
        // Runs for the daemon's arrival as well as its departure, so this one connection switches
        // between UPower and the files in both directions.
        connect(m_upower, &BusNameOwner::ownerChanged, this, [this] { refresh(); });
        // Every device's changes, the display device's included: an empty path matches all. With
        // no sender in the rule, the bus is asked only for changes of UPower's interfaces, not
        // for every property change on the system bus.
        for (const QString& interface : {upowerInterface, deviceInterface}) {
            m_bus.connect(QString(), QString(), propertiesInterface,
                          QStringLiteral("PropertiesChanged"), QStringList{interface}, QString(),
                          this, SLOT(onPropertiesChanged(QDBusMessage)));
        }
        for (const char* signal : {"DeviceAdded", "DeviceRemoved"}) {
            m_bus.connect(QString(), upowerPath, upowerInterface, QString::fromLatin1(signal), this,
                          SLOT(onDeviceListChanged(QDBusObjectPath, QDBusMessage)));
        }
    }
    // The subscriptions come before the first read, so a change that arrives while it runs is
    // noted and leads to another read.
    refresh();
}

FreedesktopPowerSources::~FreedesktopPowerSources() = default;

// Requests made during a read only set a flag, so a burst of ten signals costs one further read,
// not ten. That read starts after the current one has ended and so sees the newest state.
void FreedesktopPowerSources::refresh() {
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    // A poll still waiting is made redundant by this read; finish() arms a new one if the files
    // are still the source.
    m_poll.cancel();
    readUPower();
}

void FreedesktopPowerSources::onPropertiesChanged(const QDBusMessage& message) {
    if (m_upower->isOwner(message)) {
        refresh();
    }
}

void FreedesktopPowerSources::onDeviceListChanged(const QDBusObjectPath&,
                                                  const QDBusMessage& message) {
    if (m_upower->isOwner(message)) {
        refresh();
    }
}

void FreedesktopPowerSources::readUPower() {
    if (!m_bus.isConnected()) {
        readPowerSupplyFiles();
        return;
    }
    whenFinished(
        this, m_bus, getAll(upowerPath, upowerInterface), [this](const QDBusPendingCall& pending) {
            const QDBusPendingReply<QVariantMap> reply = pending;
            // Any error counts, a timeout as well as an absent service.
            if (reply.isError()) {
                readPowerSupplyFiles(); // no UPower on this machine, or not yet
                return;
            }
            auto reading = std::make_shared<Reading>();
            reading->onBattery = reply.value().value(QStringLiteral("OnBattery")).toBool();
            const QDBusMessage enumerate = QDBusMessage::createMethodCall(
                upowerService, upowerPath, upowerInterface, "EnumerateDevices");
            // A failed listing does not lead to the files: the read goes on with no devices, and
            // the display device and OnBattery can still describe the machine.
            whenFinished(this, m_bus, enumerate, [this, reading](const QDBusPendingCall& listed) {
                const QDBusPendingReply<QList<QDBusObjectPath>> devices = listed;
                readDevices(reading,
                            devices.isError() ? QList<QDBusObjectPath>() : devices.value());
            });
        });
}

// Sends the requests for the display device and all listed devices at once, then waits for the
// replies in whatever order they arrive. The last one to arrive runs the body of `done`, which
// builds the result and ends the read.
void FreedesktopPowerSources::readDevices(std::shared_ptr<Reading> reading,
                                          const QList<QDBusObjectPath>& devices) {
    // Sized before any request goes out, because the handlers write by index; the order of the
    // sources then does not depend on which reply came first.
    reading->devices.resize(static_cast<std::size_t>(devices.size()));
    // The extra one is the display device: two devices make three replies. With no devices the
    // count is 1, so the read still ends.
    reading->pending = static_cast<int>(devices.size()) + 1;
    auto done = [this, reading] {
        // A plain counter is enough, as the handlers run one after another on this object's
        // thread.
        if (--reading->pending > 0) {
            return;
        }
        QList<QVariantMap> deviceProperties;
        for (const auto& [name, properties] : reading->devices) {
            deviceProperties.append(properties);
        }
        PowerSourcesInfo info;
        info.isOnExternalPower =
            upowerIsOnExternalPower(reading->onBattery, reading->displayDevice, deviceProperties);
        // Taken from the decision above and not from OnBattery, which can lag behind the adapter,
        // so that the batteries' states match isOnExternalPower.
        const bool onBattery = !info.isOnExternalPower;
        const auto display = reading->displayDevice
                                 ? upowerDeviceDescription(QStringLiteral("DisplayDevice"),
                                                           *reading->displayDevice, onBattery)
                                 : std::nullopt;
        // Only a battery is taken from the display device. If it stands for a UPS it is left out
        // here, since the UPS is added from its own entry below and would otherwise appear twice.
        const bool displayIsBattery = display && display->type == PowerSourceType::internalBattery;
        if (displayIsBattery) {
            info.sources.append(*display);
        }
        for (const auto& [name, properties] : reading->devices) {
            const auto description = name.isEmpty()
                                         ? std::nullopt
                                         : upowerDeviceDescription(name, properties, onBattery);
            // The display device already combines the single batteries, so adding them too would
            // count the same charge twice.
            if (!description ||
                (displayIsBattery && description->type == PowerSourceType::internalBattery)) {
                continue;
            }
            // The batteries before the supplies, as the display device would stand.
            if (description->type == PowerSourceType::internalBattery) {
                // Inserting before the first UPS keeps the batteries in their own order: with a
                // UPS already listed, BAT0 and then BAT1 end up as BAT0, BAT1, UPS.
                const auto firstSupply =
                    std::find_if(info.sources.begin(), info.sources.end(), [](const auto& source) {
                        return source.type == PowerSourceType::ups;
                    });
                info.sources.insert(firstSupply, *description);
            } else {
                info.sources.append(*description);
            }
        }
        finish(std::move(info), true);
    };
    whenFinished(this, m_bus, getAll(displayDevicePath, deviceInterface),
                 [reading, done](const QDBusPendingCall& pending) {
                     const QDBusPendingReply<QVariantMap> reply = pending;
                     if (!reply.isError()) {
                         reading->displayDevice = reply.value();
                     }
                     // Called after an error too; otherwise the count would never reach zero and
                     // the read would never end.
                     done();
                 });
    for (qsizetype index = 0; index < devices.size(); ++index) {
        const QString path = devices.at(index).path();
        whenFinished(this, m_bus, getAll(path, deviceInterface),
                     [reading, done, index, path](const QDBusPendingCall& pending) {
                         const QDBusPendingReply<QVariantMap> reply = pending;
                         if (!reply.isError()) {
                             const QVariantMap properties = reply.value();
                             // The kernel's name, such as BAT0, is preferred, which matches the
                             // names in the power-supply files. Without it the last part of the
                             // object path serves, so that a device that answered never has an
                             // empty name.
                             const QString nativePath =
                                 properties.value(QStringLiteral("NativePath")).toString();
                             reading->devices[static_cast<std::size_t>(index)] = {
                                 nativePath.isEmpty() ? path.section(QLatin1Char('/'), -1)
                                                      : nativePath,
                                 properties};
                         }
                         done();
                     });
    }
}

// The first function runs on the worker thread and captures only a copy of the path, so it touches
// no member; the second takes the result back to this object.
void FreedesktopPowerSources::readPowerSupplyFiles() {
    m_background.run(
        [root = m_options.powerSupplyRoot] {
            std::optional<PowerSourcesInfo> info;
            // A missing folder yields nothing, meaning the sources cannot be read. An existing but
            // empty one yields an info without sources, on external power.
            if (QDir(root).exists()) {
                info = powerSourcesInfo(readPowerSupplies(root));
            }
            return info;
        },
        [this](std::optional<PowerSourcesInfo> info) { finish(std::move(info), false); });
}

// The common end of both kinds of read. The new state and the flags are stored before any signal
// goes out, so a listener that calls info() or hasAnswered() sees the state it is being told
// about.
void FreedesktopPowerSources::finish(std::optional<PowerSourcesInfo> info, bool fromUPower) {
    m_reading = false;
    m_usingUPower = fromUPower;
    // Compared before m_info is overwritten, and kept in a local for the emit at the end.
    const bool differs = info != m_info;
    m_info = std::move(info);
    // A read asked for meanwhile starts at once, and its own finish() decides about polling.
    // Otherwise only the files are polled, and an interval of zero or less turns polling off.
    if (m_readAgain) {
        m_readAgain = false;
        refresh();
    } else if (!fromUPower && m_options.fallbackInterval > 0) {
        m_poll = m_scheduler.schedule(m_options.fallbackInterval, m_options.fallbackInterval / 10,
                                      [this] { refresh(); });
    }
    // Happens once in the object's life, even when nothing could be read; in that case info()
    // stays absent and `changed` does not follow.
    if (!m_answered) {
        m_answered = true;
        emit answered();
    }
    if (differs) {
        emit changed();
    }
}

} // namespace orvel

/*
 * Keeps the list of connected Bluetooth devices and turns the differences between two reads into
 * short notch events. Activation waits briefly, starts observing and asks for a refresh, whose
 * answer either hooks up the change signal or starts a polling loop. Both ways compare the devices
 * by id with the stored list, apply each difference and then check whether a controller is there.
 * A lifetime ticket and a run number, raised by each deactivation, drop answers that come too
 * late. The views are built from the stored state, list and last change.
 */
#include "NotchModules/Bluetooth/BluetoothModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Typography.h"
#include "Platform/Bluetooth/BluetoothCenter.h"

#include <QHBoxLayout>
#include <QSet>
#include <QSpacerItem>

#include <algorithm>

namespace orvel {

namespace {
const QString eventID = QStringLiteral("bluetooth.change");

QColor bluetoothSecondary() {
    QColor color(Qt::white);
    color.setAlphaF(0.55F);
    return color;
}

const QColor& blue() {
    static const QColor color(0x0a, 0x84, 0xff);
    return color;
}

QSet<QString> ids(const QList<BluetoothModule::Device>& devices) {
    QSet<QString> result;
    for (const auto& device : devices) {
        result.insert(device.id);
    }
    return result;
}

QHBoxLayout* deviceRow(QWidget* widget, int spacing) {
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QString BluetoothModule::Change::message() const {
    return kind == Kind::connected
               ? localizedFormat(module, QStringLiteral("%@ bağlandı"), {device.name})
               : localizedFormat(module, QStringLiteral("%@ ayrıldı"), {device.name});
}

QString BluetoothModule::message(Unavailability reason) {
    switch (reason) {
    case Unavailability::permissionDenied:
        return localized(module, QStringLiteral("Bluetooth'a erişilemiyor: BlueZ servisi "
                                                "(bluetoothd) Orvel'a erişim izni vermedi."));
    // Leaves the switch for the text below, so the function returns something even for a value
    // outside the enum.
    case Unavailability::noController:
        break;
    }
    return localized(module,
                     QStringLiteral("Bluetooth denetleyicisi bulunamadı: bu bilgisayarda "
                                    "Bluetooth aygıtı yok ya da BlueZ servisi (bluetoothd) "
                                    "çalışmıyor. Servis başlayınca cihazlar burada görünür."));
}

BluetoothModule::BluetoothModule(std::shared_ptr<BluetoothCenter> center, Scheduler& scheduler,
                                 QObject* parent)
    : NotchModule(false, parent)
    , m_center(std::move(center))
    , m_scheduler(scheduler)
    , m_displayName(QStringLiteral("Bluetooth")) {
    assertInterfaceThread();
}

BluetoothModule::~BluetoothModule() {
    assertInterfaceThread();
    // Disconnected before observing stops, so a signal sent during that call cannot reach a module
    // that is being torn down.
    QObject::disconnect(m_observation);
    m_center->stopObserving();
}

void BluetoothModule::activate() {
    assertInterfaceThread();
    // These three cover a set-up that is finished, waiting or in flight, so a second call cannot
    // start another beside it.
    if (m_following != Following::none || m_setupTask.isPending() || m_isInstalling) {
        return;
    }
    m_setupTask = m_scheduler.after(setupDelay, [this] { installObservers(); });
}

void BluetoothModule::deactivate() {
    assertInterfaceThread();
    m_setupTask.cancel();
    QObject::disconnect(m_observation);
    m_center->stopObserving();
    m_pollTask.cancel();
    m_eventClearTask.cancel();
    // A refresh asked for in run 0 finds m_run at 1 when it answers and is ignored, even if the
    // module has been activated again by then.
    ++m_run;
    m_isInstalling = false;
    m_following = Following::none;
    // Assigned directly instead of through setState(), since the notifyChanged() at the end tells
    // of the whole reset.
    m_state = State{};
    m_connectedDevices.clear();
    m_lastChange.reset();
    setPendingEvent(std::nullopt);
    notifyChanged();
}

void BluetoothModule::installObservers() {
    m_isInstalling = true;
    // The result is only carried along here: it is used once the refresh has answered and a
    // refusal by the service has been ruled out.
    const bool observing = m_center->startObserving();
    const BackgroundTicket alive = m_lifetime.ticket();
    const int run = m_run;
    m_center->refresh([this, alive, run, observing] {
        // The ticket is tested first because m_run is a member and may be read only while the
        // module still exists.
        if (alive.isCurrent() && run == m_run) {
            finishInstalling(observing);
        }
    });
}

void BluetoothModule::finishInstalling(bool observing) {
    m_isInstalling = false;
    // A refusal outranks both ways of following. m_following stays none, so a later activate() can
    // try the set-up again.
    if (m_center->isAccessDenied()) {
        m_center->stopObserving();
        setState(State{State::Kind::unavailable, Unavailability::permissionDenied});
        return;
    }
    if (observing) {
        m_following = Following::changes;
        // Connected only after the first refresh, so changes signalled while it was under way are
        // not announced.
        m_observation = connect(m_center.get(), &BluetoothCenter::changed, this,
                                &BluetoothModule::onCenterChanged);
    } else {
        startFallbackPolling();
    }
    // The first list is taken as it stands: devices that were connected before the set-up raise no
    // event.
    m_connectedDevices = currentlyConnectedDevices();
    notifyChanged();
    followController();
}

bool BluetoothModule::followController() {
    // The state to show while a controller is there. It comes from m_following because m_state may
    // say unavailable at the moment and no longer tells how the module follows.
    const State following{m_following == Following::changes ? State::Kind::observing
                                                            : State::Kind::polling,
                          std::nullopt};
    const bool missing = m_center->adapters().isEmpty();
    // Only a missing controller counts here; a permission refusal is not something a new
    // controller ends.
    const bool wasMissing =
        m_state.kind == State::Kind::unavailable && m_state.reason == Unavailability::noController;
    if (missing) {
        // Devices still listed are dropped without an event. When following, the callers have
        // already applied the disconnections they found, so the list is often empty by now.
        if (!m_connectedDevices.isEmpty()) {
            m_connectedDevices.clear();
            notifyChanged();
        }
        setState(State{State::Kind::unavailable, Unavailability::noController});
        return false;
    }
    if (wasMissing) {
        // The controller came: what it has connected is where the module starts from.
        m_connectedDevices = currentlyConnectedDevices();
        notifyChanged();
        setState(following);
        return false;
    }
    setState(following);
    return true;
}

void BluetoothModule::onCenterChanged() {
    if (m_following != Following::changes) {
        return;
    }
    // Only connections and disconnections count: a device that stays keeps the name it had.
    // They are told before a vanished controller is, so the devices leave one by one.
    const QList<Change> found = changes(m_connectedDevices, currentlyConnectedDevices());
    // Skipped while unavailable: the list is empty then, and devices that arrive together with a
    // controller would each look newly connected. followController() takes them over silently
    // instead.
    if (m_state.kind != State::Kind::unavailable) {
        for (const Change& change : found) {
            apply(change);
        }
    }
    followController();
}

void BluetoothModule::startFallbackPolling() {
    // Set before the first poll is scheduled, because a poll's answer is dropped unless the module
    // is still polling.
    m_following = Following::polling;
    setState(State{State::Kind::polling, std::nullopt});
    schedulePoll();
}

void BluetoothModule::schedulePoll() {
    // Each task runs one poll, and the next is scheduled only after the refresh has answered.
    // Refreshes of one run therefore do not overlap, and the time between two reads is the
    // interval plus the time the answer took. A dropped answer ends the loop.
    m_pollTask = m_scheduler.schedule(fallbackPollInterval, fallbackPollTolerance, [this] {
        const BackgroundTicket alive = m_lifetime.ticket();
        const int run = m_run;
        m_center->refresh([this, alive, run] {
            if (!alive.isCurrent() || run != m_run || m_following != Following::polling) {
                return;
            }
            const QList<Device> current = currentlyConnectedDevices();
            if (m_state.kind != State::Kind::unavailable) {
                // changes() returns a list of its own, so apply() may alter m_connectedDevices
                // inside the loop.
                for (const Change& change : changes(m_connectedDevices, current)) {
                    apply(change);
                }
                // The fresh list also brings new names and the service's order.
                m_connectedDevices = current;
                notifyChanged();
            }
            followController();
            schedulePoll();
        });
    });
}

// Brings the list up to date by one change and raises its event. A change the list already
// reflects, such as a connection of a known id, is ignored and raises nothing.
void BluetoothModule::apply(const Change& change) {
    const auto sameID = [&](const Device& device) { return device.id == change.device.id; };
    const bool known = std::any_of(m_connectedDevices.begin(), m_connectedDevices.end(), sameID);
    if (change.kind == Change::Kind::connected) {
        if (known) {
            return;
        }
        m_connectedDevices.append(change.device);
    } else {
        if (!known) {
            return;
        }
        m_connectedDevices.removeIf(sameID);
    }
    // Stored before the event is raised, since eventView() builds its content from it.
    m_lastChange = change;
    setPendingEvent(NotchEvent{eventID, NotchPriority::system, eventDuration});
    // Each change restarts the take-back, so the event goes 2 s after the latest change.
    m_eventClearTask = m_scheduler.after(eventDuration, [this] { setPendingEvent(std::nullopt); });
    notifyChanged();
}

void BluetoothModule::setState(State state) {
    // followController() sets the state after every signal and poll; this check keeps an unchanged
    // state from notifying again.
    if (state == m_state) {
        return;
    }
    m_state = state;
    notifyChanged();
}

// Converts what the center holds now without asking for a refresh, so callers that need fresh data
// must refresh first.
QList<BluetoothModule::Device> BluetoothModule::currentlyConnectedDevices() const {
    QList<Device> devices;
    for (const BluetoothDevice& device : connectedPairedDevices(m_center->devices())) {
        devices.append(snapshot(device));
    }
    return devices;
}

// From {A, B} to {B, C} this gives A disconnected, then C connected. A disconnection carries the
// device from the old list, so its message can still name it.
QList<BluetoothModule::Change> BluetoothModule::changes(const QList<Device>& from,
                                                        const QList<Device>& to) {
    const QSet<QString> oldIDs = ids(from);
    const QSet<QString> newIDs = ids(to);
    QList<Change> result;
    for (const Device& device : from) {
        if (!newIDs.contains(device.id)) {
            result.append(Change{Change::Kind::disconnected, device});
        }
    }
    for (const Device& device : to) {
        if (!oldIDs.contains(device.id)) {
            result.append(Change{Change::Kind::connected, device});
        }
    }
    return result;
}

QString BluetoothModule::symbolName(quint32 majorClass, quint32 minorClass) {
    switch (majorClass) {
    case 1:
        return QStringLiteral("laptopcomputer");
    case 2:
        return QStringLiteral("iphone");
    case 4:
        return QStringLiteral("headphones");
    case 5:
        // Only two bits decide. With both set (0x30) neither case matches, and the general symbol
        // at the end is used, as for an unlisted major class.
        switch (minorClass & 0x30) {
        case 0x10:
            return QStringLiteral("keyboard");
        case 0x20:
            return QStringLiteral("computermouse");
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QStringLiteral("dot.radiowaves.right");
}

std::pair<quint32, quint32> BluetoothModule::deviceClasses(const BluetoothDevice& device) {
    if (device.deviceClass != 0) {
        // A class of 0x2540 gives major 0x25 & 0x1f = 5 and minor 0x950 & 0x3f = 0x10, which
        // symbolName() turns into the keyboard.
        return {(device.deviceClass >> 8) & 0x1f, (device.deviceClass >> 2) & 0x3f};
    }
    const QString& icon = device.icon;
    if (icon == QStringLiteral("computer")) {
        return {1, 0};
    }
    if (icon == QStringLiteral("phone")) {
        return {2, 0};
    }
    if (icon.startsWith(QStringLiteral("audio-")) || icon == QStringLiteral("multimedia-player")) {
        return {4, 0};
    }
    if (icon == QStringLiteral("input-keyboard")) {
        return {5, 0x10};
    }
    if (icon == QStringLiteral("input-mouse") || icon == QStringLiteral("input-tablet")) {
        return {5, 0x20};
    }
    // Has to follow the exact input names above, because the prefix matches them too. Minor class
    // 0 leads to the general symbol.
    if (icon.startsWith(QStringLiteral("input-"))) {
        return {5, 0};
    }
    return {0, 0};
}

BluetoothModule::Device BluetoothModule::snapshot(const BluetoothDevice& device) {
    Device result;
    // The id is settled first because a device without a name shows its id instead.
    result.id = device.address.isEmpty() ? QStringLiteral("bilinmeyen") : device.address;
    result.name = device.name.isEmpty() ? result.id : device.name;
    const auto [major, minor] = deviceClasses(device);
    result.symbolName = symbolName(major, minor);
    return result;
}

QWidget* BluetoothModule::eventView(QWidget* parent) {
    assertInterfaceThread();
    // Without a change there is nothing to describe; deactivate() clears it.
    if (!m_lastChange) {
        return emptyView(parent);
    }
    auto* view = new QWidget(parent);
    QHBoxLayout* layout = deviceRow(view, 8);
    const bool connected = m_lastChange->kind == Change::Kind::connected;
    layout->addWidget(new NotchSymbol(m_lastChange->device.symbolName, 12,
                                      connected ? blue() : bluetoothSecondary(),
                                      OvSymbolWeight::regular, view),
                      0, Qt::AlignVCenter);
    layout->addWidget(
        new NotchText(m_lastChange->message(), ovSystemFont(12), Qt::white, 1, 1, view), 0,
        Qt::AlignVCenter);
    // Takes up the spare width, so the symbol and the text stay together at the start of the row.
    layout->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return view;
}

QWidget* BluetoothModule::expandedView(QWidget* parent) {
    assertInterfaceThread();
    // The view follows the module: a reason that changes, a controller that comes, devices.
    return following(new BluetoothExpandedView(viewSnapshot(), parent),
                     [this] { return viewSnapshot(); });
}

BluetoothSnapshot BluetoothModule::viewSnapshot() const {
    BluetoothSnapshot snapshot;
    if (m_state.kind == State::Kind::unavailable) {
        // The unavailable states set in this class carry a reason, so the fallback only covers an
        // empty optional.
        snapshot.unavailable = message(m_state.reason.value_or(Unavailability::permissionDenied));
    }
    snapshot.isPolling = m_state.kind == State::Kind::polling;
    snapshot.devices = m_connectedDevices;
    return snapshot;
}

} // namespace orvel

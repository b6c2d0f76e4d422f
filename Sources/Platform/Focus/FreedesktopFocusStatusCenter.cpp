/*
 * Combines the notification service's Inhibited property and GNOME's switch into one answer of on,
 * off or none. Property values come in through refresh() and onPropertiesChanged() and pass
 * through update(), while GNOME's switch calls publish() directly. There the two are merged,
 * stored in atomics and announced by signals. All of this runs on the centre's thread; readers on
 * other threads see just the atomics. A generation counter keeps late D-Bus answers from
 * overwriting newer news.
 */
#include "Platform/Focus/FreedesktopFocusStatusCenter.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/LoadableModule.h"
#include "Platform/DBus/BusNameOwner.h"
#include "Platform/Focus/GnomeDoNotDisturb.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QThread>
#include <QVariantMap>

namespace orvel {

namespace {
// Doubles as the interface name: Get passes it as the property's interface, and
// onPropertiesChanged() compares the signal's first argument with it.
const QString notificationService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString inhibitedProperty = QStringLiteral("Inhibited");
} // namespace

namespace {
// How long after the session's centre its GNOME switch is made at the latest.
constexpr std::chrono::seconds sessionGnomeDelay{2};
} // namespace

FreedesktopFocusStatusCenter::FreedesktopFocusStatusCenter(QDBusConnection bus, GnomeSwitch gnome,
                                                           std::chrono::milliseconds gnomeDelay,
                                                           QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_serviceOwner(new BusNameOwner(m_bus, notificationService, this))
    , m_makeGnome(std::move(gnome)) {
    // With a delay of zero the switch is made inside the constructor, so signals sent by that
    // first publish() come before anyone can have connected to them.
    if (m_makeGnome) {
        if (gnomeDelay.count() > 0) {
            m_gnomeTimer.setSingleShot(true);
            connect(&m_gnomeTimer, &QTimer::timeout, this,
                    &FreedesktopFocusStatusCenter::makeGnome);
            m_gnomeTimer.start(gnomeDelay);
        } else {
            makeGnome();
        }
    }
    connect(m_serviceOwner, &BusNameOwner::ownerChanged, this,
            [this](const QString&, const QString& newOwner) {
                // An empty new owner means the service left the bus. Raising the generation drops
                // a Get answer still under way, which would otherwise bring back the state of a
                // service that is gone.
                if (newOwner.isEmpty()) {
                    ++m_refreshGeneration;
                    update(std::nullopt);
                } else {
                    refresh();
                }
                // Another service may keep its switch elsewhere (or nowhere).
                emit switchesChanged();
            });
    m_bus.connect(QString(), notificationPath, propertiesInterface,
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    // The first reading comes after the signal is connected, so that a change between the two is
    // not missed.
    refresh();
}

FreedesktopFocusStatusCenter::~FreedesktopFocusStatusCenter() {
    // Readers from gnomeReader() share this atomic and may outlive the centre; -1 makes them
    // answer none from here on.
    m_gnomeState->store(-1);
}

std::function<std::optional<bool>()> FreedesktopFocusStatusCenter::gnomeReader() const {
    // Captures the shared atomic and not the centre, which is what lets the reader be called from
    // any thread and after the centre's end.
    return [state = m_gnomeState]() -> std::optional<bool> {
        const int value = state->load();
        return value < 0 ? std::nullopt : std::optional<bool>(value == 1);
    };
}

void FreedesktopFocusStatusCenter::makeGnome() {
    m_gnomeTimer.stop();
    // Emptied before the call, so that a second call, or an isFocused() made while the switch is
    // being built, finds nothing left to make.
    const GnomeSwitch make = std::exchange(m_makeGnome, GnomeSwitch());
    if (!make) {
        return;
    }
    // The switch calls back on this thread, and goes with the centre.
    m_gnome = make([this] { publish(); });
    if (m_gnome) {
        publish();
    }
}

void FreedesktopFocusStatusCenter::refresh() {
    if (!m_bus.isConnected()) {
        return;
    }
    // With refreshes 4 and 5 both under way, the answer to 4 finds the counter at 5 and is
    // dropped, whichever arrives first.
    const int generation = ++m_refreshGeneration;
    QDBusMessage call = QDBusMessage::createMethodCall(notificationService, notificationPath,
                                                       propertiesInterface, QStringLiteral("Get"));
    call << notificationService << inhibitedProperty;
    // The watcher is a child of the centre, so no answer is delivered once the centre is gone.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* pending) {
                pending->deleteLater();
                if (generation != m_refreshGeneration) {
                    return;
                }
                const QDBusPendingReply<QDBusVariant> reply = *pending;
                // An error, as from a service without the property, becomes an invalid variant;
                // that is not a Bool, so it ends as "no answer" and not as "off".
                const QVariant value = reply.isError() ? QVariant() : reply.value().variant();
                update(value.metaType().id() == QMetaType::Bool
                           ? std::optional<bool>(value.toBool())
                           : std::nullopt);
            });
}

void FreedesktopFocusStatusCenter::onPropertiesChanged(const QDBusMessage& message) {
    // The arguments of PropertiesChanged are the interface, a map of changed values and a list of
    // names whose values changed without being sent.
    const QList<QVariant> arguments = message.arguments();
    if (!m_serviceOwner->isOwner(message) || arguments.size() < 2 ||
        arguments.at(0).toString() != notificationService) {
        return;
    }
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    if (const auto found = changed.constFind(inhibitedProperty); found != changed.constEnd()) {
        ++m_refreshGeneration; // newer than any answer still on its way
        update(found->toBool());
    } else if (arguments.size() > 2 &&
               qdbus_cast<QStringList>(arguments.at(2)).contains(inhibitedProperty)) {
        // The property is named without its new value, so it has to be asked for.
        refresh();
    }
}

void FreedesktopFocusStatusCenter::update(std::optional<bool> inhibited) {
    m_inhibited = inhibited;
    publish();
}

// Stores the new state before sending any signal, so a slot that reads the centre sees what it is
// being told about. With GNOME on and Inhibited unknown, the switches are {1, -1} and the answer
// is 1. If Inhibited then turns true they become {1, 1}; the answer stays 1, so switchesChanged()
// is sent without focusChanged().
void FreedesktopFocusStatusCenter::publish() {
    const std::optional<bool> gnome = m_gnome ? std::optional<bool>(m_gnome->isOn()) : std::nullopt;
    const auto state = [](std::optional<bool> value) { return value ? int(*value) : -1; };
    m_gnomeState->store(state(gnome));
    const std::pair switches{state(gnome), state(m_inhibited)};
    const bool switchChanged = std::exchange(m_toldSwitches, switches) != switches;
    int focused = -1;
    if (m_inhibited == true || gnome == true) {
        focused = 1;
    } else if (m_inhibited.has_value() || gnome.has_value()) {
        focused = 0;
    }
    if (m_focused.exchange(focused) != focused) {
        emit focusChanged();
    }
    if (switchChanged) {
        emit switchesChanged();
    }
}

std::optional<bool> FreedesktopFocusStatusCenter::isFocused() const {
    const auto answer = [this]() -> std::optional<bool> {
        const int focused = m_focused.load();
        return focused < 0 ? std::nullopt : std::optional<bool>(focused == 1);
    };
    // The thread is compared first, so that other threads do not touch m_makeGnome, which is a
    // plain member without a lock.
    if (QThread::currentThread() == thread() && m_makeGnome) {
        // The reader asking now is answered with GNOME's switch; those following the change
        // signal hear of it once this reading is over, not in the middle of it.
        auto* self = const_cast<FreedesktopFocusStatusCenter*>(this);
        const std::optional<bool> before = answer();
        const std::pair switchesBefore = m_toldSwitches;
        {
            const QSignalBlocker quiet(self);
            self->makeGnome();
        }
        if (answer() != before) {
            QMetaObject::invokeMethod(self, &FreedesktopFocusStatusCenter::focusChanged,
                                      Qt::QueuedConnection);
        }
        // Compared apart from the answer: with Inhibited already true, making a GNOME switch that
        // is on leaves the answer true but moves the pair from {-1, 1} to {1, 1}.
        if (m_toldSwitches != switchesBefore) {
            QMetaObject::invokeMethod(self, &FreedesktopFocusStatusCenter::switchesChanged,
                                      Qt::QueuedConnection);
        }
    }
    return answer();
}

FocusStatusCenter& FocusStatusCenter::system() {
    return FreedesktopFocusStatusCenter::session();
}

FreedesktopFocusStatusCenter& FreedesktopFocusStatusCenter::session() {
    assertInterfaceThread();
    // The application object owns the session's centre: it goes with the application, and lets
    // go of its bus connection and its calls still on their way, before Qt takes the buses
    // down at exit. Made again should it be asked for after that. Interface thread only.
    static QPointer<FreedesktopFocusStatusCenter> center;
    if (center.isNull()) {
        // GNOME's switch only in a GNOME session: elsewhere its settings say nothing about the
        // desktop, and reading them would start a settings client for nothing.
        GnomeSwitch gnome;
        if (isGnomeDesktop(qgetenv("XDG_CURRENT_DESKTOP"))) {
            gnome = [](GnomeDoNotDisturb::OnChange onChange) {
                return GSettingsModule::gnomeDoNotDisturb(std::move(onChange),
                                                          LoadableModule::searchFolders());
            };
        }
        center = new FreedesktopFocusStatusCenter(QDBusConnection::sessionBus(), std::move(gnome),
                                                  sessionGnomeDelay, QCoreApplication::instance());
    }
    return *center;
}

} // namespace orvel

/*
 * Exports the item on the given D-Bus connection and tracks how far it has come: installed,
 * registered, then shown by a host. install() owns a fresh bus name and asks the watcher to
 * register it; a successful answer records the watcher's own connection and starts two queries,
 * one for whether a host exists and one for the program behind the watcher. Host signals later
 * update the same flag. The adaptor reads its texts from the item's m_appearance, so
 * setAppearance() stores before it announces. Replies can arrive after remove(), which is why
 * m_installed is checked again when they do.
 */
#include "Platform/StatusItem/StatusNotifierItem.h"

#include "Platform/StatusItem/StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>

#include <QPointer>
#include <utility>

#include <atomic>

namespace orvel {

namespace {

constexpr auto watcherInterface = "org.kde.StatusNotifierWatcher";

// The counter goes up at each call, so a reinstalled item gets a new name: process 4321 uses the
// endings 4321-1, then 4321-2. registerWithWatcher() relies on this to tell a late reply from a
// current one.
QString nextServiceName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

} // namespace

// MARK: adaptor

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item)
    , m_item(item) {}

QString StatusNotifierItemAdaptor::id() const {
    return m_item->m_id;
}

QString StatusNotifierItemAdaptor::title() const {
    return m_item->m_appearance.title;
}

QString StatusNotifierItemAdaptor::label() const {
    return m_item->m_appearance.label;
}

StatusNotifierToolTip StatusNotifierItemAdaptor::toolTip() const {
    // The first two fields stay empty. The text is escaped because hosts may read the tool tip's
    // body as markup, where a plain "<" would start a tag.
    return StatusNotifierToolTip{{},
                                 {},
                                 m_item->m_appearance.toolTipTitle,
                                 m_item->m_appearance.toolTipText.toHtmlEscaped()};
}

// Converts the images once, when they change, instead of at each read by a host. Null images are
// left out. The caller emits NewIcon afterwards, so that a host reading in response finds the new
// pixmaps.
void StatusNotifierItemAdaptor::setIconImages(const QList<QImage>& images) {
    m_iconPixmaps.clear();
    for (const QImage& image : images) {
        if (!image.isNull()) {
            m_iconPixmaps.append(statusNotifierIconPixmap(image));
        }
    }
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) {
    // The item has no menu of its own: a secondary click opens the same panel.
    Activate(x, y);
}

void StatusNotifierItemAdaptor::Activate(int x, int y) {
    // Several hosts send (0, 0) when they do not know where the click was.
    emit m_item->activated(x == 0 && y == 0 ? QPoint() : QPoint(x, y));
}

// Hosts may call this and Scroll() as part of the protocol, so both exist although the item does
// nothing with them.
void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}

void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

// MARK: item

StatusNotifierItem::StatusNotifierItem(QString id, QDBusConnection connection, QObject* parent)
    : StatusItem(parent)
    , m_id(std::move(id))
    , m_connection(std::move(connection))
    , m_adaptor(new StatusNotifierItemAdaptor(this)) {
    registerStatusNotifierTypes();
}

StatusNotifierItem::~StatusNotifierItem() {
    // Gives back the bus name and the exported object when the owner did not call remove(); it
    // does nothing if the item is not installed.
    remove();
}

// The object is exported before the name is taken, so whoever sees the name appear can already
// call the item. Each failure leaves m_installed false and its reason in m_registrationError, for
// placement() to report; a later call may try again.
void StatusNotifierItem::install() {
    if (m_installed) {
        return;
    }
    if (!m_connection.isConnected()) {
        m_registrationError = QStringLiteral("no D-Bus session bus");
        return;
    }
    m_serviceName = nextServiceName();
    if (!m_connection.registerObject(QString::fromLatin1(itemPath), this,
                                     QDBusConnection::ExportAdaptors)) {
        m_registrationError = QStringLiteral("cannot export %1").arg(QLatin1String(itemPath));
        return;
    }
    if (!m_connection.registerService(m_serviceName)) {
        // Undoes the export, so that a failed install leaves nothing behind and the next attempt
        // can export the path again.
        m_connection.unregisterObject(QString::fromLatin1(itemPath));
        m_registrationError = QStringLiteral("cannot own the bus name %1: %2")
                                  .arg(m_serviceName, m_connection.lastError().message());
        return;
    }
    // Set before the calls below, as registerWithWatcher() returns at once while it is false. Host
    // signals that come before the registration is answered are dropped by fromWatcher();
    // readHostState() then asks for the state they would have told.
    m_installed = true;
    listenToWatcher(true);
    registerWithWatcher();
}

void StatusNotifierItem::listenToWatcher(bool listen) {
    // No service named: see the class comment. fromWatcher() checks the sender instead.
    for (const auto& [signal, slot] :
         {std::pair{"StatusNotifierHostRegistered", SLOT(onHostRegistered())},
          std::pair{"StatusNotifierHostUnregistered", SLOT(onHostUnregistered())}}) {
        if (listen) {
            m_connection.connect(QString(), QString::fromLatin1(watcherPath),
                                 QString::fromLatin1(watcherInterface), QString::fromLatin1(signal),
                                 this, slot);
        } else {
            // Disconnecting only works with the same arguments as connecting, so the two calls
            // must be changed together.
            m_connection.disconnect(QString(), QString::fromLatin1(watcherPath),
                                    QString::fromLatin1(watcherInterface),
                                    QString::fromLatin1(signal), this, slot);
        }
    }
}

// A signal carries its sender's unique bus name, such as ":1.42", never the well-known one, so it
// is compared with the name taken from the registration's reply. calledFromDBus() is tested first
// because message() means something only during a D-Bus call.
bool StatusNotifierItem::fromWatcher() const {
    return calledFromDBus() && !m_watcherConnection.isEmpty() &&
           message().service() == m_watcherConnection;
}

void StatusNotifierItem::remove() {
    if (!m_installed) {
        return;
    }
    // Cleared first, so that replies still under way find the item removed and leave its state
    // alone.
    m_installed = false;
    m_registered = false;
    m_hostRegistered = false;
    m_watcherConnection.clear();
    listenToWatcher(false);
    // Releasing the name is what tells the watcher that the item is gone.
    m_connection.unregisterService(m_serviceName);
    m_connection.unregisterObject(QString::fromLatin1(itemPath));
}

void StatusNotifierItem::registerWithWatcher() {
    if (!m_installed) {
        return;
    }
    m_registered = false;
    m_registrationError = QStringLiteral("registration pending");
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QString::fromLatin1(watcherInterface), QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    // The pending call is a child of the item, so destroying the item also drops the reply handler
    // that captures it.
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, service = m_serviceName](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // Drops a reply meant for an earlier install: if the item was removed and
                // installed again, the captured name ends in 1 while m_serviceName ends in 2.
                // Checking m_installed alone would take the old answer for the new one.
                if (!m_installed || service != m_serviceName) {
                    return;
                }
                if (finished->isError()) {
                    m_registrationError = finished->error().message();
                    return;
                }
                m_registered = true;
                m_registrationError.clear();
                // The reply's sender is the watcher's unique name, which fromWatcher() needs. A
                // watcher that restarts gets another one, so its signals count only after it has
                // answered a new registration.
                m_watcherConnection = finished->reply().service();
                readHostState();
                readHostProgram();
            });
}

void StatusNotifierItem::readHostState() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QString::fromLatin1(watcherInterface)
         << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                QDBusPendingReply<QDBusVariant> reply = *finished;
                // A watcher that cannot answer is assumed to have its host, as trays embed both.
                setHostRegistered(reply.isError() || reply.value().variant().toBool());
            });
}

bool StatusNotifierItem::hostDrawsLabel(const QString& program) {
    static const QStringList drawing{
        QStringLiteral("gnome-shell"),
        QStringLiteral("ayatana-indicator-application-service"),
        QStringLiteral("indicator-application-service"),
        QStringLiteral("unity-panel-service"),
    };
    // The whole name must match, case included. An empty name is not in the list, so an unknown
    // host counts as one that does not draw the label.
    return drawing.contains(program);
}

// Asks the bus itself for the process that owns the watcher's name, then reads that process's name
// from /proc.
void StatusNotifierItem::readHostProgram() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << QString::fromLatin1(watcherService);
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                QDBusPendingReply<uint> reply = *finished;
                if (reply.isError() || !m_installed) {
                    // An empty name makes drawsLabel() false, so callers fall back to drawing the
                    // text into the icon.
                    setHostProgram(QString());
                    return;
                }
                // The executable's file name: the first argument of its command line, which
                // unlike the kernel's short name is not cut at 15 characters.
                const QString folder = QStringLiteral("/proc/%1/").arg(reply.value());
                QFile commandLine(folder + QStringLiteral("cmdline"));
                QString program;
                if (commandLine.open(QIODevice::ReadOnly)) {
                    // The arguments are separated by zero bytes: "/usr/bin/gnome-shell", zero,
                    // "--mode=user" gives "gnome-shell". An empty file gives an empty string, not
                    // an error.
                    const QByteArray first = commandLine.readAll().split('\0').value(0);
                    program = QFileInfo(QString::fromLocal8Bit(first)).fileName();
                }
                // The kernel's short name is the second choice:
                // "ayatana-indicator-application-service" would arrive as "ayatana-indicat" and
                // match nothing in hostDrawsLabel(). The file ends with a line break, hence the
                // trimming.
                if (program.isEmpty()) {
                    QFile name(folder + QStringLiteral("comm"));
                    if (name.open(QIODevice::ReadOnly)) {
                        program = QString::fromLocal8Bit(name.readAll()).trimmed();
                    }
                }
                setHostProgram(program);
            });
}

void StatusNotifierItem::setHostProgram(const QString& program) {
    m_hostProgram = program;
    const bool draws = hostDrawsLabel(program);
    // Only a changed answer is announced: going from an empty name to "waybar" emits nothing,
    // since neither draws the label. Both fields are set before the signal, so its receivers read
    // the new state.
    if (draws != m_hostDrawsLabel) {
        m_hostDrawsLabel = draws;
        emit capabilitiesChanged();
    }
}

void StatusNotifierItem::setHostRegistered(bool registered) {
    // A reply to readHostState() may come after remove(), and must not mark a removed item as
    // shown.
    if (m_installed) {
        m_hostRegistered = registered;
    }
}

void StatusNotifierItem::onHostRegistered() {
    if (fromWatcher()) {
        setHostRegistered(true);
    }
}

void StatusNotifierItem::onHostUnregistered() {
    if (fromWatcher()) {
        setHostRegistered(false);
    }
}

void StatusNotifierItem::setAppearance(const StatusItemAppearance& appearance) {
    // The new appearance is stored before the first signal, because a host answers a signal by
    // reading the properties back. The old one is kept to announce only the parts that differ.
    const StatusItemAppearance previous = std::exchange(m_appearance, appearance);
    if (previous.icon != appearance.icon) {
        m_adaptor->setIconImages(appearance.icon);
        emit m_adaptor->NewIcon();
    }
    if (previous.title != appearance.title) {
        emit m_adaptor->NewTitle();
    }
    if (previous.toolTipTitle != appearance.toolTipTitle ||
        previous.toolTipText != appearance.toolTipText) {
        emit m_adaptor->NewToolTip();
    }
    if (previous.label != appearance.label) {
        // Unlike the signals above, this one carries the text. The second argument is the guide,
        // from which a host may reserve width; here it is the label itself.
        emit m_adaptor->XAyatanaNewLabel(appearance.label, appearance.label);
    }
}

// The stages are tested in the order an item passes through them, so the description names the
// first one not reached.
StatusItemPlacement StatusNotifierItem::placement() const {
    if (!m_installed) {
        return {false, QStringLiteral("not installed: %1").arg(m_registrationError)};
    }
    if (!m_registered) {
        return {false, QStringLiteral("%1 not registered with %2: %3")
                           .arg(m_serviceName, QLatin1String(watcherService), m_registrationError)};
    }
    if (!m_hostRegistered) {
        return {false,
                QStringLiteral("%1 registered, but no tray shows status items").arg(m_serviceName)};
    }
    return {
        true,
        QStringLiteral("%1 registered with %2").arg(m_serviceName, QLatin1String(watcherService))};
}

} // namespace orvel

#include "Platform/SessionEvents/TimeZoneWatcher.h"

#include "Platform/DBus/BusNameOwner.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <ctime>
#include <utility>

namespace orvel {

namespace {
const QString kService = QStringLiteral("org.freedesktop.timedate1");
const QString kPath = QStringLiteral("/org/freedesktop/timedate1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Signals kept while the owner is unknown; anyone can send them, so their number is bounded.
constexpr std::size_t kMostWaiting = 32;
} // namespace

TimeZoneWatcher::TimeZoneWatcher(QDBusConnection bus, QString localtimePath,
                                 std::function<void()> onChange, QObject* parent)
    : QObject(parent)
    , m_localtimePath(std::move(localtimePath))
    , m_onChange(std::move(onChange)) {
    m_zone = zoneOfLocaltime(m_localtimePath);
    if (bus.isConnected()) {
        // timedated runs only while it is asked something, so its owner comes and goes; the
        // bus announces the new owner before anything the service sends.
        m_timedate = new BusNameOwner(bus, kService, this);
        connect(m_timedate, &BusNameOwner::known, this, &TimeZoneWatcher::onTimedateKnown);
        bus.connect(
            QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
            SLOT(onTimedatePropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    }
    if (!m_localtimePath.isEmpty()) {
        m_files = new QFileSystemWatcher(this);
        // The file is usually replaced, not written: watching its folder sees the new link.
        connect(m_files, &QFileSystemWatcher::fileChanged, this,
                &TimeZoneWatcher::onLocaltimeTouched);
        connect(m_files, &QFileSystemWatcher::directoryChanged, this,
                &TimeZoneWatcher::onLocaltimeTouched);
        watchLocaltime();
    }
}

QString TimeZoneWatcher::zoneOfLocaltime(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        const QLatin1StringView marker("/zoneinfo/");
        if (const qsizetype at = target.lastIndexOf(marker); at >= 0) {
            return target.mid(at + marker.size());
        }
        return target;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QStringLiteral("sha256:") +
           QString::fromLatin1(
               QCryptographicHash::hash(file.read(1 << 20), QCryptographicHash::Sha256).toHex());
}

void TimeZoneWatcher::onTimedatePropertiesChanged(const QString& interface,
                                                  const QVariantMap& changed,
                                                  const QStringList& invalidated,
                                                  const QDBusMessage& message) {
    if (m_timedate == nullptr || interface != kService) {
        return;
    }
    QString zone;
    if (const auto found = changed.constFind(QStringLiteral("Timezone"));
        found != changed.constEnd()) {
        zone = found->toString();
    } else if (invalidated.contains(QStringLiteral("Timezone"))) {
        zone = zoneOfLocaltime(m_localtimePath);
    } else {
        return;
    }
    // The bus's answer about the owner can be handled after a signal timedated sent later (when
    // the answer came in before its watcher was made, its delivery takes one more turn of the
    // event loop). Dropping the signal would lose a change the localtime file may never show.
    if (!m_timedate->isKnown()) {
        if (m_waiting.size() < kMostWaiting) {
            m_waiting.push_back({true, message.service(), zone});
        }
        return;
    }
    if (m_timedate->isOwner(message)) {
        consider(zone);
    }
}

void TimeZoneWatcher::onLocaltimeTouched() {
    watchLocaltime();
    const QString zone = zoneOfLocaltime(m_localtimePath);
    // Read after the signals waiting, so newer than they are: it must not be overtaken by them.
    if (!m_waiting.empty()) {
        m_waiting.push_back({false, QString(), zone});
        return;
    }
    consider(zone);
}

void TimeZoneWatcher::onTimedateKnown() {
    for (const Sighting& sighting : std::exchange(m_waiting, {})) {
        if (!sighting.fromSignal || m_timedate->isOwner(sighting.sender)) {
            consider(sighting.zone);
        }
    }
}

void TimeZoneWatcher::watchLocaltime() {
    const QFileInfo info(m_localtimePath);
    const QString folder = info.absolutePath();
    if (!m_files->directories().contains(folder) && QFileInfo(folder).isDir()) {
        m_files->addPath(folder);
    }
    if (!m_files->files().contains(m_localtimePath) && info.exists()) {
        m_files->addPath(m_localtimePath);
    }
}

void TimeZoneWatcher::consider(const QString& zone) {
    if (zone.isEmpty() || zone == m_zone) {
        return;
    }
    m_zone = zone;
    // The C library caches the zone; later local-time conversions must see the new one.
    ::tzset();
    if (m_onChange) {
        m_onChange();
    }
}

} // namespace orvel

#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class QDBusMessage;
class QFileSystemWatcher;

namespace orvel {

class BusNameOwner;

// Tells when the system time zone changes. Two witnesses report it: timedated's Timezone
// property on the system bus (when the zone is set through it) and the localtime file itself
// (when it is replaced by other means). Both name the zone the same way, so one change is
// reported once whichever of them sees it first. timedated's signal is taken from any sender
// (naming the service would make the bus be asked for its owner, and waited for) and kept only
// from the connection that owns timedated's name. A signal that comes before the bus has said who
// that is waits for the answer, and so does every sighting after it, so that the two witnesses
// are still heard in the order they spoke.
class TimeZoneWatcher final : public QObject {
    Q_OBJECT
public:
    TimeZoneWatcher(QDBusConnection bus, QString localtimePath, std::function<void()> onChange,
                    QObject* parent = nullptr);

    // The zone as last seen: an IANA name, or a digest of the localtime file when it is a copy
    // rather than a link into the zone database.
    [[nodiscard]] const QString& currentZone() const { return m_zone; }

    // The zone the localtime file at `path` stands for, in the form of currentZone().
    [[nodiscard]] static QString zoneOfLocaltime(const QString& path);

private slots:
    void onTimedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                     const QStringList& invalidated, const QDBusMessage& message);

private:
    void onLocaltimeTouched();
    void watchLocaltime();
    void consider(const QString& zone);
    void onTimedateKnown();

    // A zone seen while timedated's owner was not yet known: from timedated's signal, sent by
    // `sender`, or from the localtime file.
    struct Sighting {
        bool fromSignal = false;
        QString sender;
        QString zone;
    };

    BusNameOwner* m_timedate = nullptr;
    QString m_localtimePath;
    std::function<void()> m_onChange;
    QFileSystemWatcher* m_files = nullptr;
    QString m_zone;
    std::vector<Sighting> m_waiting;
};

} // namespace orvel

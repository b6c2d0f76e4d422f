#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

class UserDefaults;

// The Focus filter on the session bus, where the desktop (or a script bound to a Focus mode)
// runs it: the name "com.qelvoran.Orvel", the object "/com/qelvoran/Orvel/FocusFilter" and the
// interface "com.qelvoran.Orvel.FocusFilter" with
//   Perform(b allowsTakeover, b allowsNotifications, b allowsNotch)
//   DisplayRepresentation(b, b, b) -> (s title, s subtitle)
// and the read-only properties Title (s) and ParameterTitles (as). Interface thread only.
class FocusFilterService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.qelvoran.Orvel.FocusFilter")
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QStringList ParameterTitles READ parameterTitles)

public:
    static constexpr const char* serviceName = "com.qelvoran.Orvel";
    static constexpr const char* objectPath = "/com/qelvoran/Orvel/FocusFilter";
    static constexpr const char* interfaceName = "com.qelvoran.Orvel.FocusFilter";

    // Writes into `defaults`, which must outlive the service.
    explicit FocusFilterService(UserDefaults& defaults, QObject* parent = nullptr);
    ~FocusFilterService() override;

    // Exports the object and takes the name. False (logged, nothing kept) when the bus is not
    // there or another process holds the name (a second copy of the application).
    bool registerOn(QDBusConnection bus);
    // Gives the name and the object back.
    void unregister();

    [[nodiscard]] QString title() const;
    [[nodiscard]] QStringList parameterTitles() const;

public slots:
    void Perform(bool allowsTakeover, bool allowsNotifications, bool allowsNotch);
    QString DisplayRepresentation(bool allowsTakeover, bool allowsNotifications, bool allowsNotch,
                                  QString& subtitle);

private:
    UserDefaults& m_defaults;
    std::optional<QDBusConnection> m_bus;
};

} // namespace orvel

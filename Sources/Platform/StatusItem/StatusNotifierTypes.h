#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

namespace orvel {

// One picture of a StatusNotifierItem on the bus, D-Bus type (iiay): width, height and the
// pixels as ARGB32 in network byte order, row by row.
struct StatusNotifierIconPixmap {
    qint32 width = 0;
    qint32 height = 0;
    QByteArray argb;

    friend bool operator==(const StatusNotifierIconPixmap&,
                           const StatusNotifierIconPixmap&) = default;
};
using StatusNotifierIconPixmaps = QList<StatusNotifierIconPixmap>;

// The item's tool tip, D-Bus type (sa(iiay)ss).
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierIconPixmaps iconPixmaps;
    QString title;
    // Hosts may read basic markup here, so callers pass escaped text.
    QString description;

    friend bool operator==(const StatusNotifierToolTip&, const StatusNotifierToolTip&) = default;
};

[[nodiscard]] StatusNotifierIconPixmap statusNotifierIconPixmap(const QImage& image);
[[nodiscard]] QImage imageFromStatusNotifierIconPixmap(const StatusNotifierIconPixmap& pixmap);

// Registers the types above with Qt's D-Bus marshalling; safe to call repeatedly.
void registerStatusNotifierTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierIconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierIconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);

} // namespace orvel

Q_DECLARE_METATYPE(orvel::StatusNotifierIconPixmap)
Q_DECLARE_METATYPE(orvel::StatusNotifierToolTip)

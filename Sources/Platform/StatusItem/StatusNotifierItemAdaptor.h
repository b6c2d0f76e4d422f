/*
 * Publishes one item on D-Bus: a host reads its state through the properties, calls the slots on
 * user input and hears of changes through the signals. Icon names, overlay pictures and attention
 * pictures are answered with empty values, so the picture in IconPixmap is what a host has to
 * draw. Apart from NewStatus and XAyatanaNewLabel the signals carry no value, so the data must be
 * updated before they are emitted, or a host would read the old state again. The pixmap and tool
 * tip types can only be marshalled once registerStatusNotifierTypes() has run.
 */
#pragma once

#include "Platform/StatusItem/StatusNotifierTypes.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

namespace orvel {

class StatusNotifierItem;

// The org.kde.StatusNotifierItem interface of one item, with the Ayatana label extension.
// Property and member names are the protocol's own.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(orvel::StatusNotifierIconPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(orvel::StatusNotifierIconPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(orvel::StatusNotifierIconPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(orvel::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ label)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    [[nodiscard]] QString category() const { return QStringLiteral("ApplicationStatus"); }
    [[nodiscard]] QString id() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString status() const { return QStringLiteral("Active"); }
    [[nodiscard]] int windowId() const { return 0; }
    [[nodiscard]] QString emptyText() const { return {}; }
    // Hands out the list prepared by setIconImages(); QList is implicitly shared, so a property
    // read copies no pixels.
    [[nodiscard]] StatusNotifierIconPixmaps iconPixmap() const { return m_iconPixmaps; }
    [[nodiscard]] StatusNotifierIconPixmaps noPixmaps() const { return {}; }
    [[nodiscard]] StatusNotifierToolTip toolTip() const;
    // False tells hosts that a click should call Activate instead of opening a menu of theirs.
    [[nodiscard]] bool itemIsMenu() const { return false; }
    // An object path may not be empty on D-Bus, so the lack of a menu is expressed by a
    // placeholder path.
    [[nodiscard]] QDBusObjectPath menu() const { return QDBusObjectPath("/NO_DBUSMENU"); }
    [[nodiscard]] QString label() const;
    [[nodiscard]] uint orderingIndex() const { return 0; }

    // Converts the icon once per change, not on every property read.
    void setIconImages(const QList<QImage>& images);

public slots:
    // Qt derives the bus signature from the parameter types, so changing a slot's name or
    // parameters changes what hosts must call.
    void ContextMenu(int x, int y);
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    // Not owned: this class never deletes it.
    StatusNotifierItem* m_item;
    StatusNotifierIconPixmaps m_iconPixmaps;
};

} // namespace orvel

#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace orvel {

// What the item shows. Trays always draw the icon; some also draw the label beside it.
struct StatusItemAppearance {
    // The same picture at several pixel sizes; the tray picks the one that fits.
    QList<QImage> icon;
    // Text beside the icon, where the tray can show one (see StatusItem::showsLabel()).
    QString label;
    // The item's accessible name.
    QString title;
    QString toolTipTitle;
    QString toolTipText;

    friend bool operator==(const StatusItemAppearance&, const StatusItemAppearance&) = default;
};

// Whether the item really reached a tray, with a description for the log.
struct StatusItemPlacement {
    bool isPlaced = false;
    QString description;
};

// The application's item in the desktop's tray (the counterpart of a menu-bar status item).
// One instance per item; `id` names it for the tray (and keeps its position where trays do).
class StatusItem : public QObject {
    Q_OBJECT

public:
    explicit StatusItem(QObject* parent = nullptr)
        : QObject(parent) {}
    ~StatusItem() override = default;

    // Puts the item into the tray; showing it again while shown does nothing.
    virtual void install() = 0;
    // Takes the item out of the tray.
    virtual void remove() = 0;
    [[nodiscard]] virtual bool isInstalled() const = 0;

    virtual void setAppearance(const StatusItemAppearance& appearance) = 0;
    [[nodiscard]] virtual StatusItemAppearance appearance() const = 0;

    // True when the tray protocol carries the label; otherwise the caller draws what it needs
    // into the icon.
    [[nodiscard]] virtual bool showsLabel() const = 0;
    // True when the tray is known to draw the label beside the icon. Many trays that speak a
    // protocol with a label never draw it (StatusNotifierItem hosts such as KDE Plasma's), so
    // the caller draws the text into the icon unless this is true.
    [[nodiscard]] virtual bool drawsLabel() const { return showsLabel(); }
    [[nodiscard]] virtual StatusItemPlacement placement() const = 0;
    // The item's rectangle on screen, where the tray tells it.
    [[nodiscard]] virtual std::optional<QRect> geometry() const = 0;

signals:
    // The user clicked the item. `screenPosition` is where, in screen coordinates, or a null
    // point when the tray did not say.
    void activated(QPoint screenPosition);
    // The item moved to a tray of another kind, or learnt which tray shows it, so showsLabel()
    // or drawsLabel() may have changed.
    void capabilitiesChanged();
};

} // namespace orvel

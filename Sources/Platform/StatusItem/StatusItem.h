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
    [[nodiscard]] virtual StatusItemPlacement placement() const = 0;
    // The item's rectangle on screen, where the tray tells it.
    [[nodiscard]] virtual std::optional<QRect> geometry() const = 0;

signals:
    // The user clicked the item. `screenPosition` is where, in screen coordinates, or a null
    // point when the tray did not say.
    void activated(QPoint screenPosition);
    // The item moved to a tray of another kind, so showsLabel() may have changed.
    void capabilitiesChanged();
};

// An item that lives in the process only: tests install it, read what it shows and click it.
class InProcessStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit InProcessStatusItem(bool showsLabel = true, QObject* parent = nullptr);

    void install() override { m_installed = true; }
    void remove() override { m_installed = false; }
    [[nodiscard]] bool isInstalled() const override { return m_installed; }
    void setAppearance(const StatusItemAppearance& appearance) override;
    [[nodiscard]] StatusItemAppearance appearance() const override { return m_appearance; }
    [[nodiscard]] bool showsLabel() const override { return m_showsLabel; }
    [[nodiscard]] StatusItemPlacement placement() const override { return m_placement; }
    [[nodiscard]] std::optional<QRect> geometry() const override { return m_geometry; }

    // Test controls.
    void click(QPoint screenPosition = {}) { emit activated(screenPosition); }
    void setShowsLabel(bool showsLabel);
    void setPlacement(StatusItemPlacement placement) { m_placement = std::move(placement); }
    void setGeometry(std::optional<QRect> geometry) { m_geometry = geometry; }
    // How many times setAppearance() received a different appearance.
    [[nodiscard]] int appearanceChanges() const { return m_appearanceChanges; }

private:
    bool m_installed = false;
    bool m_showsLabel;
    int m_appearanceChanges = 0;
    StatusItemAppearance m_appearance;
    StatusItemPlacement m_placement{true, QStringLiteral("in process")};
    std::optional<QRect> m_geometry;
};

} // namespace orvel

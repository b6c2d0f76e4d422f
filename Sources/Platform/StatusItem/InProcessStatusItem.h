#pragma once

#include "Platform/StatusItem/StatusItem.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace orvel {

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
    // As showsLabel() unless setDrawsLabel() said otherwise.
    [[nodiscard]] bool drawsLabel() const override { return m_drawsLabel.value_or(m_showsLabel); }
    // What setPlacement() said while installed; never placed while not installed.
    [[nodiscard]] StatusItemPlacement placement() const override;
    [[nodiscard]] std::optional<QRect> geometry() const override { return m_geometry; }

    // Test controls.
    void click(QPoint screenPosition = {}) { emit activated(screenPosition); }
    void setShowsLabel(bool showsLabel);
    // A tray that carries the label in its protocol but does not draw it (or the reverse).
    void setDrawsLabel(std::optional<bool> drawsLabel);
    void setPlacement(StatusItemPlacement placement) { m_placement = std::move(placement); }
    void setGeometry(std::optional<QRect> geometry) { m_geometry = geometry; }
    // How many times setAppearance() received a different appearance.
    [[nodiscard]] int appearanceChanges() const { return m_appearanceChanges; }

private:
    bool m_installed = false;
    bool m_showsLabel;
    std::optional<bool> m_drawsLabel;
    int m_appearanceChanges = 0;
    StatusItemAppearance m_appearance;
    StatusItemPlacement m_placement{true, QStringLiteral("in process")};
    std::optional<QRect> m_geometry;
};

} // namespace orvel

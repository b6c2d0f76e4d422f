#pragma once

#include "NotchModules/Shelf/ShelfModule.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace orvel {

// One file of the strip: its icon over its name (cut in the middle, so the extension stays),
// a remove button while the pointer is over it, its path as the tooltip. It drags out as its
// file URL.
class ShelfItemView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double iconSide = 30;
    static constexpr double contentWidth = 54;
    static constexpr double inset = 5;
    // The remove button stands out of the item by this much, up and to the trailing side.
    static constexpr double buttonOverhang = 3;
    static constexpr double buttonSide = 15;

    ShelfItemView(const ShelfModule::Item& item, QIcon icon, std::function<void()> onRemove,
                  QWidget* parent = nullptr);

    [[nodiscard]] const ShelfModule::Item& item() const { return m_item; }
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    void setHovered(bool hovered);
    // The name as drawn in the item's width.
    [[nodiscard]] QString shownName() const;
    // The item's rounded rectangle and the remove button, in the view's coordinates.
    [[nodiscard]] QRectF tileRect() const;
    [[nodiscard]] QRectF removeButtonRect() const;
    // As a click on the remove button would, while it shows.
    void clickRemove();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ShelfModule::Item m_item;
    QIcon m_icon;
    std::function<void()> m_onRemove;
    QFont m_nameFont;
    bool m_isHovered = false;
    std::optional<QPoint> m_pressedAt;
};

// The shelf's strip in the expanded notch: the title "Raf" with "Temizle" while the shelf holds
// files, then the files newest first in a row that scrolls sideways, or a line asking for files.
class ShelfExpandedView final : public QWidget {
    Q_OBJECT

public:
    explicit ShelfExpandedView(ShelfModule& module, QWidget* parent = nullptr);

    [[nodiscard]] QList<ShelfItemView*> itemViews() const;

private:
    void rebuild();

    QPointer<ShelfModule> m_module;
    QVBoxLayout* m_layout;
};

} // namespace orvel

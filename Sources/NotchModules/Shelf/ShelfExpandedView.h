#pragma once

#include "NotchModules/Shelf/ShelfItem.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;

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

    ShelfItemView(const ShelfItem& item, QIcon icon, std::function<void()> onRemove,
                  QWidget* parent = nullptr);

    [[nodiscard]] const ShelfItem& item() const { return m_item; }
    // A later version of the same file (its id unchanged).
    void setItem(const ShelfItem& item);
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
    ShelfItem m_item;
    QIcon m_icon;
    std::function<void()> m_onRemove;
    QFont m_nameFont;
    bool m_isHovered = false;
    std::optional<QPoint> m_pressedAt;
};

// The shelf's strip in the expanded notch: the title "Raf" with "Temizle" while the shelf holds
// files, then the files newest first in a row that scrolls sideways, or a line asking for files.
// A file keeps its view while it stays on the shelf.
class ShelfExpandedView final : public QWidget {
    Q_OBJECT

public:
    ShelfExpandedView(const QList<ShelfItem>& items, ShelfActions actions,
                      QWidget* parent = nullptr);

    void setSnapshot(const QList<ShelfItem>& items);
    // The files' views, newest first.
    [[nodiscard]] QList<ShelfItemView*> itemViews() const { return m_itemViews.widgets(); }

private:
    void apply();

    QList<ShelfItem> m_items;
    ShelfActions m_actions;
    QWidget* m_clear;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    NotchKeyedWidgets<ShelfItem, ShelfItemView> m_itemViews;
};

} // namespace orvel

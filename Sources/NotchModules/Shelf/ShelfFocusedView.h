#pragma once

#include "NotchModules/Shelf/ShelfItem.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QMenu;
class QScrollArea;
class QStackedLayout;

namespace orvel {

class OvAnimatedValue;
class OvMonoLabel;
class OvPill;

// One file of the shelf panel: its icon over its name on up to two lines. A single click
// toggles the selection, a double click opens the file; the secondary click offers revealing
// it and taking it off the shelf. It drags out as its file URL.
class ShelfTile final : public QWidget {
    Q_OBJECT

public:
    static constexpr double tileHeight = 104;
    static constexpr double iconSide = 40;
    static constexpr double radius = 10;

    struct Actions {
        std::function<void()> onToggle;
        std::function<void()> onOpen;
        std::function<void()> onReveal;
        std::function<void()> onRemove;
    };

    // `scheduler` times the double-click interval that tells a single click from a double one.
    ShelfTile(const ShelfItem& item, QIcon icon, bool isSelected, Actions actions,
              Scheduler& scheduler, QWidget* parent = nullptr);

    [[nodiscard]] const ShelfItem& item() const { return m_item; }
    // A later version of the same file (its id unchanged).
    void setItem(const ShelfItem& item);
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    void setHovered(bool hovered);
    // The fill's opacity now (0.06 at rest, 0.10 hovered, animated between).
    [[nodiscard]] double fillOpacity() const;
    // The mark in the corner: none, "circle" or "checkmark.circle.fill".
    [[nodiscard]] QString markSymbol() const;
    // The name as drawn in the tile's width, one entry per line.
    [[nodiscard]] QStringList shownNameLines() const;
    // The context menu's entries, as the secondary click offers them.
    [[nodiscard]] QMenu* makeContextMenu(QWidget* parent);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    ShelfItem m_item;
    QIcon m_icon;
    bool m_isSelected;
    Actions m_actions;
    Scheduler& m_scheduler;
    bool m_isHovered = false;
    OvAnimatedValue* m_hover;
    std::optional<QPoint> m_pressedAt;
    // A single click waits out the double-click interval; a second click cancels it.
    TaskHandle m_pendingSingleClick;
    bool m_swallowRelease = false;
};

// The shelf's large pane: a header with the count (or the selection's count) and its actions,
// and the files as a grid of tiles, newest first, or a note to drag files onto the notch. The
// selection lives as long as the pane; it holds only files still on the shelf, so the count and
// the actions always mean files that are there. A file keeps its tile while it stays on the
// shelf.
class ShelfFocusedView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double minimumColumnWidth = 116;
    static constexpr double columnSpacing = 12;
    static constexpr double rowSpacing = 12;

    // `actions.sendToForceDelete` as the shelf held it when the pane was made; none hides the
    // send. `scheduler` times the tiles' double clicks.
    ShelfFocusedView(const QList<ShelfItem>& items, ShelfActions actions, Scheduler& scheduler,
                     QWidget* parent = nullptr);

    void setSnapshot(const QList<ShelfItem>& items);

    // As many columns of at least 116 points with 12 between as fit `width`, at least one.
    [[nodiscard]] static int columnCount(double width);

    [[nodiscard]] const QSet<QString>& selection() const { return m_selection; }
    // The selected items in the shelf's order.
    [[nodiscard]] QList<ShelfItem> selectedItems() const;
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QList<ShelfTile*> tiles() const { return m_tiles.widgets(); }
    [[nodiscard]] int columns() const { return m_columns; }

    void toggle(const ShelfItem& item);
    void removeSelected();
    void sendSelectedToForceDelete();
    void emptyShelf();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void itemsChanged();
    void updateHeader();
    void updateGrid();
    void layOutGrid();
    // The file of that id as the shelf holds it now.
    [[nodiscard]] std::optional<ShelfItem> current(const QString& id) const;

    QList<ShelfItem> m_items;
    ShelfActions m_actions;
    Scheduler& m_scheduler;
    QSet<QString> m_selection;
    OvMonoLabel* m_summary;
    OvPill* m_removeSelected;
    OvPill* m_sendToForceDelete;
    OvPill* m_emptyShelf;
    QStackedLayout* m_body;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    NotchKeyedWidgets<ShelfItem, ShelfTile> m_tiles;
    int m_columns = 1;
};

} // namespace orvel

/*
 * Shows the shelf's files as a grid of selectable tiles under a summary and buttons, or a note
 * when the shelf is empty. A tile turns mouse input into toggling, opening, dragging or a menu,
 * and its callbacks look the file up by id in the panel. The panel holds the selection as a set of
 * ids, while a tile keeps only a flag for painting that must be brought in line after a change.
 * itemsChanged() keeps a fixed order: trim the selection, update the old tiles, rebuild the grid,
 * then refresh the header.
 */
#include "NotchModules/Shelf/ShelfFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Motion.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Measures in the tile's coordinates; the two fills are opacities of white that fillOpacity()
// blends between.
constexpr double horizontalInset = 8;
constexpr double verticalInset = 12;
constexpr double contentSpacing = 6;
constexpr double markInset = 5;
constexpr double markSize = 13;
constexpr double restingFill = 0.06;
constexpr double hoveredFill = 0.10;

} // namespace

// MARK: tile

ShelfTile::ShelfTile(const ShelfItem& item, QIcon icon, bool isSelected, Actions actions,
                     Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_icon(std::move(icon))
    , m_isSelected(isSelected)
    , m_actions(std::move(actions))
    , m_scheduler(scheduler)
    , m_hover(new OvAnimatedValue(0, this)) {
    setObjectName(QStringLiteral("shelf.tile"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setAccessibleName(item.name);
    // The height is fixed here, while layOutGrid() sets the width to that of a column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(tileHeight));
    // Each step of the hover animation repaints the tile; qOverload picks the update() that takes
    // no arguments.
    connect(m_hover, &OvAnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

// Leaves the icon and the selected flag alone; the panel sets the flag through setSelected().
void ShelfTile::setItem(const ShelfItem& item) {
    if (item == m_item) {
        return;
    }
    m_item = item;
    setAccessibleName(item.name);
    update();
}

QSize ShelfTile::sizeHint() const {
    return QSize(static_cast<int>(ShelfFocusedView::minimumColumnWidth),
                 static_cast<int>(tileHeight));
}

QSize ShelfTile::minimumSizeHint() const {
    return QSize(static_cast<int>(iconSide + 2 * horizontalInset), static_cast<int>(tileHeight));
}

void ShelfTile::setSelected(bool selected) {
    if (selected != m_isSelected) {
        m_isSelected = selected;
        update();
    }
}

// The flag flips at once and decides the mark, while the fill follows the animated value. The
// update() here shows the new mark without waiting for an animation step.
void ShelfTile::setHovered(bool hovered) {
    if (hovered == m_isHovered) {
        return;
    }
    m_isHovered = hovered;
    m_hover->animateTo(hovered ? 1 : 0, OvMotion::control());
    update();
}

// Linear in the animated value: 0.06 at rest, 0.10 when fully hovered, and 0.06 + 0.04 * 0.5 =
// 0.08 halfway.
double ShelfTile::fillOpacity() const {
    return restingFill + (hoveredFill - restingFill) * m_hover->value();
}

// Selection wins over hovering. An empty name tells paintEvent() to draw no mark.
QString ShelfTile::markSymbol() const {
    if (m_isSelected) {
        return QStringLiteral("checkmark.circle.fill");
    }
    return m_isHovered ? QStringLiteral("circle") : QString();
}

// Wrapped for the present width less 8 points on each side, so the lines can change whenever
// layOutGrid() changes the width.
QStringList ShelfTile::shownNameLines() const {
    return ovWrappedLines(m_item.name, Ov::UI::caption(), width() - 2 * horizontalInset, 2);
}

void ShelfTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect());
    const QPainterPath shape = ovContinuousRoundedRect(tile, radius);
    QColor fill(Qt::white);
    fill.setAlphaF(static_cast<float>(fillOpacity()));
    painter.fillPath(shape, fill);
    const QColor accent = ovAccent(this).color();
    if (m_isSelected) {
        // Stroked inside the edge: the shape inset by half the line.
        QPen border(accent, 1.5);
        painter.strokePath(
            ovContinuousRoundedRect(tile.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75),
            border);
    }

    const QFont& font = Ov::UI::caption();
    const QStringList lines = shownNameLines();
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    const double contentHeight = iconSide + contentSpacing + lineHeight * lines.size();
    // Centres the icon and the name as one block, but at least 12 points from the top: in a tile
    // 100 high with content of 90, centring alone would give 5, so 12 is used.
    const double top = std::max(verticalInset, (tile.height() - contentHeight) / 2);
    const QRect iconBox(qRound((tile.width() - iconSide) / 2), qRound(top),
                        static_cast<int>(iconSide), static_cast<int>(iconSide));
    m_icon.paint(&painter, iconBox);
    painter.setFont(font);
    painter.setPen(Ov::Paper::c100());
    double y = top + iconSide + contentSpacing;
    for (const QString& line : lines) {
        painter.drawText(QRectF(horizontalInset, y, tile.width() - 2 * horizontalInset, lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight;
    }

    const QString mark = markSymbol();
    if (!mark.isEmpty()) {
        const double side = ovSymbolSide(markSize);
        // Measured from the top right corner, 5 points in from both edges.
        const QRectF box(tile.right() - markInset - side, tile.top() + markInset, side, side);
        ovDrawSymbol(painter, mark, box, m_isSelected ? accent : Ov::Ink::c400());
    }
}

bool ShelfTile::event(QEvent* event) {
    // paintEvent() looks the accent colour up each time, so a change of environment needs only a
    // repaint. The event still goes on to the base class.
    if (event->type() == OvEnvironmentChangeEvent::eventType()) {
        update();
    }
    return QWidget::event(event);
}

void ShelfTile::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void ShelfTile::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void ShelfTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A double click's second press comes before the double click itself, so a release
        // still marked as a double click's end belongs to a sequence that ended otherwise.
        m_swallowRelease = false;
        m_pressedAt = event->position().toPoint();
        // Accepted here and kept from the base class, whose handler would ignore the press and let
        // it travel on to the parent.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ShelfTile::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedAt && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *m_pressedAt).manhattanLength() >=
            QApplication::startDragDistance()) {
        // The press is used up, so its release is no click. A toggle still waiting from an earlier
        // click is cancelled as well, or the selection would change after the drag had begun.
        m_pressedAt.reset();
        m_pendingSingleClick.cancel();
        // The platform's own drag image.
        m_item.startDrag(this, QPixmap());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

// A left click only schedules the toggle. doubleClickInterval() is in milliseconds and is divided
// by 1000 for the scheduler, so 400 becomes 0.4. Until then a drag or a double click can still
// cancel it.
void ShelfTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool pressedHere = m_pressedAt.has_value();
    m_pressedAt.reset();
    if (m_swallowRelease) {
        // The release that ends a double click.
        m_swallowRelease = false;
        return;
    }
    // No click without a press that is still pending, as after a drag, nor when the button is let
    // go outside the tile.
    if (!pressedHere || !rect().contains(event->position().toPoint())) {
        return;
    }
    // A single click only once no second click can follow.
    m_pendingSingleClick = m_scheduler.after(QApplication::doubleClickInterval() / 1000.0, [this] {
        if (m_actions.onToggle) {
            m_actions.onToggle();
        }
    });
}

// Qt sends press, release, double click, release. The first release has scheduled a toggle, which
// is cancelled here, and m_swallowRelease makes the last one do nothing, so a double click opens
// the file without changing the selection.
void ShelfTile::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_pendingSingleClick.cancel();
    m_swallowRelease = true;
    if (m_actions.onOpen) {
        m_actions.onOpen();
    }
}

// Builds the menu without showing it; `parent` owns it. Both entries are connected with the tile
// as context, so a tile that is gone while the menu is open receives nothing.
QMenu* ShelfTile::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("shelf.tile.menu"));
    QAction* reveal =
        menu->addAction(localized(module, QStringLiteral("Dosya yöneticisinde göster")));
    connect(reveal, &QAction::triggered, this, [this] {
        if (m_actions.onReveal) {
            m_actions.onReveal();
        }
    });
    QAction* remove = menu->addAction(localized(module, QStringLiteral("Raftan çıkar")));
    // The destructive entry stands out in red.
    remove->setProperty("destructive", true);
    menu->setStyleSheet(QStringLiteral("QMenu::item[destructive=\"true\"] { color: #d9453b; }"));
    connect(remove, &QAction::triggered, this, [this] {
        if (m_actions.onRemove) {
            m_actions.onRemove();
        }
    });
    return menu;
}

void ShelfTile::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so the menu has to outlive this method. It deletes itself on
    // closing, otherwise each right click would leave one more menu on the tile.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

// MARK: panel

ShelfFocusedView::ShelfFocusedView(const QList<ShelfItem>& items, ShelfActions actions,
                                   Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_items(items)
    , m_actions(std::move(actions))
    , m_scheduler(scheduler)
    , m_tiles({
          [](const ShelfItem& item) { return item.id; },
          [this](const ShelfItem& item) {
              // A tile acts on its file as the shelf holds it when the user acts.
              const QString id = item.id;
              // Makes a callback from a pointer to a member of ShelfActions. It keeps the id and
              // not the item, and does nothing when the file has left the shelf or the action is
              // not set.
              const auto with = [this,
                                 id](std::function<void(const ShelfItem&)> ShelfActions::*action) {
                  return [this, id, action] {
                      if (const std::optional<ShelfItem> shown = current(id);
                          shown && m_actions.*action) {
                          (m_actions.*action)(*shown);
                      }
                  };
              };
              ShelfTile::Actions actions;
              // Selecting is the panel's own business, so this one goes to toggle() and not to
              // m_actions.
              actions.onToggle = [this, id] {
                  if (const std::optional<ShelfItem> shown = current(id)) {
                      toggle(*shown);
                  }
              };
              actions.onOpen = with(&ShelfActions::open);
              actions.onReveal = with(&ShelfActions::reveal);
              actions.onRemove = with(&ShelfActions::remove);
              // A new tile takes its selected state from m_selection, which is why itemsChanged()
              // trims that set before it calls updateGrid().
              return new ShelfTile(item, m_actions.icon ? m_actions.icon(item) : QIcon(),
                                   m_selection.contains(item.id), std::move(actions), m_scheduler,
                                   m_grid);
          },
          [](ShelfTile& tile, const ShelfItem& item) { tile.setItem(item); },
      }) {
    setObjectName(QStringLiteral("shelf.focused"));
    setOvSurface(this, OvSurfaceKind::dark);

    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    m_summary = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), this);
    m_summary->setObjectName(QStringLiteral("shelf.summary"));
    header->addWidget(m_summary, 0, Qt::AlignVCenter);
    header->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* pills = new QHBoxLayout;
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(12);
    // Captures by reference because it is used only inside this constructor. The button's own
    // callback runs later, so it copies the member pointer instead.
    const auto pill = [&](const QString& title, OvPill::Tone tone, const char* name,
                          void (ShelfFocusedView::*action)()) {
        auto* button = new OvPill(
            title, std::nullopt, tone, [this, action] { (this->*action)(); }, this);
        button->setObjectName(QString::fromLatin1(name));
        pills->addWidget(button);
        return button;
    };
    m_removeSelected =
        pill(localized(module, QStringLiteral("Seçimi kaldır")), OvPill::Tone::neutral,
             "shelf.removeSelected", &ShelfFocusedView::removeSelected);
    m_sendToForceDelete =
        pill(localized(module, QStringLiteral("Zorla Sil'e gönder")), OvPill::Tone::danger,
             "shelf.sendToForceDelete", &ShelfFocusedView::sendSelectedToForceDelete);
    m_emptyShelf = pill(localized(module, QStringLiteral("Rafı boşalt")), OvPill::Tone::neutral,
                        "shelf.emptyShelf", &ShelfFocusedView::emptyShelf);
    header->addLayout(pills);
    pane->addLayout(header);

    auto* body = new QWidget(this);
    // Holds two pages, the note and the scroll area; updateGrid() chooses which one shows.
    m_body = new QStackedLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);

    m_empty = new QWidget(body);
    m_empty->setObjectName(QStringLiteral("shelf.empty"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(8);
    empty->addStretch(1);
    empty->addWidget(new NotchSymbol(QStringLiteral("tray"), 24, Ov::Ink::c500(),
                                     OvSymbolWeight::light, m_empty),
                     0, Qt::AlignHCenter);
    auto* note = new QLabel(
        localized(module, QStringLiteral("Raf boş — dosyaları notch'a sürükle")), m_empty);
    note->setObjectName(QStringLiteral("shelf.empty.note"));
    note->setFont(Ov::UI::control());
    note->setAlignment(Qt::AlignHCenter);
    note->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                            .arg(Ov::Ink::c400().name(QColor::HexArgb)));
    empty->addWidget(note, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    m_body->addWidget(m_empty);

    m_scroll = new QScrollArea(body);
    m_scroll->setObjectName(QStringLiteral("shelf.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the grid follow the width of the viewport, while layOutGrid() decides how many columns
    // fit.
    m_scroll->setWidgetResizable(true);
    // The notch's black shows through the scroll area, its viewport and the grid.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("shelf.grid"));
    m_grid->setAutoFillBackground(false);
    // The selector limits the style to the grid itself, so the tiles do not inherit it. The dot of
    // the object name is escaped because a plain dot would start a class selector.
    m_grid->setStyleSheet(QStringLiteral("#shelf\\.grid { background: transparent; }"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 4);
    m_gridLayout->setHorizontalSpacing(static_cast<int>(columnSpacing));
    m_gridLayout->setVerticalSpacing(static_cast<int>(rowSpacing));
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scroll->setWidget(m_grid);
    m_body->addWidget(m_scroll);
    pane->addWidget(body, 1);

    // Called here directly because setSnapshot() ignores a list equal to the one given at
    // construction.
    updateGrid();
    updateHeader();
}

void ShelfFocusedView::setSnapshot(const QList<ShelfItem>& items) {
    if (items != m_items) {
        m_items = items;
        itemsChanged();
    }
}

// Returns a copy, so the item handed to an action stays valid even if the action leads to a new
// m_items while it runs.
std::optional<ShelfItem> ShelfFocusedView::current(const QString& id) const {
    for (const ShelfItem& item : m_items) {
        if (item.id == id) {
            return item;
        }
    }
    return std::nullopt;
}

// n columns need n minimum widths and n - 1 gaps, so one gap is added to the width before
// dividing. With a minimum of 100 and gaps of 10, a width of 340 gives 350 / 110 = 3.18, so 3
// columns; a pane too narrow for one still gets 1.
int ShelfFocusedView::columnCount(double width) {
    return std::max(1, static_cast<int>(std::floor((width + columnSpacing) /
                                                   (minimumColumnWidth + columnSpacing))));
}

// Goes through m_items and not the set, so the result has the shelf's order.
QList<ShelfItem> ShelfFocusedView::selectedItems() const {
    QList<ShelfItem> selected;
    for (const ShelfItem& item : m_items) {
        if (m_selection.contains(item.id)) {
            selected.append(item);
        }
    }
    return selected;
}

QString ShelfFocusedView::summary() const {
    // Counted from the items still on the shelf, never from ids whose items are gone.
    const qsizetype selected = selectedItems().size();
    if (selected > 0) {
        return localizedFormat(module, QStringLiteral("%lld seçili"),
                               {static_cast<std::int64_t>(selected)});
    }
    return localizedFormat(module, QStringLiteral("%lld dosya"),
                           {static_cast<std::int64_t>(m_items.size())});
}

void ShelfFocusedView::toggle(const ShelfItem& item) {
    // remove() returns false when the id was not in the set, and only then is it added.
    if (!m_selection.remove(item.id)) {
        m_selection.insert(item.id);
    }
    // Every tile is told its state, but setSelected() repaints only those whose state differs.
    for (ShelfTile* tile : m_tiles.widgets()) {
        tile->setSelected(m_selection.contains(tile->item().id));
    }
    updateHeader();
}

void ShelfFocusedView::removeSelected() {
    // Taken before the selection is cleared, since selectedItems() reads it. The list is a copy,
    // so the loop stays valid if a removal brings a new snapshot.
    const QList<ShelfItem> selected = selectedItems();
    m_selection.clear();
    for (const ShelfItem& item : selected) {
        if (m_actions.remove) {
            m_actions.remove(item);
        }
    }
    // Run even if no snapshot followed, because the tiles must lose their marks and the header
    // must leave its selecting state.
    itemsChanged();
}

void ShelfFocusedView::sendSelectedToForceDelete() {
    const QList<ShelfItem> selected = selectedItems();
    // The selection ends here even when the action is not set.
    m_selection.clear();
    // Both the usage event and the action need at least one file. Only the URLs are handed over;
    // this method takes nothing out of m_items.
    if (!selected.isEmpty() && m_actions.sendToForceDelete) {
        Usage::send(UsageEvent::shelfSentToForceDelete);
        QList<QUrl> urls;
        for (const ShelfItem& item : selected) {
            urls.append(item.url);
        }
        m_actions.sendToForceDelete(urls);
    }
    // The selection was cleared above, so the tiles are unmarked without a lookup.
    for (ShelfTile* tile : m_tiles.widgets()) {
        tile->setSelected(false);
    }
    updateHeader();
}

// Leaves m_items and the selection as they are; after construction the list changes only through
// setSnapshot().
void ShelfFocusedView::emptyShelf() {
    if (m_actions.clear) {
        m_actions.clear();
    }
}

void ShelfFocusedView::itemsChanged() {
    // Ids of items that left the shelf leave the selection too: they would count files that are
    // not there, and a file put back later would come back selected.
    QSet<QString> onShelf;
    for (const ShelfItem& item : m_items) {
        onShelf.insert(item.id);
    }
    // Keeps the ids found in both sets: with a and b selected and b and c on the shelf, only b
    // stays selected.
    m_selection.intersect(onShelf);
    // Reaches the tiles of the previous list; those that updateGrid() builds next read the
    // selection themselves.
    for (ShelfTile* tile : m_tiles.widgets()) {
        tile->setSelected(m_selection.contains(tile->item().id));
    }
    updateGrid();
    updateHeader();
}

void ShelfFocusedView::updateHeader() {
    m_summary->setText(summary());
    // While something is selected, the buttons for the selection show, the force-delete one only
    // if its action is set. Otherwise the button that empties the shelf shows, provided there are
    // files.
    const bool selecting = !selectedItems().isEmpty();
    setShown({{m_removeSelected, selecting},
              {m_sendToForceDelete, selecting && static_cast<bool>(m_actions.sendToForceDelete)},
              {m_emptyShelf, !selecting && !m_items.isEmpty()}});
}

void ShelfFocusedView::updateGrid() {
    if (m_tiles.apply(m_items)) {
        layOutGrid();
    }
    // Set on each call, so the right page shows even when the tiles needed no new layout.
    m_body->setCurrentWidget(m_items.isEmpty() ? m_empty : m_scroll);
}

void ShelfFocusedView::layOutGrid() {
    // The scroll area spans the pane, so the pane's width is the grid's.
    const double available = width();
    // With a width of 340, gaps of 10 and 3 columns, a cell gets (340 - 20) / 3 = 106.67, cut to
    // 106. Rounding down keeps the row from growing wider than the pane.
    m_columns = columnCount(available);
    // The width left over is shared equally among the columns.
    const int cellWidth = std::max(
        1, static_cast<int>(std::floor((available - columnSpacing * (m_columns - 1)) / m_columns)));
    const QList<ShelfTile*>& tiles = m_tiles.widgets();
    // Every cell is filled anew, since the order or the number of columns may have changed.
    // removeWidget() takes a tile out of the layout only; it stays a child of m_grid.
    for (ShelfTile* tile : tiles) {
        m_gridLayout->removeWidget(tile);
    }
    for (int index = 0; index < tiles.size(); ++index) {
        ShelfTile* tile = tiles[index];
        tile->setFixedWidth(cellWidth);
        // Fills row by row: with 3 columns, index 4 goes to row 1, column 1.
        m_gridLayout->addWidget(tile, index / m_columns, index % m_columns,
                                Qt::AlignHCenter | Qt::AlignTop);
        // A child added to a parent already on screen stays hidden until it is shown. While the
        // panel is hidden this is not needed, as the tiles appear together with it.
        if (isVisible()) {
            tile->show();
        }
    }
}

void ShelfFocusedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The number of columns and the cell width both follow from the pane's width. Without tiles
    // there is nothing to place, and updateGrid() lays out those that come later.
    if (!m_tiles.widgets().isEmpty()) {
        layOutGrid();
    }
}

} // namespace orvel

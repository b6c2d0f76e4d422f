/*
 * Shows the shelf's files as a row of small tiles under a header, or a line asking for files when
 * there are none. setSnapshot() passes a changed list to apply(), which brings the keyed item
 * views in line and fits the row and the scroll area to them. Each item view paints itself and
 * remembers where the left button went down; the later move or release decides whether that press
 * becomes a drag or a click on the remove button.
 */
#include "NotchModules/Shelf/ShelfExpandedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvel {

// MARK: item

ShelfItemView::ShelfItemView(const ShelfItem& item, QIcon icon, std::function<void()> onRemove,
                             QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_icon(std::move(icon))
    , m_onRemove(std::move(onRemove))
    , m_nameFont(ovSystemFont(9)) {
    setObjectName(QStringLiteral("shelf.item"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setToolTip(item.url.isLocalFile() ? item.url.toLocalFile() : item.url.toString());
    setAccessibleName(item.name);
    // The size depends on the font and the constants and not on the name, so setItem() need not
    // resize the view.
    setFixedSize(sizeHint());
}

// The icon and the remove callback stay those given at construction.
void ShelfItemView::setItem(const ShelfItem& item) {
    if (item == m_item) {
        return;
    }
    m_item = item;
    setToolTip(item.url.isLocalFile() ? item.url.toLocalFile() : item.url.toString());
    setAccessibleName(item.name);
    update();
}

// The width is 54 + 2 * 5 + 3 = 67, and the height 3 + 5 + 30 + 3 + 5 = 46 plus the line of the
// name. toSize() rounds to the nearest whole number, so the extra point makes up for a fraction
// rounded down.
QSize ShelfItemView::sizeHint() const {
    const double nameHeight = QFontMetricsF(m_nameFont).height();
    const double width = contentWidth + 2 * inset + buttonOverhang;
    const double height = buttonOverhang + inset + iconSide + 3 + nameHeight + inset;
    return QSizeF(width, height).toSize() + QSize(1, 1);
}

// Leaves three points free at the top for the overhanging button. Of the view's 68 points across,
// the tile takes 64; the rest is the overhang and the spare point from sizeHint().
QRectF ShelfItemView::tileRect() const {
    return QRectF(0, buttonOverhang, contentWidth + 2 * inset, height() - buttonOverhang - 1);
}

// The tile's right edge is at 64 and its top at 3, so the centre falls at (64 + 3 - 7.5, 3 - 3 +
// 7.5) = (59.5, 7.5), and the button covers 52 to 67 across and 0 to 15 down.
QRectF ShelfItemView::removeButtonRect() const {
    const QRectF tile = tileRect();
    const QPointF centre(tile.right() + buttonOverhang - buttonSide / 2,
                         tile.top() - buttonOverhang + buttonSide / 2);
    return QRectF(centre.x() - buttonSide / 2, centre.y() - buttonSide / 2, buttonSide, buttonSide);
}

QString ShelfItemView::shownName() const {
    return QFontMetricsF(m_nameFont).elidedText(m_item.name, Qt::ElideMiddle, contentWidth);
}

void ShelfItemView::setHovered(bool hovered) {
    if (hovered != m_isHovered) {
        m_isHovered = hovered;
        update();
    }
}

// Tied to the hover state because paintEvent() draws the button only then.
void ShelfItemView::clickRemove() {
    if (m_isHovered && m_onRemove) {
        m_onRemove();
    }
}

void ShelfItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = tileRect();
    painter.fillPath(ovContinuousRoundedRect(tile, 6),
                     QColor(255, 255, 255, qRound(255 * (m_isHovered ? 0.14 : 0.06))));
    const QRectF iconBox(tile.left() + inset, tile.top() + inset, iconSide, iconSide);
    // Centred in the 54-point column, like the name below it.
    const QRectF centred(tile.left() + inset + (contentWidth - iconSide) / 2, iconBox.top(),
                         iconSide, iconSide);
    // The icon's left edge is at 5 + (54 - 30) / 2 = 17.
    m_icon.paint(&painter, centred.toRect());
    painter.setFont(m_nameFont);
    painter.setPen(Qt::white);
    const QRectF nameBox(tile.left() + inset, centred.bottom() + 3, contentWidth,
                         QFontMetricsF(m_nameFont).height());
    painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop, shownName());
    if (m_isHovered) {
        const QRectF button = removeButtonRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.6)));
        painter.drawEllipse(button.adjusted(0.5, 0.5, -0.5, -0.5));
        // The filled circle in two colours: the cross white over a dimmed disc.
        ovDrawSymbol(painter, QStringLiteral("xmark"), button.adjusted(4, 4, -4, -4), Qt::white,
                     OvSymbolWeight::semibold);
    }
}

void ShelfItemView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void ShelfItemView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

// Only remembers the point; mouseMoveEvent() and mouseReleaseEvent() decide what the press was.
void ShelfItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

// manhattanLength() adds the two directions: with a start distance of 10, a move of 6 across and 4
// down begins the drag. A press that began on the remove button starts none, so a slightly shaky
// click there still removes.
void ShelfItemView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedAt && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *m_pressedAt).manhattanLength() >=
            QApplication::startDragDistance() &&
        !removeButtonRect().contains(*m_pressedAt)) {
        // Forgotten before the drag begins, so one press starts one drag and a later release is
        // not taken for a click.
        m_pressedAt.reset();
        const QPixmap preview = m_icon.pixmap(QSize(32, 32), devicePixelRatioF());
        m_item.startDrag(this, preview);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ShelfItemView::mouseReleaseEvent(QMouseEvent* event) {
    // Copied and then cleared whatever button was released, so no press is carried over into the
    // next gesture.
    const std::optional<QPoint> pressedAt = m_pressedAt;
    m_pressedAt.reset();
    // Both ends of the click must lie on the button; sliding off before letting go cancels the
    // removal.
    if (event->button() == Qt::LeftButton && pressedAt && removeButtonRect().contains(*pressedAt) &&
        removeButtonRect().contains(event->position())) {
        clickRemove();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// MARK: strip

ShelfExpandedView::ShelfExpandedView(const QList<ShelfItem>& items, ShelfActions actions,
                                     QWidget* parent)
    : QWidget(parent)
    , m_items(items)
    , m_actions(std::move(actions))
    , m_itemViews({
          [](const ShelfItem& item) { return item.id; },
          [this](const ShelfItem& item) {
              // m_row is not created yet when these functions are set up. They read it through
              // this when a view is built, and the first apply() comes at the end of the
              // constructor.
              return new ShelfItemView(
                  item, m_actions.icon ? m_actions.icon(item) : QIcon(),
                  [remove = m_actions.remove, item] {
                      // Works on its own copies of the action and the item, so it needs nothing
                      // from the strip when it runs.
                      if (remove) {
                          remove(item);
                      }
                  },
                  m_row);
          },
          [](ShelfItemView& view, const ShelfItem& item) { view.setItem(item); },
      }) {
    setObjectName(QStringLiteral("shelf.strip"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    auto* title = NotchType::secondary(localized(module, QStringLiteral("Raf")), this);
    title->setObjectName(QStringLiteral("shelf.strip.title"));
    header->addWidget(title);
    header->addSpacing(4);
    header->addStretch(1);
    m_clear =
        new NotchChip(localized(module, QStringLiteral("Temizle")), false, m_actions.clear, this);
    m_clear->setObjectName(QStringLiteral("shelf.strip.clear"));
    header->addWidget(m_clear);
    layout->addLayout(header);

    // Ten points above and below the line that asks for files.
    m_empty = new QWidget(this);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 10, 0, 10);
    auto* line =
        new NotchEmptyLine(localized(module, QStringLiteral("Dosyaları buraya sürükle")), m_empty);
    line->setObjectName(QStringLiteral("shelf.strip.empty"));
    empty->addWidget(line);
    layout->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("shelf.strip.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the width adjustSize() gives it and is scrolled, instead of being squeezed
    // into the viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_row = new QWidget;
    m_row->setStyleSheet(QStringLiteral("background: transparent;"));
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    // The scroll area takes ownership, which is why the row was made without a parent.
    m_scroll->setWidget(m_row);
    layout->addWidget(m_scroll);
    apply();
}

void ShelfExpandedView::setSnapshot(const QList<ShelfItem>& items) {
    if (items != m_items) {
        m_items = items;
        apply();
    }
}

void ShelfExpandedView::apply() {
    const bool empty = m_items.isEmpty();
    // The row is measured again only when the keyed set returns true; a call that returns false
    // skips the layout work.
    if (m_itemViews.apply(m_items)) {
        placeInOrder(*m_rowLayout, m_itemViews.widgets());
        // The layout must be up to date before the row's size is read. The area then gets the
        // row's full height, as it shows no scroll bars.
        m_rowLayout->activate();
        m_row->adjustSize();
        m_scroll->setFixedHeight(m_row->sizeHint().height());
    }
    // Outside the condition, so the very first call also picks the right widgets when the shelf
    // starts empty.
    setShown({{m_clear, !empty}, {m_empty, empty}, {m_scroll, !empty}});
}

} // namespace orvel

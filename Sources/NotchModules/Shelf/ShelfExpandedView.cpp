#include "NotchModules/Shelf/ShelfExpandedView.h"

#include "NotchKit/NotchPaneComponents.h"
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

namespace {

const char* const module = "NotchModules";

} // namespace

// MARK: item

ShelfItemView::ShelfItemView(const ShelfModule::Item& item, QIcon icon,
                             std::function<void()> onRemove, QWidget* parent)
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
    setFixedSize(sizeHint());
}

QSize ShelfItemView::sizeHint() const {
    const double nameHeight = QFontMetricsF(m_nameFont).height();
    const double width = contentWidth + 2 * inset + buttonOverhang;
    const double height = buttonOverhang + inset + iconSide + 3 + nameHeight + inset;
    return QSizeF(width, height).toSize() + QSize(1, 1);
}

QRectF ShelfItemView::tileRect() const {
    return QRectF(0, buttonOverhang, contentWidth + 2 * inset, height() - buttonOverhang - 1);
}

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

void ShelfItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void ShelfItemView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedAt && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *m_pressedAt).manhattanLength() >=
            QApplication::startDragDistance() &&
        !removeButtonRect().contains(*m_pressedAt)) {
        m_pressedAt.reset();
        const QPixmap preview = m_icon.pixmap(QSize(32, 32), devicePixelRatioF());
        ShelfModule::startDrag(this, m_item, preview);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ShelfItemView::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<QPoint> pressedAt = m_pressedAt;
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton && pressedAt && removeButtonRect().contains(*pressedAt) &&
        removeButtonRect().contains(event->position())) {
        clickRemove();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// MARK: strip

ShelfExpandedView::ShelfExpandedView(ShelfModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(&module)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("shelf.strip"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(&module, &ShelfModule::itemsChanged, this, &ShelfExpandedView::rebuild);
    rebuild();
}

QList<ShelfItemView*> ShelfExpandedView::itemViews() const {
    return findChildren<ShelfItemView*>();
}

void ShelfExpandedView::rebuild() {
    clearPaneLayout(m_layout);
    if (!m_module) {
        return;
    }
    ShelfModule& shelf = *m_module;
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    auto* title = NotchType::secondary(localized(module, QStringLiteral("Raf")), this);
    title->setObjectName(QStringLiteral("shelf.strip.title"));
    header->addWidget(title);
    header->addSpacing(4);
    header->addStretch(1);
    if (!shelf.items().isEmpty()) {
        const QPointer<ShelfModule> target(&shelf);
        auto* clearChip = new NotchChip(
            localized(module, QStringLiteral("Temizle")), false,
            [target] {
                if (target) {
                    target->clear();
                }
            },
            this);
        clearChip->setObjectName(QStringLiteral("shelf.strip.clear"));
        header->addWidget(clearChip);
    }
    m_layout->addLayout(header);

    if (shelf.items().isEmpty()) {
        auto* empty =
            new NotchEmptyLine(localized(module, QStringLiteral("Dosyaları buraya sürükle")), this);
        empty->setObjectName(QStringLiteral("shelf.strip.empty"));
        m_layout->addSpacing(10);
        m_layout->addWidget(empty);
        m_layout->addSpacing(10);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("shelf.strip.scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(false);
        scroll->setStyleSheet(QStringLiteral("background: transparent;"));
        auto* row = new QWidget;
        row->setStyleSheet(QStringLiteral("background: transparent;"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        const QPointer<ShelfModule> target(&shelf);
        for (const ShelfModule::Item& item : shelf.items()) {
            rowLayout->addWidget(new ShelfItemView(
                item, shelf.icon(item),
                [target, item] {
                    if (target) {
                        target->remove(item);
                    }
                },
                row));
        }
        row->adjustSize();
        scroll->setWidget(row);
        scroll->setFixedHeight(row->sizeHint().height());
        m_layout->addWidget(scroll);
    }
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (isVisible() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            child->show();
        }
    }
}

} // namespace orvel

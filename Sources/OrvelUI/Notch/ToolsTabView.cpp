/*
 * Shows the registry's tool modules as a grid of tiles and activates a module when its tile is
 * clicked. Both change signals of the registry lead to refresh(), which lists what should be on
 * show and compares that with the last list. An equal list ends the pass, the same ids in the same
 * order update the tiles in place, and anything else lays the grid out again around the tiles that
 * remain. A tile paints its own text, and its height and its painting go through the same line
 * wrapping so that they agree.
 */
#include "OrvelUI/Notch/ToolsTabView.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr int maximumMetaLines = 2;

} // namespace

// --- Tile ------------------------------------------------------------------------------------

NotchToolTile::NotchToolTile(const NotchToolDescriptor& descriptor, const QString& meta,
                             bool isActionable, std::function<void()> action, QWidget* parent)
    : OvComponent(parent)
    , m_descriptor(descriptor)
    , m_meta(meta)
    , m_isActionable(isActionable)
    , m_symbol(&ovSymbolDrawing(descriptor.systemImage, OvSymbolWeight::medium)) {
    // Title and status line are painted and not child widgets, so assistive technologies get them
    // from this name.
    setAccessibleName(descriptor.title + QStringLiteral(", ") + meta);
    // Kept even for a tile that is not actionable, so setContent() can hand it over when the tool
    // becomes usable.
    m_toolAction = std::move(action);
    // A tile that is not actionable has no action: it neither takes clicks nor tracks hover.
    if (isActionable) {
        setAction(m_toolAction);
    }
    // The column decides the width (equal columns whatever the titles); the text the height.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The layout asks heightForWidth() only when the policy carries this flag; without it, a
    // status line that wraps would not make the tile taller.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_Hover);
}

void NotchToolTile::setContent(const NotchToolDescriptor& descriptor, const QString& meta,
                               bool isActionable) {
    // Compared before the members are overwritten below. Only these two texts count as a change of
    // size; a new symbol or state needs just a repaint.
    const bool sizeMayChange = meta != m_meta || descriptor.title != m_descriptor.title;
    if (descriptor.systemImage != m_descriptor.systemImage) {
        m_symbol = &ovSymbolDrawing(descriptor.systemImage, OvSymbolWeight::medium);
    }
    m_descriptor = descriptor;
    m_meta = meta;
    setAccessibleName(descriptor.title + QStringLiteral(", ") + meta);
    if (isActionable != m_isActionable) {
        m_isActionable = isActionable;
        // An empty function takes the action away again, and m_toolAction stays for the next
        // change.
        setAction(isActionable ? m_toolAction : std::function<void()>());
    }
    if (sizeMayChange) {
        updateGeometry();
    }
    update();
}

QStringList NotchToolTile::metaLinesFor(double width) const {
    if (m_meta.isEmpty()) {
        return {};
    }
    return ovWrappedLines(m_meta, Ov::UI::caption(), width, maximumMetaLines);
}

QStringList NotchToolTile::metaLines() const {
    // Before its first layout a tile can be narrower than its two paddings; the text width is held
    // at 1 so that the wrapping never gets zero or a negative number.
    return metaLinesFor(std::max(width() - 2 * padding, 1.0));
}

// The fill follows the hover progress: wholly transparent at rest, and strongest when the progress
// reaches 1.
QColor NotchToolTile::fillColor() const {
    const QColor fill = OvRole::fillQuiet(ovSurface(this));
    return ovWithOpacity(fill, hoverProgress());
}

QColor NotchToolTile::borderColor() const {
    const OvSurfaceKind surface = ovSurface(this);
    return ovBlend(OvRole::border(surface), OvRole::borderHover(surface), hoverProgress());
}

// Adds up the same column that paint() walks down, so a change to one must be made in the other.
// The status line counts once for each wrapped line, none for an empty text, while the gap above
// it stays. Short content is raised to the minimum height, and the sum is rounded up so that the
// last line is not cut.
int NotchToolTile::heightForWidth(int width) const {
    const double inner = std::max(width - 2 * padding, 1.0);
    const double title = QFontMetricsF(Ov::UI::controlStrong()).height();
    const double meta =
        QFontMetricsF(Ov::UI::caption()).height() * static_cast<double>(metaLinesFor(inner).size());
    const double content = iconSide + spacing + title + spacing + meta;
    return static_cast<int>(std::ceil(std::max(content, minimumContentHeight) + 2 * padding));
}

QSize NotchToolTile::sizeHint() const {
    // A tile not yet laid out may have next to no width, which would wrap its text far too early;
    // the height is therefore worked out for at least 120 pixels.
    return {static_cast<int>(2 * padding + 10), heightForWidth(std::max(width(), 120))};
}

QSize NotchToolTile::minimumSizeHint() const {
    return {static_cast<int>(2 * padding), static_cast<int>(minimumContentHeight + 2 * padding)};
}

void NotchToolTile::enterEvent(QEnterEvent* event) {
    m_isPointerOver = true;
    OvComponent::enterEvent(event);
}

void NotchToolTile::leaveEvent(QEvent* event) {
    m_isPointerOver = false;
    OvComponent::leaveEvent(event);
}

void NotchToolTile::paint(QPainter& painter) const {
    const QRectF tile(rect());
    painter.fillPath(m_tileShape.path(tile), fillColor());
    // The border is stroked inside the edge.
    QPen pen(borderColor(), 1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen one pixel wide reaches half a pixel to either side of its path, so the path is moved
    // in by 0.5 to keep the whole line within the tile.
    painter.drawPath(m_borderShape.path(tile.adjusted(0.5, 0.5, -0.5, -0.5)));

    const OvAccent accent = ovAccent(this);
    const QRectF icon(padding, padding, iconSide, iconSide);
    painter.fillPath(m_iconShape.path(icon), background(m_descriptor.tint, accent));
    const double side = ovSymbolSide(14);
    ovDrawSymbol(painter, *m_symbol,
                 QRectF(icon.center().x() - side / 2, icon.center().y() - side / 2, side, side),
                 foreground(m_descriptor.tint, accent));

    const double inner = std::max(tile.width() - 2 * padding, 1.0);
    double y = icon.bottom() + spacing;
    const QFontMetricsF titleMetrics(Ov::UI::controlStrong());
    painter.setFont(Ov::UI::controlStrong());
    painter.setPen(Ov::Paper::c100());
    // y is the top of the line while drawText() takes the baseline, hence the added ascent. A
    // title that is too long is cut with an ellipsis, so it stays on the single line that
    // heightForWidth() counts.
    painter.drawText(QPointF(padding, y + titleMetrics.ascent()),
                     titleMetrics.elidedText(m_descriptor.title, Qt::ElideRight, inner));
    y += titleMetrics.height() + spacing;

    const QFontMetricsF metaMetrics(Ov::UI::caption());
    painter.setFont(Ov::UI::caption());
    painter.setPen(Ov::Ink::c400());
    for (const QString& line : metaLinesFor(inner)) {
        painter.drawText(QPointF(padding, y + metaMetrics.ascent()), line);
        y += metaMetrics.height();
    }
}

// --- Tab -------------------------------------------------------------------------------------

ToolsTabView::ToolsTabView(NotchController& controller, NotchModuleRegistry& registry,
                           NotchGridColumns columns, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_registry(registry)
    , m_columns(columns) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, topPadding, 0, 0);
    outer->setSpacing(0);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(static_cast<int>(columns.spacing));
    m_grid->setVerticalSpacing(9);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    // At least one column is set up even for a count of zero or less, matching the column count
    // that refresh() divides by. Equal stretch factors share the spare width evenly.
    for (int column = 0; column < std::max(columns.count, 1); ++column) {
        m_grid->setColumnStretch(column, 1);
        m_grid->setColumnMinimumWidth(column, static_cast<int>(columns.minimumWidth));
    }
    outer->addLayout(m_grid);
    outer->addStretch(1);

    connect(&registry, &NotchModuleRegistry::modulesChanged, this, &ToolsTabView::refresh);
    connect(&registry, &NotchModuleRegistry::moduleChanged, this, &ToolsTabView::refresh);
    refresh();
}

ToolsTabView::~ToolsTabView() = default;

void ToolsTabView::refresh() {
    QList<NotchModule*> modules;
    QList<Shown> shown;
    for (NotchModule* module : m_registry.toolModules()) {
        if (const std::optional<NotchToolDescriptor> descriptor = module->toolDescriptor()) {
            modules.append(module);
            // A tile can be clicked when its module can take the focus or opens a window of its
            // own; otherwise it only shows its status.
            shown.append(Shown{module->id(), *descriptor, module->toolMeta(),
                               module->canFocus() || module->opensOwnWindow()});
        }
    }
    // Modules report every change of their state; most leave the tiles as they are.
    if (shown == m_shown) {
        return;
    }
    const auto idsOf = [](const QList<Shown>& cells) {
        QStringList ids;
        for (const Shown& cell : cells) {
            ids.append(cell.id);
        }
        return ids;
    };
    // Order counts here, so tools that change places lead to a new layout. m_shown is empty before
    // the first pass, which therefore always goes through the layout below, even with no tools.
    const bool sameSet = m_shown && idsOf(*m_shown) == idsOf(shown);
    m_shown = shown;
    if (sameSet) {
        // A new status line, symbol or state: the tiles stay, with their hover and any click
        // under way.
        for (int index = 0; index < shown.size(); ++index) {
            const Shown& cell = shown.at(index);
            // m_tiles is built in the order of the list shown, so with unchanged ids the same
            // index finds the matching tile.
            m_tiles.at(index)->setContent(cell.descriptor, cell.meta, cell.isActionable);
        }
        return;
    }
    ++m_layoutCount;
    QHash<QString, NotchToolTile*> kept;
    for (NotchToolTile* tile : std::as_const(m_tiles)) {
        // This takes the tile out of the layout but neither deletes it nor changes its parent, so
        // it can be placed again below.
        m_grid->removeWidget(tile);
        // The module's id is read back from the object name: "tool.timer" is filed under "timer".
        kept.insert(tile->objectName().mid(QStringLiteral("tool.").size()), tile);
    }
    m_tiles.clear();
    const int columns = std::max(m_columns.count, 1);
    for (int index = 0; index < modules.size(); ++index) {
        const Shown& cell = shown.at(index);
        // Yields null for an id without a tile and removes the tiles it finds, so those left in
        // the hash after the loop belong to tools that are gone.
        NotchToolTile* tile = kept.take(cell.id);
        if (tile != nullptr) {
            tile->setContent(cell.descriptor, cell.meta, cell.isActionable);
        } else {
            // The module may be destroyed while its tile is still there; the guarded pointer then
            // turns a click into nothing.
            const QPointer<NotchModule> guarded(modules.at(index));
            tile = new NotchToolTile(
                cell.descriptor, cell.meta, cell.isActionable,
                [this, guarded] {
                    if (guarded) {
                        guarded->activateTool(m_controller);
                    }
                },
                this);
            tile->setObjectName(QStringLiteral("tool.") + cell.id);
        }
        // Fills the grid row by row: with three columns, index 4 goes to row 1, column 1.
        m_grid->addWidget(tile, index / columns, index % columns, Qt::AlignTop);
        tile->show();
        m_tiles.append(tile);
    }
    // Later, not now: a module may change while its own tile handles the click.
    for (NotchToolTile* gone : std::as_const(kept)) {
        // Out of the grid but still a child of the tab, the tile would be painted at its old place
        // until it is deleted, so it is hidden at once.
        gone->hide();
        gone->deleteLater();
    }
}

} // namespace orvel

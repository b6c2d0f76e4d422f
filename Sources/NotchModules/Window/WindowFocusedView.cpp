/*
 * Builds a pane of zone tiles with an optional banner above them, and paints both. The constructor
 * reads the access once, decides from it whether the banner shows and whether the tiles are
 * enabled, and creates the tiles in a grid of their own. A click on a tile runs the place action
 * with that tile's zone; the view itself moves no window. Resizes go through layTiles, which
 * regroups the same tiles when the number of columns changes, so m_tiles must be filled before its
 * first call.
 */
#include "NotchModules/Window/WindowFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "WindowKit/WindowPlacement.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

const char* const stringTable = "NotchModules";

// One zone: its symbol over its title on a faint rounded plate; the whole plate takes clicks.
class WindowZoneTile final : public OvComponent {
public:
    WindowZoneTile(WindowZone zone, std::function<void()> action, QWidget* parent)
        : OvComponent(parent)
        , m_symbol(systemImage(zone))
        , m_title(title(zone)) {
        setAction(std::move(action));
        // The accessible name keeps the full title, since paint may draw a shortened one.
        setAccessibleName(m_title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(int(WindowFocusedView::tileHeight));
    }

    void paint(QPainter& painter) const override {
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter's opacity dims plate, symbol and title together, so the colours below need
        // no disabled variant.
        painter.setOpacity(isEnabled() ? 1.0 : WindowFocusedView::disabledOpacity);
        const QRectF plate = QRectF(rect());
        QPainterPath shape;
        shape.addRoundedRect(plate, 10, 10);
        QColor fill(Qt::white);
        fill.setAlphaF(isHovered() && isEnabled() ? 0.10f : 0.06f);
        painter.fillPath(shape, fill);

        const QFont font = Ov::UI::captionMedium();
        const QFontMetricsF metrics(font);
        const double side = ovSymbolSide(22);
        const double total = side + 8 + metrics.height();
        // Symbol, gap and text line are centred as one block: with a side of 22 and a line height
        // of 14 the total is 44, and on a plate 84 high the block starts at 20.
        const double top = (plate.height() - total) / 2;
        ovDrawSymbol(painter, m_symbol, QRectF((plate.width() - side) / 2, top, side, side),
                     Ov::Ink::c200(), OvSymbolWeight::light);
        painter.setFont(font);
        painter.setPen(Ov::Paper::c100());
        // The text may take the width less 8, so a centred title keeps at least 4 free on either
        // side: 142 of a 150 wide tile.
        painter.drawText(QRectF(0, top + side + 8, plate.width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(m_title, Qt::ElideRight, plate.width() - 8));
    }
    [[nodiscard]] QSize sizeHint() const override {
        return {int(WindowFocusedView::minimumTileWidth), int(WindowFocusedView::tileHeight)};
    }
    // The pane decides how many tiles share a row; a tile never holds the pane wider.
    [[nodiscard]] QSize minimumSizeHint() const override {
        return {0, int(WindowFocusedView::tileHeight)};
    }

private:
    QString m_symbol;
    QString m_title;
};

// The trust banner's amber plate.
class BannerPlate final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        QColor fill = OvOn::amber();
        fill.setAlphaF(0.14f);
        painter.fillPath(shape, fill);
    }
};

} // namespace

WindowFocusedView::WindowFocusedView(Access access, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    setOvSurface(this, OvSurfaceKind::dark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(spacing));

    const bool trusted = access.isTrusted;
    // Missing trust wins over the Wayland note when both apply. With trust and immovable Wayland
    // windows the banner shows, yet the tiles stay enabled.
    if (!trusted || access.waylandWindowsStay) {
        m_banner = new BannerPlate(this);
        auto* row = new QHBoxLayout(m_banner);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        row->addWidget(new NotchSymbol(QStringLiteral("lock"), 12, OvOn::amber(),
                                       OvSymbolWeight::regular, m_banner),
                       0, Qt::AlignVCenter);
        auto* note = new NotchText(message(trusted ? WindowPlacementFailure::waylandWindow
                                                   : WindowPlacementFailure::notTrusted),
                                   Ov::UI::control(), Ov::Ink::c200(), 6, 1.0, m_banner);
        note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(note, 1, Qt::AlignVCenter);
        // No setting lets a Wayland window be moved: the note stands alone then.
        if (!trusted) {
            row->addSpacing(8);
            row->addWidget(new OvPill(localized(stringTable, QStringLiteral("Ayarları aç")),
                                      std::nullopt, OvPill::Tone::neutral, m_actions.openSettings,
                                      m_banner),
                           0, Qt::AlignVCenter);
        }
        column->addWidget(m_banner);
    }

    auto* grid = new QWidget(this);
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(int(spacing));
    m_grid->setVerticalSpacing(int(spacing));
    for (const WindowZone zone : EnumCases<WindowZone>::all) {
        // The grid widget owns the tiles; m_tiles only points to them. The click handler holds its
        // own copies of the action and the zone, not a pointer to this view.
        auto* tile = new WindowZoneTile(
            zone,
            [place = m_actions.place, zone] {
                if (place) {
                    place(zone);
                }
            },
            grid);
        tile->setEnabled(trusted);
        m_tiles.append(tile);
    }
    column->addWidget(grid);
    column->addStretch(1);
    // m_columns is still 0 here, so this first call always fills the grid, without waiting for a
    // resize event.
    layTiles(int(paneWidth));
}

void WindowFocusedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layTiles(event->size().width());
}

void WindowFocusedView::layTiles(int width) {
    // As many tiles in a row as fit at their least width, never more than there are.
    const int fitting = int(std::floor((double(width) + spacing) / (minimumTileWidth + spacing)));
    // A width too small for one tile still gets one column, which also keeps the divisions below
    // valid.
    const int columns = std::clamp(fitting, 1, int(m_tiles.size()));
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    // removeWidget takes a tile out of the layout only; it stays a child of the grid widget and is
    // placed again below.
    for (OvComponent* tile : m_tiles) {
        m_grid->removeWidget(tile);
    }
    // Rows fill from the left in zone order: with 4 columns, index 5 lands in row 1, column 1.
    for (int index = 0; index < m_tiles.size(); ++index) {
        m_grid->addWidget(m_tiles[index], index / columns, index % columns);
    }
    // The layout remembers the stretch of columns that are now empty. Going from 6 to 4 columns,
    // columns 4 and 5 must return to 0 or they would keep a share of the width.
    for (int column = 0; column < m_tiles.size(); ++column) {
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    }
}

} // namespace orvel

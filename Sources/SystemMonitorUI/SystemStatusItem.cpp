/*
 * Keeps a tray item showing the chosen metrics and draws its pictures. Installing creates the tray
 * item, starts the store, takes a demand and connects to the store's snapshots; from then on every
 * snapshot, change of tray capabilities or new metric list leads to updateButton. That method
 * derives text, tooltip and levels from the current snapshot, redraws the pictures when their
 * pixel signature differs, and passes the appearance on when it differs from the last one given.
 * Removing undoes the connections and the demand before the tray item goes.
 */
#include "SystemMonitorUI/SystemStatusItem.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelDesign/KeptImage.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"
#include "Platform/StatusItem/StatusItem.h"
#include "SystemMetrics/MetricFormat.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/Texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel {

namespace {
// Both the pictures and their signature loop over these sizes, so a level change that shows at
// just one size still causes a redraw.
const int imageHeights[] = {16, 22, 24, 30, 32, 48};
constexpr int maximumBars = 3;

QString gaugeSymbol() {
    return QStringLiteral("gauge.with.dots.needle.bottom.50percent");
}

const QColor lightFill(0xf6, 0xf3, 0xec);
const QColor darkRim(0x16, 0x14, 0x0f, 200);

// The rim is stroked first at twice its width, centred on the outline; the light fill then covers
// the inner half, leaving one rim width outside. At 24 px the rim is 1 px, and below 18 px it
// stays at 0.75.
QImage gaugeImage(int side) {
    const double rim = std::max(0.75, side / 24.0);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = side * 0.1;
    const QPainterPath& drawing = ovSymbolDrawing(gaugeSymbol(), OvSymbolWeight::semibold);
    const double scale = (side - 2 * inset) / ovSymbolGrid;
    QTransform transform;
    transform.translate(inset, inset);
    transform.scale(scale, scale);
    const QPainterPath symbol = transform.map(drawing);
    painter.setPen(QPen(darkRim, rim * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(symbol);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lightFill);
    painter.drawPath(symbol);
    painter.end();
    return ovImageToKeep(std::move(image));
}

int barMargin(int side) {
    return std::max(1, int(std::lround(side * 0.1)));
}

// The rows of a bar's track that a level fills in a picture `side` pixels high; none without a
// level. Anything above zero shows at least one row, so a busy-but-low metric is not empty.
std::optional<int> filledRows(int side, const std::optional<double>& level) {
    if (!level) {
        return std::nullopt;
    }
    // The track is what remains inside both margins and the 1 px frame. At 22 px that is 22 - 4 -
    // 2 = 16 rows, so 0.48 fills 8 (7.68 rounded), while 0.03 rounds to 0 and is raised to 1.
    const int track = side - 2 * barMargin(side) - 2;
    const double share = std::clamp(*level, 0.0, 1.0);
    int filled = int(std::lround(track * share));
    if (share > 0 && filled == 0) {
        filled = 1;
    }
    return filled;
}

// Upright bars on whole pixels, so they stay crisp at 22 px: a dark frame, a faint track and a
// light fill from the bottom up to the level.
QImage barsImage(int side, const QList<std::optional<double>>& levels) {
    // Needs at least one level, since the bar width is divided by the count;
    // systemStatusItemImages draws the gauge for an empty list instead.
    const int count = int(std::min<qsizetype>(levels.size(), maximumBars));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int margin = barMargin(side);
    const int gap = std::max(2, int(std::lround(side * 0.1)));
    const int inner = side - 2 * margin;
    // Whole-pixel division can leave spare columns, which the centring below shares out. Three
    // bars at 22 px are 4 wide, use 16 columns and start at column 3. At 16 px the division gives
    // 2, the minimum makes it 3, and the 13 columns used still fit.
    const int barWidth = std::max(3, (inner - gap * (count - 1)) / count);
    const int used = barWidth * count + gap * (count - 1);
    int left = (side - used) / 2;
    const int top = margin;
    const int height = inner;
    for (int index = 0; index < count; ++index, left += barWidth + gap) {
        const QRect frame(left, top, barWidth, height);
        painter.fillRect(frame, darkRim);
        const QRect track = frame.adjusted(1, 1, -1, -1);
        QColor faint = lightFill;
        faint.setAlphaF(0.28);
        painter.fillRect(track, faint);
        const std::optional<int> filled = filledRows(side, levels.at(index));
        // A metric without a reading keeps its frame and faint track, so the bars after it do not
        // shift.
        if (!filled) {
            continue;
        }
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. At 22 px the track
        // ends at row 18, so 8 filled rows start at row 11.
        painter.fillRect(QRect(track.left(), track.bottom() - *filled + 1, track.width(), *filled),
                         lightFill);
    }
    painter.end();
    return ovImageToKeep(std::move(image));
}

} // namespace

QString statusItemText(const QList<MetricID>& metrics, const MetricsSnapshot& snapshot) {
    return MetricFormat::glyphText(metrics, snapshot).join(QLatin1Char(' '));
}

QString statusItemToolTip(const QList<MetricID>& metrics, const MetricsSnapshot& snapshot) {
    QStringList parts;
    for (const MetricID metric : metrics) {
        // Asking for one metric at a time ties each text to its name; a metric that yields no text
        // is left out along with its name.
        const QStringList texts = MetricFormat::glyphText({metric}, snapshot);
        if (!texts.isEmpty()) {
            parts.append(title(metric) + QLatin1Char(' ') + texts.first());
        }
    }
    return parts.join(QStringLiteral(" · "));
}

QList<std::optional<double>> statusItemLevels(const QList<MetricID>& metrics,
                                              const MetricsSnapshot& snapshot) {
    QList<std::optional<double>> levels;
    for (const MetricID metric : metrics) {
        switch (metric) {
        case MetricID::cpu:
            levels.append(snapshot.cpu ? std::optional(snapshot.cpu->total) : std::nullopt);
            break;
        case MetricID::memory:
            levels.append(snapshot.memory ? std::optional(snapshot.memory->fraction())
                                          : std::nullopt);
            break;
        case MetricID::disk:
            levels.append(snapshot.disk ? std::optional(snapshot.disk->fraction()) : std::nullopt);
            break;
        case MetricID::battery:
            // No battery reading yet keeps an empty bar, but a reading that says there is no
            // battery adds no entry, so no bar is drawn for it.
            if (!snapshot.battery) {
                levels.append(std::nullopt);
            } else if (snapshot.battery->isPresent) {
                levels.append(snapshot.battery->percentage / 100.0);
            }
            break;
        case MetricID::processes:
        case MetricID::network:
            break;
        }
    }
    return levels;
}

// The signature is the bar count, then the filled rows of each bar, size by size, with -1 for a
// missing reading to tell it from an empty bar. Levels of 0.48 and none give 2, 5, -1, 8, -1 and
// so on. Going from 0.48 to 0.485 changes no row at any size, so nothing is redrawn. It must use
// the same row count and bar limit as barsImage, or stale pictures would stay.
QList<int> systemStatusItemPicture(const QList<std::optional<double>>& levels) {
    QList<int> picture;
    if (levels.isEmpty()) {
        return picture;
    }
    const qsizetype count = std::min<qsizetype>(levels.size(), maximumBars);
    picture.append(int(count));
    for (int side : imageHeights) {
        for (qsizetype index = 0; index < count; ++index) {
            picture.append(filledRows(side, levels.at(index)).value_or(-1));
        }
    }
    return picture;
}

QList<QImage> systemStatusItemImages(const QList<std::optional<double>>& levels) {
    QList<QImage> images;
    for (int side : imageHeights) {
        images.append(levels.isEmpty() ? gaugeImage(side) : barsImage(side, levels));
    }
    return images;
}

SystemStatusItem::SystemStatusItem(std::shared_ptr<SystemMetricsStore> store, MakeItem makeItem,
                                   QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_makeItem(std::move(makeItem)) {
    assertInterfaceThread();
}

SystemStatusItem::~SystemStatusItem() {
    assertInterfaceThread();
    // Gives the demand back to the shared store, which may outlive this item and would otherwise
    // keep the subscription.
    remove();
}

void SystemStatusItem::setMetrics(const QList<MetricID>& metrics) {
    assertInterfaceThread();
    if (metrics == m_metrics) {
        return;
    }
    m_metrics = metrics;
    refreshDemand();
    updateButton();
}

void SystemStatusItem::install() {
    assertInterfaceThread();
    if (m_statusItem) {
        return;
    }
    std::unique_ptr<StatusItem> item =
        m_makeItem ? m_makeItem(QString::fromLatin1(itemID)) : nullptr;
    if (!item) {
        qCWarning(lcSystemStatusItem, "sistem ölçümü öğesi oluşturulamadı");
        return;
    }
    m_statusItem = std::move(item);
    // The new tray item has been given nothing yet, so the next updateButton must hand it an
    // appearance even if it equals the previous item's. The drawn pictures are kept, as they
    // depend on the levels alone.
    m_shown.reset();
    m_clicks = connect(m_statusItem.get(), &StatusItem::activated, this, [this] { open(); });
    m_capabilities = connect(m_statusItem.get(), &StatusItem::capabilitiesChanged, this,
                             &SystemStatusItem::updateButton);
    m_store->start();
    // Has to follow the assignment of m_statusItem, because refreshDemand and updateButton do
    // nothing without a tray item.
    refreshDemand();
    m_observation = connect(m_store.get(), &SystemMetricsStore::snapshotChanged, this,
                            &SystemStatusItem::updateButton);
    // Fills in the appearance before the tray item is installed, so it does not start out blank.
    updateButton();
    m_statusItem->install();
}

// Safe to repeat, and called by the destructor as well: each part is skipped or harmless when
// there is nothing to undo.
void SystemStatusItem::remove() {
    assertInterfaceThread();
    disconnect(m_observation);
    m_observation = {};
    if (m_demandToken) {
        m_store->release(*m_demandToken);
        m_demandToken.reset();
    }
    if (m_statusItem) {
        disconnect(m_clicks);
        disconnect(m_capabilities);
        m_statusItem->remove();
        m_statusItem.reset();
    }
}

void SystemStatusItem::open() {
    assertInterfaceThread();
    if (m_onOpenDashboard) {
        m_onOpenDashboard();
    }
}

QString SystemStatusItem::text() const {
    return statusItemText(m_metrics, m_store->snapshot());
}

void SystemStatusItem::refreshDemand() {
    if (!m_statusItem) {
        return;
    }
    // The old token goes back before a new one is taken, so at most one is held. If nothing
    // remains after processes are taken out of the demand, none is held.
    if (m_demandToken) {
        m_store->release(*m_demandToken);
        m_demandToken.reset();
    }
    const MetricDemand demand = MetricDemand(m_metrics) - MetricDemand::processes;
    if (!demand.isEmpty()) {
        m_demandToken = m_store->subscribe(demand, MetricPace::glance);
    }
}

void SystemStatusItem::updateButton() {
    if (!m_statusItem) {
        return;
    }
    const QString shown = text();
    const QString named = statusItemToolTip(m_metrics, m_store->snapshot());
    StatusItemAppearance appearance;
    // Where the tray draws the figures beside it the picture is the gauge; where it does not,
    // the figures would not fit its slot, so the picture shows the levels as bars. The pictures
    // are drawn again only when they would come out different.
    const QList<std::optional<double>> levels =
        m_statusItem->drawsLabel() ? QList<std::optional<double>>()
                                   : statusItemLevels(m_metrics, m_store->snapshot());
    // When the tray starts or stops drawing labels, the levels become empty or filled, which
    // changes the signature and swaps gauge and bars.
    const QList<int> picture = systemStatusItemPicture(levels);
    if (!m_picture || *m_picture != picture) {
        m_images = systemStatusItemImages(levels);
        m_picture = picture;
    }
    appearance.icon = m_images;
    appearance.label = shown;
    appearance.title = localizedFormat(module, QStringLiteral("Orvel sistem ölçümü, %@"), {named});
    appearance.toolTipTitle = localized(module, QStringLiteral("Orvel sistem ölçümü"));
    appearance.toolTipText = named;
    // The images are the same shared ones while unchanged, so this compares no pixels.
    if (m_shown == appearance) {
        return;
    }
    // Remembered after handing over, so the next snapshot with the same figures and pictures stops
    // at the comparison above.
    m_statusItem->setAppearance(appearance);
    m_shown = appearance;
}

} // namespace orvel

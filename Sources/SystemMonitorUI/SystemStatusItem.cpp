#include "SystemMonitorUI/SystemStatusItem.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"
#include "Platform/StatusItem/StatusItem.h"
#include "SystemMetrics/MetricFormat.h"
#include "SystemMetrics/SystemMetricsStore.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcSystemStatusItem, "systemstatusitem")

namespace {

constexpr const char* module = "SystemMonitorUI";
const int imageHeights[] = {16, 22, 24, 32, 48};

QString gaugeSymbol() {
    return QStringLiteral("gauge.with.dots.needle.bottom.50percent");
}

QImage statusImage(int height, const QString& text) {
    const double side = height;
    const double rim = std::max(0.75, height / 24.0);
    QPainterPath figures;
    double width = side;
    if (!text.isEmpty()) {
        QFont font = ovSystemFont(height * 0.62, QFont::DemiBold, OvFontDesign::monospaced);
        const QFontMetricsF metrics(font);
        const double gap = height * 0.2;
        const double baseline = (side + metrics.ascent() - metrics.descent()) / 2;
        figures.addText(QPointF(side + gap, baseline), font, text);
        width = side + gap + metrics.horizontalAdvance(text) + rim * 2;
    }
    QImage image(static_cast<int>(std::ceil(width)), height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = side * 0.1;
    QPainterPath symbol;
    const QPainterPath& drawing = ovSymbolDrawing(gaugeSymbol(), OvSymbolWeight::semibold);
    const double scale = (side - 2 * inset) / ovSymbolGrid;
    QTransform transform;
    transform.translate(inset, inset);
    transform.scale(scale, scale);
    symbol = transform.map(drawing);
    const QColor fill(0xf6, 0xf3, 0xec);
    const QColor outline(0x16, 0x14, 0x0f, 200);
    for (const QPainterPath& path : {symbol, figures}) {
        if (path.isEmpty()) {
            continue;
        }
        painter.setPen(QPen(outline, rim * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(path);
    }
    painter.end();
    return image;
}

} // namespace

QString statusItemText(const QList<MetricID>& metrics, const MetricsSnapshot& snapshot) {
    return MetricFormat::glyphText(metrics, snapshot).join(QLatin1Char(' '));
}

QList<QImage> systemStatusItemImages(const QString& text) {
    QList<QImage> images;
    for (int height : imageHeights) {
        images.append(statusImage(height, text));
    }
    return images;
}

SystemStatusItem::SystemStatusItem(std::shared_ptr<SystemMetricsStore> store, MakeItem makeItem,
                                   QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_makeItem(std::move(makeItem)) {}

SystemStatusItem::~SystemStatusItem() {
    remove();
}

void SystemStatusItem::setMetrics(const QList<MetricID>& metrics) {
    if (metrics == m_metrics) {
        return;
    }
    m_metrics = metrics;
    refreshDemand();
    updateButton();
}

void SystemStatusItem::install() {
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
    m_clicks = connect(m_statusItem.get(), &StatusItem::activated, this, [this] { open(); });
    m_capabilities = connect(m_statusItem.get(), &StatusItem::capabilitiesChanged, this,
                             &SystemStatusItem::updateButton);
    m_store->start();
    refreshDemand();
    m_observation = connect(m_store.get(), &SystemMetricsStore::snapshotChanged, this,
                            &SystemStatusItem::updateButton);
    updateButton();
    m_statusItem->install();
}

void SystemStatusItem::remove() {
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
    StatusItemAppearance appearance;
    appearance.icon = systemStatusItemImages(m_statusItem->drawsLabel() ? QString() : shown);
    appearance.label = shown;
    appearance.title = localizedFormat(module, QStringLiteral("Orvel sistem ölçümü, %@"), {shown});
    appearance.toolTipTitle = localized(module, QStringLiteral("Orvel sistem ölçümü"));
    appearance.toolTipText = shown;
    m_statusItem->setAppearance(appearance);
}

} // namespace orvel

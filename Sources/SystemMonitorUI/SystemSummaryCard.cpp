/*
 * A clickable row of four figures for the notch: processor, memory, download and upload. The
 * constructor builds one stat per figure from the store's current snapshot, and each later
 * snapshot rewrites their texts in place through refresh. A click anywhere on the card runs the
 * handler given at construction.
 */
#include "SystemMonitorUI/SystemSummaryCard.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "SystemMetrics/MetricFormat.h"
#include "SystemMetrics/SystemMetricsStore.h"

#include <QHBoxLayout>

namespace orvel {

SystemSummaryCard::SystemSummaryCard(const SystemMetricsStore& store, std::function<void()> open,
                                     QWidget* parent)
    : OvComponent(parent)
    , m_store(store)
    , m_open(std::move(open)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setToolTip(localized("SystemMonitorUI", QStringLiteral("Sistem panosunu aç")));
    setAccessibleName(toolTip());
    setAction([this] {
        if (m_open) {
            m_open();
        }
    });
    m_row = new QWidget(this);
    // The whole row, gaps included, is the card's hit area: the figures take no clicks.
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Symbols and values are paired by position, so both lists must keep the same order and
    // length.
    const QStringList texts = values(store.snapshot());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* stat = new NotchStat(symbols().at(i), texts.at(i), m_row);
        row->addWidget(stat, 0, Qt::AlignVCenter);
        m_stats.append(stat);
    }
    layout->addWidget(m_row);
    // The card holds the store by reference and reads it again on each refresh, so the store must
    // outlive the card.
    m_watch =
        connect(&store, &SystemMetricsStore::snapshotChanged, this, &SystemSummaryCard::refresh);
}

SystemSummaryCard::~SystemSummaryCard() {
    disconnect(m_watch);
}

const QStringList& SystemSummaryCard::symbols() {
    static const QStringList names{QStringLiteral("cpu"), QStringLiteral("memorychip"),
                                   QStringLiteral("arrow.down"), QStringLiteral("arrow.up")};
    return names;
}

// One network reading supplies both rates, so without it the last two figures show the missing
// text together.
QStringList SystemSummaryCard::values(const MetricsSnapshot& snapshot) {
    const QString& missing = MetricFormat::missing();
    return {
        snapshot.cpu ? MetricFormat::percent(snapshot.cpu->total) : missing,
        snapshot.memory ? MetricFormat::percent(snapshot.memory->fraction()) : missing,
        snapshot.network ? MetricFormat::rate(snapshot.network->downloadBytesPerSecond) : missing,
        snapshot.network ? MetricFormat::rate(snapshot.network->uploadBytesPerSecond) : missing,
    };
}

void SystemSummaryCard::refresh() {
    const QStringList texts = values(m_store.snapshot());
    for (qsizetype i = 0; i < m_stats.size(); ++i) {
        m_stats.at(i)->setValue(texts.at(i));
    }
    // The size hint comes from the row, whose width can change with the texts; this makes the
    // surrounding layout ask for it again.
    updateGeometry();
}

QSize SystemSummaryCard::sizeHint() const {
    return m_row != nullptr ? m_row->sizeHint() : QSize();
}

} // namespace orvel

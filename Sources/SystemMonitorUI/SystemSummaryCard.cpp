#include "SystemMonitorUI/SystemSummaryCard.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "SystemMetrics/MetricFormat.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/SystemMonitorModule.h"

#include <QHBoxLayout>

namespace orvel {

SystemSummaryCard::SystemSummaryCard(SystemMonitorModule& module, NotchController& controller,
                                     QWidget* parent)
    : OvComponent(parent)
    , m_module(module)
    , m_controller(&controller) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setToolTip(localized("SystemMonitorUI", QStringLiteral("Sistem panosunu aç")));
    setAccessibleName(toolTip());
    setAction([this] { open(); });
    rebuild();
    m_watch = connect(&module.store(), &SystemMetricsStore::snapshotChanged, this,
                      &SystemSummaryCard::rebuild);
}

SystemSummaryCard::~SystemSummaryCard() {
    disconnect(m_watch);
}

const QStringList& SystemSummaryCard::symbols() {
    static const QStringList names{QStringLiteral("cpu"), QStringLiteral("memorychip"),
                                   QStringLiteral("arrow.down"), QStringLiteral("arrow.up")};
    return names;
}

QStringList SystemSummaryCard::values(const MetricsSnapshot& snapshot) {
    const QString& missing = MetricFormat::missing();
    return {
        snapshot.cpu ? MetricFormat::percent(snapshot.cpu->total) : missing,
        snapshot.memory ? MetricFormat::percent(snapshot.memory->fraction()) : missing,
        snapshot.network ? MetricFormat::rate(snapshot.network->downloadBytesPerSecond) : missing,
        snapshot.network ? MetricFormat::rate(snapshot.network->uploadBytesPerSecond) : missing,
    };
}

void SystemSummaryCard::rebuild() {
    delete m_row;
    m_row = new QWidget(this);
    // The whole row, gaps included, is the card's hit area: the figures take no clicks.
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const QStringList texts = values(m_module.store().snapshot());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        row->addWidget(new NotchStat(symbols().at(i), texts.at(i), m_row), 0, Qt::AlignVCenter);
    }
    layout()->addWidget(m_row);
    updateGeometry();
}

QSize SystemSummaryCard::sizeHint() const {
    return m_row != nullptr ? m_row->sizeHint() : QSize();
}

void SystemSummaryCard::open() {
    m_module.beginDetail();
    if (m_controller) {
        m_controller->focus(m_module.id(), SystemMonitorModule::dashboardSize());
    }
}

} // namespace orvel

#include "SystemMonitorUI/SystemDashboardView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "SystemMetrics/MetricFormat.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/MetricViews.h"
#include "SystemMonitorUI/SystemMonitorModule.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

namespace {

constexpr const char* module = "SystemMonitorUI";

// "1 sa 5 dk" or "45 dk".
QString durationText(int minutes) {
    const QString dk = localized(module, QStringLiteral("dk"));
    if (minutes < 60) {
        return QString::number(minutes) + QLatin1Char(' ') + dk;
    }
    return QString::number(minutes / 60) + QLatin1Char(' ') +
           localized(module, QStringLiteral("sa")) + QLatin1Char(' ') +
           QString::number(minutes % 60) + QLatin1Char(' ') + dk;
}

NotchText* label(const QString& value, const QFont& font, const QColor& color, QWidget* parent) {
    return new NotchText(value, font, color, 1, 1, parent);
}

QHBoxLayout* row(QWidget* owner, int spacing);

// `text` at the trailing edge of a frame `width` points wide.
QWidget* trailing(NotchText* text, int width, QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setFixedWidth(width);
    QHBoxLayout* layout = row(frame, 0);
    layout->addStretch(1);
    text->setParent(frame);
    layout->addWidget(text);
    return frame;
}

QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* header(const QString& title, const QString& value, QWidget* trailing, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QHBoxLayout* layout = row(widget, 10);
    layout->addWidget(
        label(ovUppercasedForInterface(title), Ov::Mono::label(), Ov::Ink::c500(), widget), 0,
        Qt::AlignBottom);
    layout->addWidget(label(value, Ov::Mono::m(), Ov::Ink::c100(), widget), 0, Qt::AlignBottom);
    if (trailing != nullptr) {
        trailing->setParent(widget);
        layout->addWidget(trailing, 0, Qt::AlignBottom);
    }
    layout->addStretch(1);
    return widget;
}

QWidget* cpuRow(const CPUReading& cpu, const QList<double>& history, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QVBoxLayout* layout = column(widget, 5);
    NotchText* load = nullptr;
    if (cpu.loadAverage) {
        load = label(dashboard::loadAverageText(*cpu.loadAverage), Ov::Mono::label(),
                     Ov::Ink::c500(), nullptr);
    }
    layout->addWidget(header(title(MetricID::cpu), MetricFormat::percent(cpu.total), load, widget));
    // The 22-point line centred in a 420 × 36 frame.
    auto* frame = new QWidget(widget);
    frame->setFixedSize(420, 36);
    auto* line = new Sparkline(history, Ov::Ink::c300(), frame);
    line->setGeometry(0, 7, 420, static_cast<int>(Sparkline::height));
    layout->addWidget(frame);
    if (showsCoreCluster(cpu)) {
        layout->addWidget(new CoreClusterBar(*cpu.performance, *cpu.efficiency, widget));
    }
    return widget;
}

QWidget* memoryRow(const MemoryReading& memory, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QVBoxLayout* layout = column(widget, 5);
    NotchText* sizes = label(MetricFormat::bytes(memory.used) + QStringLiteral(" / ") +
                                 MetricFormat::bytes(memory.total),
                             Ov::Mono::label(), Ov::Ink::c500(), nullptr);
    layout->addWidget(
        header(title(MetricID::memory), MetricFormat::percent(memory.fraction()), sizes, widget));
    layout->addWidget(
        new MetricBar(memory.fraction(), dashboard::memoryTint(memory.pressure), 340, widget));
    layout->addWidget(
        label(dashboard::pressureText(memory), Ov::Mono::label(), Ov::Ink::c500(), widget));
    return widget;
}

QWidget* diskRow(const DiskReading& disk, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QHBoxLayout* layout = row(widget, 12);
    const QString name =
        disk.volumeName && !disk.volumeName->isEmpty() ? *disk.volumeName : title(MetricID::disk);
    layout->addWidget(label(name, Ov::UI::captionMedium(), Ov::Ink::c200(), widget), 0,
                      Qt::AlignVCenter);
    layout->addWidget(new MetricBar(disk.fraction(), dashboard::diskTint(disk), 180, widget), 0,
                      Qt::AlignVCenter);
    const QString figures = MetricFormat::percent(disk.fraction()) + QLatin1Char(' ') +
                            localized(module, QStringLiteral("dolu")) + QStringLiteral(" · ") +
                            MetricFormat::bytes(disk.free) + QLatin1Char(' ') +
                            localized(module, QStringLiteral("boş"));
    layout->addWidget(label(figures, Ov::Mono::label(), Ov::Ink::c500(), widget), 0,
                      Qt::AlignVCenter);
    layout->addStretch(1);
    return widget;
}

QWidget* networkRow(const NetworkReading& network, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QHBoxLayout* layout = row(widget, 12);
    layout->addWidget(
        label(title(MetricID::network), Ov::UI::captionMedium(), Ov::Ink::c200(), widget), 0,
        Qt::AlignVCenter);
    layout->addWidget(
        label(QStringLiteral("↓ ") + MetricFormat::rate(network.downloadBytesPerSecond),
              Ov::Mono::label(), Ov::Ink::c300(), widget),
        0, Qt::AlignVCenter);
    layout->addWidget(label(QStringLiteral("↑ ") + MetricFormat::rate(network.uploadBytesPerSecond),
                            Ov::Mono::label(), Ov::Ink::c500(), widget),
                      0, Qt::AlignVCenter);
    layout->addStretch(1);
    return widget;
}

QWidget* batteryRow(const BatteryReading& battery, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QHBoxLayout* layout = row(widget, 12);
    layout->addWidget(
        label(title(MetricID::battery), Ov::UI::captionMedium(), Ov::Ink::c200(), widget), 0,
        Qt::AlignVCenter);
    layout->addWidget(label(QString::number(battery.percentage) + QLatin1Char('%'), Ov::Mono::xs(),
                            Ov::Ink::c300(), widget),
                      0, Qt::AlignVCenter);
    layout->addWidget(
        label(dashboard::batteryDetail(battery), Ov::Mono::label(), Ov::Ink::c500(), widget), 0,
        Qt::AlignVCenter);
    layout->addStretch(1);
    return widget;
}

QWidget* processSection(const QList<ProcessReading>& processes, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QVBoxLayout* layout = column(widget, 4);
    layout->addWidget(
        label(ovUppercasedForInterface(localized(module, QStringLiteral("En çok yiyen"))),
              Ov::Mono::label(), Ov::Ink::c500(), widget));
    for (const ProcessReading& process : topProcesses(processes, 5)) {
        auto* line = new QWidget(widget);
        line->setObjectName(QStringLiteral("process-%1").arg(process.id));
        QHBoxLayout* lineLayout = row(line, 10);
        NotchText* name = label(process.name, Ov::UI::caption(), Ov::Ink::c200(), line);
        name->setElideMode(Qt::ElideMiddle);
        name->setFixedWidth(150);
        lineLayout->addWidget(name, 0, Qt::AlignVCenter);
        NotchText* cpu =
            label(MetricFormat::percent(process.cpu), Ov::Mono::label(), Ov::Ink::c300(), line);
        lineLayout->addWidget(trailing(cpu, 52, line), 0, Qt::AlignVCenter);
        NotchText* memory =
            label(MetricFormat::bytes(process.memory), Ov::Mono::label(), Ov::Ink::c500(), line);
        lineLayout->addWidget(trailing(memory, 62, line), 0, Qt::AlignVCenter);
        lineLayout->addStretch(1);
        layout->addWidget(line);
    }
    layout->addStretch(1);
    return widget;
}

} // namespace

namespace dashboard {

QString pressureText(const MemoryReading& memory) {
    QString word;
    switch (memory.pressure) {
    case MemoryPressure::normal:
        word = localized(module, QStringLiteral("normal"));
        break;
    case MemoryPressure::warning:
        word = localized(module, QStringLiteral("yükseliyor"));
        break;
    case MemoryPressure::critical:
        word = localized(module, QStringLiteral("kritik"));
        break;
    }
    QString line = localized(module, QStringLiteral("baskı")) + QStringLiteral(": ") + word +
                   QStringLiteral(" · ") + localized(module, QStringLiteral("sıkıştırılmış")) +
                   QLatin1Char(' ') + MetricFormat::bytes(memory.compressed) +
                   QStringLiteral(" · ");
    if (memory.swapUsed > 0) {
        line += localized(module, QStringLiteral("swap")) + QLatin1Char(' ') +
                MetricFormat::bytes(memory.swapUsed);
    } else {
        line += localized(module, QStringLiteral("swap yok"));
    }
    return line;
}

QString batteryDetail(const BatteryReading& battery) {
    if (!battery.minutesRemaining) {
        return battery.isCharging ? localized(module, QStringLiteral("şarjda"))
                                  : localized(module, QStringLiteral("pilde"));
    }
    const QString time = durationText(*battery.minutesRemaining);
    if (battery.isCharging) {
        return localized(module, QStringLiteral("şarjda")) + QStringLiteral(" · ") + time;
    }
    return localized(module, QStringLiteral("kalan")) + QLatin1Char(' ') + time;
}

QString loadAverageText(const LoadAverage& load) {
    const auto figure = [](double value) { return QString::asprintf("%.1f", value); };
    return figure(load.one) + QStringLiteral("  ") + figure(load.five) + QStringLiteral("  ") +
           figure(load.fifteen);
}

QColor memoryTint(MemoryPressure pressure) {
    return pressure == MemoryPressure::critical ? Ov::Vermilion::c500() : Ov::Ink::c300();
}

QColor diskTint(const DiskReading& disk) {
    return disk.freeFraction() <= 0.05 ? Ov::Vermilion::c500() : Ov::Ink::c300();
}

} // namespace dashboard

SystemDashboardView::SystemDashboardView(SystemMonitorModule& module, QWidget* parent)
    : QWidget(parent)
    , m_module(module) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    SystemMetricsStore& store = module.store();
    m_snapshotWatch =
        connect(&store, &SystemMetricsStore::snapshotChanged, this, &SystemDashboardView::rebuild);
    m_historyWatch = connect(&store, &SystemMetricsStore::cpuHistoryChanged, this,
                             &SystemDashboardView::rebuild);
}

SystemDashboardView::~SystemDashboardView() {
    disconnect(m_snapshotWatch);
    disconnect(m_historyWatch);
}

void SystemDashboardView::rebuild() {
    delete m_content;
    m_left = nullptr;
    m_right = nullptr;
    const SystemMetricsStore& store = m_module.store();
    const MetricsSnapshot& snapshot = store.snapshot();
    const QList<DashboardRow> rows = dashboardRows(snapshot);

    m_content = new QWidget(this);
    auto* root = new QHBoxLayout(m_content);
    root->setContentsMargins(24, 6, 24, 0);
    root->setSpacing(46);
    m_left = new QWidget(m_content);
    m_left->setFixedWidth(500);
    QVBoxLayout* left = column(m_left, 26);
    for (DashboardRow kind : rows) {
        switch (kind) {
        case DashboardRow::cpu:
            left->addWidget(cpuRow(*snapshot.cpu, store.cpuHistory().values(), m_left));
            break;
        case DashboardRow::memory:
            left->addWidget(memoryRow(*snapshot.memory, m_left));
            break;
        case DashboardRow::disk:
            left->addWidget(diskRow(*snapshot.disk, m_left));
            break;
        case DashboardRow::network:
            left->addWidget(networkRow(*snapshot.network, m_left));
            break;
        case DashboardRow::battery:
            left->addWidget(batteryRow(*snapshot.battery, m_left));
            break;
        case DashboardRow::processes:
            break;
        }
    }
    left->addStretch(1);
    root->addWidget(m_left, 0, Qt::AlignTop | Qt::AlignLeft);
    if (rows.contains(DashboardRow::processes)) {
        m_right = processSection(snapshot.processes, m_content);
        root->addWidget(m_right, 1, Qt::AlignTop | Qt::AlignLeft);
    } else {
        root->addStretch(1);
    }
    layout()->addWidget(m_content);
}

} // namespace orvel

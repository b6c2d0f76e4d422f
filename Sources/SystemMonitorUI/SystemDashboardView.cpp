/*
 * Builds the dashboard's rows from a metrics snapshot and then keeps them current in place. Each
 * row function creates its widgets and appends a closure to the view's update list; the closure
 * holds plain pointers to those widgets. On a published pass, refresh() works out the structure
 * the snapshot needs: if it equals the one on screen the closures run, otherwise rebuild() deletes
 * the content and makes widgets and closures anew. That comparison is what lets the closures
 * dereference optional readings unchecked, so a condition that adds or drops a widget must also be
 * part of the structure.
 */
#include "SystemMonitorUI/SystemDashboardView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "SystemMetrics/MetricFormat.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/MetricViews.h"
#include "SystemMonitorUI/Texts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

namespace {

// "1 sa 5 dk" or "45 dk".
QString durationText(int minutes) {
    const QString dk = localized(module, QStringLiteral("dk"));
    // 45 stays "45 dk". 65 gives 65 / 60 = 1 and 65 % 60 = 5, and exactly 60 gives 1 and 0, so the
    // minutes are written even when they are zero.
    if (minutes < 60) {
        return QString::number(minutes) + QLatin1Char(' ') + dk;
    }
    return QString::number(minutes / 60) + QLatin1Char(' ') +
           localized(module, QStringLiteral("sa")) + QLatin1Char(' ') +
           QString::number(minutes % 60) + QLatin1Char(' ') + dk;
}

// A null parent is fine for texts that go to header(), which adopts them; otherwise pass the
// widget that is to own the text.
NotchText* label(const QString& value, const QFont& font, const QColor& color, QWidget* parent) {
    return new NotchText(value, font, color, 1, 1, parent);
}

// Declared ahead because trailing() calls it before its definition.
QHBoxLayout* row(QWidget* owner, int spacing);

// `text` at the trailing edge of a frame `width` points wide.
QWidget* trailing(NotchText* text, int width, QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setFixedWidth(width);
    QHBoxLayout* layout = row(frame, 0);
    // The stretch takes the spare width in front of the text, so figures of different lengths end
    // on the same edge from line to line.
    layout->addStretch(1);
    // The text arrives as a child of the line; from here on the frame owns it and deletes it.
    text->setParent(frame);
    layout->addWidget(text);
    return frame;
}

// The layout installs itself on `owner`, which must not have one yet, so a widget goes through
// row() or column() once. The margins are cleared because Qt would otherwise take them from the
// style and shift the fixed sizes used here.
QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The vertical counterpart of row(), with the same condition on `owner`.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

using Updates = std::vector<SystemDashboardView::Update>;

// Takes over `value` and, when there is one, `trailing`, so both may be created without a parent.
// A null `trailing` just leaves its place out. Inside this function the name means the parameter,
// not the function above.
QWidget* header(const QString& title, NotchText* value, QWidget* trailing, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QHBoxLayout* layout = row(widget, 10);
    layout->addWidget(
        label(ovUppercasedForInterface(title), Ov::Mono::label(), Ov::Ink::c500(), widget), 0,
        Qt::AlignBottom);
    value->setParent(widget);
    layout->addWidget(value, 0, Qt::AlignBottom);
    if (trailing != nullptr) {
        trailing->setParent(widget);
        layout->addWidget(trailing, 0, Qt::AlignBottom);
    }
    // Absorbs the rest of the width, which keeps the title and the figures together at the leading
    // edge.
    layout->addStretch(1);
    return widget;
}

QString memorySizes(const MemoryReading& memory) {
    return MetricFormat::bytes(memory.used) + QStringLiteral(" / ") +
           MetricFormat::bytes(memory.total);
}

// A volume without a name, or with an empty one, is shown under the metric's own title, so the row
// never starts blank.
QString diskName(const DiskReading& disk) {
    return disk.volumeName && !disk.volumeName->isEmpty() ? *disk.volumeName
                                                          : title(MetricID::disk);
}

QString diskFigures(const DiskReading& disk) {
    return MetricFormat::percent(disk.fraction()) + QLatin1Char(' ') +
           localized(module, QStringLiteral("dolu")) + QStringLiteral(" · ") +
           MetricFormat::bytes(disk.free) + QLatin1Char(' ') +
           localized(module, QStringLiteral("boş"));
}

// Each row is built for the snapshot it first shows and registers how it follows later ones;
// the view calls those only while the snapshot keeps the structure the row was built for.
QWidget* cpuRow(const MetricsSnapshot& snapshot, const QList<double>& history, QWidget* parent,
                Updates& updates) {
    // Needs a processor reading: rebuild() calls this only when the structure lists the row, and
    // dashboardRows() lists it only for a reading the snapshot holds.
    const CPUReading& cpu = *snapshot.cpu;
    auto* widget = new QWidget(parent);
    QVBoxLayout* layout = column(widget, 5);
    // Stays null without load averages. header() then leaves it out, and the closure below carries
    // the null and skips the text until a rebuild makes a new row.
    NotchText* load = nullptr;
    if (cpu.loadAverage) {
        load = label(dashboard::loadAverageText(*cpu.loadAverage), Ov::Mono::label(),
                     Ov::Ink::c500(), nullptr);
    }
    NotchText* total =
        label(MetricFormat::percent(cpu.total), Ov::Mono::m(), Ov::Ink::c100(), nullptr);
    layout->addWidget(header(title(MetricID::cpu), total, load, widget));
    // The 22-point line centred in a 420 × 36 frame.
    auto* frame = new QWidget(widget);
    frame->setFixedSize(420, 36);
    auto* line = new Sparkline(history, Ov::Ink::c300(), frame);
    // (36 − 22) / 2 = 7 points above and below the line. The frame has no layout, so the geometry
    // set by hand stays.
    line->setGeometry(0, 7, 420, static_cast<int>(Sparkline::height));
    layout->addWidget(frame);
    CoreClusterBar* cluster = nullptr;
    // Both shares are present inside this branch, which is what allows the two dereferences.
    if (showsCoreCluster(cpu)) {
        cluster = new CoreClusterBar(*cpu.performance, *cpu.efficiency, widget);
        layout->addWidget(cluster);
    }
    // The pointers are copied into the closure and do not own the widgets. They stay valid because
    // rebuild() deletes the widgets and clears the closures in the same step.
    updates.emplace_back(
        [total, load, line, cluster](const MetricsSnapshot& now, const QList<double>& values) {
            const CPUReading& reading = *now.cpu;
            total->setText(MetricFormat::percent(reading.total));
            if (load != nullptr) {
                // The load averages are dereferenced unchecked: a snapshot that lacks them has a
                // different structure, so refresh() rebuilds instead of coming here. The cluster
                // shares below rely on the same rule.
                load->setText(dashboard::loadAverageText(*reading.loadAverage));
            }
            line->setValues(values);
            if (cluster != nullptr) {
                cluster->setShares(*reading.performance, *reading.efficiency);
            }
        });
    return widget;
}

// `memory` serves only the first display. The closure must read from the snapshot it is given and
// not capture this reference, which belongs to an older pass.
QWidget* memoryRow(const MemoryReading& memory, QWidget* parent, Updates& updates) {
    auto* widget = new QWidget(parent);
    QVBoxLayout* layout = column(widget, 5);
    NotchText* sizes = label(memorySizes(memory), Ov::Mono::label(), Ov::Ink::c500(), nullptr);
    NotchText* share =
        label(MetricFormat::percent(memory.fraction()), Ov::Mono::m(), Ov::Ink::c100(), nullptr);
    layout->addWidget(header(title(MetricID::memory), share, sizes, widget));
    // Length and colour come from different values: the length from the used fraction, the colour
    // from the pressure. A nearly full bar therefore keeps its neutral colour as long as the
    // pressure is not critical.
    auto* bar =
        new MetricBar(memory.fraction(), dashboard::memoryTint(memory.pressure), 340, widget);
    layout->addWidget(bar);
    NotchText* pressure =
        label(dashboard::pressureText(memory), Ov::Mono::label(), Ov::Ink::c500(), widget);
    layout->addWidget(pressure);
    updates.emplace_back(
        [sizes, share, bar, pressure](const MetricsSnapshot& now, const QList<double>&) {
            const MemoryReading& reading = *now.memory;
            sizes->setText(memorySizes(reading));
            share->setText(MetricFormat::percent(reading.fraction()));
            bar->setFraction(reading.fraction());
            // The tint is set again on each pass because the pressure can change without any
            // change to the structure, and so without a rebuild.
            bar->setTint(dashboard::memoryTint(reading.pressure));
            pressure->setText(dashboard::pressureText(reading));
        });
    return widget;
}

// Name, bar and figures share one line, so unlike the processor and memory rows this one has no
// header().
QWidget* diskRow(const DiskReading& disk, QWidget* parent, Updates& updates) {
    auto* widget = new QWidget(parent);
    QHBoxLayout* layout = row(widget, 12);
    NotchText* name = label(diskName(disk), Ov::UI::captionMedium(), Ov::Ink::c200(), widget);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    auto* bar = new MetricBar(disk.fraction(), dashboard::diskTint(disk), 180, widget);
    layout->addWidget(bar, 0, Qt::AlignVCenter);
    NotchText* figures = label(diskFigures(disk), Ov::Mono::label(), Ov::Ink::c500(), widget);
    layout->addWidget(figures, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    updates.emplace_back([name, bar, figures](const MetricsSnapshot& now, const QList<double>&) {
        const DiskReading& reading = *now.disk;
        // The name is refreshed too: the volume name is no part of the structure, so a change in
        // it causes no rebuild.
        name->setText(diskName(reading));
        bar->setFraction(reading.fraction());
        bar->setTint(dashboard::diskTint(reading));
        figures->setText(diskFigures(reading));
    });
    return widget;
}

QWidget* networkRow(const NetworkReading& network, QWidget* parent, Updates& updates) {
    auto* widget = new QWidget(parent);
    QHBoxLayout* layout = row(widget, 12);
    layout->addWidget(
        label(title(MetricID::network), Ov::UI::captionMedium(), Ov::Ink::c200(), widget), 0,
        Qt::AlignVCenter);
    // The same lambda formats the first text and the later ones, so the two cannot drift apart. It
    // captures nothing, so copying it into the closure keeps no reference to the reading.
    const auto downText = [](const NetworkReading& reading) {
        return QStringLiteral("↓ ") + MetricFormat::rate(reading.downloadBytesPerSecond);
    };
    const auto upText = [](const NetworkReading& reading) {
        return QStringLiteral("↑ ") + MetricFormat::rate(reading.uploadBytesPerSecond);
    };
    NotchText* down = label(downText(network), Ov::Mono::label(), Ov::Ink::c300(), widget);
    layout->addWidget(down, 0, Qt::AlignVCenter);
    NotchText* up = label(upText(network), Ov::Mono::label(), Ov::Ink::c500(), widget);
    layout->addWidget(up, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    updates.emplace_back(
        [down, up, downText, upText](const MetricsSnapshot& now, const QList<double>&) {
            down->setText(downText(*now.network));
            up->setText(upText(*now.network));
        });
    return widget;
}

QWidget* batteryRow(const BatteryReading& battery, QWidget* parent, Updates& updates) {
    auto* widget = new QWidget(parent);
    QHBoxLayout* layout = row(widget, 12);
    layout->addWidget(
        label(title(MetricID::battery), Ov::UI::captionMedium(), Ov::Ink::c200(), widget), 0,
        Qt::AlignVCenter);
    // The charge is written as it comes, with the sign behind it; MetricFormat::percent is what
    // the disk and memory rows use for their fractions.
    const auto percentText = [](const BatteryReading& reading) {
        return QString::number(reading.percentage) + QLatin1Char('%');
    };
    NotchText* percent = label(percentText(battery), Ov::Mono::xs(), Ov::Ink::c300(), widget);
    layout->addWidget(percent, 0, Qt::AlignVCenter);
    NotchText* detail =
        label(dashboard::batteryDetail(battery), Ov::Mono::label(), Ov::Ink::c500(), widget);
    layout->addWidget(detail, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    updates.emplace_back(
        [percent, detail, percentText](const MetricsSnapshot& now, const QList<double>&) {
            percent->setText(percentText(*now.battery));
            detail->setText(dashboard::batteryDetail(*now.battery));
        });
    return widget;
}

// Creates one line per process, five at most, and later moves processes through those fixed lines
// instead of creating widgets on each pass.
QWidget* processSection(const QList<ProcessReading>& processes, QWidget* parent, Updates& updates) {
    auto* widget = new QWidget(parent);
    QVBoxLayout* layout = column(widget, 4);
    layout->addWidget(
        label(ovUppercasedForInterface(localized(module, QStringLiteral("En çok yiyen"))),
              Ov::Mono::label(), Ov::Ink::c500(), widget));
    // The widgets of one line, kept together so that an update can write a different process into
    // them.
    struct Line {
        QWidget* line;
        NotchText* name;
        NotchText* cpu;
        NotchText* memory;
    };
    QList<Line> lines;
    // The limit must match the one in structure(): processLines counts the lines created here, and
    // a different number would let the list grow or shrink without a rebuild.
    for (const ProcessReading& process : topProcesses(processes, 5)) {
        auto* line = new QWidget(widget);
        // The object name carries the process id, so a line can be looked up by the process it
        // shows; the update renames it when another process moves in.
        line->setObjectName(QStringLiteral("process-%1").arg(process.id));
        QHBoxLayout* lineLayout = row(line, 10);
        NotchText* name = label(process.name, Ov::UI::caption(), Ov::Ink::c200(), line);
        // Shortening in the middle keeps both the start and the end of a long name readable within
        // its 150 points.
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
        lines.append({line, name, cpu, memory});
    }
    layout->addStretch(1);
    // The lines stay; the processes in them move as the ranking changes.
    updates.emplace_back([lines](const MetricsSnapshot& now, const QList<double>&) {
        // Asks for exactly as many processes as there are lines. The structure check makes the two
        // counts equal, and the double bound in the loop keeps the index inside both lists even if
        // they differed.
        const QList<ProcessReading> top = topProcesses(now.processes, int(lines.size()));
        for (qsizetype index = 0; index < lines.size() && index < top.size(); ++index) {
            const ProcessReading& process = top[index];
            const Line& line = lines[index];
            line.line->setObjectName(QStringLiteral("process-%1").arg(process.id));
            line.name->setText(process.name);
            line.cpu->setText(MetricFormat::percent(process.cpu));
            line.memory->setText(MetricFormat::bytes(process.memory));
        }
    });
    return widget;
}

} // namespace

namespace dashboard {

QString pressureText(const MemoryReading& memory) {
    QString word;
    // Without a default branch a compiler can point out a pressure level added later; such a value
    // would leave the word empty.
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
    // No swap in use gets its own phrase instead of a size of zero.
    if (memory.swapUsed > 0) {
        line += localized(module, QStringLiteral("swap")) + QLatin1Char(' ') +
                MetricFormat::bytes(memory.swapUsed);
    } else {
        line += localized(module, QStringLiteral("swap yok"));
    }
    return line;
}

QString batteryDetail(const BatteryReading& battery) {
    // Without an estimate only the charging state is shown. The test is for presence, so an
    // estimate of 0 minutes still goes on to the time below.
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
    // asprintf formats without the locale, hence the point. One decimal also means rounding: 1.96
    // becomes "2.0".
    const auto figure = [](double value) { return QString::asprintf("%.1f", value); };
    return figure(load.one) + QStringLiteral("  ") + figure(load.five) + QStringLiteral("  ") +
           figure(load.fifteen);
}

QColor memoryTint(MemoryPressure pressure) {
    // Only the critical level changes the colour; the warning level shows in the text of
    // pressureText() alone.
    return pressure == MemoryPressure::critical ? Ov::Vermilion::c500() : Ov::Ink::c300();
}

QColor diskTint(const DiskReading& disk) {
    // The bound itself counts: 0.05 free already turns the bar vermilion, 0.06 does not.
    return disk.freeFraction() <= 0.05 ? Ov::Vermilion::c500() : Ov::Ink::c300();
}

} // namespace dashboard

// The view keeps a reference to the store and reads it on each pass, so the store must outlive the
// view.
SystemDashboardView::SystemDashboardView(const SystemMetricsStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store) {
    // Has to exist before rebuild() runs, since rebuild() adds the content through layout().
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild(structure(store.snapshot()));
    // One signal per pass, once the histories hold the pass too.
    m_watch = connect(&store, &SystemMetricsStore::published, this, &SystemDashboardView::refresh);
}

SystemDashboardView::~SystemDashboardView() {
    // Cut here and not left to the QObject destructor, which runs after m_updates and m_structure
    // are gone: a signal in between would reach refresh() on a half-destroyed view.
    disconnect(m_watch);
}

// Whatever decides in a row function whether a widget exists belongs in here; values that only
// change a text, a length or a colour do not, or each pass would rebuild.
SystemDashboardView::Structure SystemDashboardView::structure(const MetricsSnapshot& snapshot) {
    Structure shape;
    shape.rows = dashboardRows(snapshot);
    // The processor reading is tested first, so a snapshot without one gives false and is never
    // dereferenced.
    shape.hasLoadAverage = snapshot.cpu && snapshot.cpu->loadAverage.has_value();
    shape.hasCoreCluster = snapshot.cpu && showsCoreCluster(*snapshot.cpu);
    // Counts lines, not processes: going from 5 to 8 processes leaves it at 5 and updates in
    // place, going from 4 to 5 rebuilds.
    shape.processLines = topProcesses(snapshot.processes, 5).size();
    return shape;
}

void SystemDashboardView::refresh() {
    const SystemMetricsStore& store = m_store;
    const MetricsSnapshot& snapshot = store.snapshot();
    const Structure wanted = structure(snapshot);
    if (wanted != m_structure) {
        // rebuild() fills the new widgets from the same snapshot, so running the closures
        // afterwards would only repeat the work.
        rebuild(wanted);
        return;
    }
    // Fetched once for the whole pass and handed to each closure, although only the processor row
    // draws it.
    const QList<double> history = store.cpuHistory().values();
    for (const Update& update : m_updates) {
        update(snapshot, history);
    }
}

void SystemDashboardView::rebuild(const Structure& structure) {
    // Takes the row widgets down with it, and the old content leaves the outer layout by itself.
    // On the first call the pointer is null and this does nothing.
    delete m_content;
    m_left = nullptr;
    m_right = nullptr;
    // The closures now point at deleted widgets, so they must go before the new rows append
    // theirs.
    m_updates.clear();
    m_structure = structure;
    // The given structure must come from the snapshot the store holds right now, because the
    // switch below dereferences a reading for each listed row without a check.
    const SystemMetricsStore& store = m_store;
    const MetricsSnapshot& snapshot = store.snapshot();

    m_content = new QWidget(this);
    auto* root = new QHBoxLayout(m_content);
    // In the 1060-point pane this leaves 1060 − 24 − 500 − 46 − 24 = 466 points for the processes.
    // A process line needs 150 + 52 + 62 plus two gaps of 10, so 284.
    root->setContentsMargins(24, 6, 24, 0);
    root->setSpacing(46);
    m_left = new QWidget(m_content);
    m_left->setFixedWidth(500);
    QVBoxLayout* left = column(m_left, 26);
    // The rows are added in the order of the list, which is what fixes their order on screen.
    for (DashboardRow kind : structure.rows) {
        switch (kind) {
        case DashboardRow::cpu:
            left->addWidget(cpuRow(snapshot, store.cpuHistory().values(), m_left, m_updates));
            break;
        case DashboardRow::memory:
            left->addWidget(memoryRow(*snapshot.memory, m_left, m_updates));
            break;
        case DashboardRow::disk:
            left->addWidget(diskRow(*snapshot.disk, m_left, m_updates));
            break;
        case DashboardRow::network:
            left->addWidget(networkRow(*snapshot.network, m_left, m_updates));
            break;
        case DashboardRow::battery:
            left->addWidget(batteryRow(*snapshot.battery, m_left, m_updates));
            break;
        // Listed by the structure like the others, but placed in the right column after the loop.
        case DashboardRow::processes:
            break;
        }
    }
    left->addStretch(1);
    root->addWidget(m_left, 0, Qt::AlignTop | Qt::AlignLeft);
    // m_right is set only in this branch, so processColumn() stays null without processes.
    if (structure.rows.contains(DashboardRow::processes)) {
        m_right = processSection(snapshot.processes, m_content, m_updates);
        root->addWidget(m_right, 1, Qt::AlignTop | Qt::AlignLeft);
    } else {
        // Takes the place of the process column, so that the left column keeps to its side.
        root->addStretch(1);
    }
    layout()->addWidget(m_content);
}

} // namespace orvel

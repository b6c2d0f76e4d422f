/*
 * Reads tick counters, load averages and the kinds of cores from the kernel's texts. The parsers
 * work on text that is already loaded and refuse malformed input as a whole instead of returning
 * part of it. readCoreClusters() does its own file reading: it tries two ready-made core lists
 * first and compares the cores' capacities only when either list is missing or malformed.
 */
#include "Platform/SystemStats/ProcessorStats.h"

#include "Platform/SystemStats/KernelFile.h"
#include "Platform/SystemStats/TextFields.h"

#include <QDir>

#include <algorithm>
#include <map>

namespace orvel {

std::optional<std::vector<CoreTicks>> parseProcessorTicks(QByteArrayView procStat) {
    std::vector<CoreTicks> cores;
    LineReader lines(procStat);
    while (auto line = lines.next()) {
        FieldReader fields(*line);
        const auto label = fields.next();
        // The size test comes first because at(3) needs a fourth character. It also drops the
        // machine-wide "cpu" line, whose label has only three.
        if (!label || label->size() < 4 || !label->startsWith("cpu") || !isDigit(label->at(3))) {
            if (!cores.empty()) {
                break; // the core lines stand together at the top
            }
            continue;
        }
        const auto core = parseUnsigned(label->sliced(3));
        // The bound keeps the cast to int below within range.
        if (!core || *core > 1'000'000) {
            return std::nullopt;
        }
        std::array<std::uint64_t, 10> columns{};
        std::size_t count = 0;
        while (auto field = fields.next()) {
            if (count == columns.size()) {
                break; // columns of future kernels
            }
            const auto value = parseUnsigned(*field);
            if (!value) {
                return std::nullopt;
            }
            columns[count++] = *value;
        }
        if (count < 4) {
            return std::nullopt;
        }
        // user nice system idle iowait irq softirq steal guest guest_nice
        CPUTicks ticks;
        ticks.user = columns[0];
        ticks.nice = columns[1];
        // With columns 10 2 5 80 3 1 1 2, system is 5 + 1 + 1 + 2 = 9 and idle is 80 + 3 = 83. The
        // two guest columns are left out because user and nice already contain them; adding them
        // would count that time twice.
        ticks.system = columns[2] + columns[5] + columns[6] + columns[7];
        ticks.idle = columns[3] + columns[4];
        cores.push_back({static_cast<int>(*core), ticks});
    }
    if (cores.empty()) {
        return std::nullopt;
    }
    return cores;
}

std::optional<std::array<double, 3>> parseLoadAverages(QByteArrayView loadavg) {
    FieldReader fields(loadavg);
    std::array<double, 3> averages{};
    // Only the first three fields are read, so what follows them in the line has no effect.
    for (double& average : averages) {
        const auto field = fields.next();
        const auto value = field ? parseReal(*field) : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        average = *value;
    }
    return averages;
}

std::optional<std::vector<int>> parseCPUList(QByteArrayView list) {
    list = list.trimmed();
    if (list.isEmpty()) {
        return std::nullopt;
    }
    std::vector<int> cores;
    // Each turn takes the part before the next comma. An empty part between two commas is not a
    // number and makes the whole list fail.
    while (!list.isEmpty()) {
        const qsizetype comma = list.indexOf(',');
        const QByteArrayView range = comma < 0 ? list : list.first(comma);
        list = comma < 0 ? QByteArrayView() : list.sliced(comma + 1);
        const qsizetype dash = range.indexOf('-');
        const auto first = parseUnsigned(dash < 0 ? range : range.first(dash));
        // A single number is a range with equal ends: "5" runs from 5 to 5.
        const auto last = dash < 0 ? first : parseUnsigned(range.sliced(dash + 1));
        // The upper limit also bounds how many numbers one range can add.
        if (!first || !last || *last < *first || *last > 65535) {
            return std::nullopt;
        }
        for (auto core = *first; core <= *last; ++core) {
            cores.push_back(static_cast<int>(core));
        }
    }
    // Parts may overlap or stand out of order: "2-3,0-2" becomes 0, 1, 2, 3. Sorting has to come
    // first, since std::unique drops only neighbouring duplicates.
    std::sort(cores.begin(), cores.end());
    cores.erase(std::unique(cores.begin(), cores.end()), cores.end());
    return cores;
}

namespace {

std::optional<std::vector<int>> readCPUList(const QString& path) {
    QByteArray contents;
    if (!readKernelFile(QFile::encodeName(path), contents)) {
        return std::nullopt;
    }
    return parseCPUList(contents);
}

CoreClusters clustersByCapacity(const QString& cpuFolder) {
    // The map orders cores by number, while the folder listing goes by name and puts "cpu10"
    // before "cpu2". Both clusters therefore come out ascending.
    std::map<int, std::uint64_t> capacities;
    const QStringList entries =
        QDir(cpuFolder).entryList({QStringLiteral("cpu*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // The name filter guarantees the three characters cut off here. The temporary Latin-1 text
        // lives until the end of the statement, and only a number is kept from it.
        const auto core = parseUnsigned(QByteArrayView(entry.toLatin1()).sliced(3));
        if (!core) {
            continue; // cpufreq, cpuidle
        }
        QByteArray contents;
        if (!readKernelFile(
                QFile::encodeName(cpuFolder + u'/' + entry + QStringLiteral("/cpu_capacity")),
                contents)) {
            // One core without a readable capacity ends the comparison, since it might have been
            // the lowest.
            return {};
        }
        const auto capacity = parseUnsigned(contents.trimmed());
        if (!capacity) {
            return {};
        }
        capacities[static_cast<int>(*core)] = *capacity;
    }
    if (capacities.empty()) {
        return {};
    }
    const auto lowest =
        std::min_element(capacities.begin(), capacities.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->second;
    CoreClusters clusters;
    // Capacities 300, 700 and 1024 put the first core in efficiency and the other two in
    // performance.
    for (const auto& [core, capacity] : capacities) {
        (capacity == lowest ? clusters.efficiency : clusters.performance).push_back(core);
    }
    // When all capacities are equal, every core has landed in efficiency. Returning an empty
    // result keeps that from looking like a real split.
    if (clusters.isEmpty()) {
        return {};
    }
    return clusters;
}

} // namespace

CoreClusters readCoreClusters(const SystemStatsRoots& roots) {
    const auto performance = readCPUList(roots.sys + QStringLiteral("/devices/cpu_core/cpus"));
    const auto efficiency = readCPUList(roots.sys + QStringLiteral("/devices/cpu_atom/cpus"));
    if (performance && efficiency) {
        // The order follows the fields of CoreClusters, efficiency first.
        return {*efficiency, *performance};
    }
    return clustersByCapacity(roots.sys + QStringLiteral("/devices/system/cpu"));
}

} // namespace orvel

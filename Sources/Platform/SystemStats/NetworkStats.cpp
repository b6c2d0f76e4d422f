#include "Platform/SystemStats/NetworkStats.h"

#include "Platform/SystemStats/TextFields.h"

namespace orvel {

std::vector<InterfaceCounters> parseNetworkDevices(QByteArrayView procNetDev) {
    std::vector<InterfaceCounters> interfaces;
    LineReader lines(procNetDev);
    while (auto line = lines.next()) {
        // Interface names never hold a colon, so the first one ends the name.
        const qsizetype colon = line->indexOf(':');
        if (colon < 0) {
            continue;
        }
        const QByteArrayView name = line->first(colon).trimmed();
        if (name.isEmpty()) {
            continue;
        }
        // bytes packets errs drop fifo frame compressed multicast | bytes ...
        FieldReader fields(line->sliced(colon + 1));
        std::optional<std::uint64_t> columns[9];
        bool complete = true;
        for (auto& column : columns) {
            const auto field = fields.next();
            column = field ? parseUnsigned(*field) : std::nullopt;
            if (!column) {
                complete = false;
                break;
            }
        }
        if (!complete) {
            continue;
        }
        interfaces.push_back({name.toByteArray(), *columns[0], *columns[8]});
    }
    return interfaces;
}

} // namespace orvel

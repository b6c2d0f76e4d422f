/*
 * Hashes demands, paces and tokens by the one value that decides their equality, so equal ones
 * hash alike.
 */
#include "SystemMetrics/MetricDemand.h"

#include <QHashFunctions>

namespace orvel {

std::size_t qHash(MetricDemand demand, std::size_t seed) {
    return ::qHash(demand.rawValue, seed);
}

std::size_t qHash(MetricPace pace, std::size_t seed) {
    return ::qHash(static_cast<int>(pace), seed);
}

std::size_t qHash(const DemandToken& token, std::size_t seed) {
    return ::qHash(token.id, seed);
}

} // namespace orvel

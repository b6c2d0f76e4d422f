/*
 * Keeps the newest values by appending first and then trimming the front, so with capacity 0 each
 * value is removed again at once.
 */
#include "SystemMetrics/MetricHistory.h"

#include <algorithm>

namespace orvel {

MetricHistory::MetricHistory(int capacity)
    : m_capacity(std::max(capacity, 0)) {
    m_values.reserve(m_capacity);
}

void MetricHistory::append(double value) {
    m_values.append(value);
    if (m_values.size() > m_capacity) {
        m_values.remove(0, m_values.size() - m_capacity);
    }
}

void MetricHistory::removeAll() {
    m_values.clear();
}

} // namespace orvel

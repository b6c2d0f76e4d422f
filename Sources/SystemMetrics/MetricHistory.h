#pragma once

#include <QList>

namespace orvel {

// A bounded series of recent values, oldest first: appending beyond the capacity drops the
// oldest values so that the newest `capacity` remain.
class MetricHistory final {
public:
    // A negative capacity counts as 0 (a history that stays empty).
    explicit MetricHistory(int capacity);

    [[nodiscard]] int capacity() const { return m_capacity; }
    [[nodiscard]] const QList<double>& values() const { return m_values; }

    void append(double value);
    // Drops every value; the capacity stays.
    void removeAll();

    friend bool operator==(const MetricHistory&, const MetricHistory&) = default;

private:
    int m_capacity;
    QList<double> m_values;
};

} // namespace orvel

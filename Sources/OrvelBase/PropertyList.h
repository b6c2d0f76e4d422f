#pragma once

#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvel::propertylist {

enum class Kind : std::uint8_t { dictionary, array, text, integer, real, boolean, date, data };

// The kind of a value, if it is one a domain can hold (after normalization).
[[nodiscard]] std::optional<Kind> kindOf(const QVariant& value);

// The value in the domain's own types: integers as qint64, reals as double, QStringList and
// QVariantHash as QVariantList and QVariantMap, dates in UTC, recursively. Nothing for a value of
// any other kind, for an invalid date, for a dictionary or array holding one, or for a value
// nested deeper than `maximumDepth` containers.
inline constexpr int maximumDepth = 512;
[[nodiscard]] std::optional<QVariant> normalized(const QVariant& value);

// Same kind and same content, recursively; reals compare bit for bit except that all NaNs are
// alike. QVariant's own equality treats true and 1, or 1 and 1.0, as equal, which would hide a
// change of kind.
[[nodiscard]] bool identical(const QVariant& lhs, const QVariant& rhs);

} // namespace orvel::propertylist

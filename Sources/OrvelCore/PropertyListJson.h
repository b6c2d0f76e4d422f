#pragma once

#include <QJsonValue>
#include <QVariant>

#include <optional>

namespace orvel::coding {

// The property-list value of a JSON value, as a user-defaults domain stores it: objects become
// dictionaries, arrays arrays, whole numbers that fit 64 bits integers (60), other numbers reals
// (0.92). Null has no property-list form and gives nothing (as does anything holding it).
[[nodiscard]] std::optional<QVariant> propertyListFromJson(const QJsonValue& json);

// The JSON value of a property-list value, or nothing for what JSON cannot express: dates,
// data, NaN and infinities, and values of other kinds (also when nested).
[[nodiscard]] std::optional<QJsonValue> jsonFromPropertyList(const QVariant& value);

} // namespace orvel::coding

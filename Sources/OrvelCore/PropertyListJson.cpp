/*
 * Converts between JSON values and the `QVariant` trees of property lists, with one recursive
 * function for each direction. The public functions start the recursion at depth 0, and each array
 * or object adds one. Conversion is all or nothing: a single element with no counterpart makes the
 * whole result empty, so [1, null] yields nothing rather than a shortened list.
 */
#include "OrvelCore/PropertyListJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace orvel::coding {

namespace {
// Nested deeper than any stored value; guards the recursion against hostile input.
constexpr int maximumDepth = 512;

std::optional<QVariant> fromJson(const QJsonValue& json, int depth) {
    // The top value has depth 0, so a value at depth 512 is still converted and one at 513 fails
    // the whole conversion.
    if (depth > maximumDepth) {
        return std::nullopt;
    }
    switch (json.type()) {
    case QJsonValue::Bool:
        return QVariant(json.toBool());
    case QJsonValue::String:
        return QVariant(json.toString());
    case QJsonValue::Double: {
        constexpr auto low = std::numeric_limits<qint64>::min();
        constexpr auto high = std::numeric_limits<qint64>::max();
        // `toInteger` returns its argument when the number is not whole or does not fit. Asking
        // with two different fallbacks tells this apart from a real value: 60 gives 60 twice,
        // while 0.92 gives `low` and then `high`. With one fallback, a number equal to it would
        // look like a failure.
        const qint64 a = json.toInteger(low);
        if (a == json.toInteger(high)) {
            return QVariant(a);
        }
        return QVariant(json.toDouble());
    }
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = json.toArray();
        list.reserve(array.size());
        for (const QJsonValue& element : array) {
            auto item = fromJson(element, depth + 1);
            if (!item) {
                return std::nullopt;
            }
            list.append(std::move(*item));
        }
        return QVariant(list);
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = json.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            auto item = fromJson(it.value(), depth + 1);
            if (!item) {
                return std::nullopt;
            }
            map.insert(it.key(), std::move(*item));
        }
        return QVariant(map);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

std::optional<QJsonValue> toJson(const QVariant& value, int depth) {
    if (depth > maximumDepth) {
        return std::nullopt;
    }
    // Goes by the stored type, not by what the variant could convert to, so a boolean stays a
    // boolean instead of becoming 1. An invalid variant and types not listed, unsigned 64-bit
    // integers among them, end in the default case.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double: {
        const double real = value.toDouble();
        // JSON has no notation for NaN or infinity. A finite whole real such as 60.0 is accepted,
        // but comes back from `propertyListFromJson` as the integer 60.
        if (!std::isfinite(real)) {
            return std::nullopt;
        }
        return QJsonValue(real);
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList()) {
            auto item = toJson(element, depth + 1);
            if (!item) {
                return std::nullopt;
            }
            array.append(*item);
        }
        return QJsonValue(array);
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            auto item = toJson(it.value(), depth + 1);
            if (!item) {
                return std::nullopt;
            }
            object.insert(it.key(), *item);
        }
        return QJsonValue(object);
    }
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<QVariant> propertyListFromJson(const QJsonValue& json) {
    return fromJson(json, 0);
}

std::optional<QJsonValue> jsonFromPropertyList(const QVariant& value) {
    return toJson(value, 0);
}

} // namespace orvel::coding

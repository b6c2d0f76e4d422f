/*
 * Turns QVariants into a small fixed set of storable types and compares such values strictly.
 * Normalization walks containers recursively, passing the depth down, and gives up on the whole
 * value as soon as one nested element fails, so callers never receive a partly converted tree.
 * Comparison asks for the kind of both sides first and then descends by kind. It expects
 * normalized values: an int or a QStringList has no kind, so it is not identical even to itself.
 */
#include "OrvelBase/PropertyList.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>

#include <bit>
#include <cmath>
#include <limits>

namespace orvel::propertylist {

// Recognizes just the exact types that normalized() produces: a qint64 is an integer here, while
// an int, a float or a QVariantHash gives nothing until it has been normalized.
std::optional<Kind> kindOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return Kind::dictionary;
    case QMetaType::QVariantList:
        return Kind::array;
    case QMetaType::QString:
        return Kind::text;
    case QMetaType::LongLong:
        return Kind::integer;
    case QMetaType::Double:
        return Kind::real;
    case QMetaType::Bool:
        return Kind::boolean;
    case QMetaType::QDateTime:
        return Kind::date;
    case QMetaType::QByteArray:
        return Kind::data;
    default:
        return std::nullopt;
    }
}

namespace {

// Declared ahead because it and the two container helpers call each other.
std::optional<QVariant> normalizedAt(const QVariant& value, int depth);

std::optional<QVariant> normalizedList(const QVariantList& list, int depth) {
    QVariantList result;
    result.reserve(list.size());
    for (const QVariant& element : list) {
        auto item = normalizedAt(element, depth + 1);
        if (!item) {
            return std::nullopt;
        }
        result.append(std::move(*item));
    }
    return QVariant(result);
}

// Serves both QVariantMap and QVariantHash. Either way the result is a QVariantMap sorted by key,
// an order that identical() depends on.
template <typename Map> std::optional<QVariant> normalizedMap(const Map& map, int depth) {
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        auto item = normalizedAt(it.value(), depth + 1);
        if (!item) {
            return std::nullopt;
        }
        result.insert(it.key(), std::move(*item));
    }
    return QVariant(result);
}

std::optional<QVariant> normalizedAt(const QVariant& value, int depth) {
    // The outermost value has depth 0 and each container adds one, so a text inside 512 nested
    // lists has depth 512 and passes, while one inside 513 is refused. This also bounds the
    // recursion.
    if (depth > maximumDepth) {
        return std::nullopt;
    }
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return normalizedMap(value.toMap(), depth);
    case QMetaType::QVariantHash:
        return normalizedMap(value.toHash(), depth);
    case QMetaType::QVariantList:
        return normalizedList(value.toList(), depth);
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& text : value.toStringList()) {
            list.append(text);
        }
        return QVariant(list);
    }
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::QByteArray:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Compared while still unsigned: 9223372036854775807 passes, but 9223372036854775808 is
        // refused instead of turning negative in the cast.
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::nullopt; // no property-list integer holds it
        }
        return QVariant(static_cast<qint64>(unsignedValue));
    }
    case QMetaType::Float:
        // Widening is exact, so 0.1f becomes about 0.1000000015, not the double 0.1.
        return QVariant(static_cast<double>(value.toFloat()));
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            return std::nullopt;
        }
        return QVariant(date.toUTC());
    }
    default:
        return std::nullopt;
    }
}

bool realsIdentical(double lhs, double rhs) {
    if (std::isnan(lhs) || std::isnan(rhs)) {
        return std::isnan(lhs) && std::isnan(rhs);
    }
    // Comparing bits keeps 0.0 and −0.0 apart, which == would call equal.
    return std::bit_cast<std::uint64_t>(lhs) == std::bit_cast<std::uint64_t>(rhs);
}

} // namespace

std::optional<QVariant> normalized(const QVariant& value) {
    return normalizedAt(value, 0);
}

bool identical(const QVariant& lhs, const QVariant& rhs) {
    const auto kind = kindOf(lhs);
    if (!kind || kind != kindOf(rhs)) {
        return false;
    }
    switch (*kind) {
    case Kind::dictionary: {
        const QVariantMap a = lhs.toMap();
        const QVariantMap b = rhs.toMap();
        if (a.size() != b.size()) {
            return false;
        }
        // With equal sizes and sorted keys both maps can be walked in step: `other` cannot run
        // past its end, and the first differing key proves the dictionaries unequal.
        for (auto it = a.cbegin(), other = b.cbegin(); it != a.cend(); ++it, ++other) {
            if (it.key() != other.key() || !identical(it.value(), other.value())) {
                return false;
            }
        }
        return true;
    }
    case Kind::array: {
        const QVariantList a = lhs.toList();
        const QVariantList b = rhs.toList();
        if (a.size() != b.size()) {
            return false;
        }
        for (qsizetype index = 0; index < a.size(); ++index) {
            if (!identical(a.at(index), b.at(index))) {
                return false;
            }
        }
        return true;
    }
    case Kind::text:
        return lhs.toString() == rhs.toString();
    case Kind::integer:
        return lhs.toLongLong() == rhs.toLongLong();
    case Kind::real:
        return realsIdentical(lhs.toDouble(), rhs.toDouble());
    case Kind::boolean:
        return lhs.toBool() == rhs.toBool();
    case Kind::date:
        // QDateTime compares instants, so 12:00 UTC equals 14:00 at UTC+2.
        return lhs.toDateTime() == rhs.toDateTime();
    case Kind::data:
        return lhs.toByteArray() == rhs.toByteArray();
    }
    return false;
}

} // namespace orvel::propertylist

/*
 * Writes a dictionary of settings as a single tagged CBOR map and reads it back, keeping as much
 * as possible from imperfect input. Encoding normalizes each top-level value and then converts it
 * recursively. Decoding steps through the top-level map with a stream reader, one key and value at
 * a time, so that entries read before any damage survive. Each value is converted whole or left
 * out, and whatever goes wrong is added to a list of problems beside the values.
 */
#include "OrvelBase/PropertyListFile.h"

#include "OrvelBase/PropertyList.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QDateTime>

namespace orvel::propertylist {

namespace {

// Handles just the types that normalized() returns, so callers must normalize first; an int
// reaching this switch would become an undefined CBOR value.
QCborValue toCbor(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QCborMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            map.insert(it.key(), toCbor(it.value()));
        }
        return map;
    }
    case QMetaType::QVariantList: {
        QCborArray array;
        for (const QVariant& element : value.toList()) {
            array.append(toCbor(element));
        }
        return array;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QCborValue(value.toLongLong());
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::QDateTime:
        return QCborValue(value.toDateTime());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    default:
        return QCborValue(); // values are normalized before they reach the domain
    }
}

// The property-list value of a CBOR item, or nothing for kinds a domain cannot hold.
std::optional<QVariant> fromCbor(const QCborValue& value, int depth) {
    // Stored bytes can nest to any depth, so the limit that normalized() applies is enforced here
    // too, which bounds the recursion.
    if (depth > maximumDepth) {
        return std::nullopt;
    }
    if (value.isMap()) {
        QVariantMap map;
        const QCborMap source = value.toMap();
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            // CBOR allows keys of any type, but a QVariantMap needs text. One such key in a nested
            // map makes the whole conversion fail, so decodeDomain() leaves out the entire
            // top-level entry.
            if (!it.key().isString()) {
                return std::nullopt;
            }
            auto item = fromCbor(it.value(), depth + 1);
            if (!item) {
                return std::nullopt;
            }
            map.insert(it.key().toString(), std::move(*item));
        }
        return QVariant(map);
    }
    if (value.isArray()) {
        QVariantList list;
        const QCborArray source = value.toArray();
        list.reserve(source.size());
        for (const QCborValue& element : source) {
            auto item = fromCbor(element, depth + 1);
            if (!item) {
                return std::nullopt;
            }
            list.append(std::move(*item));
        }
        return QVariant(list);
    }
    if (value.isString()) {
        return QVariant(value.toString());
    }
    if (value.isInteger()) {
        return QVariant(value.toInteger());
    }
    if (value.isDouble()) {
        return QVariant(value.toDouble());
    }
    if (value.isBool()) {
        return QVariant(value.toBool());
    }
    if (value.isDateTime()) {
        const QDateTime date = value.toDateTime();
        // Converted to UTC as in normalized(), so decoded dates have the same form as encoded
        // ones.
        return date.isValid() ? std::optional<QVariant>(QVariant(date.toUTC())) : std::nullopt;
    }
    if (value.isByteArray()) {
        return QVariant(value.toByteArray());
    }
    // CBOR null, undefined and tagged items of other types end up here.
    return std::nullopt;
}

} // namespace

QByteArray encodeDomain(const QVariantMap& values) {
    QCborMap map;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // An entry that cannot be normalized is skipped, and the others are still written.
        if (auto value = normalized(it.value())) {
            map.insert(it.key(), toCbor(*value));
        }
    }
    return QCborValue(QCborKnownTags::Signature, map).toCbor();
}

DecodedDomain decodeDomain(QByteArrayView data) {
    DecodedDomain result;
    QCborStreamReader reader(data.data(), data.size());
    // The tag is optional: when present it is stepped over to reach the map, and an untagged map
    // is read just the same.
    if (reader.isTag() && reader.toTag() == QCborKnownTags::Signature) {
        reader.next();
    }
    if (!reader.isMap()) {
        // A reader error means the bytes are not valid CBOR; without one the item is well formed
        // but of another type, such as an array.
        result.problems.append(
            reader.lastError() != QCborError::NoError
                ? QStringLiteral("not a CBOR document: %1").arg(reader.lastError().toString())
                : QStringLiteral("the document holds no dictionary"));
        return result;
    }
    if (!reader.enterContainer()) {
        result.problems.append(QStringLiteral("damaged at the start of the dictionary"));
        return result;
    }
    while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
        const QCborValue key = QCborValue::fromCbor(reader);
        if (reader.lastError() != QCborError::NoError) {
            break;
        }
        // The value is read before the key is checked, so that skipping an entry leaves the reader
        // at the next key. After an error the item may be incomplete, hence the break before
        // anything is stored.
        const QCborValue value = QCborValue::fromCbor(reader);
        if (reader.lastError() != QCborError::NoError) {
            break;
        }
        if (!key.isString()) {
            result.problems.append(QStringLiteral("left out an entry whose key is no text"));
            continue;
        }
        auto converted = fromCbor(value, 1);
        if (!converted) {
            result.problems.append(QStringLiteral("left out \"%1\": a kind the domain cannot hold")
                                       .arg(key.toString()));
            continue;
        }
        // If a key occurs twice, the later value replaces the earlier one.
        result.values.insert(key.toString(), std::move(*converted));
    }
    if (reader.lastError() != QCborError::NoError) {
        // The number counts the entries kept: after three good ones and one left out, it says 3.
        result.problems.append(QStringLiteral("damaged after %1 entries: %2")
                                   .arg(result.values.size())
                                   .arg(reader.lastError().toString()));
        return result;
    }
    reader.leaveContainer();
    if (reader.lastError() != QCborError::NoError) {
        result.problems.append(
            QStringLiteral("damaged at the end: %1").arg(reader.lastError().toString()));
    } else if (reader.currentOffset() != data.size()) {
        // Trailing bytes are reported, but the values already read stay in the result.
        result.problems.append(QStringLiteral("unexpected data after the dictionary"));
    }
    return result;
}

} // namespace orvel::propertylist

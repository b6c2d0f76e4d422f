#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QVariantMap>

namespace orvel::propertylist {

// The stored form of a domain: one CBOR document (RFC 8949) holding the self-describing tag and
// a map from key text to value. CBOR carries every property-list kind exactly: 64-bit integers,
// reals including NaN and infinities, dates (ISO 8601 text, tag 0), data, and any text.
[[nodiscard]] QByteArray encodeDomain(const QVariantMap& values);

struct DecodedDomain {
    // Every entry that could be read.
    QVariantMap values;
    // Empty when the document was read whole; otherwise what went wrong (entries of unknown
    // kinds are left out, and a damaged document yields the entries before the damage).
    QStringList problems;
};

[[nodiscard]] DecodedDomain decodeDomain(QByteArrayView data);

} // namespace orvel::propertylist

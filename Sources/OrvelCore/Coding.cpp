/*
 * Turns JSON text into typed values and back, and words the errors that arise on the way. Bytes
 * enter through parseDocument, the Codable specializations read one QJsonValue each, and
 * writeDocument produces bytes again. A decode function gets a CodingPath for its place in the
 * document and returns either the value or a DecodingError carrying that place. Encoding differs:
 * a function that cannot encode its value still returns one and reports through Encoder::fail, so
 * the encoder's error has to be looked at before the result is used. A choice between cases
 * travels as an object keyed by the case name, built by caseObject and picked apart by selectCase.
 */
#include "OrvelCore/Coding.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>
#include <limits>
#include <vector>

namespace orvel::coding {

using namespace Qt::StringLiterals;

// A path is a chain of nodes linked from the innermost one to its parents, so every ancestor must
// still be alive when this runs. The node without a parent is the root and adds no component,
// which makes the root's path empty.
QStringList CodingPath::components() const {
    std::vector<const CodingPath*> chain;
    for (const CodingPath* node = this; node != nullptr && node->m_parent != nullptr;
         node = node->m_parent) {
        chain.push_back(node);
    }
    QStringList result;
    result.reserve(static_cast<qsizetype>(chain.size()));
    // The chain was gathered from the inside out; reading it backwards gives the outermost
    // component first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const CodingPath& node = **it;
        if (node.m_text != nullptr) {
            result.append(*node.m_text);
        } else if (node.m_index >= 0) {
            result.append(u'[' + QString::number(node.m_index) + u']');
        } else {
            result.append(node.m_key.toString());
        }
    }
    return result;
}

namespace {
QString joinPath(const QStringList& components) {
    QString text;
    // Indexes attach directly and keys take a dot: "items", "[2]", "name" become "items[2].name".
    for (const QString& component : components) {
        if (!text.isEmpty() && !component.startsWith(u'[')) {
            text.append(u'.');
        }
        text.append(component);
    }
    return text;
}
} // namespace

QString DecodingError::pathText() const {
    return joinPath(codingPath);
}

QString DecodingError::description() const {
    // An error at the root has an empty path and shows its message alone, without a leading colon.
    const QString path = pathText();
    return path.isEmpty() ? message : path + u": "_s + message;
}

QString EncodingError::description() const {
    const QString path = joinPath(codingPath);
    return path.isEmpty() ? message : path + u": "_s + message;
}

// The path is flattened to strings here, so the error may outlive the CodingPath nodes, which can
// be temporaries of the call that failed.
DecodingError makeError(DecodingError::Kind kind, const CodingPath& path, QString message) {
    return DecodingError{kind, path.components(), std::move(message)};
}

QLatin1StringView describeJsonType(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return "null"_L1;
    case QJsonValue::Bool:
        return "a boolean"_L1;
    case QJsonValue::Double:
        return "a number"_L1;
    case QJsonValue::String:
        return "a string"_L1;
    case QJsonValue::Array:
        return "an array"_L1;
    case QJsonValue::Object:
        return "an object"_L1;
    // Undefined is what QJsonObject::value gives for an absent key, hence the wording "nothing" as
    // opposed to "null".
    case QJsonValue::Undefined:
        break;
    }
    return "nothing"_L1;
}

// For a string where a Bool was due, the message reads: Expected to decode Bool but found a string
// instead.
DecodingError typeMismatch(const CodingPath& path, QLatin1StringView expected,
                           const QJsonValue& found) {
    return makeError(DecodingError::Kind::typeMismatch, path,
                     u"Expected to decode "_s + expected + u" but found "_s +
                         describeJsonType(found) + u" instead."_s);
}

DecodingError dataCorrupted(const CodingPath& path, QString message) {
    return makeError(DecodingError::Kind::dataCorrupted, path, std::move(message));
}

void Encoder::fail(QString message) {
    // The first failure wins and later ones are dropped. Its path is taken from the current node
    // at once, as the encoder's position moves on.
    if (!m_error) {
        m_error = EncodingError{m_current->components(), std::move(message)};
    }
}

ObjectReader::ObjectReader(const QJsonValue& json, const CodingPath& path)
    : m_path(path) {
    // A constructor has no result to carry an error, so a value of the wrong type is noted in
    // m_error.
    if (json.isObject()) {
        m_object = json.toObject();
    } else {
        m_error = detail::notAnObject(path, json);
    }
}

// The path is that of the object that lacks the key; the key itself appears in the message only.
DecodingError ObjectReader::missingKey(QLatin1StringView key) const {
    return makeError(DecodingError::Kind::keyNotFound, m_path,
                     u"No value associated with key \""_s + key + u"\"."_s);
}

DecodingError ObjectReader::nullValue(const CodingPath& path) {
    return makeError(DecodingError::Kind::valueNotFound, path,
                     u"Expected a value but found null instead."_s);
}

QJsonObject caseObject(QLatin1StringView caseName, QJsonObject payload) {
    QJsonObject object;
    object.insert(caseName, payload);
    return object;
}

// Succeeds when exactly one of caseNames is a key of the object, and returns its position in
// caseNames, so the order of that list matters. With the names a and b, {"b":{}} gives 1, while {}
// and {"a":{},"b":{}} fail. Keys outside the list are ignored.
Decoded<SelectedCase> selectCase(const QJsonValue& json, const CodingPath& path,
                                 std::span<const QLatin1StringView> caseNames) {
    if (!json.isObject()) {
        return std::unexpected(detail::notAnObject(path, json));
    }
    const QJsonObject object = json.toObject();
    std::optional<std::size_t> found;
    for (std::size_t index = 0; index < caseNames.size(); ++index) {
        if (!object.contains(caseNames[index])) {
            continue;
        }
        // The loop runs on after a match in order to catch a second one.
        if (found) {
            return std::unexpected(
                makeError(DecodingError::Kind::typeMismatch, path, invalidCaseCountMessage));
        }
        found = index;
    }
    if (!found) {
        return std::unexpected(
            makeError(DecodingError::Kind::typeMismatch, path, invalidCaseCountMessage));
    }
    const QLatin1StringView name = caseNames[*found];
    QJsonValue payload = object.value(name);
    // A case without fields still needs an object as its payload, if an empty one; null is
    // refused. The error's path includes the case name.
    if (!payload.isObject()) {
        return std::unexpected(detail::notAnObject(path.appending(name), payload));
    }
    return SelectedCase{*found, std::move(payload)};
}

Decoded<QJsonValue> parseDocument(QByteArrayView data, qsizetype maximumSize) {
    // The size is checked before any parsing; a document of exactly maximumSize bytes is accepted.
    if (data.size() > maximumSize) {
        return std::unexpected(
            makeError(DecodingError::Kind::dataCorrupted, CodingPath(),
                      u"The document is larger than %1 bytes."_s.arg(maximumSize)));
    }
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(data.data(), data.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError || document.isNull()) {
        return std::unexpected(
            makeError(DecodingError::Kind::dataCorrupted, CodingPath(),
                      u"The given data was not valid JSON (%1 at offset %2)."_s.arg(
                          parseError.errorString(), QString::number(parseError.offset))));
    }
    if (document.isObject()) {
        return QJsonValue(document.object());
    }
    return QJsonValue(document.array());
}

QByteArray writeDocument(const QJsonValue& value, DocumentStyle style) {
    const auto format =
        style == DocumentStyle::pretty ? QJsonDocument::Indented : QJsonDocument::Compact;
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(format);
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(format);
    }
    // A bare scalar: write it as the only element and strip the brackets.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Compact output has no spaces or final newline, so the brackets are the first and last bytes:
    // true becomes [true], 6 bytes, of which the 4 from position 1 are kept. The requested style
    // has no effect on a scalar.
    return wrapped.mid(1, wrapped.size() - 2);
}

namespace detail {
DecodingError notAnArray(const CodingPath& path, const QJsonValue& found) {
    return typeMismatch(path, "an array"_L1, found);
}
DecodingError notAnObject(const CodingPath& path, const QJsonValue& found) {
    return typeMismatch(path, "a keyed object"_L1, found);
}
} // namespace detail

namespace {

// The whole number a JSON number stands for, if it has no fraction and fits 64 bits.
std::optional<std::int64_t> wholeNumber(const QJsonValue& json) {
    constexpr auto low = std::numeric_limits<qint64>::min();
    constexpr auto high = std::numeric_limits<qint64>::max();
    // toInteger gives its fallback for fractions and out-of-range values; a value that is
    // neither fallback, or both, is the number itself.
    const qint64 a = json.toInteger(low);
    const qint64 b = json.toInteger(high);
    // For 7 both calls give 7. For 2.5 they give the two different fallbacks, so there is no
    // result. The lowest 64-bit number equals one fallback, yet both calls return it and it is
    // accepted.
    if (a == b) {
        return a;
    }
    return std::nullopt;
}

// Used for error messages only: the number passes through a double, so a very large integer may
// appear rounded.
QString numberText(const QJsonValue& json) {
    return QString::number(json.toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace

} // namespace orvel::coding

namespace orvel {

using namespace Qt::StringLiterals;
using coding::CodingPath;
using coding::Decoded;

Decoded<bool> Codable<bool>::decode(const QJsonValue& json, const CodingPath& path) {
    // Nothing is converted: 0, 1 and "true" are all mismatches.
    if (!json.isBool()) {
        return std::unexpected(coding::typeMismatch(path, "Bool"_L1, json));
    }
    return json.toBool();
}

Decoded<std::int64_t> Codable<std::int64_t>::decode(const QJsonValue& json,
                                                    const CodingPath& path) {
    // A value that is no number is a type mismatch, while a number with a fraction or out of range
    // is corrupted data: "7" fails the first way, 2.5 the second. 3.0 is read as 3.
    if (!json.isDouble()) {
        return std::unexpected(coding::typeMismatch(path, "Int64"_L1, json));
    }
    if (auto value = coding::wholeNumber(json)) {
        return *value;
    }
    return std::unexpected(coding::dataCorrupted(
        path, u"Parsed JSON number <%1> does not fit in Int64."_s.arg(coding::numberText(json))));
}

Decoded<std::uint32_t> Codable<std::uint32_t>::decode(const QJsonValue& json,
                                                      const CodingPath& path) {
    if (!json.isDouble()) {
        return std::unexpected(coding::typeMismatch(path, "UInt32"_L1, json));
    }
    const auto value = coding::wholeNumber(json);
    // The range is tested in signed 64 bits before the cast, which would otherwise wrap:
    // 4294967295 passes, 4294967296 and -1 do not.
    if (value && *value >= 0 && *value <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(*value);
    }
    return std::unexpected(coding::dataCorrupted(
        path, u"Parsed JSON number <%1> does not fit in UInt32."_s.arg(coding::numberText(json))));
}

QJsonValue Codable<double>::encode(double value, coding::Encoder& encoder) {
    // JSON has no notation for NaN or infinity. The 0 returned here merely completes the call; the
    // failure is known only from the encoder.
    if (!std::isfinite(value)) {
        encoder.fail(u"Unable to encode the non-finite number %1 in JSON."_s.arg(value));
        return QJsonValue(0);
    }
    // QJsonValue keeps a whole double as an integer where it fits exactly, so it is written
    // without fraction; other values are written in their shortest round-trip form.
    return QJsonValue(value);
}

Decoded<double> Codable<double>::decode(const QJsonValue& json, const CodingPath& path) {
    if (!json.isDouble()) {
        return std::unexpected(coding::typeMismatch(path, "Double"_L1, json));
    }
    const double value = json.toDouble();
    // A QJsonValue built in memory can hold NaN or infinity, so being a number is not enough.
    if (!std::isfinite(value)) {
        return std::unexpected(
            coding::dataCorrupted(path, u"Parsed JSON number is not a finite number."_s));
    }
    return value;
}

Decoded<QString> Codable<QString>::decode(const QJsonValue& json, const CodingPath& path) {
    if (!json.isString()) {
        return std::unexpected(coding::typeMismatch(path, "String"_L1, json));
    }
    return json.toString();
}

Decoded<Date> Codable<Date>::decode(const QJsonValue& json, const CodingPath& path) {
    // A date is stored as a plain number of seconds, so a wrong type is reported as a failed
    // Double, and non-finite numbers are refused there too.
    auto seconds = Codable<double>::decode(json, path);
    if (!seconds) {
        return std::unexpected(std::move(seconds.error()));
    }
    return Date(*seconds);
}

QJsonValue Codable<QUuid>::encode(const QUuid& value, coding::Encoder&) {
    // QUuid writes lower-case digits; the stored form is upper case. Decoding takes either.
    return value.toString(QUuid::WithoutBraces).toUpper();
}

Decoded<QUuid> Codable<QUuid>::decode(const QJsonValue& json, const CodingPath& path) {
    if (!json.isString()) {
        return std::unexpected(coding::typeMismatch(path, "UUID"_L1, json));
    }
    const QString text = json.toString();
    const auto corrupted = [&path] {
        return std::unexpected(
            coding::dataCorrupted(path, u"Attempted to decode UUID from invalid UUID string."_s));
    };
    // The layout is checked by hand because QUuid::fromString also takes text in braces and
    // answers malformed text with a null UUID instead of an error.
    if (text.size() != 36) {
        return corrupted();
    }
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t c = text.at(index).unicode();
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23: 32 digits and 4
        // hyphens make the 36 characters.
        const bool hyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex) {
            return corrupted();
        }
    }
    return QUuid::fromString(text);
}

} // namespace orvel

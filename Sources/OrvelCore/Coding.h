#pragma once

// The one JSON coding of every stored and exchanged value.
//
// A type takes part by specialising Codable<T>:
//   static QJsonValue encode(const T& value, coding::Encoder& encoder);
//   static coding::Decoded<T> decode(const QJsonValue& json, const coding::CodingPath& path);
// Records use ObjectWriter and ObjectReader; enumerations with payloads use caseObject() and
// selectCase(). The forms are strict: every non-optional key is required, keys a type does not
// know are ignored, optionals without a value are left out, and the first failure stops the
// decode with its coding path.

#include "OrvelBase/Date.h"
#include "OrvelCore/Enumeration.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace orvel::coding {

// Where in a coded value something happened: a chain of object keys and array indices. Nodes
// live on the stack of the running encode or decode, so a path costs nothing until an error
// turns it into text.
class CodingPath {
public:
    CodingPath() = default;

    [[nodiscard]] CodingPath appending(QLatin1StringView key) const {
        return CodingPath(this, key, nullptr, -1);
    }
    // `key` must outlive the returned node.
    [[nodiscard]] CodingPath appending(const QString& key) const {
        return CodingPath(this, {}, &key, -1);
    }
    [[nodiscard]] CodingPath appending(qsizetype index) const {
        return CodingPath(this, {}, nullptr, index);
    }

    // Keys as they are, indices as "[n]", from the outermost inwards.
    [[nodiscard]] QStringList components() const;

private:
    CodingPath(const CodingPath* parent, QLatin1StringView key, const QString* text,
               qsizetype index)
        : m_parent(parent)
        , m_key(key)
        , m_text(text)
        , m_index(index) {}

    const CodingPath* m_parent = nullptr;
    QLatin1StringView m_key;
    const QString* m_text = nullptr;
    qsizetype m_index = -1;
};

struct DecodingError {
    enum class Kind : std::uint8_t {
        typeMismatch,  // a value of another JSON type, or not exactly one case key
        valueNotFound, // null where a value is required
        keyNotFound,   // a required key is absent
        dataCorrupted, // not JSON, a number out of range, a text that names no case, ...
    };

    Kind kind = Kind::dataCorrupted;
    QStringList codingPath;
    QString message;

    // "a.b[2].c" (empty at the top level).
    [[nodiscard]] QString pathText() const;
    // The path and the message, for logs.
    [[nodiscard]] QString description() const;

    friend bool operator==(const DecodingError&, const DecodingError&) = default;
};

struct EncodingError {
    QStringList codingPath;
    QString message;

    [[nodiscard]] QString description() const;
};

template <typename T> using Decoded = std::expected<T, DecodingError>;
template <typename T> using Encoded = std::expected<T, EncodingError>;

DecodingError makeError(DecodingError::Kind kind, const CodingPath& path, QString message);
DecodingError typeMismatch(const CodingPath& path, QLatin1StringView expected,
                           const QJsonValue& found);
DecodingError dataCorrupted(const CodingPath& path, QString message);

// "a string", "a number", ... as found in a document.
QLatin1StringView describeJsonType(const QJsonValue& value);

} // namespace orvel::coding

namespace orvel {

template <typename T> struct Codable;

// Enumerations with text raw values are coded as their raw text, matched exactly.
template <typename E>
concept TextRawEnumeration = std::is_enum_v<E> && requires(E value) {
    { EnumCases<E>::raw(value) } -> std::same_as<std::string_view>;
};

} // namespace orvel

namespace orvel::coding {

// One encoding pass. Values that JSON cannot carry (non-finite reals) record the first error;
// the caller discards the output when `failed()`.
class Encoder {
public:
    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    template <typename T> QJsonValue encode(const T& value) {
        return Codable<T>::encode(value, *this);
    }

    template <typename T> QJsonValue encodeAt(const CodingPath& path, const T& value) {
        const CodingPath* outer = m_current;
        m_current = &path;
        QJsonValue result = Codable<T>::encode(value, *this);
        m_current = outer;
        return result;
    }

    [[nodiscard]] const CodingPath& path() const { return *m_current; }
    void fail(QString message);
    [[nodiscard]] bool failed() const { return m_error.has_value(); }
    [[nodiscard]] const std::optional<EncodingError>& error() const { return m_error; }

private:
    CodingPath m_root;
    const CodingPath* m_current = &m_root;
    std::optional<EncodingError> m_error;
};

// Builds the object of a record, one key per field.
class ObjectWriter {
public:
    explicit ObjectWriter(Encoder& encoder)
        : m_encoder(encoder) {}

    template <typename T> void put(QLatin1StringView key, const T& value) {
        const CodingPath path = m_encoder.path().appending(key);
        m_object.insert(key, m_encoder.encodeAt(path, value));
    }
    // An optional without a value leaves its key out (never null).
    template <typename T> void put(QLatin1StringView key, const std::optional<T>& value) {
        if (value) {
            put(key, *value);
        }
    }

    [[nodiscard]] QJsonObject take() { return std::move(m_object); }

private:
    Encoder& m_encoder;
    QJsonObject m_object;
};

// Reads the fields of a record from an object. The first failure sticks: later reads do
// nothing and `finish` returns that failure.
class ObjectReader {
public:
    ObjectReader(const QJsonValue& json, const CodingPath& path);
    ObjectReader(const ObjectReader&) = delete;
    ObjectReader& operator=(const ObjectReader&) = delete;

    // A required key: absent fails with keyNotFound, null with valueNotFound.
    template <typename T> void required(QLatin1StringView key, T& target) {
        if (m_error) {
            return;
        }
        const QJsonValue value = m_object.value(key);
        const CodingPath path = m_path.appending(key);
        if (value.isUndefined()) {
            m_error = missingKey(key);
            return;
        }
        if (value.isNull()) {
            m_error = nullValue(path);
            return;
        }
        store(Codable<T>::decode(value, path), target);
    }

    // An optional key: absent or null gives no value.
    template <typename T> void optional(QLatin1StringView key, std::optional<T>& target) {
        if (m_error) {
            return;
        }
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            target.reset();
            return;
        }
        const CodingPath path = m_path.appending(key);
        T decoded{};
        store(Codable<T>::decode(value, path), decoded);
        if (!m_error) {
            target = std::move(decoded);
        }
    }

    [[nodiscard]] bool failed() const { return m_error.has_value(); }
    [[nodiscard]] const QJsonObject& object() const { return m_object; }

    template <typename T> Decoded<T> finish(T value) {
        if (m_error) {
            return std::unexpected(std::move(*m_error));
        }
        return value;
    }

private:
    template <typename T> void store(Decoded<T>&& decoded, T& target) {
        if (decoded) {
            target = std::move(*decoded);
        } else {
            m_error = std::move(decoded.error());
        }
    }
    DecodingError missingKey(QLatin1StringView key) const;
    static DecodingError nullValue(const CodingPath& path);

    QJsonObject m_object;
    CodingPath m_path;
    std::optional<DecodingError> m_error;
};

// Enumerations with payloads: one object with exactly one key, the case name, holding an object
// with the payload ("_0" for an unlabelled value, the labels otherwise, empty without payload).
QJsonObject caseObject(QLatin1StringView caseName, QJsonObject payload = {});

inline constexpr QLatin1StringView unlabelledKey{"_0"};
inline constexpr QLatin1StringView invalidCaseCountMessage{
    "Invalid number of keys found, expected one."};

struct SelectedCase {
    std::size_t index = 0; // into the list of case names
    QJsonValue payload;    // always an object
};

// Keys that name no case are ignored; exactly one must remain, or the read fails as a type
// mismatch described by invalidCaseCountMessage. Its value must be an object.
Decoded<SelectedCase> selectCase(const QJsonValue& json, const CodingPath& path,
                                 std::span<const QLatin1StringView> caseNames);

// The largest document any reader accepts. Every stored document of the application is far
// smaller; the limit keeps a hostile or corrupted file from taking the memory with it.
inline constexpr qsizetype maximumDocumentSize = 8 * 1024 * 1024;

enum class DocumentStyle : std::uint8_t {
    compact,
    // Indented, one member per line; members are always sorted by key.
    pretty,
};

// Parses a JSON document whose top level is an object or an array.
Decoded<QJsonValue> parseDocument(QByteArrayView data, qsizetype maximumSize = maximumDocumentSize);
// Writes a value that codes as an object or an array.
QByteArray writeDocument(const QJsonValue& value, DocumentStyle style = DocumentStyle::compact);

} // namespace orvel::coding

namespace orvel {

// ---- entry points ----------------------------------------------------------------------------

template <typename T> coding::Encoded<QJsonValue> encodeJson(const T& value) {
    coding::Encoder encoder;
    QJsonValue result = encoder.encode(value);
    if (encoder.failed()) {
        return std::unexpected(*encoder.error());
    }
    return result;
}

template <typename T> coding::Decoded<T> decodeJson(const QJsonValue& json) {
    return Codable<T>::decode(json, coding::CodingPath());
}

template <typename T>
coding::Encoded<QByteArray>
encodeJsonDocument(const T& value, coding::DocumentStyle style = coding::DocumentStyle::compact) {
    auto json = encodeJson(value);
    if (!json) {
        return std::unexpected(std::move(json.error()));
    }
    return coding::writeDocument(*json, style);
}

template <typename T>
coding::Decoded<T> decodeJsonDocument(QByteArrayView data,
                                      qsizetype maximumSize = coding::maximumDocumentSize) {
    auto json = coding::parseDocument(data, maximumSize);
    if (!json) {
        return std::unexpected(std::move(json.error()));
    }
    return decodeJson<T>(*json);
}

// ---- primitive forms -------------------------------------------------------------------------

template <> struct Codable<bool> {
    static QJsonValue encode(bool value, coding::Encoder&) { return value; }
    static coding::Decoded<bool> decode(const QJsonValue& json, const coding::CodingPath& path);
};

// Whole numbers: a number without fraction that fits; 60.0 is accepted as 60, 60.5 is not.
template <> struct Codable<std::int64_t> {
    static QJsonValue encode(std::int64_t value, coding::Encoder&) {
        return QJsonValue(qint64(value));
    }
    static coding::Decoded<std::int64_t> decode(const QJsonValue& json,
                                                const coding::CodingPath& path);
};

// qint64 is `long long`, std::int64_t `long` on this platform: both are coded alike.
template <typename T>
requires(std::is_same_v<T, qint64> && !std::is_same_v<qint64, std::int64_t>) struct Codable<T> {
    static QJsonValue encode(qint64 value, coding::Encoder& encoder) {
        return Codable<std::int64_t>::encode(static_cast<std::int64_t>(value), encoder);
    }
    static coding::Decoded<qint64> decode(const QJsonValue& json, const coding::CodingPath& path) {
        auto value = Codable<std::int64_t>::decode(json, path);
        if (!value) {
            return std::unexpected(std::move(value.error()));
        }
        return static_cast<qint64>(*value);
    }
};

template <> struct Codable<std::uint32_t> {
    static QJsonValue encode(std::uint32_t value, coding::Encoder&) {
        return QJsonValue(qint64(value));
    }
    static coding::Decoded<std::uint32_t> decode(const QJsonValue& json,
                                                 const coding::CodingPath& path);
};

// Reals: a whole value is written without fraction (60), others in the shortest form that reads
// back to the same double (0.92). NaN and infinities cannot be written or read.
template <> struct Codable<double> {
    static QJsonValue encode(double value, coding::Encoder& encoder);
    static coding::Decoded<double> decode(const QJsonValue& json, const coding::CodingPath& path);
};

template <> struct Codable<QString> {
    static QJsonValue encode(const QString& value, coding::Encoder&) { return value; }
    static coding::Decoded<QString> decode(const QJsonValue& json, const coding::CodingPath& path);
};

// Seconds since 2001-01-01 00:00:00 UTC, as a real.
template <> struct Codable<Date> {
    static QJsonValue encode(Date value, coding::Encoder& encoder) {
        return Codable<double>::encode(value.secondsSinceReference, encoder);
    }
    static coding::Decoded<Date> decode(const QJsonValue& json, const coding::CodingPath& path);
};

// The 36-character hyphenated form, written in upper case; either case is read.
template <> struct Codable<QUuid> {
    static QJsonValue encode(const QUuid& value, coding::Encoder&);
    static coding::Decoded<QUuid> decode(const QJsonValue& json, const coding::CodingPath& path);
};

template <TextRawEnumeration E> struct Codable<E> {
    static QJsonValue encode(E value, coding::Encoder&) { return rawText(value); }
    static coding::Decoded<E> decode(const QJsonValue& json, const coding::CodingPath& path) {
        if (!json.isString()) {
            return std::unexpected(coding::typeMismatch(path, QLatin1StringView("String"), json));
        }
        const QString text = json.toString();
        if (auto value = fromRaw<E>(text)) {
            return *value;
        }
        return std::unexpected(coding::dataCorrupted(
            path,
            QStringLiteral("Cannot initialize from invalid raw value \"%1\".").arg(text.left(64))));
    }
};

// ---- collections -----------------------------------------------------------------------------

namespace coding::detail {
DecodingError notAnArray(const CodingPath& path, const QJsonValue& found);
DecodingError notAnObject(const CodingPath& path, const QJsonValue& found);

template <typename Element, typename Insert>
Decoded<bool> decodeElements(const QJsonValue& json, const CodingPath& path, Insert insert) {
    if (!json.isArray()) {
        return std::unexpected(notAnArray(path, json));
    }
    const QJsonArray array = json.toArray();
    for (qsizetype index = 0; index < array.size(); ++index) {
        const CodingPath elementPath = path.appending(index);
        const QJsonValue element = array.at(index);
        if (element.isNull()) {
            return std::unexpected(
                makeError(DecodingError::Kind::valueNotFound, elementPath,
                          QStringLiteral("Expected a value but found null instead.")));
        }
        auto decoded = Codable<Element>::decode(element, elementPath);
        if (!decoded) {
            return std::unexpected(std::move(decoded.error()));
        }
        insert(std::move(*decoded));
    }
    return true;
}

template <typename Range> QJsonValue encodeElements(const Range& range, Encoder& encoder) {
    QJsonArray array;
    qsizetype index = 0;
    for (const auto& element : range) {
        const CodingPath path = encoder.path().appending(index++);
        array.append(encoder.encodeAt(path, element));
    }
    return array;
}
} // namespace coding::detail

// A list keeps its order.
template <typename T> struct Codable<QList<T>> {
    static QJsonValue encode(const QList<T>& value, coding::Encoder& encoder) {
        return coding::detail::encodeElements(value, encoder);
    }
    static coding::Decoded<QList<T>> decode(const QJsonValue& json,
                                            const coding::CodingPath& path) {
        QList<T> result;
        auto done = coding::detail::decodeElements<T>(
            json, path, [&result](T&& element) { result.append(std::move(element)); });
        if (!done) {
            return std::unexpected(std::move(done.error()));
        }
        return result;
    }
};

// Sets are arrays in no defined order; repeated elements collapse.
template <typename T> struct Codable<std::set<T>> {
    static QJsonValue encode(const std::set<T>& value, coding::Encoder& encoder) {
        return coding::detail::encodeElements(value, encoder);
    }
    static coding::Decoded<std::set<T>> decode(const QJsonValue& json,
                                               const coding::CodingPath& path) {
        std::set<T> result;
        auto done = coding::detail::decodeElements<T>(
            json, path, [&result](T&& element) { result.insert(std::move(element)); });
        if (!done) {
            return std::unexpected(std::move(done.error()));
        }
        return result;
    }
};

template <typename T> struct Codable<QSet<T>> {
    // Sorted, so that the same set always gives the same document.
    static QJsonValue encode(const QSet<T>& value, coding::Encoder& encoder) {
        QList<T> sorted(value.cbegin(), value.cend());
        std::sort(sorted.begin(), sorted.end());
        return coding::detail::encodeElements(sorted, encoder);
    }
    static coding::Decoded<QSet<T>> decode(const QJsonValue& json, const coding::CodingPath& path) {
        QSet<T> result;
        auto done = coding::detail::decodeElements<T>(
            json, path, [&result](T&& element) { result.insert(std::move(element)); });
        if (!done) {
            return std::unexpected(std::move(done.error()));
        }
        return result;
    }
};

// A map from text is an object whose keys are the map's keys.
template <typename T> struct Codable<QMap<QString, T>> {
    static QJsonValue encode(const QMap<QString, T>& value, coding::Encoder& encoder) {
        QJsonObject object;
        for (auto it = value.cbegin(); it != value.cend(); ++it) {
            const coding::CodingPath path = encoder.path().appending(it.key());
            object.insert(it.key(), encoder.encodeAt(path, it.value()));
        }
        return object;
    }
    static coding::Decoded<QMap<QString, T>> decode(const QJsonValue& json,
                                                    const coding::CodingPath& path) {
        if (!json.isObject()) {
            return std::unexpected(coding::detail::notAnObject(path, json));
        }
        const QJsonObject object = json.toObject();
        QMap<QString, T> result;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString key = it.key();
            const coding::CodingPath entryPath = path.appending(key);
            const QJsonValue entry = it.value();
            if (entry.isNull()) {
                return std::unexpected(
                    coding::makeError(coding::DecodingError::Kind::valueNotFound, entryPath,
                                      QStringLiteral("Expected a value but found null instead.")));
            }
            auto decoded = Codable<T>::decode(entry, entryPath);
            if (!decoded) {
                return std::unexpected(std::move(decoded.error()));
            }
            result.insert(key, std::move(*decoded));
        }
        return result;
    }
};

} // namespace orvel

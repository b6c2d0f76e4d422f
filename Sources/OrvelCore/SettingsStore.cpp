#include "OrvelCore/SettingsStore.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/PropertyListJson.h"

#include "OrvelBase/PropertyList.h"
#include "OrvelBase/UserDefaults.h"

#include <QJsonObject>

#include <type_traits>
#include <utility>

namespace orvel {

using namespace Qt::StringLiterals;

namespace SettingsCodec {

namespace {

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

QString keyFor(const QString& field) {
    return prefix + field;
}

// The fields whose key is removed when they hold no value.
const QStringList& optionalFieldNames() {
    static const QStringList names = [] {
        QStringList result;
        Settings::forEachField([&result](QLatin1StringView name, auto member) {
            using Field = std::remove_cvref_t<decltype(std::declval<Settings>().*member)>;
            if constexpr (IsOptional<Field>::value) {
                result.append(name.toString());
            }
        });
        return result;
    }();
    return names;
}

// The coded defaults, built once.
const QJsonObject& codedDefaults() {
    static const QJsonObject object = encodeJson(Settings())->toObject();
    return object;
}

// Whether a stored value may take the place of a default. Booleans and numbers are alike here
// (decoding then tells them apart); no default (an optional field) accepts anything.
bool isCompatible(const std::optional<QVariant>& stored, const QJsonValue& defaultValue) {
    if (!stored) {
        return false;
    }
    const auto kind = propertylist::kindOf(*stored);
    using Kind = propertylist::Kind;
    switch (defaultValue.type()) {
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return kind == Kind::integer || kind == Kind::real || kind == Kind::boolean;
    case QJsonValue::String:
        return kind == Kind::text;
    case QJsonValue::Array:
        return kind == Kind::array;
    case QJsonValue::Object:
        return kind == Kind::dictionary;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return true;
    }
    return false;
}

} // namespace

bool detail::writeCoded(const QJsonObject& coded, UserDefaults& defaults) {
    QVariantMap values;
    for (auto it = coded.constBegin(); it != coded.constEnd(); ++it) {
        auto value = coding::propertyListFromJson(it.value());
        if (!value) {
            return false;
        }
        values.insert(keyFor(it.key()), std::move(*value));
    }
    QStringList removals;
    for (const QString& name : optionalFieldNames()) {
        if (!coded.contains(name)) {
            removals.append(keyFor(name));
        }
    }
    return defaults.update(values, removals);
}

Settings load(const UserDefaults& defaults) {
    const QJsonObject& fallback = codedDefaults();
    const QVariantMap stored = defaults.dictionaryRepresentation();

    QJsonObject merged;
    for (const QString& name : Settings::fieldNames()) {
        const QJsonValue defaultValue = fallback.value(name);
        const auto found = stored.constFind(keyFor(name));
        const std::optional<QVariant> storedValue =
            found == stored.cend() ? std::nullopt : std::optional<QVariant>(*found);
        // A stored value JSON cannot express (a date, data, a real that is not finite, written by
        // another tool) counts as one of the wrong kind.
        std::optional<QJsonValue> usable;
        if (isCompatible(storedValue, defaultValue)) {
            usable = coding::jsonFromPropertyList(*storedValue);
        }
        if (usable) {
            merged.insert(name, *usable);
        } else if (!defaultValue.isUndefined()) {
            merged.insert(name, defaultValue);
        }
    }
    if (auto decoded = decodeJson<Settings>(merged)) {
        return std::move(*decoded);
    }

    // Each field decodes on its own, so trying them one at a time on top of the defaults keeps
    // exactly the stored fields that are sound.
    QJsonObject working = fallback;
    for (auto it = merged.constBegin(); it != merged.constEnd(); ++it) {
        QJsonObject candidate = working;
        candidate.insert(it.key(), it.value());
        if (decodeJson<Settings>(candidate)) {
            working = std::move(candidate);
        }
    }
    if (auto decoded = decodeJson<Settings>(working)) {
        return std::move(*decoded);
    }
    return Settings();
}

void write(const Settings& settings, UserDefaults& defaults) {
    const auto coded = encodeJson(settings);
    if (!coded || !coded->isObject()) {
        return;
    }
    detail::writeCoded(coded->toObject(), defaults);
}

void erase(UserDefaults& defaults) {
    QStringList keys;
    const QVariantMap all = defaults.dictionaryRepresentation();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.key().startsWith(prefix)) {
            keys.append(it.key());
        }
    }
    defaults.update({}, keys);
}

} // namespace SettingsCodec

SettingsStore::SettingsStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_storage(SettingsCodec::load(defaults)) {}

bool SettingsStore::accept(Settings candidate, QLatin1StringView changedField) {
    // Encoding first: a value that has no stored form must not reach the record, or every later
    // write of every field would fail with it for the rest of the session.
    const auto coded = encodeJson(candidate);
    if (!coded) {
        qCCritical(lcSettings).noquote()
            << "refused a change of" << (changedField.isEmpty() ? u"the settings"_s : changedField)
            << "that cannot be stored:" << coded.error().description();
        return false;
    }
    Settings previous = std::exchange(m_storage, std::move(candidate));
    if (!SettingsCodec::detail::writeCoded(coded->toObject(), m_defaults)) {
        m_storage = std::move(previous);
        qCCritical(lcSettings).noquote()
            << "refused a change of" << (changedField.isEmpty() ? u"the settings"_s : changedField)
            << "that the user defaults did not take";
        return false;
    }
    ++m_revision;
    emit changed();
    return true;
}

void SettingsStore::resetToDefaults() {
    accept(Settings(), {});
    qCInfo(lcSettings) << "ayarlar varsayılana döndürüldü";
}

coding::Encoded<QByteArray> SettingsStore::exportJSON() const {
    return encodeJsonDocument(m_storage, coding::DocumentStyle::pretty);
}

namespace {

// Module overrides are worth keeping only for modules that exist. Refusing the others before the
// record is decoded keeps a file with a huge override map from costing more than its parse.
std::optional<coding::DecodingError> unknownModuleOverrides(const QJsonValue& document) {
    const QJsonValue overrides = document.toObject().value("moduleOverrides"_L1);
    if (!overrides.isObject()) {
        return std::nullopt; // absent or of the wrong type: the decoder reports it
    }
    const QJsonObject object = overrides.toObject();
    std::int64_t unknownCount = 0;
    QString firstUnknown;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!isNotchModuleID(it.key())) {
            if (unknownCount++ == 0) {
                firstUnknown = it.key().left(64);
            }
        }
    }
    if (unknownCount == 0) {
        return std::nullopt;
    }
    coding::DecodingError error;
    error.kind = coding::DecodingError::Kind::dataCorrupted;
    error.codingPath = {u"moduleOverrides"_s, firstUnknown};
    error.message = localizedFormat(
        "OrvelCore",
        QStringLiteral("Ayar dosyası tanınmayan %lld modül için ayar içeriyor (ilki: “%@”)"),
        {unknownCount, firstUnknown});
    return error;
}

} // namespace

std::expected<void, coding::DecodingError> SettingsStore::importJSON(QByteArrayView data) {
    auto document = coding::parseDocument(data);
    if (!document) {
        return std::unexpected(std::move(document.error()));
    }
    if (auto refused = unknownModuleOverrides(*document)) {
        return std::unexpected(std::move(*refused));
    }
    auto decoded = decodeJson<Settings>(*document);
    if (!decoded) {
        return std::unexpected(std::move(decoded.error()));
    }
    if (!accept(std::move(*decoded), {})) {
        coding::DecodingError error;
        error.kind = coding::DecodingError::Kind::dataCorrupted;
        error.message =
            localized("OrvelCore", QStringLiteral("Ayarlar kaydedilemedi; önceki ayarlar geçerli"));
        return std::unexpected(std::move(error));
    }
    return {};
}

} // namespace orvel

#pragma once

#include "OrvelCore/Coding.h"
#include "OrvelCore/Settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QObject>

#include <cstdint>
#include <expected>
#include <type_traits>

namespace orvel {

class UserDefaults;

// The persisted form of the settings: every field under "orvel." plus its name, holding the
// property-list form of the field's JSON value. Other keys of the domain are not touched (but
// `erase` removes every key with the prefix).
namespace SettingsCodec {

inline constexpr QLatin1StringView prefix{"orvel."};

// The record in the domain. Never fails: a stored value of the wrong kind, or one that does not
// decode on top of the defaults, leaves its field at the default; nothing is written.
[[nodiscard]] Settings load(const UserDefaults& defaults);
// Writes every field that holds a value and removes the keys of optional fields that hold none,
// as one change of the domain. A record that cannot be encoded writes nothing.
void write(const Settings& settings, UserDefaults& defaults);
// Removes every key of the domain that begins with the prefix.
void erase(UserDefaults& defaults);

namespace detail {
// `write` for a record already encoded. False when nothing was written: the record has no
// property-list form, or the domain refused the change.
bool writeCoded(const QJsonObject& coded, UserDefaults& defaults);
} // namespace detail

} // namespace SettingsCodec

// The one owner of the current settings. Every accepted change is written to the user defaults
// at once, raises `revision` by one and emits `changed`. Lives on the interface thread.
class SettingsStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint64 revision READ revision NOTIFY changed)
public:
    // Loads the record; writes nothing.
    explicit SettingsStore(UserDefaults& defaults, QObject* parent = nullptr);

    [[nodiscard]] const Settings& snapshot() const { return m_storage; }
    [[nodiscard]] quint64 revision() const { return m_revision; }

    template <typename T> [[nodiscard]] const T& value(T Settings::*field) const {
        return m_storage.*field;
    }

    // Setting a field to its current value changes nothing. A value the stored form cannot
    // carry (a real that is not finite, also inside a list), or a change the user defaults
    // refuse, is refused: the field keeps its old value, nothing else changes, an error is
    // logged and false is returned.
    template <typename T> bool set(T Settings::*field, std::type_identity_t<T> value) {
        if (m_storage.*field == value) {
            return true;
        }
        Settings candidate = m_storage;
        candidate.*field = std::move(value);
        return accept(std::move(candidate), fieldName(field));
    }

    // A read, a change of the copy, then a write under the same rule.
    template <typename T, typename Change> bool modify(T Settings::*field, Change&& change) {
        T copy = m_storage.*field;
        std::forward<Change>(change)(copy);
        return set(field, std::move(copy));
    }

    // Replaces the record with the defaults (a change even when nothing differs), then logs.
    void resetToDefaults();

    // The settings file: the whole record, pretty-printed with sorted keys.
    [[nodiscard]] coding::Encoded<QByteArray> exportJSON() const;
    // Replaces the record with the one in `data` (a change even when nothing differs). A
    // document that is not a complete, valid record changes nothing, and neither does one whose
    // module overrides name a module that does not exist (the error names the first such id and
    // how many there are) or one the user defaults refuse; each gives an error.
    std::expected<void, coding::DecodingError> importJSON(QByteArrayView data);

signals:
    void changed();

private:
    template <typename T> static QLatin1StringView fieldName(T Settings::*field) {
        QLatin1StringView found;
        Settings::forEachField([&](QLatin1StringView name, auto member) {
            if constexpr (std::is_same_v<decltype(member), T Settings::*>) {
                if (member == field) {
                    found = name;
                }
            }
        });
        return found;
    }

    bool accept(Settings candidate, QLatin1StringView changedField);

    UserDefaults& m_defaults;
    Settings m_storage;
    quint64 m_revision = 0;
};

} // namespace orvel

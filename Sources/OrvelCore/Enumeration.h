#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvel {

// Enumerations with raw values specialise EnumCases<E>:
//   static constexpr std::array<E, N> all;            // every case, in the specified order
//   static constexpr RawType raw(E);                  // std::int64_t or std::string_view (ASCII)
// and then share allCases<E>(), toRaw() and fromRaw<E>().
template <typename E> struct EnumCases;

template <typename E> constexpr const auto& allCases() {
    return EnumCases<E>::all;
}

template <typename E>
requires requires(E e) {
    EnumCases<E>::raw(e);
}
constexpr auto toRaw(E value) {
    return EnumCases<E>::raw(value);
}

// The raw text of a text-valued case as a QString.
template <typename E> QString rawText(E value) {
    const std::string_view raw = EnumCases<E>::raw(value);
    return QLatin1StringView(raw.data(), static_cast<qsizetype>(raw.size())).toString();
}

// Matches a whole-number raw value exactly; anything else gives no case.
template <typename E>
requires std::same_as<decltype(EnumCases<E>::raw(E{})), std::int64_t>
constexpr std::optional<E> fromRaw(std::int64_t raw) {
    for (E value : EnumCases<E>::all) {
        if (EnumCases<E>::raw(value) == raw) {
            return value;
        }
    }
    return std::nullopt;
}

// Matches a text raw value exactly and case-sensitively; anything else gives no case.
template <typename E>
requires std::same_as<decltype(EnumCases<E>::raw(E{})), std::string_view> std::optional<E>
fromRaw(QStringView raw) {
    for (E value : EnumCases<E>::all) {
        const std::string_view candidate = EnumCases<E>::raw(value);
        if (raw == QLatin1StringView(candidate.data(), static_cast<qsizetype>(candidate.size()))) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace orvel

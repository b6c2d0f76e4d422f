#pragma once

#include "OrvelCore/Enumeration.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvel {

class UserDefaults;

// The language the user wants the interface in; takes effect at the next launch.
enum class InterfaceLanguage { system, turkish, english };

template <> struct EnumCases<InterfaceLanguage> {
    static constexpr std::array all{InterfaceLanguage::system, InterfaceLanguage::turkish,
                                    InterfaceLanguage::english};
    static constexpr std::string_view raw(InterfaceLanguage value) {
        switch (value) {
        case InterfaceLanguage::system: return "system";
        case InterfaceLanguage::turkish: return "tr";
        case InterfaceLanguage::english: return "en";
        }
        return "system";
    }
};

std::size_t qHash(InterfaceLanguage language, std::size_t seed = 0);

// The name shown in the language picker; only "Sistem dili" is translated.
[[nodiscard]] QString displayName(InterfaceLanguage language);

// Writes the per-application language override read at start-up: removes "AppleLanguages" for
// `system`, otherwise sets it to the one-element list of the language code.
void apply(InterfaceLanguage language, UserDefaults& defaults);

namespace Locale {

// The key of the language override in the user-defaults domain.
inline constexpr std::string_view appleLanguagesKey = "AppleLanguages";

// The user's preferred languages, best first: the override in `defaults` when it holds a list of
// texts, otherwise the system's interface languages.
[[nodiscard]] QStringList preferredLanguages(const UserDefaults* defaults);

// Where OrvelCore's installed translations live (a resource folder).
[[nodiscard]] QString defaultTranslationFolder();
// The languages OrvelCore's texts exist in: Turkish (the source texts) and every installed
// translation, a file "OrvelCore_<language>.qm" in `translationFolder`.
[[nodiscard]] QStringList shippedLocalizations(const QString& translationFolder = defaultTranslationFolder());

// Of `localizations`, those that match `preferredLanguages` (exactly, else by language), best
// first and without repeats.
[[nodiscard]] QStringList preferredLocalizations(const QStringList& localizations,
                                                 const QStringList& preferredLanguages);

// The formatting locale for these inputs: the best preferred localization, else Turkish.
[[nodiscard]] QLocale interfaceLocale(const QStringList& localizations,
                                      const QStringList& preferredLanguages);

// Hands the start-up user defaults to the process-wide locale; call before its first use. Later
// calls, and calls after the first use, change nothing.
void prepareOrvelInterface(const UserDefaults& defaults);

// The process-wide formatting locale, built once (thread-safely) on first use from the prepared
// user defaults (or the system's languages) and the shipped localizations.
[[nodiscard]] const QLocale& orvelInterface();

} // namespace Locale

} // namespace orvel

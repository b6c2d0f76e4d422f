#pragma once

#include "OrvelCore/Enumeration.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

class QCoreApplication;
class QTranslator;

namespace orvel {

class UserDefaults;

// The language the user wants the interface in; takes effect at the next launch.
enum class InterfaceLanguage { system, turkish, english };

template <> struct EnumCases<InterfaceLanguage> {
    static constexpr std::array all{InterfaceLanguage::system, InterfaceLanguage::turkish,
                                    InterfaceLanguage::english};
    static constexpr std::string_view raw(InterfaceLanguage value) {
        switch (value) {
        case InterfaceLanguage::system:
            return "system";
        case InterfaceLanguage::turkish:
            return "tr";
        case InterfaceLanguage::english:
            return "en";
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
[[nodiscard]] QStringList
shippedLocalizations(const QString& translationFolder = defaultTranslationFolder());

// Of `localizations`, those that match `preferredLanguages` (exactly, else by language), best
// first and without repeats.
[[nodiscard]] QStringList preferredLocalizations(const QStringList& localizations,
                                                 const QStringList& preferredLanguages);

// The localization the interface is shown in for these inputs: the best preferred
// localization, else Turkish (the source texts).
[[nodiscard]] QString interfaceLocalization(const QStringList& localizations,
                                            const QStringList& preferredLanguages);

// The hour-and-minute form of `locale`'s short time ("HH:mm" in Turkish, "h:mm AP" in US
// English), for time fields: some locales' short form still carries seconds.
[[nodiscard]] QString hourMinuteFormat(const QLocale& locale);

// The formatting locale for these inputs: that of `interfaceLocalization`.
[[nodiscard]] QLocale interfaceLocale(const QStringList& localizations,
                                      const QStringList& preferredLanguages);

// Loads the translation of every interface text into `localization` ("en", "pt-BR") from
// `translationFolder` into `translator`. False for Turkish, whose texts are the keys themselves
// and need no table, and for a translation that is missing or unreadable.
[[nodiscard]] bool
loadInterfaceTranslation(QTranslator& translator, const QString& localization,
                         const QString& translationFolder = defaultTranslationFolder());

// The folder Qt's own translations are installed in (Debian: qt6-translations-l10n).
[[nodiscard]] QString qtTranslationFolder();

// Loads Qt's own texts (standard buttons, the file chooser and the other dialogs Qt draws) in
// `localization` from `translationFolder` into `translator`. False for English, Qt's own
// language, and for a language Qt's translations lack or that is not installed.
[[nodiscard]] bool loadQtTranslation(QTranslator& translator, const QString& localization,
                                     const QString& translationFolder = qtTranslationFolder());

// Hands the start-up user defaults to the process-wide locale; call before its first use. Later
// calls, and calls after the first use, change nothing.
void prepareOrvelInterface(const UserDefaults& defaults);

// The process-wide formatting locale, built once (thread-safely) on first use from the prepared
// user defaults (or the system's languages) and the shipped localizations.
[[nodiscard]] const QLocale& orvelInterface();

// The process-wide interface localization, chosen together with `orvelInterface`.
[[nodiscard]] const QString& orvelInterfaceLocalization();

// Installs the translation of `orvelInterfaceLocalization` on `application`, so that every text
// looked up afterwards is shown in that language; call once at start-up, before any text is
// shown. Qt's own texts follow the same language where Qt's translations have it. The
// translators belong to `application`. Returns whether the interface's translation is installed
// (false for Turkish, which needs none).
bool installInterfaceTranslator(QCoreApplication& application);

} // namespace Locale

} // namespace orvel

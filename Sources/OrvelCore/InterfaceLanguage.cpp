/*
 * Stores the user's language choice as an override in the user defaults and works out which
 * localization and formatting locale the process runs in. Preferred languages, from the override
 * or the system, are matched against the translation files in a folder, with Turkish as the
 * fallback. The result is computed once and then shared, so prepareOrvelInterface must run before
 * the first call of orvelInterface, orvelInterfaceLocalization or installInterfaceTranslator, or
 * the override is not seen. A mutex guards the prepared list.
 */
#include "OrvelCore/InterfaceLanguage.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QHashFunctions>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QVariantList>

#include <algorithm>
#include <mutex>

namespace orvel {

std::size_t qHash(InterfaceLanguage language, std::size_t seed) {
    return ::qHash(rawText(language), seed);
}

QString displayName(InterfaceLanguage language) {
    switch (language) {
    case InterfaceLanguage::system:
        return localized("OrvelCore", QStringLiteral("Sistem dili"));
    case InterfaceLanguage::turkish:
        return QStringLiteral("Türkçe");
    case InterfaceLanguage::english:
        return QStringLiteral("English");
    }
    return {};
}

// The choice does not reach the running process once interfaceChoice has made its own;
// preferredLanguages reads the stored code back at the next start.
void apply(InterfaceLanguage language, UserDefaults& defaults) {
    const QString key = QString::fromLatin1(
        Locale::appleLanguagesKey.data(), static_cast<qsizetype>(Locale::appleLanguagesKey.size()));
    if (language == InterfaceLanguage::system) {
        defaults.remove(key);
        return;
    }
    defaults.set(key, QVariantList{rawText(language)});
}

namespace Locale {

namespace {

QString sourceLocalization() {
    return QStringLiteral("tr");
}

// Takes its argument by value, since replace changes the string in place: "pt_BR" becomes "pt-BR".
QString normalizedTag(QString tag) {
    return tag.replace(QLatin1Char('_'), QLatin1Char('-'));
}

std::mutex preparedMutex;
std::optional<QStringList> preparedLanguages;

// The localization and its formatting locale, chosen together once per process.
struct InterfaceChoice {
    QString localization;
    QLocale locale;
};

const InterfaceChoice& interfaceChoice() {
    // The language runs this initializer once, even when threads race for the first call; the
    // others wait. Whatever the prepared list holds at that moment is final.
    static const InterfaceChoice choice = [] {
        std::optional<QStringList> prepared;
        {
            // Only the copy is made under the lock, so the folder listing below does not hold up
            // prepareOrvelInterface.
            std::lock_guard lock(preparedMutex);
            prepared = preparedLanguages;
        }
        const QString localization = interfaceLocalization(
            shippedLocalizations(), prepared ? *prepared : preferredLanguages(nullptr));
        return InterfaceChoice{localization, QLocale(localization)};
    }();
    return choice;
}

} // namespace

// Takes only non-empty texts from the stored list, so {"", 5, "en"} gives {"en"}. When the key is
// absent or nothing usable remains, and for a null `defaults`, the system's list is returned.
QStringList preferredLanguages(const UserDefaults* defaults) {
    if (defaults != nullptr) {
        const QString key = QString::fromLatin1(appleLanguagesKey.data(),
                                                static_cast<qsizetype>(appleLanguagesKey.size()));
        if (const auto value = defaults->object(key)) {
            QStringList languages;
            const QVariantList list = value->toList();
            for (const QVariant& item : list) {
                if (item.typeId() == QMetaType::QString && !item.toString().isEmpty()) {
                    languages.append(item.toString());
                }
            }
            if (!languages.isEmpty()) {
                return languages;
            }
        }
    }
    return QLocale::system().uiLanguages();
}

QString defaultTranslationFolder() {
    return QStringLiteral(":/translations");
}

// Turkish comes first and needs no file, so the result is never empty. Sorting by name fixes the
// order in which preferredLocalizations tries the translations of one language.
QStringList shippedLocalizations(const QString& translationFolder) {
    QStringList result{sourceLocalization()};
    const QDir folder(translationFolder);
    const auto files =
        folder.entryList({QStringLiteral("OrvelCore_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // Cuts the 10 characters of "OrvelCore_" and the 3 of ".qm": "OrvelCore_pt_BR.qm" has 18,
        // so mid(10, 5) leaves "pt_BR", normalized to "pt-BR".
        const QString language = normalizedTag(file.mid(10, file.size() - 10 - 3));
        if (!language.isEmpty() && !result.contains(language, Qt::CaseInsensitive)) {
            result.append(language);
        }
    }
    return result;
}

// Walks the preferences in the user's order and takes at most one localization for each. With
// {"tr", "en"} on offer, "en-GB" has no exact match and falls back to "en"; a following "en-US"
// adds nothing new.
QStringList preferredLocalizations(const QStringList& localizations,
                                   const QStringList& preferredLanguages) {
    QStringList result;
    const auto take = [&](const QString& localization) {
        if (!result.contains(localization)) {
            result.append(localization);
        }
    };
    for (const QString& rawPreferred : preferredLanguages) {
        const QString preferred = normalizedTag(rawPreferred);
        const auto exact =
            std::find_if(localizations.cbegin(), localizations.cend(), [&](const QString& l) {
                return normalizedTag(l).compare(preferred, Qt::CaseInsensitive) == 0;
            });
        // An exact match ends the search for this preference, so "pt-BR" does not lose to a "pt"
        // listed before it.
        if (exact != localizations.cend()) {
            take(*exact);
            continue;
        }
        const QLocale::Language language = QLocale(preferred).language();
        // QLocale turns a tag it does not know into the C locale; without this test two unknown
        // tags would count as the same language.
        if (language == QLocale::C || language == QLocale::AnyLanguage) {
            continue;
        }
        for (const QString& localization : localizations) {
            if (QLocale(normalizedTag(localization)).language() == language) {
                take(localization);
                break;
            }
        }
    }
    return result;
}

QString interfaceLocalization(const QStringList& localizations,
                              const QStringList& preferredLanguages) {
    const QStringList matches = preferredLocalizations(localizations, preferredLanguages);
    return matches.isEmpty() ? sourceLocalization() : matches.front();
}

// Removes the seconds together with the separator before them: "HH:mm:ss" becomes "HH:mm" and
// "h:mm:ss AP" becomes "h:mm AP".
QString hourMinuteFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]s{1,2}"));
    format.remove(seconds);
    return format;
}

QLocale interfaceLocale(const QStringList& localizations, const QStringList& preferredLanguages) {
    return QLocale(interfaceLocalization(localizations, preferredLanguages));
}

bool loadInterfaceTranslation(QTranslator& translator, const QString& localization,
                              const QString& translationFolder) {
    const QString tag = normalizedTag(localization);
    if (tag.isEmpty() || QLocale(tag).language() == QLocale(sourceLocalization()).language()) {
        return false;
    }
    // Files are named with the underscore form ("OrvelCore_pt_BR.qm").
    QString fileTag = tag;
    fileTag.replace(QLatin1Char('-'), QLatin1Char('_'));
    return translator.load(QStringLiteral("OrvelCore_") + fileTag + QStringLiteral(".qm"),
                           translationFolder);
}

QString qtTranslationFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool loadQtTranslation(QTranslator& translator, const QString& localization,
                       const QString& translationFolder) {
    const QString tag = normalizedTag(localization);
    if (tag.isEmpty() || QLocale(tag).language() == QLocale::English) {
        return false;
    }
    // Qt's widgets take their texts from qtbase's catalogue alone ("qtbase_tr.qm",
    // "qtbase_pt_BR.qm"; a region the catalogue lacks falls back to its language).
    return translator.load(QLocale(tag), QStringLiteral("qtbase"), QStringLiteral("_"),
                           translationFolder);
}

// The first caller's languages stay. The lock covers both test and assignment, so two callers
// cannot both find the list unset.
void prepareOrvelInterface(const UserDefaults& defaults) {
    std::lock_guard lock(preparedMutex);
    if (!preparedLanguages) {
        preparedLanguages = preferredLanguages(&defaults);
    }
}

const QLocale& orvelInterface() {
    return interfaceChoice().locale;
}

const QString& orvelInterfaceLocalization() {
    return interfaceChoice().localization;
}

// Installs Qt's texts first and the interface's second, because Qt asks the translator installed
// last before the others. The return value speaks of the interface's translation alone: in Turkish
// it is false even when Qt's own texts were installed.
bool installInterfaceTranslator(QCoreApplication& application) {
    const QString& localization = orvelInterfaceLocalization();
    auto* qtTranslator = new QTranslator(&application);
    if (loadQtTranslation(*qtTranslator, localization)) {
        QCoreApplication::installTranslator(qtTranslator);
    } else {
        // Qt's dialogs and standard buttons then speak English.
        if (QLocale(normalizedTag(localization)).language() != QLocale::English) {
            qCInfo(lcInterfaceLanguage) << "No translation of Qt's own texts for" << localization;
        }
        // Its parent, the application, would otherwise keep the unused object until it is itself
        // destroyed.
        delete qtTranslator;
    }
    if (localization == sourceLocalization()) {
        return false;
    }
    auto* translator = new QTranslator(&application);
    if (!loadInterfaceTranslation(*translator, localization)) {
        // The localization was chosen because its file is shipped, so this is a damaged build;
        // the Turkish texts are still complete.
        qCWarning(lcInterfaceLanguage) << "Cannot load the interface translation" << localization;
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace Locale

} // namespace orvel

/*
 * Finds the recognition model on disk and passes each analysis on to the decoding module.
 * supportedLocales() and installAssets() call their reply before they return and only look at
 * files; analyze() is what opens the module, and only once the model has been found. The locale
 * given to installAssets() and analyze() is ignored, since the one model decides the language, so
 * choosing a served language is left to the caller.
 */
#include "Platform/StandIns/PocketSphinxSpeechRecognizer.h"

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/LoadableModule.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "Platform/StandIns/PocketSphinxAnalysis.h"

#include <QFileInfo>

namespace orvel {

namespace {

QString notInstalled() {
    return localized("StandIns", QStringLiteral("Konuşma tanıma modeli kurulu değil."));
}

// The module's entry, opened at the first analysis (and found open at the next); why not, when
// it cannot be.
std::expected<SpeechModule::Entry, QString> speechModule(const QStringList& folders) {
    const std::expected<void*, QString> found = LoadableModule::entry(
        QString::fromLatin1(SpeechModule::name), SpeechModule::entry, folders);
    if (!found) {
        return std::unexpected(found.error());
    }
    // The address comes back untyped, so nothing checks the signature here. The exported function
    // has to match SpeechModule::Entry exactly, and a change to either must be made to both.
    return reinterpret_cast<SpeechModule::Entry>(*found);
}

} // namespace

bool PocketSphinxSpeechRecognizer::Model::isInstalled() const {
    // The paths are looked up anew at each call, so a model installed while the program runs is
    // noticed at the next question.
    return QFileInfo(acousticModel).isDir() && QFileInfo(languageModel).isFile() &&
           QFileInfo(dictionary).isFile();
}

PocketSphinxSpeechRecognizer::Model PocketSphinxSpeechRecognizer::americanEnglish() {
    const QString folder = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
    return {folder + QStringLiteral("/en-us"),
            folder + QStringLiteral("/en-us.lm.bin"),
            folder + QStringLiteral("/cmudict-en-us.dict"),
            {QStringLiteral("en-US"), QStringLiteral("en")}};
}

PocketSphinxSpeechRecognizer::PocketSphinxSpeechRecognizer(Model model)
    : PocketSphinxSpeechRecognizer(std::move(model), LoadableModule::searchFolders()) {}

PocketSphinxSpeechRecognizer::PocketSphinxSpeechRecognizer(Model model, QStringList moduleFolders)
    : m_model(std::move(model))
    , m_moduleFolders(std::move(moduleFolders)) {}

void PocketSphinxSpeechRecognizer::supportedLocales(std::function<void(const QStringList&)> reply) {
    // Without the engine's module no language is served either; it is looked for, not opened.
    const bool served =
        m_model.isInstalled() &&
        !LoadableModule::locate(QString::fromLatin1(SpeechModule::name), m_moduleFolders).isEmpty();
    reply(served ? m_model.locales : QStringList());
}

void PocketSphinxSpeechRecognizer::installAssets(
    const QString&, std::function<void(const std::optional<QString>&)> reply) {
    // The model comes with the distribution's package; there is nothing to download here.
    reply(m_model.isInstalled() ? std::nullopt : std::optional<QString>(notInstalled()));
}

std::expected<std::unique_ptr<SpeechAnalysis>, QString>
PocketSphinxSpeechRecognizer::analyze(const QString&, Callbacks callbacks) {
    if (!m_model.isInstalled()) {
        return std::unexpected(notInstalled());
    }
    const std::expected<SpeechModule::Entry, QString> start = speechModule(m_moduleFolders);
    if (!start) {
        qCWarning(lcDictation).noquote()
            << QStringLiteral("konuşma tanıma modülü açılamadı: %1").arg(start.error());
        // The loader's reason goes to the log only; the caller gets the same message as for a
        // missing model.
        return std::unexpected(notInstalled());
    }
    // The entry returns a raw pointer that the caller owns, so it is wrapped at once.
    return std::unique_ptr<SpeechAnalysis>(
        (*start)(m_model, std::move(callbacks), longRunningPool()));
}

} // namespace orvel

#pragma once

#include "Platform/StandIns/SpeechRecognizer.h"

namespace orvel {

// Speech recognition on this machine with PocketSphinx and the acoustic model, language model
// and pronunciation dictionary of one language, as the distribution installs them. The
// distribution packages American English only, so that is the one language it serves, and none
// when the model is not installed. Each analysis decodes on a thread of its own; results come
// back through the interface thread's event loop. A pause in speech settles what was said
// before it as a final result. The decoding is in a module of its own (PocketSphinxAnalysis.h),
// opened at the first analysis: without it, no language is served and an analysis is refused as
// without the model.
class PocketSphinxSpeechRecognizer final : public SpeechRecognizer {
public:
    struct Model {
        QString acousticModel; // a folder
        QString languageModel;
        QString dictionary;
        // The languages the model serves (BCP 47).
        QStringList locales;

        [[nodiscard]] bool isInstalled() const;
    };

    // The distribution's American English model.
    [[nodiscard]] static Model americanEnglish();

    explicit PocketSphinxSpeechRecognizer(Model model = americanEnglish());
    // With the speech module looked for in `moduleFolders` (LoadableModule's by default).
    PocketSphinxSpeechRecognizer(Model model, QStringList moduleFolders);

    void supportedLocales(std::function<void(const QStringList&)> reply) override;
    void installAssets(const QString& locale,
                       std::function<void(const std::optional<QString>&)> reply) override;
    [[nodiscard]] SpeechAudioFormat audioFormat() const override { return {16000, 1}; }
    [[nodiscard]] std::expected<std::unique_ptr<SpeechAnalysis>, QString>
    analyze(const QString& locale, Callbacks callbacks) override;

private:
    Model m_model;
    QStringList m_moduleFolders;
};

} // namespace orvel

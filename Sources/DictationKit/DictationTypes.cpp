/*
 * Builds the text of a dictation from recognition results, words a failure for the user and picks
 * where a finished text goes. A partial result replaces the one before it, while a final one is
 * appended to the settled text and clears the partial, so words are not repeated once they become
 * final. The hash functions cover the same fields that the defaulted equality compares, so equal
 * values hash alike.
 */
#include "DictationKit/DictationTypes.h"

#include "OrvelBase/Localization.h"

#include <QHashFunctions>

namespace orvel {

namespace {
const char* const module = "DictationKit";

bool isSpaceOrTab(QChar character) {
    return character == u' ' || character == u'\t';
}
} // namespace

QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin))) {
        ++begin;
    }
    // The end never passes begin: for a text of three spaces begin is already 3, this loop does
    // not run and the result is empty.
    while (end > begin && isSpaceOrTab(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString DictationTranscript::text() const {
    if (settled.isEmpty()) {
        return trimmedSpacesAndTabs(volatilePart);
    }
    // The joining space is added even without a partial result, and the trim then takes it off:
    // "a" with an empty partial gives "a " and finally "a".
    return trimmedSpacesAndTabs(settled + u' ' + volatilePart);
}

void DictationTranscript::commit(const QString& result) {
    const QString trimmed = trimmedSpacesAndTabs(result);
    if (trimmed.isEmpty()) {
        return;
    }
    // The result is trimmed before it is joined, so "a" followed by a final " b " gives "a b".
    settled = settled.isEmpty() ? trimmed : settled + u' ' + trimmed;
    volatilePart.clear();
}

void DictationTranscript::update(const QString& result) {
    volatilePart = trimmedSpacesAndTabs(result);
}

void DictationTranscript::reset() {
    settled.clear();
    volatilePart.clear();
}

QString DictationFailure::message() const {
    switch (kind) {
    case Kind::localeUnsupported:
        return localizedFormat(
            module,
            QStringLiteral("Cihazda dikte bu dili desteklemiyor: %@. Bu dil için "
                           "kurulu bir konuşma tanıma modeli yok."),
            {detail});
    case Kind::system:
        return localizedFormat(module, QStringLiteral("Dikte başlatılamadı: %@"), {detail});
    case Kind::microphoneDenied:
        return localized(module,
                         QStringLiteral("Dikte mikrofona ulaşamadı. Bir mikrofonun bağlı ve "
                                        "masaüstünün ses ayarlarında seçili olduğunu denetle."));
    }
    return {};
}

DictationSink dictationSink(bool isAccessibilityTrusted,
                            const std::optional<QString>& frontmostBundleIdentifier) {
    if (isAccessibilityTrusted && frontmostBundleIdentifier) {
        return DictationSink::activeField(*frontmostBundleIdentifier);
    }
    return DictationSink::pasteboard();
}

std::size_t qHash(const DictationFailure& failure, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(failure.kind), failure.detail);
}

std::size_t qHash(const DictationState& state, std::size_t seed) {
    // A missing failure counts as 0, so states without one differ by kind alone.
    return qHashMulti(seed, static_cast<int>(state.kind),
                      state.failure ? qHash(*state.failure) : std::size_t{0});
}

std::size_t qHash(const DictationSink& sink, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(sink.kind), sink.bundleIdentifier);
}

std::size_t qHash(const DictationTranscript& transcript, std::size_t seed) {
    return qHashMulti(seed, transcript.settled, transcript.volatilePart);
}

} // namespace orvel

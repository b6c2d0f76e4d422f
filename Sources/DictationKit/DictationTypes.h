#pragma once

#include <QString>

#include <cstddef>
#include <optional>

namespace orvel {

// The text of one dictation: the final results settled so far and the latest partial result,
// which the next result replaces.
struct DictationTranscript {
    QString settled;
    QString volatilePart;

    // What to deliver: both parts joined by one space, trimmed of spaces and tabs at the ends.
    [[nodiscard]] QString text() const;
    // Appends a final result (trimmed) to the settled part and empties the partial one. A result
    // of only spaces changes nothing, not even the partial part.
    void commit(const QString& result);
    // Replaces the partial result with `result` trimmed (possibly empty).
    void update(const QString& result);
    void reset();

    friend bool operator==(const DictationTranscript&, const DictationTranscript&) = default;
};

// Removes spaces and tabs, and nothing else, from both ends: line breaks stay.
[[nodiscard]] QString trimmedSpacesAndTabs(const QString& text);

// Why dictation cannot run. Held in the state, never thrown.
struct DictationFailure {
    enum class Kind { localeUnsupported, system, microphoneDenied };

    Kind kind = Kind::system;
    // The locale identifier (localeUnsupported) or the error's description (system).
    QString detail;

    [[nodiscard]] static DictationFailure localeUnsupported(const QString& identifier) {
        return {Kind::localeUnsupported, identifier};
    }
    [[nodiscard]] static DictationFailure system(const QString& description) {
        return {Kind::system, description};
    }
    [[nodiscard]] static DictationFailure microphoneDenied() {
        return {Kind::microphoneDenied, {}};
    }

    // The text shown to the user, looked up in the current language.
    [[nodiscard]] QString message() const;

    friend bool operator==(const DictationFailure&, const DictationFailure&) = default;
};

// Where the engine is.
struct DictationState {
    enum class Kind { unavailable, idle, preparing, listening };

    Kind kind = Kind::idle;
    // Set only for unavailable.
    std::optional<DictationFailure> failure;

    [[nodiscard]] static DictationState idle() { return {Kind::idle, std::nullopt}; }
    [[nodiscard]] static DictationState preparing() { return {Kind::preparing, std::nullopt}; }
    [[nodiscard]] static DictationState listening() { return {Kind::listening, std::nullopt}; }
    [[nodiscard]] static DictationState unavailable(DictationFailure failure) {
        return {Kind::unavailable, std::move(failure)};
    }

    [[nodiscard]] bool isListening() const { return kind == Kind::listening; }
    [[nodiscard]] bool isUnavailable() const { return kind == Kind::unavailable; }

    friend bool operator==(const DictationState&, const DictationState&) = default;
};

// Where a delivered text went: pasted into an application (its desktop-entry id), or only left
// on the clipboard.
struct DictationSink {
    enum class Kind { activeField, pasteboard };

    Kind kind = Kind::pasteboard;
    QString bundleIdentifier; // set only for activeField

    [[nodiscard]] static DictationSink activeField(const QString& bundleIdentifier) {
        return {Kind::activeField, bundleIdentifier};
    }
    [[nodiscard]] static DictationSink pasteboard() { return {Kind::pasteboard, {}}; }

    friend bool operator==(const DictationSink&, const DictationSink&) = default;
};

// Pasting into the front application needs synthetic input and an application to receive it;
// in every other case the text stays on the clipboard.
[[nodiscard]] DictationSink dictationSink(bool isAccessibilityTrusted,
                                          const std::optional<QString>& frontmostBundleIdentifier);

std::size_t qHash(const DictationFailure& failure, std::size_t seed = 0);
std::size_t qHash(const DictationState& state, std::size_t seed = 0);
std::size_t qHash(const DictationSink& sink, std::size_t seed = 0);
std::size_t qHash(const DictationTranscript& transcript, std::size_t seed = 0);

} // namespace orvel

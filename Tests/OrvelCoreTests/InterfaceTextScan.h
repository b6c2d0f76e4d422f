#pragma once

// Finds the interface texts of the code base by reading its sources, so that a test can check
// that every one of them has a translation.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel::testsupport {

// One text looked up at run time: its translation context, its key and where it was found.
struct InterfaceText {
    QString context;
    QString key;
    QString location; // "<file>:<line>"
};

// A helper that hands literal keys on to `localized` / `localizedFormat` in one source file:
// either a call `<name>(…)` whose arguments at `keyArguments` (0-based) are keys, or, with no
// arguments listed, an assignment `<name> = "…"`.
struct TextForwarder {
    QString file; // relative to the source root
    QString name;
    QList<int> keyArguments;
    QString context;
};

struct InterfaceTextScan {
    QList<InterfaceText> texts;
    // Calls whose key is not a literal in a file with no forwarder, and contexts that name no
    // text constant of their file: the scan cannot see their texts.
    QStringList unresolved;
};

// Scans one source text. `file` names it in locations and selects its forwarders.
[[nodiscard]] InterfaceTextScan scanInterfaceTexts(const QString& source, const QString& file,
                                                   const QList<TextForwarder>& forwarders);

// Scans every .h and .cpp below `folders` of `root`.
[[nodiscard]] InterfaceTextScan scanInterfaceTextTree(const QString& root,
                                                      const QStringList& folders,
                                                      const QList<TextForwarder>& forwarders);

// Every run of adjacent string literals of one source text outside its comments, with its
// location and an empty context: the texts a view shows without a lookup as well as the keys.
[[nodiscard]] QList<InterfaceText> stringLiterals(const QString& source, const QString& file);

// The placeholders of a text, as a canonical signature: each value slot ("1@", "2lld"; "%d" and
// "%ld" count as "lld") in value order, then one "%" per literal percent sign. Two texts fit the
// same values exactly when their signatures are equal.
[[nodiscard]] QStringList placeholderSignature(const QString& text);

} // namespace orvel::testsupport

#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <variant>

namespace orvel {

// A value inserted into a localized text: a text for "%@", a whole number for "%lld".
using LocalizedArgument = std::variant<QString, std::int64_t>;

// Looks a visible text up in the string table of `module` (the translation context); the Turkish
// key itself is the text where the table has no entry.
[[nodiscard]] QString localized(const char* module, const QString& key);

// Inserts `arguments` in order into a looked-up text: "%@" takes a text, "%lld" (also "%ld",
// "%d") a whole number, "%%" is a literal percent sign. Placeholders without an argument stay
// as they are; surplus arguments are ignored. Positional forms ("%1$@") take the numbered one.
[[nodiscard]] QString insertValues(const QString& format,
                                   std::initializer_list<LocalizedArgument> arguments);

// Looks up `key` in `module` and inserts the values.
[[nodiscard]] QString localizedFormat(const char* module, const QString& key,
                                      std::initializer_list<LocalizedArgument> arguments);

} // namespace orvel

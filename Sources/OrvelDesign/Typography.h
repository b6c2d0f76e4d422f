#pragma once

#include <QFont>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

// The three faces of the interface: a serif display face for large numbers, the interface face
// and a monospaced face whose digits all have one width.
enum class OvFontDesign { standard, serif, monospaced };

// A font at `size` design points (device-independent pixels, so type lines up with the
// spacing tokens), with an optional weight: without one, the face's regular weight applies and
// the font records that none was given.
[[nodiscard]] QFont ovSystemFont(double size, std::optional<QFont::Weight> weight = std::nullopt,
                                 OvFontDesign design = OvFontDesign::standard);
// The design size of a font made by ovSystemFont.
[[nodiscard]] double ovFontSize(const QFont& font);

namespace Ov {
namespace Display {
[[nodiscard]] const QFont& xxl();
[[nodiscard]] const QFont& xl();
[[nodiscard]] const QFont& l();
[[nodiscard]] const QFont& m();
[[nodiscard]] const QFont& s();
[[nodiscard]] const QFont& xs();
[[nodiscard]] const QFont& xxs();
} // namespace Display
namespace UI {
[[nodiscard]] const QFont& title();
[[nodiscard]] const QFont& heading();
[[nodiscard]] const QFont& body();
[[nodiscard]] const QFont& strong();
[[nodiscard]] const QFont& medium();
[[nodiscard]] const QFont& regular();
[[nodiscard]] const QFont& controlStrong();
[[nodiscard]] const QFont& controlMedium();
[[nodiscard]] const QFont& control();
[[nodiscard]] const QFont& captionStrong();
[[nodiscard]] const QFont& captionMedium();
[[nodiscard]] const QFont& caption();
} // namespace UI
namespace Mono {
[[nodiscard]] const QFont& l();
[[nodiscard]] const QFont& m();
[[nodiscard]] const QFont& s();
[[nodiscard]] const QFont& xs();
[[nodiscard]] const QFont& xxs();
[[nodiscard]] const QFont& label();
} // namespace Mono
// Every font above: the display, interface and monospaced scales.
[[nodiscard]] QList<QFont> typeScale();
} // namespace Ov

// `text` in `font` wrapped to `width` (at word boundaries, inside a word too long for a line) in
// at most `maximumLines` lines: the last line allowed takes the rest of the text, cut at the end.
[[nodiscard]] QStringList ovWrappedLines(const QString& text, const QFont& font, double width,
                                         int maximumLines);

// The languages the interface is translated into, the source language first.
[[nodiscard]] const QStringList& ovOfferedLocalizations();

// The offered localizations ordered by the user's languages (best first); when none of the
// user's languages is offered, the development language alone.
[[nodiscard]] QStringList ovPreferredLocalizations(const QStringList& offered,
                                                   const QStringList& userLanguages,
                                                   const QString& developmentLanguage);
// The first preferred localization, or "tr" when there is none.
[[nodiscard]] QString ovInterfaceLocaleIdentifier(const QStringList& preferredLocalizations);

// The locale whose rules upper-case interface text: worked out once, on first use, from the
// default QLocale's interface languages (so start-up sets QLocale::setDefault first); a change
// takes effect at the next launch. Not the formatting locale.
[[nodiscard]] const QLocale& ovInterfaceLocale();

// Upper-cased with Turkish rules (i → İ, ı → I).
[[nodiscard]] QString ovUppercased(const QString& text);
// Upper-cased with the rules of the interface locale.
[[nodiscard]] QString ovUppercasedForInterface(const QString& text);

} // namespace orvel

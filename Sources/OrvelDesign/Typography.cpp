/*
 * Builds the interface's fonts and settles how its text is wrapped and upper-cased. Sizes enter as
 * design points and are converted once, in ovSystemFont, which the named fonts call on their first
 * use and then keep their result. Wrapping lays the text out with Qt and returns plain strings,
 * one for each line. For the language, the user's list is matched against the offered ones, the
 * first match becomes the interface locale, and that locale is then fixed for the rest of the run
 * and used for upper-casing interface text.
 */
#include "OrvelDesign/Typography.h"

#include "OrvelCore/Text.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace orvel {

namespace {

// Qt 6 reports 96 logical dots per inch on every platform and scales by device pixel ratio, so
// this turns design points (pixels) into the typographic points QFont takes.
constexpr double typographicPointsPerDesignPoint = 72.0 / 96.0;

// Qt tries the families in order, so the second stands in where the first is not installed; the
// style hint guides the choice when neither is found.
QStringList familiesFor(OvFontDesign design) {
    switch (design) {
    case OvFontDesign::serif:
        return {QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif")};
    case OvFontDesign::monospaced:
        return {QStringLiteral("Noto Sans Mono"), QStringLiteral("DejaVu Sans Mono")};
    case OvFontDesign::standard:
        break;
    }
    return {QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")};
}

QFont::StyleHint styleHintFor(OvFontDesign design) {
    switch (design) {
    case OvFontDesign::serif:
        return QFont::Serif;
    case OvFontDesign::monospaced:
        return QFont::Monospace;
    case OvFontDesign::standard:
        break;
    }
    return QFont::SansSerif;
}

QString languageOf(const QString& identifier) {
    // Keeps what precedes the first hyphen or underscore, in lower case: "en-US" and "en_GB" both
    // become "en", and a bare "tr" stays as it is.
    return identifier.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

QFont ovSystemFont(double size, std::optional<QFont::Weight> weight, OvFontDesign design) {
    QFont font;
    font.setFamilies(familiesFor(design));
    font.setStyleHint(styleHintFor(design));
    // 12 design points become 9 typographic points. Qt rejects sizes of zero or less, so size must
    // be positive.
    font.setPointSizeF(size * typographicPointsPerDesignPoint);
    // Calling setWeight even with the normal weight would mark the weight as explicitly set on the
    // font, so it is left untouched when none is given.
    if (weight) {
        font.setWeight(*weight);
    }
    return font;
}

double ovFontSize(const QFont& font) {
    // Undoes the conversion in ovSystemFont: 9 typographic points give 12. A font sized in pixels
    // reports a point size of -1, so it has no meaningful result here.
    return font.pointSizeF() / typographicPointsPerDesignPoint;
}

// A function-local static delays each font until its first call, rather than creating it during
// static initialisation, before the application object exists. Later calls return a reference to
// the same font.
#define ORVEL_FONT(name, size, weight, design)                                                     \
    const QFont& name() {                                                                          \
        static const QFont font = ovSystemFont(size, weight, design);                              \
        return font;                                                                               \
    }

namespace Ov {
namespace Display {
constexpr auto serif = OvFontDesign::serif;
ORVEL_FONT(xxl, 132, QFont::Normal, serif)
ORVEL_FONT(xl, 92, QFont::Normal, serif)
ORVEL_FONT(l, 78, QFont::Normal, serif)
ORVEL_FONT(m, 62, QFont::Normal, serif)
ORVEL_FONT(s, 60, QFont::Normal, serif)
ORVEL_FONT(xs, 44, QFont::Normal, serif)
ORVEL_FONT(xxs, 34, QFont::Normal, serif)
} // namespace Display
namespace UI {
constexpr auto standard = OvFontDesign::standard;
// Default-constructed, so it holds no value and ovSystemFont skips setWeight.
constexpr std::optional<QFont::Weight> noWeight;
ORVEL_FONT(title, 19, QFont::DemiBold, standard)
ORVEL_FONT(heading, 15, QFont::DemiBold, standard)
ORVEL_FONT(body, 14, noWeight, standard)
ORVEL_FONT(strong, 13, QFont::DemiBold, standard)
ORVEL_FONT(medium, 13, QFont::Medium, standard)
ORVEL_FONT(regular, 13, noWeight, standard)
ORVEL_FONT(controlStrong, 12, QFont::DemiBold, standard)
ORVEL_FONT(controlMedium, 12, QFont::Medium, standard)
ORVEL_FONT(control, 12, noWeight, standard)
ORVEL_FONT(captionStrong, 11, QFont::DemiBold, standard)
ORVEL_FONT(captionMedium, 11, QFont::Medium, standard)
ORVEL_FONT(caption, 11, noWeight, standard)
} // namespace UI
namespace Mono {
constexpr auto monospaced = OvFontDesign::monospaced;
constexpr std::optional<QFont::Weight> noWeight;
ORVEL_FONT(l, 16, QFont::DemiBold, monospaced)
ORVEL_FONT(m, 13, QFont::DemiBold, monospaced)
ORVEL_FONT(s, 12, noWeight, monospaced)
ORVEL_FONT(xs, 11, noWeight, monospaced)
ORVEL_FONT(xxs, 10, noWeight, monospaced)
ORVEL_FONT(label, 9, noWeight, monospaced)
} // namespace Mono

// The list is written out by hand: a font added with ORVEL_FONT appears in the scale only once it
// is named here too. Calling this creates the fonts not yet used.
QList<QFont> typeScale() {
    return {Display::xxl(),      Display::xl(),       Display::l(),        Display::m(),
            Display::s(),        Display::xs(),       Display::xxs(),      UI::title(),
            UI::heading(),       UI::body(),          UI::strong(),        UI::medium(),
            UI::regular(),       UI::controlStrong(), UI::controlMedium(), UI::control(),
            UI::captionStrong(), UI::captionMedium(), UI::caption(),       Mono::l(),
            Mono::m(),           Mono::s(),           Mono::xs(),          Mono::xxs(),
            Mono::label()};
}
} // namespace Ov

#undef ORVEL_FONT

// Expects maximumLines to be at least 1. With 1, the first line already takes the whole text and
// is elided to the width.
QStringList ovWrappedLines(const QString& text, const QFont& font, double width, int maximumLines) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The width decides where the line breaks, so it must be set before the line's length is
        // read and before the next line is created.
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // The last line allowed takes the rest of the text, cut at the end.
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimming drops the space at which the line was wrapped.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

const QStringList& ovOfferedLocalizations() {
    static const QStringList offered{QStringLiteral("tr"), QStringLiteral("en")};
    return offered;
}

// The outer loop follows the user's order, so that order wins over the offered one. With "tr" and
// "en" offered and de-DE, en-US, en-GB, tr as the user's languages, German matches nothing, the
// second English is a duplicate, and the result is en, tr. Regions are ignored, and entries keep
// the offered spelling.
QStringList ovPreferredLocalizations(const QStringList& offered, const QStringList& userLanguages,
                                     const QString& developmentLanguage) {
    QStringList preferred;
    for (const QString& language : userLanguages) {
        const QString code = languageOf(language);
        for (const QString& candidate : offered) {
            if (languageOf(candidate) == code && !preferred.contains(candidate)) {
                preferred.append(candidate);
            }
        }
    }
    // An empty development language leaves the list empty, a case ovInterfaceLocaleIdentifier
    // covers with its own fallback.
    if (preferred.isEmpty() && !developmentLanguage.isEmpty()) {
        preferred.append(developmentLanguage);
    }
    return preferred;
}

QString ovInterfaceLocaleIdentifier(const QStringList& preferredLocalizations) {
    return preferredLocalizations.isEmpty() ? QStringLiteral("tr") : preferredLocalizations.first();
}

const QLocale& ovInterfaceLocale() {
    // A user with only German gets "tr" here, through the development language.
    static const QLocale locale(ovInterfaceLocaleIdentifier(ovPreferredLocalizations(
        ovOfferedLocalizations(), QLocale().uiLanguages(), QStringLiteral("tr"))));
    return locale;
}

QString ovUppercased(const QString& text) {
    // The parameter does not hide the namespace of the same name, because lookup before :: ignores
    // variables. The locale is fixed whatever the interface language; text that should follow the
    // interface goes through ovUppercasedForInterface.
    return text::uppercased(text, QStringLiteral("tr_TR"));
}

QString ovUppercasedForInterface(const QString& text) {
    return text::uppercased(text, ovInterfaceLocale());
}

} // namespace orvel

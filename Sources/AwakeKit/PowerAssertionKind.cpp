/*
 * Translates keep-awake options into assertion kinds, kinds into the platform's type names, and a
 * session reason into an ASCII assertion name. The name is folded first and trimmed afterwards,
 * because folding can drop characters and expose blanks at the ends.
 */
#include "AwakeKit/PowerAssertionKind.h"

#include "Platform/PowerAssertions/PowerAssertionCenter.h"

namespace orvel {

QString ioKitType(PowerAssertionKind kind) {
    switch (kind) {
    case PowerAssertionKind::systemSleep:
        return powerassertiontype::preventUserIdleSystemSleep;
    case PowerAssertionKind::displaySleep:
        return powerassertiontype::preventUserIdleDisplaySleep;
    case PowerAssertionKind::lidClosed:
        return powerassertiontype::preventSystemSleep;
    case PowerAssertionKind::diskIdle:
        return powerassertiontype::preventDiskIdle;
    }
    return powerassertiontype::preventUserIdleSystemSleep;
}

std::set<PowerAssertionKind> requiredAssertions(const AwakeOptions& options) {
    // System sleep is in the set whatever the options say, so the result is never empty.
    std::set<PowerAssertionKind> kinds{PowerAssertionKind::systemSleep};
    if (options.keepsDisplayAwake) {
        kinds.insert(PowerAssertionKind::displaySleep);
    }
    if (options.worksWithLidClosed) {
        kinds.insert(PowerAssertionKind::lidClosed);
    }
    if (options.keepsDiskAwake) {
        kinds.insert(PowerAssertionKind::diskIdle);
    }
    return kinds;
}

namespace {

// Turkish letters the decomposition does not reach, dashes, diacritics and full-width forms
// become plain ASCII; whatever is still outside ASCII is dropped. Letter case stays.
QString foldToASCII(const QString& text) {
    // Dashes and the dotless i have no canonical decomposition, so without this step they would be
    // dropped below.
    QString replaced = text;
    replaced.replace(QChar(0x2014), QLatin1Char('-'))
        .replace(QChar(0x2013), QLatin1Char('-'))
        .replace(QChar(0x0131), QLatin1Char('i'))
        .replace(QChar(0x0130), QLatin1Char('I'));
    QString folded;
    // Walks whole code points, so a character stored as a surrogate pair is handled once and not
    // as two halves.
    for (const char32_t scalar : replaced.toUcs4()) {
        char32_t base = scalar;
        if (scalar >= 0xFF01 && scalar <= 0xFF5E) {
            // Full-width A is 0xFF21: 0xFF21 - 0xFF01 + 0x21 = 0x41, plain A.
            base = scalar - 0xFF01 + 0x21; // full-width forms
        } else if (scalar == 0x3000) {
            base = U' '; // ideographic space
        } else if (scalar > 127) {
            // The first scalar of the canonical decomposition is the letter without its marks.
            const QString decomposed =
                QString::fromUcs4(&scalar, 1).normalized(QString::NormalizationForm_D);
            const QList<uint> scalars = decomposed.toUcs4();
            // For example ş decomposes to s and a combining cedilla, and the s is kept.
            base = scalars.isEmpty() ? scalar : char32_t(scalars.first());
        }
        // A character with no ASCII base, such as an emoji, leaves nothing behind, not even a
        // blank.
        if (base <= 127) {
            folded.append(QChar(char16_t(base)));
        }
    }
    return folded;
}

} // namespace

// "süresiz" gives "Orvel - suresiz". A reason that folds to blanks or to nothing gives the bare
// "Orvel", without a dangling dash.
QString powerAssertionName(const QString& reason) {
    const QString folded = foldToASCII(reason);
    qsizetype start = 0;
    qsizetype end = folded.size();
    const auto isBlank = [](QChar character) {
        return character == QLatin1Char(' ') || character == QLatin1Char('\t');
    };
    while (start < end && isBlank(folded.at(start))) {
        ++start;
    }
    // Stops at the start index, so a text of blanks only yields a length of zero and not a
    // negative one.
    while (end > start && isBlank(folded.at(end - 1))) {
        --end;
    }
    const QString trimmed = folded.mid(start, end - start);
    return trimmed.isEmpty() ? QStringLiteral("Orvel") : QStringLiteral("Orvel - ") + trimmed;
}

} // namespace orvel

/*
 * Looks texts up through Qt's translators and fills their placeholders in one pass from left to
 * right. insertValues copies plain characters, reads an optional position and a specifier after a
 * percent sign, and appends the matching argument. Inserted text is not scanned again, so a "%@"
 * inside an argument stays as it is.
 */
#include "OrvelBase/Localization.h"

#include <QCoreApplication>

#include <vector>

namespace orvel {

QString localized(const char* module, const QString& key) {
    const QByteArray utf8 = key.toUtf8();
    if (QCoreApplication::instance() == nullptr) {
        return key;
    }
    const QString translated = QCoreApplication::translate(module, utf8.constData());
    return translated.isEmpty() ? key : translated;
}

QString insertValues(const QString& format, std::initializer_list<LocalizedArgument> arguments) {
    const std::vector<LocalizedArgument> values(arguments);
    QString result;
    result.reserve(format.size() + 16);
    std::size_t nextIndex = 0;
    const qsizetype length = format.size();

    // The argument's own type decides how it is written, not the specifier: a whole number given
    // for "%@" still comes out as digits.
    const auto render = [](const LocalizedArgument& value) {
        if (const auto* text = std::get_if<QString>(&value)) {
            return *text;
        }
        return QString::number(std::get<std::int64_t>(value));
    };

    qsizetype index = 0;
    while (index < length) {
        const QChar c = format.at(index);
        if (c != QLatin1Char('%') || index + 1 >= length) {
            result.append(c);
            ++index;
            continue;
        }
        if (format.at(index + 1) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            index += 2;
            continue;
        }
        // Optional position: digits followed by '$'.
        qsizetype cursor = index + 1;
        std::size_t position = 0;
        bool positional = false;
        qsizetype digitsEnd = cursor;
        while (digitsEnd < length && format.at(digitsEnd).isDigit()) {
            ++digitsEnd;
        }
        // Digits count as a position only with '$' after them. In "%5d" the cursor stays on the 5,
        // which is no specifier, so the text is kept unchanged.
        if (digitsEnd > cursor && digitsEnd < length && format.at(digitsEnd) == QLatin1Char('$')) {
            position = format.mid(cursor, digitsEnd - cursor).toULongLong();
            // Positions count from 1; with 0 the placeholder takes the next argument in order.
            positional = position >= 1;
            cursor = digitsEnd + 1;
        }
        // Specifier: "@", "d", "ld", "lld" (also with u).
        qsizetype specifierEnd = cursor;
        if (specifierEnd < length && format.at(specifierEnd) == QLatin1Char('@')) {
            ++specifierEnd;
        } else {
            // At most two 'l' are taken, so "%llld" is not a placeholder.
            while (specifierEnd < length && format.at(specifierEnd) == QLatin1Char('l') &&
                   specifierEnd - cursor < 2) {
                ++specifierEnd;
            }
            if (specifierEnd < length && (format.at(specifierEnd) == QLatin1Char('d') ||
                                          format.at(specifierEnd) == QLatin1Char('u'))) {
                ++specifierEnd;
            } else {
                specifierEnd = cursor; // not a placeholder we know
            }
        }
        // Only the percent sign is copied and the scan resumes right after it: "50% x" comes out
        // unchanged.
        if (specifierEnd == cursor) {
            result.append(c);
            ++index;
            continue;
        }
        // Numbered placeholders do not advance nextIndex: "%2$@ %@" with A and B gives "B A".
        const std::size_t valueIndex = positional ? position - 1 : nextIndex++;
        if (valueIndex < values.size()) {
            result.append(render(values[valueIndex]));
        } else {
            result.append(format.mid(index, specifierEnd - index));
        }
        index = specifierEnd;
    }
    return result;
}

QString localizedFormat(const char* module, const QString& key,
                        std::initializer_list<LocalizedArgument> arguments) {
    return insertValues(localized(module, key), arguments);
}

} // namespace orvel

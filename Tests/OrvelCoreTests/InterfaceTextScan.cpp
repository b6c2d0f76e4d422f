/*
 * Reads C++ source as plain text and collects the string literals that serve as translation keys,
 * using character scanning and a few patterns instead of a parser. Comments are blanked first
 * without moving any character, so an offset found later still gives the right line. The tree scan
 * feeds files in sorted order to the single-source scan, which searches for the two lookup
 * functions and then for the forwarders registered for that file. Both passes cut out an argument
 * or assigned expression and decode the literals in it. The placeholder signature stands apart and
 * reduces a text's format slots to a comparable list.
 */
#include "InterfaceTextScan.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvel::testsupport {

namespace {

bool isIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The end (one past the closing quote) of the string or character literal opening at `index`.
qsizetype skipQuoted(const QString& code, qsizetype index) {
    const QChar quote = code.at(index);
    // A backslash steps over two characters, so an escaped quote does not end the literal. A bare
    // newline does end it, which limits the damage of a stray quote to its own line. A backslash
    // as the last character pushes the cursor past the end, hence the clamp below.
    qsizetype cursor = index + 1;
    while (cursor < code.size() && code.at(cursor) != quote && code.at(cursor) != u'\n') {
        cursor += code.at(cursor) == u'\\' ? 2 : 1;
    }
    return std::min(cursor + 1, code.size());
}

// The source with every comment blanked out (newlines kept, so lines still count), leaving the
// literals whole: a "//" inside a text such as a link is not a comment.
QString blankComments(const QString& source) {
    // The copy keeps its length, because callers turn offsets in it into line numbers.
    QString code = source;
    qsizetype index = 0;
    while (index < code.size()) {
        const QChar c = code.at(index);
        if (c == u'/' && index + 1 < code.size() && code.at(index + 1) == u'/') {
            while (index < code.size() && code.at(index) != u'\n') {
                code[index++] = u' ';
            }
        } else if (c == u'/' && index + 1 < code.size() && code.at(index + 1) == u'*') {
            const qsizetype end = code.indexOf(QStringLiteral("*/"), index + 2);
            const qsizetype stop = end < 0 ? code.size() : end + 2;
            for (; index < stop; ++index) {
                if (code.at(index) != u'\n') {
                    code[index] = u' ';
                }
            }
        } else if (c == u'"') {
            index = skipQuoted(code, index);
        } else if (c == u'\'' && !(index > 0 && code.at(index - 1).isDigit())) {
            // A digit before it makes it a digit separator (1'000), not a character literal.
            index = skipQuoted(code, index);
        } else {
            ++index;
        }
    }
    return code;
}

QString decodeEscapes(QStringView body) {
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash with nothing after it is kept as an ordinary character.
        if (body.at(i) != u'\\' || i + 1 >= body.size()) {
            text.append(body.at(i));
            continue;
        }
        const QChar escaped = body.at(++i);
        switch (escaped.unicode()) {
        case 'n':
            text.append(u'\n');
            break;
        case 't':
            text.append(u'\t');
            break;
        case 'r':
            text.append(u'\r');
            break;
        default:
            text.append(escaped);
            break; // \" \' \\ and anything unusual as itself
        }
    }
    return text;
}

// Every run of adjacent string literals in `argument` ("a" "b" counts as one text "ab").
QStringList literalsIn(const QString& argument) {
    QStringList texts;
    qsizetype index = 0;
    // An unset run means that no literal has been met, while a set but empty one stands for the
    // literal "", which is still reported as a text.
    std::optional<QString> run;
    while (index < argument.size()) {
        const QChar c = argument.at(index);
        if (c == u'"') {
            const qsizetype end = skipQuoted(argument, index);
            // Drops both quotes: a literal "ab" at index 4 ends at 8, so two characters are taken
            // from index 5.
            const QStringView body = QStringView(argument).mid(index + 1, end - index - 2);
            run = run.value_or(QString()) + decodeEscapes(body);
            index = end;
            continue;
        }
        if (c == u'\'') {
            // Character literals are stepped over whole, so that '"' does not open a string.
            index = skipQuoted(argument, index);
        } else {
            // Encoding prefixes (u8"", u"") and white space keep a run going; anything else ends
            // it, such as the suffix of u"…"_s.
            const bool prefix = (c == u'u' || c == u'U' || c == u'L' || c == u'8') &&
                                index + 1 < argument.size() &&
                                (argument.at(index + 1) == u'"' || argument.at(index + 1) == u'8');
            // Any other character closes the run, so `on ? "A" : "B"` gives two texts, while `"a"
            // u8"b"` gives the single text "ab".
            if (!c.isSpace() && !prefix && run) {
                texts.append(*run);
                run.reset();
            }
            ++index;
        }
    }
    if (run) {
        texts.append(*run);
    }
    return texts;
}

// The top-level arguments of the call whose opening parenthesis is at `open`.
QStringList argumentsAt(const QString& code, qsizetype open) {
    QStringList arguments;
    // The loop begins on the opening parenthesis itself, which raises the depth to 1, so only
    // commas at that depth split. `(a, g(b, c))` gives "a" and " g(b, c)", with the white space
    // left in, and `()` gives one empty argument.
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype index = open; index < code.size(); ++index) {
        const QChar c = code.at(index);
        if (c == u'"' || (c == u'\'' && !code.at(index - 1).isDigit())) {
            // One less than the end, because the loop's own increment follows.
            index = skipQuoted(code, index) - 1;
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0) {
                arguments.append(code.mid(start, index - start));
                return arguments;
            }
        } else if (c == u',' && depth == 1) {
            arguments.append(code.mid(start, index - start));
            start = index + 1;
        }
    }
    return arguments; // unbalanced: the file does not compile anyway
}

// Positions of `name` as a whole identifier.
QList<qsizetype> occurrences(const QString& code, const QString& name) {
    QList<qsizetype> found;
    // Checking both neighbours keeps a search for `localized` from matching inside
    // `localizedFormat`, which has its own turn.
    for (qsizetype at = code.indexOf(name); at >= 0; at = code.indexOf(name, at + 1)) {
        const qsizetype end = at + name.size();
        if ((at > 0 && isIdentifierChar(code.at(at - 1))) ||
            (end < code.size() && isIdentifierChar(code.at(end)))) {
            continue;
        }
        found.append(at);
    }
    return found;
}

// Returns the size of the text when only white space is left, so callers check the bound before
// reading the character.
qsizetype skipSpaces(const QString& code, qsizetype index) {
    while (index < code.size() && code.at(index).isSpace()) {
        ++index;
    }
    return index;
}

} // namespace

InterfaceTextScan scanInterfaceTexts(const QString& source, const QString& file,
                                     const QList<TextForwarder>& forwarders) {
    const QString code = blankComments(source);
    InterfaceTextScan scan;
    // Shared by both passes: a context and key pair is listed once per source, at the place that
    // was met first.
    QSet<QString> seen;
    const auto location = [&](qsizetype at) {
        return file + u':' + QString::number(code.left(at).count(u'\n') + 1);
    };
    const auto add = [&](const QString& context, const QStringList& keys, qsizetype at) {
        for (const QString& key : keys) {
            // The separator keeps the pairs "a" + "bc" and "ab" + "c" apart.
            if (!seen.contains(context + u'\x1f' + key)) {
                seen.insert(context + u'\x1f' + key);
                scan.texts.append({context, key, location(at)});
            }
        }
    };
    QList<TextForwarder> own;
    // The match is exact, so a forwarder's file has to be spelled just as `file` is passed in.
    std::copy_if(forwarders.cbegin(), forwarders.cend(), std::back_inserter(own),
                 [&](const TextForwarder& forwarder) { return forwarder.file == file; });

    for (const QString& name : {QStringLiteral("localized"), QStringLiteral("localizedFormat")}) {
        for (const qsizetype at : occurrences(code, name)) {
            const qsizetype open = skipSpaces(code, at + name.size());
            // A mention without a parenthesis is not a call.
            if (open >= code.size() || code.at(open) != u'(') {
                continue;
            }
            const QStringList arguments = argumentsAt(code, open);
            if (arguments.size() < 2) {
                continue;
            }
            const QString contextArgument = arguments.at(0).trimmed();
            QString context;
            if (contextArgument.startsWith(u'"')) {
                context = literalsIn(contextArgument).value(0);
            } else if (static const QRegularExpression identifier(QStringLiteral("^\\w+$"));
                       identifier.match(contextArgument).hasMatch()) {
                // A context given by name is looked up as `name = "…"` in the same text. The name
                // holds word characters only, so it needs no escaping inside the pattern.
                const QRegularExpression constant(
                    QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(contextArgument));
                const auto match = constant.match(code);
                if (!match.hasMatch()) {
                    scan.unresolved.append(location(at) + QStringLiteral(": context ") +
                                           contextArgument);
                    continue;
                }
                context = match.captured(1);
            } else {
                continue; // a declaration, "const char* module"
            }
            const QStringList keys = literalsIn(arguments.at(1));
            // In a file with forwarders a key that is not a literal is expected, since the helper
            // passes its own parameter on. Elsewhere it is reported, because its text would
            // otherwise go unnoticed.
            if (keys.isEmpty() && own.isEmpty()) {
                scan.unresolved.append(location(at) + QStringLiteral(": key ") +
                                       arguments.at(1).trimmed());
            }
            add(context, keys, at);
        }
    }

    for (const TextForwarder& forwarder : own) {
        for (const qsizetype at : occurrences(code, forwarder.name)) {
            const qsizetype next = skipSpaces(code, at + forwarder.name.size());
            if (next >= code.size()) {
                continue;
            }
            if (forwarder.keyArguments.isEmpty()) {
                // The second character tells an assignment from a comparison with `==`.
                if (code.at(next) == u'=' && next + 1 < code.size() && code.at(next + 1) != u'=') {
                    const qsizetype end = code.indexOf(u';', next);
                    // Every literal up to the semicolon counts, so both branches of a conditional
                    // are collected.
                    add(forwarder.context, literalsIn(code.mid(next + 1, end - next - 1)), at);
                }
                continue;
            }
            if (code.at(next) != u'(') {
                continue;
            }
            const QStringList arguments = argumentsAt(code, next);
            for (const int index : forwarder.keyArguments) {
                // A call may pass fewer arguments than the forwarder lists, for instance when
                // defaults fill the rest.
                if (index < arguments.size()) {
                    add(forwarder.context, literalsIn(arguments.at(index)), at);
                }
            }
        }
    }
    return scan;
}

QList<InterfaceText> stringLiterals(const QString& source, const QString& file) {
    const QString code = blankComments(source);
    QList<InterfaceText> found;
    qsizetype index = 0;
    while (index < code.size()) {
        const QChar c = code.at(index);
        // Same digit separator rule as in blankComments; skipping the literal keeps a quoted '"'
        // from opening a string.
        if (c == u'\'' && !(index > 0 && code.at(index - 1).isDigit())) {
            index = skipQuoted(code, index);
            continue;
        }
        if (c != u'"') {
            ++index;
            continue;
        }
        // The run goes on through white space, encoding prefixes and further literals.
        qsizetype end = index;
        // `next` looks ahead for another literal while `end` stays behind the last one closed, so
        // white space or a prefix that leads nowhere is not made part of the run.
        qsizetype next = index;
        while (next < code.size() && code.at(next) == u'"') {
            end = skipQuoted(code, next);
            next = skipSpaces(code, end);
            while (next + 1 < code.size() &&
                   (code.at(next) == u'u' || code.at(next) == u'U' || code.at(next) == u'L' ||
                    code.at(next) == u'8') &&
                   (code.at(next + 1) == u'"' || code.at(next + 1) == u'8')) {
                ++next;
            }
        }
        // The slice holds a single run, and its location is the line where the first literal
        // opens. Repeated texts are all kept here, unlike in scanInterfaceTexts.
        for (const QString& text : literalsIn(code.mid(index, end - index))) {
            found.append({QString(), text,
                          file + u':' + QString::number(code.left(index).count(u'\n') + 1)});
        }
        index = end;
    }
    return found;
}

InterfaceTextScan scanInterfaceTextTree(const QString& root, const QStringList& folders,
                                        const QList<TextForwarder>& forwarders) {
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
    }
    // Directory iteration has no guaranteed order; sorting keeps the results the same from run to
    // run.
    files.sort();
    InterfaceTextScan all;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Recorded instead of skipped silently, so that the missing texts show up in the
            // result.
            all.unresolved.append(path + QStringLiteral(": unreadable"));
            continue;
        }
        // Removes the root and its slash: with root "/src", "/src/Sources/A.cpp" becomes
        // "Sources/A.cpp", the form that forwarders use.
        const QString relative = path.mid(root.size() + 1);
        QString source = QString::fromUtf8(file.readAll());
        // A library names its string table once, in its Texts.h: the source is read with it
        // (after its own lines, which keep their numbers).
        static const QRegularExpression textsHeader(
            QStringLiteral("#include \"([\\w/]+/Texts\\.h)\""));
        if (const auto match = textsHeader.match(source); match.hasMatch()) {
            QFile header(root + QStringLiteral("/Sources/") + match.captured(1));
            if (header.open(QIODevice::ReadOnly)) {
                // The newline keeps the header's first line from joining the last line of the
                // source, where a trailing `//` comment would swallow it.
                source += u'\n' + QString::fromUtf8(header.readAll());
            }
        }
        const InterfaceTextScan one = scanInterfaceTexts(source, relative, forwarders);
        // Duplicates are dropped within one file only, so a text used in two files is listed for
        // each.
        all.texts.append(one.texts);
        all.unresolved.append(one.unresolved);
    }
    return all;
}

// For example, "%2$@ of %1$d, 50%%" becomes "1lld", "2@", "%".
QStringList placeholderSignature(const QString& text) {
    std::vector<std::pair<qsizetype, QString>> values;
    qsizetype percents = 0;
    qsizetype nextValue = 1;
    // The forms insertValues understands, read left to right the way it reads them.
    static const QRegularExpression placeholder(
        QStringLiteral("%(?:%|(?:(\\d+)\\$)?(@|l{0,2}[du]))"));
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // The pattern consumes "%%" as a unit, so "%%d" is a percent sign and a plain letter, not
        // a value slot.
        if (match.captured(0) == QStringLiteral("%%")) {
            ++percents;
            continue;
        }
        // Only slots without a number advance the counter: "%@ %ld" takes positions 1 and 2.
        const qsizetype position =
            match.hasCaptured(1) ? match.captured(1).toLongLong() : nextValue++;
        values.emplace_back(position, match.captured(2) == QStringLiteral("@")
                                          ? QStringLiteral("@")
                                          : QStringLiteral("lld"));
    }
    // Sorted while positions are still numbers, so 10 comes after 2. As text it would come before.
    std::sort(values.begin(), values.end());
    QStringList signature;
    for (const auto& [position, kind] : values) {
        signature.append(QString::number(position) + kind);
    }
    for (qsizetype i = 0; i < percents; ++i) {
        signature.append(QStringLiteral("%"));
    }
    return signature;
}

} // namespace orvel::testsupport

/*
 * Rebuilds a path from the components that survive a single pass over its text, and compares such
 * results by prefix; symbolic links are therefore not followed.
 */
#include "Platform/FileSystem/PathStandardization.h"

#include <QList>

namespace orvel {

QString standardizedPath(QStringView path) {
    if (path.isEmpty()) {
        return {};
    }
    const bool isAbsolute = path.startsWith(QLatin1Char('/'));
    QList<QStringView> kept;
    for (const QStringView component : path.tokenize(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String(".")) {
            continue;
        }
        if (component == QLatin1String("..")) {
            // A kept ".." must not be taken back by the next one: "a/../../b" drops "a", keeps the
            // second ".." and gives "../b", while "/../b" gives "/b".
            if (!kept.isEmpty() && kept.constLast() != QLatin1String("..")) {
                kept.removeLast();
            } else if (!isAbsolute) {
                kept.append(component);
            }
            continue;
        }
        kept.append(component);
    }
    QString result;
    for (const QStringView component : kept) {
        if (isAbsolute || !result.isEmpty()) {
            result += QLatin1Char('/');
        }
        result += component;
    }
    if (result.isEmpty()) {
        return isAbsolute ? QStringLiteral("/") : QStringLiteral(".");
    }
    return result;
}

bool isSameOrBeneath(QStringView path, QStringView root) {
    // The separator test below would fail for this root: in "/usr" the character after "/" is "u".
    if (root == QLatin1String("/")) {
        return path.startsWith(QLatin1Char('/'));
    }
    return path == root || (path.size() > root.size() && path.startsWith(root) &&
                            path.at(root.size()) == QLatin1Char('/'));
}

} // namespace orvel

/*
 * Reads a debug value by exact, case-sensitive comparison: the two bands first, then a module
 * focus, then the raw tab names.
 */
#include "OrvelUI/Notch/NotchDebugValue.h"

#include <QStringList>

namespace orvel {

namespace {

const QString focusPrefix = QStringLiteral("focus:");

} // namespace

std::expected<NotchDebugValue, QString> NotchDebugValue::parse(const QString& text) {
    if (text == QStringLiteral("hint")) {
        return NotchDebugValue{Kind::hintBand, {}, {}};
    }
    if (text == QStringLiteral("live")) {
        return NotchDebugValue{Kind::liveBand, {}, {}};
    }
    // A bare "focus:" names no module, so it falls through to the error; the id after the prefix
    // is passed on unchecked.
    if (text.startsWith(focusPrefix) && text.size() > focusPrefix.size()) {
        return NotchDebugValue{Kind::focus, {}, text.mid(focusPrefix.size())};
    }
    QStringList tabs;
    for (const NotchTab tab : EnumCases<NotchTab>::all) {
        const QLatin1StringView raw(EnumCases<NotchTab>::raw(tab));
        if (text == raw) {
            return NotchDebugValue{Kind::tab, tab, {}};
        }
        tabs.append(raw);
    }
    // Both texts go into one arg call, so a "%2" inside the given value is not itself replaced.
    return std::unexpected(
        QStringLiteral("\"%1\" is not a band, tab or module of the notch (hint, live, %2 or "
                       "focus:<module>)")
            .arg(text, tabs.join(QStringLiteral(", "))));
}

} // namespace orvel

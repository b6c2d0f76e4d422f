/*
 * Screens an application identifier one character at a time and resolves an accepted one to a
 * desktop entry id, through the link handler when it belongs to a meeting service.
 */
#include "MeetingControl/ApplicationIdentifier.h"

#include "MeetingLinks/MeetingLauncher.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/RunningApplications.h"

namespace orvel::applicationidentifier {

bool isValid(const QString& identifier) {
    if (identifier.isEmpty() || identifier.startsWith(QLatin1Char('-'))) {
        return false;
    }
    // Compares UTF-16 units with ASCII ranges, so accented letters and both halves of a surrogate
    // pair are refused, as are spaces, slashes and underscores.
    for (const QChar character : identifier) {
        const char16_t code = character.unicode();
        const bool allowed = (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
                             (code >= u'0' && code <= u'9') || code == u'.' || code == u'-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

std::optional<QString> desktopIdentifier(const QString& identifier) {
    if (!isValid(identifier)) {
        return std::nullopt;
    }
    if (const std::optional<QString> scheme = SystemAppAvailability::urlScheme(identifier)) {
        const std::optional<QString> handler =
            desktopentries::defaultApplication(QStringLiteral("x-scheme-handler/") + *scheme,
                                               desktopentries::XdgDirectories::fromEnvironment());
        // A meeting service without a handler gives none; its service identifier is not tried as
        // an entry id.
        if (!handler) {
            return std::nullopt;
        }
        return bareDesktopIdentifier(*handler);
    }
    return bareDesktopIdentifier(identifier);
}

} // namespace orvel::applicationidentifier

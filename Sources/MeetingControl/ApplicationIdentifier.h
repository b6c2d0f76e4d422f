#pragma once

#include <QString>

#include <optional>

// Application identifiers that come from settings or invitations, checked before they reach the
// desktop, and mapped to the desktop entry that names the application on this desktop.
namespace orvel::applicationidentifier {

// Letters, digits, dots and hyphens only, not empty and not starting with a hyphen (which a
// program would read as an option). Everything else is refused before it is looked up, so an
// imported settings file cannot smuggle path, shell or script text through an identifier.
[[nodiscard]] bool isValid(const QString& identifier);

// The desktop entry id (without ".desktop") of the application `identifier` names. A meeting
// service's own application (known by its service identifier, "us.zoom.xos") is the default
// handler of the URL scheme of its meeting links; any other identifier is taken as a desktop
// entry id. None when the identifier is not valid or names no application here.
[[nodiscard]] std::optional<QString> desktopIdentifier(const QString& identifier);

} // namespace orvel::applicationidentifier

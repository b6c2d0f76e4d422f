#pragma once

#include <QString>

namespace orvel {

// Where Orvel's calendars come from, said where a user with no calendar looks (the menu panel's
// empty state, the onboarding's calendar step): the desktop's online accounts and calendar
// applications, and the calendars folder.

// `folder` with the home folder written as "~", as a user types it in a file manager.
[[nodiscard]] QString displayedFolder(const QString& folder);

// The sentence naming the sources, with `folder` (the calendars folder; by default the one the
// calendar files are read from) shown as `displayedFolder` does.
[[nodiscard]] QString calendarSourcesText(const QString& folder = {});

} // namespace orvel

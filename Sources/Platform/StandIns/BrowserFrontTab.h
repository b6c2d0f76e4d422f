#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvel::browserfronttab {

// The browsers whose front tab can be read here, by desktop entry id (with or without
// ".desktop"; channel builds such as google-chrome-beta join their browser).
[[nodiscard]] bool canRead(const QString& bundleIdentifier);

// The meeting address that a browser window's title shows: browsers title their windows with
// the front tab's title and their own name ("Meet – abc-defg-hij - Google Chrome"). A Google
// Meet meeting gives its meeting's address, a Microsoft Teams page the Teams address; other
// titles give none. A title that holds an address itself gives that address.
[[nodiscard]] std::optional<QUrl> urlFromTitle(const QString& title);

// The address of the tab in front in the browser known by `bundleIdentifier`, read from the
// title of the active window on the display `displayName` ($DISPLAY when empty) when that window
// is the browser's; none otherwise. Safe on any thread: a connection of its own for each call.
[[nodiscard]] std::optional<QUrl> frontmostURL(const QString& bundleIdentifier,
                                               const QByteArray& displayName = {});

} // namespace orvel::browserfronttab

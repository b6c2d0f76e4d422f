#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orvel::browserfronttab {

// The address of the tab in front in the browser known by `bundleIdentifier`. Browsers on Linux
// offer no interface through which another process may ask this, so the answer is always none:
// callers treat it as a browser that cannot be asked, and their controls that need the tab stay
// unavailable. Safe on any thread; never blocks.
[[nodiscard]] std::optional<QUrl> frontmostURL(const QString& bundleIdentifier);

// Whether frontmostURL can ever answer for `bundleIdentifier`: never here.
[[nodiscard]] bool canRead(const QString& bundleIdentifier);

} // namespace orvel::browserfronttab

#pragma once

#include <QUrl>

namespace orvel {

// Clears the immutable and append-only attributes of the item and of every entry inside it,
// keeping every other attribute. Stops at once when the item's own attributes cannot be cleared;
// inside, an entry that fails does not stop the others. Symbolic links are never followed.
// True when every step succeeded. Blocks for the file-system calls; safe on any thread.
bool clearImmutableFlags(const QUrl& url);

} // namespace orvel

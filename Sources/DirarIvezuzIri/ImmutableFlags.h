#pragma once

#include "Platform/FileSystem/FileTree.h"
#include "Platform/FileSystem/InodeFlags.h"

#include <QByteArray>
#include <QUrl>

namespace orvel {

// Clears the immutable and append-only attributes of the item and of every entry inside it,
// keeping every other attribute. Stops at once when the item's own attributes cannot be cleared;
// inside, an entry that fails does not stop the others. Symbolic links are never followed, and
// volumes mounted inside the item are not entered; an item on which a volume is mounted is not
// the volume's root, so nothing is changed (the answer is false). True when every step succeeded.
// Blocks for the file-system calls; safe on any thread.
bool clearImmutableFlags(const QUrl& url);

// The same for the entry `name` of the folder open at `folder`. Every entry is reached from its
// own opened folder by its one name, never by a path: a folder inside the item that is swapped
// for a link meanwhile is neither entered nor followed, so nothing outside the item is changed.
// An entry that `mayChange` refuses is neither changed nor entered (and the answer is false); it
// is asked again of each entry as opened for writing, so a name that turns into another entry
// meanwhile changes nothing. `aboutToClear`, when given, is told last of each entry about to be
// written, with the very descriptor written (open only for the call) and its status; false leaves
// that entry's attributes as they are.
bool clearImmutableFlagsAt(int folder, const QByteArray& name, const RemovalFilter& mayChange = {},
                           const AttributeWriteCheck& aboutToClear = {});

} // namespace orvel

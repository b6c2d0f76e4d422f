#pragma once

#include <QString>

namespace orvel {

// Renames whatever is at `from` (a file, a link, a pipe, a folder) to the free name `to`, never
// replacing anything there (a dangling link included) and never opening it. False when `from`
// is missing, `to` is taken or the rename fails. Where the file system cannot rename without
// replacing, the name is checked first and then renamed, which a rival may race.
bool moveWithoutReplacing(const QString& from, const QString& to);

} // namespace orvel

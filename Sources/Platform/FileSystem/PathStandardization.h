#pragma once

#include <QString>
#include <QStringView>

namespace orvel {

// The path as the protection rules judge it, worked out from the text alone (no file is looked
// at): empty and "." components dropped, ".." taken back against the component before it (at
// the root it stays at the root), repeated and trailing separators removed. A relative path stays
// relative and keeps the ".." components it cannot take back. Empty gives empty.
[[nodiscard]] QString standardizedPath(QStringView path);

// True when `path` is `root` or lies beneath it ("/usrx" is not beneath "/usr"). Both are taken
// as they are: standardize them first.
[[nodiscard]] bool isSameOrBeneath(QStringView path, QStringView root);

} // namespace orvel

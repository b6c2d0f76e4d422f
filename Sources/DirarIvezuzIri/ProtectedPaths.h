#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace orvel {

// The system's own folders (the package stores among them), each with everything beneath it. An
// entry ending in "*" stands for every folder of that parent whose name begins with the rest
// ("/lib*": /lib, /lib64, …). /tmp is listed for itself: what lies in it is exempt below.
extern const QStringList sipProtectedRoots;
// What the root helper never removes although the user may, with the user's own rights: the
// mount places of removable media and other file systems (another user's stick, another
// system's disk).
extern const QStringList helperOnlyProtectedRoots;
// Folders whose contents (not the folders themselves) are judged like any user's files, by owner
// and sticky bit: /tmp and /var/tmp.
extern const QStringList sipExemptRoots;

// Whether deleting `path` is refused outright. The path is standardized first (relative or empty
// paths are refused: they cannot be judged). A path strictly beneath an exempt root is allowed;
// anything directly in "/" is refused (/home, /swapfile, /vmlinuz, /initrd.img, …); a protected
// root and everything beneath it is refused; so is any folder that contains a protected root,
// since deleting it would delete what it contains. Comparisons are exact and case-sensitive:
// "/usrx" is not "/usr".
[[nodiscard]] bool isPathSIPProtected(const QString& path, const QStringList& protectedRoots,
                                      const QStringList& exemptRoots);

// An account's user id and home folder.
using AccountHome = std::pair<std::uint32_t, QString>;

// The home folders of accounts other than `user` that the user must not delete: every other
// account's home except "/", "/nonexistent" and folders containing the user's own home.
[[nodiscard]] QStringList otherUsersHomeFolders(const std::vector<AccountHome>& accounts,
                                                std::uint32_t user);

// The system's accounts (the user database, local and network).
[[nodiscard]] std::vector<AccountHome> systemAccountHomes();

// sipProtectedRoots and the other users' home folders, as seen by `user`.
[[nodiscard]] QStringList protectedRootsForUser(std::uint32_t user);
// What the root helper refuses to remove for `user`: protectedRootsForUser and
// helperOnlyProtectedRoots.
[[nodiscard]] QStringList helperProtectedRootsForUser(std::uint32_t user);

} // namespace orvel

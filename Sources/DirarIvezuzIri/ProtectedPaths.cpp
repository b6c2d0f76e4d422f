/*
 * Decides whether a path may be deleted by comparing its standardized form with lists of roots.
 * The judging function takes those lists as arguments; the functions at the end build them for a
 * user from the fixed system roots, the other accounts' homes and, for the helper, the mount
 * places. The accounts are read anew on each call, so no list is cached between judgements.
 */
#include "DirarIvezuzIri/ProtectedPaths.h"

#include "Platform/FileSystem/PathStandardization.h"

#include <QFile>

#include <pwd.h>

#include <array>
#include <mutex>

namespace orvel {

const QStringList sipProtectedRoots = {
    QStringLiteral("/bin"),
    QStringLiteral("/boot"),
    QStringLiteral("/dev"),
    QStringLiteral("/etc"),
    QStringLiteral("/lib*"),
    QStringLiteral("/opt"),
    QStringLiteral("/proc"),
    QStringLiteral("/run"),
    QStringLiteral("/sbin"),
    QStringLiteral("/srv"),
    QStringLiteral("/sys"),
    QStringLiteral("/tmp"),
    QStringLiteral("/usr"),
    QStringLiteral("/var"),
    // The package stores of snap, Nix and Guix, and what a file system check recovered.
    QStringLiteral("/snap"),
    QStringLiteral("/nix"),
    QStringLiteral("/gnu"),
    QStringLiteral("/lost+found"),
};

const QStringList helperOnlyProtectedRoots = {QStringLiteral("/media"), QStringLiteral("/mnt")};

const QStringList sipExemptRoots = {QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};

namespace {

bool isStrictlyBeneath(QStringView path, QStringView root) {
    return path != root && isSameOrBeneath(path, root);
}

// For a pattern "/parent/prefix*": whether `path` is the parent, contains it, or lies in a
// folder of the parent whose name begins with the prefix.
bool isCoveredByPattern(QStringView path, const QString& pattern) {
    // For "/lib*" the last slash is at 0, so qMax keeps one character and the parent becomes "/"
    // instead of an empty string; the prefix is "lib".
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString parent = standardizedPath(QStringView(pattern).left(qMax<qsizetype>(slash, 1)));
    const QStringView prefix = QStringView(pattern).mid(slash + 1).chopped(1);
    if (isSameOrBeneath(parent, path)) {
        return true;
    }
    if (!isStrictlyBeneath(path, parent)) {
        return false;
    }
    // For "/lib64/x" under "/lib*", start is 1 and end is 6, so "lib64" is compared with "lib".
    // Without a further slash, the length -1 takes the rest of the path.
    const qsizetype start = parent == QLatin1String("/") ? 1 : parent.size() + 1;
    const qsizetype end = path.indexOf(QLatin1Char('/'), start);
    return path.mid(start, end < 0 ? -1 : end - start).startsWith(prefix);
}

} // namespace

bool isPathSIPProtected(const QString& path, const QStringList& protectedRoots,
                        const QStringList& exemptRoots) {
    const QString standardized = standardizedPath(path);
    if (!standardized.startsWith(QLatin1Char('/'))) {
        return true;
    }
    // Has to come before the protected roots: "/var/tmp/a" also lies beneath "/var" and would be
    // refused there. "/var/tmp" itself is not strictly beneath, so it falls through to that
    // refusal.
    for (const QString& exempt : exemptRoots) {
        if (isStrictlyBeneath(standardized, standardizedPath(exempt))) {
            return false;
        }
    }
    // Whatever lies directly in "/" belongs to the system: /home, /swapfile, /vmlinuz, …
    if (standardized.lastIndexOf(QLatin1Char('/')) == 0) {
        return true;
    }
    for (const QString& root : protectedRoots) {
        if (root.endsWith(QLatin1Char('*'))) {
            if (isCoveredByPattern(standardized, root)) {
                return true;
            }
            continue;
        }
        // The root, anything beneath it, and any folder containing it.
        const QString folder = standardizedPath(root);
        if (isSameOrBeneath(standardized, folder) || isSameOrBeneath(folder, standardized)) {
            return true;
        }
    }
    return false;
}

QStringList otherUsersHomeFolders(const std::vector<AccountHome>& accounts, std::uint32_t user) {
    QString ownHome;
    // The user's own home has to be known before the others are filtered, whatever the order of
    // the accounts, hence two passes.
    for (const auto& [uid, home] : accounts) {
        if (uid == user) {
            ownHome = standardizedPath(home);
        }
    }
    QStringList folders;
    for (const auto& [uid, home] : accounts) {
        const QString folder = standardizedPath(home);
        // A home of "/home" is left out when the user's own is "/home/ada"; listing it would
        // protect the user's own files from the user.
        if (uid == user || !folder.startsWith(QLatin1Char('/')) || folder == QLatin1String("/") ||
            folder == QLatin1String("/nonexistent") ||
            (!ownHome.isEmpty() && isSameOrBeneath(ownHome, folder)) || folders.contains(folder)) {
            continue;
        }
        folders.append(folder);
    }
    return folders;
}

std::vector<AccountHome> systemAccountHomes() {
    // getpwent walks one process-wide cursor.
    static std::mutex cursor;
    // Held until after endpwent, so that no second call here rewinds the cursor midway.
    std::lock_guard lock(cursor);
    std::vector<AccountHome> accounts;
    ::setpwent();
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* result = nullptr;
    while (::getpwent_r(&entry, buffer.data(), buffer.size(), &result) == 0 && result) {
        // The entry's strings point into the buffer, which the next read overwrites, so the home
        // is converted to a QString now.
        accounts.emplace_back(result->pw_uid, QFile::decodeName(result->pw_dir));
    }
    ::endpwent();
    return accounts;
}

QStringList protectedRootsForUser(std::uint32_t user) {
    return sipProtectedRoots + otherUsersHomeFolders(systemAccountHomes(), user);
}

QStringList helperProtectedRootsForUser(std::uint32_t user) {
    return protectedRootsForUser(user) + helperOnlyProtectedRoots;
}

} // namespace orvel

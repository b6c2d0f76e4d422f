/*
 * Finds files that belong with a given item and tells the kind of each. An item the environment
 * recognises as an application is searched for by a table of rules, each pairing a folder with a
 * matcher and a kind; another item is paired with siblings that share its base name. Both ways
 * drop paths in the system's own folders, and only a match by application id sets the last field
 * of a result.
 */
#include "DirarIvezuzIri/RelatedFiles.h"

#include "DirarIvezuzIri/ProtectedPaths.h"
#include "DirarIvezuzIri/Texts.h"
#include "OrvelBase/Localization.h"
#include "Platform/FileSystem/PathStandardization.h"

#include <QFileInfo>
#include <QSet>

#include <functional>

namespace orvel {

namespace {

using Matcher = std::function<LeftoverMatch(const QString& name, const QString& identifier,
                                            const QString& programName)>;

struct LeftoverRule {
    // A pointer to member instead of a path, so that one static table serves every call with the
    // folders its environment reports.
    QString LeftoverFolders::*folder;
    const char* subpath; // beneath the folder, "" for the folder itself
    RelatedFileKind kind;
    Matcher matcher;
};

// The id is tried first, so an entry that fits both ways counts as the stronger match. The program
// name has to equal the whole entry name.
LeftoverMatch carriesOrIsNamed(const QString& name, const QString& identifier,
                               const QString& programName) {
    if (containsIdentifier(name, identifier)) {
        return LeftoverMatch::identifier;
    }
    if (!programName.isEmpty() && name == programName) {
        return LeftoverMatch::nameOnly;
    }
    return LeftoverMatch::none;
}

// An entry file named for the application: "<id>.<suffix>", "<id>.<anything>.<suffix>", or, as a
// name-only match, "<program>.<suffix>".
Matcher fileFor(const QString& suffix) {
    // With the id "org.example.Editor" and the suffix ".desktop",
    // "org.example.Editor.Helper.desktop" matches but "org.example.EditorPlus.desktop" does not,
    // since a dot has to follow the id. The suffix is captured by copy because the matcher
    // outlives this call.
    return [suffix](const QString& name, const QString& identifier, const QString& programName) {
        if (name.endsWith(suffix) &&
            (name == identifier + suffix || name.startsWith(identifier + QLatin1Char('.')))) {
            return LeftoverMatch::identifier;
        }
        if (!programName.isEmpty() && name == programName + suffix) {
            return LeftoverMatch::nameOnly;
        }
        return LeftoverMatch::none;
    };
}

// Stricter than the other matchers: neither a longer name such as "org.example.Editor.Data" nor
// the program name is accepted.
LeftoverMatch exactIdentifier(const QString& name, const QString& identifier, const QString&) {
    return name == identifier ? LeftoverMatch::identifier : LeftoverMatch::none;
}

// Consulted in this order for every application; the first rule to reach an entry names its
// kind.
const std::vector<LeftoverRule>& leftoverRules() {
    static const std::vector<LeftoverRule> rules = {
        {&LeftoverFolders::configHome, "", RelatedFileKind::preferences, carriesOrIsNamed},
        {&LeftoverFolders::configHome, "autostart", RelatedFileKind::launchAgent,
         fileFor(QStringLiteral(".desktop"))},
        {&LeftoverFolders::configHome, "systemd/user", RelatedFileKind::launchAgent,
         fileFor(QStringLiteral(".service"))},
        {&LeftoverFolders::dataHome, "", RelatedFileKind::applicationSupport, carriesOrIsNamed},
        {&LeftoverFolders::cacheHome, "", RelatedFileKind::caches, carriesOrIsNamed},
        {&LeftoverFolders::stateHome, "", RelatedFileKind::savedState, carriesOrIsNamed},
        {&LeftoverFolders::sandboxes, "", RelatedFileKind::container, exactIdentifier},
    };
    return rules;
}

QString pathOf(const QUrl& url) {
    return standardizedPath(url.toLocalFile());
}

// The system's own folders are never offered (a relative path cannot be judged: left out too).
bool isSystemOwned(const QString& standardized) {
    // Tests the fixed system roots only; other accounts' homes are not among them.
    return isPathSIPProtected(standardized, sipProtectedRoots, sipExemptRoots);
}

QList<RelatedFile> leftovers(const QUrl& item, const ApplicationIdentity& application,
                             const RelatedFileEnvironment& environment) {
    if (application.id.isEmpty()) {
        return {};
    }
    // Starting with the item keeps it out of its own leftovers. Each entry found joins the set, so
    // a path reached by two rules is listed once, under the earlier rule's kind.
    QSet<QString> seen{pathOf(item)};
    QList<RelatedFile> found;
    const LeftoverFolders folders = environment.leftoverFolders();
    for (const LeftoverRule& rule : leftoverRules()) {
        const QString base = folders.*rule.folder;
        // Appending "autostart" to an empty base would give "/autostart", a folder at the root of
        // the file system.
        if (base.isEmpty()) {
            continue;
        }
        QString folder = base;
        for (const QString& component :
             QString::fromLatin1(rule.subpath).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            folder += QLatin1Char('/') + component;
        }
        for (const QUrl& entry : environment.children(QUrl::fromLocalFile(folder))) {
            const LeftoverMatch match =
                rule.matcher(entry.fileName(), application.id, application.programName);
            if (match == LeftoverMatch::none) {
                continue;
            }
            const QString standardized = pathOf(entry);
            if (isSystemOwned(standardized) || seen.contains(standardized)) {
                continue;
            }
            seen.insert(standardized);
            found.append(RelatedFile{entry, rule.kind, environment.byteSize(entry),
                                     match == LeftoverMatch::identifier});
        }
    }
    return found;
}

QList<RelatedFile> sidecars(const QUrl& item, const RelatedFileEnvironment& environment) {
    const QString itemPath = pathOf(item);
    const QString baseName = QFileInfo(itemPath).completeBaseName();
    // A name such as ".profile" has an empty complete base name; going on would pair it with every
    // other name of that form.
    if (baseName.isEmpty()) {
        return {};
    }
    QList<RelatedFile> found;
    const QUrl parent = QUrl::fromLocalFile(QFileInfo(itemPath).path());
    for (const QUrl& sibling : environment.children(parent)) {
        const QString siblingPath = pathOf(sibling);
        // Only the last suffix is dropped: "film.mkv" pairs with "film.srt" (both "film") but not
        // with "film.en.srt" ("film.en").
        if (siblingPath == itemPath || QFileInfo(siblingPath).completeBaseName() != baseName ||
            isSystemOwned(siblingPath)) {
            continue;
        }
        // Sharing a name says little about belonging: offered, never preselected.
        found.append(
            RelatedFile{sibling, RelatedFileKind::sidecar, environment.byteSize(sibling), false});
    }
    return found;
}

} // namespace

QString title(RelatedFileKind kind) {
    switch (kind) {
    case RelatedFileKind::preferences:
        return localized(textModule, QStringLiteral("Ayarlar"));
    case RelatedFileKind::caches:
        return localized(textModule, QStringLiteral("Önbellek"));
    case RelatedFileKind::applicationSupport:
        return localized(textModule, QStringLiteral("Uygulama verisi"));
    case RelatedFileKind::container:
        return localized(textModule, QStringLiteral("Kapsayıcı"));
    case RelatedFileKind::savedState:
        return localized(textModule, QStringLiteral("Kayıtlı durum"));
    case RelatedFileKind::launchAgent:
        return localized(textModule, QStringLiteral("Açılış öğesi"));
    case RelatedFileKind::sidecar:
        return localized(textModule, QStringLiteral("Yan dosya"));
    }
    // Reached only by a value outside the enumerators handled above.
    return {};
}

// Not translated, unlike the titles: relatedFileKind compares against these exact spellings, so
// changing one changes which text it recognises.
QString rawValue(RelatedFileKind kind) {
    switch (kind) {
    case RelatedFileKind::preferences:
        return QStringLiteral("preferences");
    case RelatedFileKind::caches:
        return QStringLiteral("caches");
    case RelatedFileKind::applicationSupport:
        return QStringLiteral("applicationSupport");
    case RelatedFileKind::container:
        return QStringLiteral("container");
    case RelatedFileKind::savedState:
        return QStringLiteral("savedState");
    case RelatedFileKind::launchAgent:
        return QStringLiteral("launchAgent");
    case RelatedFileKind::sidecar:
        return QStringLiteral("sidecar");
    }
    return {};
}

// Reverses rawValue by trying the kinds listed in allRelatedFileKinds, so a kind absent from that
// list is never recognised. Unknown text gives none.
std::optional<RelatedFileKind> relatedFileKind(const QString& raw) {
    for (const RelatedFileKind kind : allRelatedFileKinds) {
        if (rawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

bool containsIdentifier(const QString& name, const QString& identifier) {
    // An empty identifier is found in any name and could pass the boundary tests, as at the start
    // of ".profile".
    if (identifier.isEmpty()) {
        return false;
    }
    // One failed hit does not settle it. For "org.app" in "org.apple.org.app" the hit at 0 ends
    // before an "l" and fails; the search resumes at 1 and finds the hit at 10, which follows a
    // dot and ends the name.
    for (qsizetype at = name.indexOf(identifier); at >= 0; at = name.indexOf(identifier, at + 1)) {
        const qsizetype end = at + identifier.size();
        const bool startsAtBoundary = at == 0 || name.at(at - 1) == QLatin1Char('.');
        const bool endsAtBoundary = end == name.size() || name.at(end) == QLatin1Char('.');
        if (startsAtBoundary && endsAtBoundary) {
            return true;
        }
    }
    return false;
}

QList<RelatedFile> relatedFiles(const QUrl& item, const RelatedFileEnvironment& environment) {
    // An item taken for an application gets no sidecars, even when no leftovers turn up or its id
    // is empty.
    if (const auto application = environment.application(item)) {
        return leftovers(item, *application, environment);
    }
    return sidecars(item, environment);
}

} // namespace orvel

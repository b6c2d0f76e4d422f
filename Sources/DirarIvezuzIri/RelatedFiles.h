#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvel {

// Which rule found a related file.
enum class RelatedFileKind {
    preferences,        // the configuration folder ($XDG_CONFIG_HOME)
    caches,             // the cache folder ($XDG_CACHE_HOME)
    applicationSupport, // the data folder ($XDG_DATA_HOME)
    container,          // a sandboxed application's own tree (~/.var/app/<id>)
    savedState,         // the state folder ($XDG_STATE_HOME)
    launchAgent,        // an autostart entry or a user service unit
    sidecar,            // a document's sibling with the same base name
};

inline constexpr RelatedFileKind allRelatedFileKinds[] = {
    RelatedFileKind::preferences, RelatedFileKind::caches,     RelatedFileKind::applicationSupport,
    RelatedFileKind::container,   RelatedFileKind::savedState, RelatedFileKind::launchAgent,
    RelatedFileKind::sidecar,
};

// The kind's name in the interface.
[[nodiscard]] QString title(RelatedFileKind kind);
// The kind's stable key ("preferences", "caches", …) and back; none for an unknown key.
[[nodiscard]] QString rawValue(RelatedFileKind kind);
[[nodiscard]] std::optional<RelatedFileKind> relatedFileKind(const QString& rawValue);

// One file or folder found to belong to a dropped item.
struct RelatedFile {
    QUrl url; // the entry as the environment listed it
    RelatedFileKind kind = RelatedFileKind::sidecar;
    std::optional<std::int64_t> byteSize; // allocated bytes; none when it cannot be worked out
    // Whether the entry starts selected for deletion: only entries whose names carry the
    // application's exact identifier do. Name-only matches and sidecars are merely offered.
    bool selectedByDefault = false;

    friend bool operator==(const RelatedFile&, const RelatedFile&) = default;
};

// An application as the related-file rules know it: its desktop-entry id ("org.sample.Notes")
// and, where the entry names a program, the program's file name ("notes"), which many
// programs use for their folders.
struct ApplicationIdentity {
    QString id;
    QString programName;

    friend bool operator==(const ApplicationIdentity&, const ApplicationIdentity&) = default;
};

// The folders where applications leave files behind, each searched by its own rules.
struct LeftoverFolders {
    QString configHome; // ~/.config
    QString dataHome;   // ~/.local/share
    QString cacheHome;  // ~/.cache
    QString stateHome;  // ~/.local/state
    QString sandboxes;  // ~/.var/app

    friend bool operator==(const LeftoverFolders&, const LeftoverFolders&) = default;
};

// Everything the related-file rules read of the file system, so they can run on a fake tree.
// Calls block for the file system; they are made off the interface thread.
class RelatedFileEnvironment {
public:
    virtual ~RelatedFileEnvironment() = default;

    // The application a dropped item stands for (a desktop entry of type Application); none for
    // any other item.
    [[nodiscard]] virtual std::optional<ApplicationIdentity>
    application(const QUrl& item) const = 0;
    // The direct entries of a folder; empty when it cannot be read.
    [[nodiscard]] virtual QList<QUrl> children(const QUrl& folder) const = 0;
    // The allocated size of a file or of a folder's contents; none when it cannot be worked out.
    [[nodiscard]] virtual std::optional<std::int64_t> byteSize(const QUrl& url) const = 0;
    [[nodiscard]] virtual LeftoverFolders leftoverFolders() const = 0;
};

// What belongs with `item`: an application's leftovers in the leftover folders (in folder and
// rule order, then listing order), or for any other item its sidecars (siblings sharing its
// base name, in listing order). Never lists the item itself or anything in the system's own
// folders; never fails (what cannot be read contributes nothing).
[[nodiscard]] QList<RelatedFile> relatedFiles(const QUrl& item,
                                              const RelatedFileEnvironment& environment);

// How an entry's name relates to an application.
enum class LeftoverMatch {
    none,
    identifier, // the name carries the exact identifier
    nameOnly,   // the name is only the program's name: maybe another program's file
};

// Whether `name` carries `identifier` at dot boundaries: "identifier" itself, or "identifier"
// between the name's ends and full stops ("ABCD.org.sample.Notes.conf"), never as a part of a
// longer word ("org.sample.NotesX"). Case-sensitive.
[[nodiscard]] bool containsIdentifier(const QString& name, const QString& identifier);

} // namespace orvel

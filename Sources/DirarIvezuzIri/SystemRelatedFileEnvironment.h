#pragma once

#include "DirarIvezuzIri/RelatedFiles.h"
#include "Platform/Workspace/DesktopEntries.h"

namespace orvel {

// The related-file environment of the running system: desktop entries are read with the
// freedesktop.org rules, sizes are the allocated blocks of the entry and everything beneath it
// (symbolic links counted, never followed). A folder of more than `sizeEntryCap` entries gets no
// size. Holds only its folders: may be copied and used from any thread.
class SystemRelatedFileEnvironment final : public RelatedFileEnvironment {
public:
    static constexpr int sizeEntryCap = 50000;

    // The current user's folders ($XDG_*_HOME, else their defaults under the home folder).
    SystemRelatedFileEnvironment();
    explicit SystemRelatedFileEnvironment(LeftoverFolders folders);
    // The leftover folders of a tree: the XDG folders given, cache, state and sandboxes under
    // `home` as their defaults.
    static LeftoverFolders foldersOf(const desktopentries::XdgDirectories& directories,
                                     const QString& home);

    [[nodiscard]] std::optional<ApplicationIdentity> application(const QUrl& item) const override;
    [[nodiscard]] QList<QUrl> children(const QUrl& folder) const override;
    [[nodiscard]] std::optional<std::int64_t> byteSize(const QUrl& url) const override;
    [[nodiscard]] LeftoverFolders leftoverFolders() const override { return m_folders; }

private:
    LeftoverFolders m_folders;
};

} // namespace orvel

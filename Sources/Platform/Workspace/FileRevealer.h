#pragma once

#include <QList>
#include <QUrl>

#include <functional>

namespace orvel {

// Showing files in the desktop's file manager, each selected in its folder. Used on the
// interface thread.
class FileRevealer {
public:
    // How a reveal ended.
    enum class Outcome {
        // The file manager took the files and shows them selected.
        shownByFileManager,
        // No file manager answered; the files' folders were opened instead.
        openedFolders,
        // Nothing could be shown (no local file among the URLs, or the folder did not open).
        failed,
    };
    // Called once, on the interface thread.
    using Completion = std::function<void(Outcome)>;

    virtual ~FileRevealer() = default;

    // Shows the local files among `files` in the file manager. Returns at once.
    virtual void reveal(const QList<QUrl>& files, Completion completion = {}) = 0;
};

} // namespace orvel

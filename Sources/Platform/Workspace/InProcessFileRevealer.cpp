/*
 * Stores the files first, then runs any completion before reveal returns.
 */
#include "Platform/Workspace/InProcessFileRevealer.h"

namespace orvel {

void InProcessFileRevealer::reveal(const QList<QUrl>& files, Completion completion) {
    m_reveals.append(files);
    if (completion) {
        completion(outcome);
    }
}

} // namespace orvel

#include "Platform/StandIns/BrowserFrontTab.h"

namespace orvel::browserfronttab {

std::optional<QUrl> frontmostURL(const QString&) {
    return std::nullopt;
}

bool canRead(const QString&) {
    return false;
}

} // namespace orvel::browserfronttab

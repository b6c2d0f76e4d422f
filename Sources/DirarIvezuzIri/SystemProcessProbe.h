#pragma once

#include "DirarIvezuzIri/FileEnvironment.h"
#include "DirarIvezuzIri/ProcessApplications.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace orvel {

// Which processes hold a path open, from the process table under /proc.
struct SystemProcessProbe {
    struct Options {
        QString processRoot = QStringLiteral("/proc");
        // The calling process, never listed.
        qint64 ownProcessID = 0;
        ProcessApplicationLookup runningApplication;
    };

    // The processes, in process-table order, whose current folder is the path itself or that
    // have the path, or anything beneath it, open. The path is compared as given (standardized)
    // and as the kernel names it (its folder's symbolic links resolved). Processes of other
    // users that cannot be read are not listed.
    [[nodiscard]] static std::vector<HoldingProcess> processesHolding(const QUrl& url,
                                                                      const Options& options);
};

} // namespace orvel

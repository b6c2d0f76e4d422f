#pragma once

#include <QString>

namespace orvel {

// Where the readers of this area look for the kernel's files. The running system uses the
// defaults; tests point them at fixture folders laid out the same way.
struct SystemStatsRoots {
    QString proc = QStringLiteral("/proc");
    QString sys = QStringLiteral("/sys");
    QString dev = QStringLiteral("/dev");
};

} // namespace orvel

#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// What the process table under /proc (or a folder laid out like it, in tests) says about the
// files processes have open. Processes that end while they are read, and other users' processes
// whose entries cannot be read, are skipped quietly: the table changes under the reader.
namespace processfiles {

inline const QString defaultRoot = QStringLiteral("/proc");

// The ids of the processes listed under `root`, in listing order.
[[nodiscard]] std::vector<qint64> processIDs(const QString& root = defaultRoot);

// Calls `matches` with the target of each descriptor of process `processID` (what its link
// under fd/ names: a path, or "socket:[…]", "pipe:[…]"…) until it answers true; answers whether
// it did.
bool anyOpenFile(qint64 processID, const std::function<bool(const QString& target)>& matches,
                 const QString& root = defaultRoot);

// The process's current folder; none when it cannot be read.
[[nodiscard]] std::optional<QString> currentDirectory(qint64 processID,
                                                      const QString& root = defaultRoot);

// The name to show for a process: its program's file name, or the kernel's short name when the
// program cannot be read (another user's process); empty when the process is gone.
[[nodiscard]] QString processName(qint64 processID, const QString& root = defaultRoot);

} // namespace processfiles

} // namespace orvel

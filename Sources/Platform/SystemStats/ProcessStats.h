#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvel {

// What the pass over the processes needs of /proc/<pid>/stat.
struct ProcessStat {
    std::int32_t pid = 0;
    // The kernel's short name (at most 15 bytes), as it stands between the parentheses. A view
    // into the parsed text.
    QByteArrayView command;
    // Processor time in clock ticks, summed over the process's threads.
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    // When the process started, in clock ticks after boot: with the pid it names one process,
    // since pids are reused.
    std::uint64_t startTicks = 0;
    std::uint64_t residentPages = 0;
};

// Parses one /proc/<pid>/stat line. The name may hold spaces and parentheses of its own, so it
// ends at the last ')' of the line. Nothing when a field is missing or is not a number.
[[nodiscard]] std::optional<ProcessStat> parseProcessStat(QByteArrayView stat);

// The process ids among the entries of the proc folder, in ascending order; ids below 1 are left
// out. Nothing when the folder cannot be read.
[[nodiscard]] std::optional<std::vector<std::int32_t>> listProcessIDs(const QString& procRoot);

// The kernel's clock ticks per second and page size (sysconf), read once.
[[nodiscard]] std::uint64_t clockTicksPerSecond();
[[nodiscard]] std::uint64_t memoryPageSize();

// Reads the files of one process after another under a proc root, reusing its buffers.
// Not for concurrent use.
class ProcessFiles final {
public:
    explicit ProcessFiles(const QString& procRoot);

    // The stat text of `pid`; false when the process is gone (or never was).
    [[nodiscard]] bool readStat(std::int32_t pid);
    [[nodiscard]] const QByteArray& contents() const { return m_contents; }
    // Whether the process has a command line; kernel threads (and processes that have ended)
    // have none.
    [[nodiscard]] bool hasCommandLine(std::int32_t pid);

    // A name for people. The kernel keeps only the first 15 bytes of a program's name, so a
    // name of that length is completed from the program's executable (the target of its "exe"
    // link, or else the first word of its command line) when that begins with it. Otherwise
    // the kernel's name; nothing when there is none.
    [[nodiscard]] std::optional<QString> name(std::int32_t pid, QByteArrayView command);

private:
    QByteArray& pathOf(std::int32_t pid, const char* file);

    QByteArray m_root;
    QByteArray m_path;
    QByteArray m_contents;
    QByteArray m_extra;
};

// The last part of a path ("/usr/bin/gnome-shell" gives "gnome-shell").
[[nodiscard]] QByteArrayView baseName(QByteArrayView path);

} // namespace orvel

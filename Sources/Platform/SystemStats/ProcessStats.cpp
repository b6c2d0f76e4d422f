/*
 * Turns the per-process text under a proc root into process records, ids and display names. A
 * caller can list the ids, load one stat file at a time through ProcessFiles, parse its contents
 * and pass the parsed command on to name(). That command is a view into the loaded buffer, so
 * name() and hasCommandLine() read into a second buffer and leave the stat text intact, while the
 * next readStat() overwrites it. Paths are built in one shared buffer as well.
 */
#include "Platform/SystemStats/ProcessStats.h"

#include "Platform/SystemStats/KernelFile.h"
#include "Platform/SystemStats/TextFields.h"

#include <QFile>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace orvel {

namespace {

// The kernel's name is cut to TASK_COMM_LEN − 1 bytes.
constexpr qsizetype commandLimit = 15;

} // namespace

std::optional<ProcessStat> parseProcessStat(QByteArrayView stat) {
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    // A missing '(' gives -1, and one at index 0 leaves no room for the pid. A missing ')' also
    // gives -1, which is below any accepted `open`.
    if (open < 1 || close < open) {
        return std::nullopt;
    }
    const auto pid = parseUnsigned(stat.first(open).trimmed());
    // 0x7fffffff is the largest std::int32_t, so the cast below cannot change the number.
    if (!pid || *pid > 0x7fffffff) {
        return std::nullopt;
    }
    ProcessStat result;
    result.pid = static_cast<std::int32_t>(*pid);
    // In "7 (a) b) S" the parentheses stand at 2 and 7, so the name is the 4 bytes "a) b".
    result.command = stat.sliced(open + 1, close - open - 1);
    // Fields after the name, counted from 3 as in proc(5): state 3, utime 14, stime 15,
    // starttime 22, rss 24.
    FieldReader fields(stat.sliced(close + 1));
    int number = 3;
    // Fields that are not wanted are still taken, because the position alone tells what a field
    // is. Whatever follows field 24 is not read.
    while (number <= 24) {
        const auto field = fields.next();
        if (!field) {
            return std::nullopt;
        }
        if (number == 14 || number == 15 || number == 22 || number == 24) {
            const auto value = parseUnsigned(*field);
            // rss is signed in the kernel; a negative count is read as nothing resident.
            if (!value && !(number == 24 && field->startsWith('-'))) {
                return std::nullopt;
            }
            // Only field 24 gets here without a number, so the 0 can only stand for a negative
            // rss.
            const std::uint64_t known = value.value_or(0);
            switch (number) {
            case 14:
                result.userTicks = known;
                break;
            case 15:
                result.systemTicks = known;
                break;
            case 22:
                result.startTicks = known;
                break;
            default:
                result.residentPages = known;
                break;
            }
        }
        ++number;
    }
    return result;
}

std::optional<std::vector<std::int32_t>> listProcessIDs(const QString& procRoot) {
    // The pointer closes the folder on every way out, and does not call closedir when opendir gave
    // null.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(QFile::encodeName(procRoot)),
                                                     &::closedir);
    if (!folder) {
        return std::nullopt;
    }
    std::vector<std::int32_t> pids;
    pids.reserve(512);
    while (const dirent* entry = ::readdir(folder.get())) {
        const char* name = entry->d_name;
        // Passes over ".", ".." and entries such as "self" before any number is parsed.
        if (!isDigit(name[0])) {
            continue;
        }
        std::int32_t pid = 0;
        const char* end = name + std::char_traits<char>::length(name);
        const auto [stop, error] = std::from_chars(name, end, pid);
        // The number has to fill the name: "12ab" stops early, and a value beyond 32 bits sets
        // `error`.
        if (error == std::errc() && stop == end && pid > 0) {
            pids.push_back(pid);
        }
    }
    // /proc lists in ascending order already; other folders (fixtures) need not.
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::uint64_t clockTicksPerSecond() {
    // A static local is initialised once, even when threads race for the first call. sysconf
    // reports failure as -1, which the fallback replaces.
    static const std::uint64_t ticks = [] {
        const long value = ::sysconf(_SC_CLK_TCK);
        return value > 0 ? static_cast<std::uint64_t>(value) : 100;
    }();
    return ticks;
}

std::uint64_t memoryPageSize() {
    static const std::uint64_t size = [] {
        const long value = ::sysconf(_SC_PAGESIZE);
        return value > 0 ? static_cast<std::uint64_t>(value) : 4096;
    }();
    return size;
}

QByteArrayView baseName(QByteArrayView path) {
    // A path ending in '/' gives an empty view, and one without a slash comes back whole. The
    // result points into the argument's text.
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.sliced(slash + 1);
}

ProcessFiles::ProcessFiles(const QString& procRoot)
    : m_root(QFile::encodeName(procRoot)) {
    // The extra 32 bytes hold two slashes, a pid of up to 11 characters and the longest file name
    // used here, "cmdline" with 7, so appending need not reallocate.
    m_path.reserve(m_root.size() + 32);
}

QByteArray& ProcessFiles::pathOf(std::int32_t pid, const char* file) {
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, pid);
    // Resizing to 0 keeps the reserved memory, which clear() would give up. The returned reference
    // shows the new path after the next call.
    m_path.resize(0);
    m_path.append(m_root);
    m_path.append('/');
    m_path.append(digits, end - digits);
    m_path.append('/');
    m_path.append(file);
    return m_path;
}

bool ProcessFiles::readStat(std::int32_t pid) {
    return readKernelFile(pathOf(pid, "stat"), m_contents);
}

bool ProcessFiles::hasCommandLine(std::int32_t pid) {
    return readKernelFile(pathOf(pid, "cmdline"), m_extra) && !m_extra.isEmpty();
}

std::optional<QString> ProcessFiles::name(std::int32_t pid, QByteArrayView command) {
    // A name shorter than the limit cannot have been cut, so no file needs to be read for it.
    if (!command.isEmpty() && command.size() < commandLimit) {
        return QString::fromUtf8(command);
    }
    // A candidate must be longer than the kernel's name, so a program whose name is exactly 15
    // bytes long falls through to that name. With an empty command any non-empty candidate will
    // do.
    auto completes = [&](QByteArrayView candidate) {
        return !candidate.isEmpty() && candidate.size() > command.size() &&
               candidate.startsWith(command);
    };
    char target[4096];
    // readlink writes no closing null, so the length bounds the view. A target that fills the
    // buffer may have been cut and is not used.
    const ssize_t length = ::readlink(pathOf(pid, "exe").constData(), target, sizeof target);
    if (length > 0 && length < static_cast<ssize_t>(sizeof target)) {
        QByteArrayView path(target, length);
        // The link of a program whose file was replaced ends in " (deleted)".
        if (path.endsWith(" (deleted)")) {
            path.chop(10);
        }
        if (completes(baseName(path))) {
            return QString::fromUtf8(baseName(path));
        }
    }
    if (readKernelFile(pathOf(pid, "cmdline"), m_extra)) {
        // Arguments in cmdline are separated by null bytes, so the program's path ends at the
        // first one, or at the end of the text when there is none.
        const qsizetype end = m_extra.indexOf('\0');
        const QByteArrayView first =
            baseName(QByteArrayView(m_extra).first(end < 0 ? m_extra.size() : end));
        if (completes(first)) {
            return QString::fromUtf8(first);
        }
    }
    if (command.isEmpty()) {
        return std::nullopt;
    }
    return QString::fromUtf8(command);
}

} // namespace orvel

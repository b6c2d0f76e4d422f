#include "TestSupport/TemporaryFolderJanitor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel::testsupport {

namespace {

// Removes `name` in the folder `parent`, whatever it is, without following a link: a test may
// leave links to places that are not its own.
void removeEntry(int parent, const char* name) {
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) {
        return;
    }
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    DIR* entries = ::fdopendir(folder);
    if (entries == nullptr) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            removeEntry(::dirfd(entries), entry->d_name);
        }
    }
    ::closedir(entries);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Whether `name` in `parent` was made after `moment`. The numbers of processes come round again:
// another test process of the same program may have this one's number by now, and its folders
// are not this one's to remove.
bool madeAfter(int parent, const char* name, const timespec& moment) {
    struct statx status {};
    if (::statx(parent, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) != 0 ||
        (status.stx_mask & STATX_BTIME) == 0) {
        return false;
    }
    return status.stx_btime.tv_sec > moment.tv_sec ||
           (status.stx_btime.tv_sec == moment.tv_sec &&
            static_cast<long>(status.stx_btime.tv_nsec) > moment.tv_nsec);
}

// Removes the entries of `folder` named `prefix` followed by '-' (a temporary folder) or '.' (a
// temporary file) and made before `ended`; whether there were any.
bool removeNamed(const char* folder, const char* prefix, const timespec& ended) {
    const int at = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        return false;
    }
    DIR* entries = ::fdopendir(at);
    if (entries == nullptr) {
        ::close(at);
        return false;
    }
    const std::size_t length = std::strlen(prefix);
    bool found = false;
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strncmp(entry->d_name, prefix, length) == 0 &&
            (entry->d_name[length] == '-' || entry->d_name[length] == '.') &&
            !madeAfter(::dirfd(entries), entry->d_name, ended)) {
            found = true;
            removeEntry(::dirfd(entries), entry->d_name);
        }
    }
    ::closedir(entries);
    return found;
}

[[noreturn]] void serve(int testProcess, const char* folder, const char* prefix) {
    // Holds nothing of the test's: the output CTest reads ends with the test.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        ::dup2(nothing, standard);
    }
    ::dup2(testProcess, 3);
    ::close_range(4, ~0U, 0);
    ::setsid();
    // The process's descriptor becomes readable once the process has ended.
    pollfd testEnd{3, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&testEnd, 1, -1);
        if (ready > 0) {
            break;
        }
        if (ready < 0 && errno != EINTR) {
            // Cannot tell when the test ends: remove nothing.
            ::_exit(0);
        }
    }
    timespec ended{};
    ::clock_gettime(CLOCK_REALTIME, &ended);
    // The test's peers end with it, some a moment later, and one may still write then: look
    // again until a look finds nothing, for a few seconds at most.
    for (int look = 0; look < 10 && removeNamed(folder, prefix, ended); ++look) {
        const timespec pause{0, 500'000'000};
        ::nanosleep(&pause, nullptr);
    }
    ::_exit(0);
}

} // namespace

QString removeTemporaryFoldersAfterThisProcess(const char* programPath) {
    const QString name =
        QFileInfo(QFile::decodeName(programPath)).fileName() + u'.' + QString::number(::getpid());
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const QByteArray prefix = QFile::encodeName(name);
    // Opened here, so that it is this process's for certain; it does not keep the process.
    const int testProcess = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
    if (testProcess < 0) {
        return name;
    }
    const pid_t middle = ::fork();
    if (middle == 0) {
        // Not this process's child, so that whatever ends this process and its children
        // leaves it.
        if (::fork() == 0) {
            serve(testProcess, folder.constData(), prefix.constData());
        }
        ::_exit(0);
    }
    ::close(testProcess);
    if (middle > 0) {
        int status = 0;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return name;
}

} // namespace orvel::testsupport

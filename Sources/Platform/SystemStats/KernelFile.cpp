/*
 * Reads kernel files whole into a reusable buffer that grows until read(2) reports the end.
 */
#include "Platform/SystemStats/KernelFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orvel {

namespace {

// Big enough for /proc/stat of a few dozen cores in one read(2).
constexpr qsizetype initialCapacity = 16 * 1024;

} // namespace

bool readKernelFile(const QByteArray& nativePath, QByteArray& contents) {
    contents.resize(0);
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    qsizetype filled = 0;
    // Offers all the room gained by earlier calls, so a file that once needed 32 KiB is not grown
    // step by step again.
    contents.resize(std::max(initialCapacity, contents.capacity()));
    bool ok = true;
    for (;;) {
        // Growing before the read keeps the requested length above 0; a read of length 0 would
        // return 0 and pass for the end of the file.
        if (filled == contents.size()) {
            contents.resize(contents.size() * 2);
        }
        const ssize_t count = ::read(descriptor, contents.data() + filled,
                                     static_cast<size_t>(contents.size() - filled));
        if (count > 0) {
            filled += count;
        } else if (count == 0) {
            // An interrupted read is simply tried again.
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    ::close(descriptor);
    // Cuts off the unfilled tail, or drops partial text after an error.
    contents.resize(ok ? filled : 0);
    return ok;
}

KernelFile::KernelFile(const QString& path)
    : m_path(QFile::encodeName(path)) {}

bool KernelFile::read() {
    return readKernelFile(m_path, m_contents);
}

} // namespace orvel

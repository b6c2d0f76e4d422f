#include "NotchModules/Capture/CaptureFileWriter.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

// Enough for a burst of captures in one second; a folder that full is a fault to report.
constexpr int maximumSuffix = 10'000;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString candidateName(const QString& fileName, int number) {
    if (number == 1) {
        return fileName;
    }
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? fileName : fileName.chopped(suffix.size() + 1);
    return suffix.isEmpty() ? QStringLiteral("%1 %2").arg(stem).arg(number)
                            : QStringLiteral("%1 %2.%3").arg(stem).arg(number).arg(suffix);
}

bool writeAll(int descriptor, const QByteArray& data, int& error) {
    const char* cursor = data.constData();
    qsizetype remaining = data.size();
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, cursor, static_cast<size_t>(remaining));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        cursor += written;
        remaining -= written;
    }
    return true;
}

// The file under its final name, written there directly: for a folder whose file system moves
// no file into place without replacing (no RENAME_NOREPLACE, no hard links).
std::expected<QString, QString> writeInPlace(const QDir& directory, const QString& fileName,
                                             const QByteArray& data) {
    for (int number = 1; number <= maximumSuffix; ++number) {
        const QString path = directory.filePath(candidateName(fileName, number));
        const QByteArray encoded = QFile::encodeName(path);
        const int descriptor =
            ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return std::unexpected(systemError(errno));
        }
        int error = 0;
        const bool written = writeAll(descriptor, data, error);
        if (::close(descriptor) != 0 && written) {
            error = errno;
        }
        if (!written || error != 0) {
            ::unlink(encoded.constData());
            return std::unexpected(systemError(error));
        }
        return path;
    }
    return std::unexpected(systemError(EEXIST));
}

} // namespace

std::expected<QString, QString> writeNewFile(const QString& folder, const QString& fileName,
                                             const QByteArray& data) {
    const QDir directory(folder);
    // Written whole under a hidden name, then moved to a free name: whoever watches the folder
    // (a file manager's thumbnails, a sync client) never reads half a picture.
    QByteArray temporary =
        QFile::encodeName(directory.filePath(QStringLiteral(".%1.XXXXXX").arg(fileName)));
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return std::unexpected(systemError(errno));
    }
    int error = 0;
    const bool written = writeAll(descriptor, data, error) && ::fchmod(descriptor, 0644) == 0;
    if (!written && error == 0) {
        error = errno;
    }
    if (::close(descriptor) != 0 && written) {
        error = errno;
    }
    if (!written || error != 0) {
        ::unlink(temporary.constData());
        return std::unexpected(systemError(error));
    }
    for (int number = 1; number <= maximumSuffix; ++number) {
        const QString path = directory.filePath(candidateName(fileName, number));
        const QByteArray encoded = QFile::encodeName(path);
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, encoded.constData(),
                        RENAME_NOREPLACE) == 0) {
            return path;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            error = errno;
            ::unlink(temporary.constData());
            return std::unexpected(systemError(error));
        }
        // No RENAME_NOREPLACE here: a hard link takes the name only while it is free.
        if (::link(temporary.constData(), encoded.constData()) == 0) {
            ::unlink(temporary.constData());
            return path;
        }
        if (errno == EEXIST) {
            continue;
        }
        ::unlink(temporary.constData());
        return writeInPlace(directory, fileName, data);
    }
    ::unlink(temporary.constData());
    return std::unexpected(systemError(EEXIST));
}

} // namespace orvel

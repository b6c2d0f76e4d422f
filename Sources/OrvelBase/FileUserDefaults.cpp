#include "OrvelBase/FileUserDefaults.h"

#include "OrvelBase/DomainChange.h"
#include "OrvelBase/FileMoves.h"
#include "OrvelBase/PropertyListFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

QString FileUserDefaults::standardFilePath(const QString& domain) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/Orvel/") + domain + QStringLiteral(".cbor");
}

FileUserDefaults::FileUserDefaults(QString filePath, qint64 maximumFileSize)
    : m_filePath(std::move(filePath))
    , m_maximumFileSize(maximumFileSize) {
    removeStaleTemporaryCopies();
    load();
    m_writer = std::thread([this] { writerLoop(); });
}

FileUserDefaults::~FileUserDefaults() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_condition.notify_all();
    m_writer.join();
}

// QSaveFile writes into an unnamed file and links it in place; where the file already exists it
// links it under the file's name plus "." and six ASCII letters, then renames that over the file.
// A process killed between the two leaves that full copy behind for good. The writer thread has
// not started yet, so every such copy of our own file is stale; nothing else is touched (not the
// copies kept aside, not links, not folders).
void FileUserDefaults::removeStaleTemporaryCopies() {
    const QFileInfo info(m_filePath);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QLatin1Char('.');
    constexpr qsizetype suffixLength = 6;
    const auto isLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    int removed = 0;
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.size() != prefix.size() + suffixLength || !entry.startsWith(prefix)) {
            continue;
        }
        const QStringView suffix = QStringView(entry).sliced(prefix.size());
        if (!std::all_of(suffix.begin(), suffix.end(), isLetter)) {
            continue;
        }
        if (QFile::remove(folder.filePath(entry))) {
            ++removed;
        } else {
            qCWarning(lcUserDefaults).noquote()
                << "could not remove the temporary copy" << folder.filePath(entry)
                << "left by an interrupted write";
        }
    }
    if (removed > 0) {
        qCInfo(lcUserDefaults).noquote() << "removed" << removed << "temporary copies of"
                                         << m_filePath << "left by an interrupted write";
    }
}

namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What the entry at a path is, in words, when it is not a regular file.
QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a named pipe");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("not a regular file");
}

struct FileRead {
    bool exists = false;
    QByteArray bytes;
    std::optional<QString> problem;
};

// Reads the domain file whole, if it is a regular file (a link to one counts) of at most
// `maximumSize` bytes. Anything else is never read: a link to a device would be read without
// end, and opening a named pipe would wait for a writer that never comes.
FileRead readRegularFile(const QString& path, qint64 maximumSize) {
    FileRead result;
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(native.constData(), &link) != 0) {
        // No file, or no folder to hold one (the write reports that).
        if (errno != ENOENT && errno != ENOTDIR) {
            result.exists = true;
            result.problem = QStringLiteral("cannot examine: %1").arg(errorText(errno));
        }
        return result;
    }
    result.exists = true;
    struct stat target {};
    if (::stat(native.constData(), &target) != 0) {
        result.problem = QStringLiteral("a link that leads nowhere: %1").arg(errorText(errno));
        return result;
    }
    if (!S_ISREG(target.st_mode)) {
        result.problem = QStringLiteral("%1, not a regular file").arg(kindOf(target.st_mode));
        return result;
    }
    if (target.st_size > maximumSize) {
        result.problem = QStringLiteral("the file is larger than %1 bytes").arg(maximumSize);
        return result;
    }
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        result.problem = QStringLiteral("cannot open: %1").arg(errorText(errno));
        return result;
    }
    // The path may have been swapped between the look and the open.
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        result.problem = QStringLiteral("not a regular file");
        return result;
    }
    // One byte beyond the limit tells a file that grew past it.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(opened.st_size, maximumSize)) + 1);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maximumSize) {
                break;
            }
            bytes.resize(qsizetype(std::min<qint64>(qint64(total) * 2 + 4096, maximumSize + 1)));
        }
        const ssize_t count =
            ::read(descriptor, bytes.data() + total, std::size_t(bytes.size() - total));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            result.problem = QStringLiteral("cannot read: %1").arg(errorText(errno));
            break;
        }
        if (count == 0) {
            break;
        }
        total += count;
    }
    ::close(descriptor);
    if (!result.problem && total > maximumSize) {
        result.problem = QStringLiteral("the file is larger than %1 bytes").arg(maximumSize);
    }
    if (!result.problem) {
        bytes.truncate(total);
        result.bytes = std::move(bytes);
    }
    return result;
}

} // namespace

void FileUserDefaults::load() {
    const FileRead read = readRegularFile(m_filePath, m_maximumFileSize);
    if (!read.exists) {
        return;
    }
    m_report.fileExisted = true;
    if (read.problem) {
        m_report.problems.append(*read.problem);
    } else {
        auto decoded = propertylist::decodeDomain(read.bytes);
        m_values = std::move(decoded.values);
        m_report.problems = std::move(decoded.problems);
    }
    if (!m_report.problems.isEmpty()) {
        setAside();
    }
}

void FileUserDefaults::setAside() {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    const QString base = m_filePath + QStringLiteral(".unreadable-") + stamp;
    // An earlier kept copy is never replaced.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink()) {
            continue;
        }
        if (moveWithoutReplacing(m_filePath, candidate)) {
            m_report.setAsidePath = candidate;
            qCWarning(lcUserDefaults).noquote()
                << "could not read the settings domain" << m_filePath << "("
                << m_report.problems.join(QStringLiteral("; ")) << "); kept it as" << candidate
                << "and started with the" << m_values.size() << "entries that could be read";
            return;
        }
        break;
    }
    // Writing now would replace the only copy of the damaged file: keep changes in memory.
    m_writable = false;
    qCCritical(lcUserDefaults).noquote()
        << "could not read the settings domain" << m_filePath << "("
        << m_report.problems.join(QStringLiteral("; "))
        << ") and could not move it aside; changes will not be saved this session";
}

std::optional<QVariant> FileUserDefaults::object(const QString& key) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

QVariantMap FileUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool FileUserDefaults::update(const QVariantMap& values, const QStringList& removals) {
    std::optional<QStringList> changed;
    {
        std::lock_guard lock(m_mutex);
        QVariantMap candidate = m_values;
        changed = userdefaults::applyChange(candidate, values, removals);
        if (changed && !changed->isEmpty()) {
            // A file above the bound would be set aside at the next start, with every setting in
            // it: such a change is refused while the file still holds the last good domain.
            QByteArray encoded = propertylist::encodeDomain(candidate);
            if (encoded.size() > m_maximumFileSize) {
                qCWarning(lcUserDefaults).noquote()
                    << "refused a change of the settings domain" << m_filePath << ": it would be"
                    << encoded.size() << "bytes, more than the" << m_maximumFileSize
                    << "a domain may hold";
                return false;
            }
            m_values = std::move(candidate);
            m_encodedValues = std::move(encoded);
            if (m_writable) {
                ++m_requestedGeneration;
            }
        }
    }
    if (!changed) {
        return false;
    }
    if (!changed->isEmpty()) {
        m_condition.notify_all();
        emit valuesChanged(*changed);
    }
    return true;
}

bool FileUserDefaults::synchronize() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_requestedGeneration;
    m_condition.wait(lock, [&] { return m_writtenGeneration >= target; });
    return m_writable && m_lastWriteSucceeded;
}

void FileUserDefaults::writerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_condition.wait(lock,
                         [&] { return m_stopping || m_requestedGeneration > m_writtenGeneration; });
        if (m_requestedGeneration == m_writtenGeneration) {
            if (m_stopping) {
                return;
            }
            continue;
        }
        const std::uint64_t generation = m_requestedGeneration;
        const QByteArray snapshot = m_encodedValues;
        lock.unlock();
        const bool succeeded = writeFile(snapshot);
        lock.lock();
        m_writtenGeneration = generation;
        m_lastWriteSucceeded = succeeded;
        m_condition.notify_all();
    }
}

bool FileUserDefaults::writeFile(const QByteArray& bytes) {
    QString error;
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
    } else {
        QSaveFile file(m_filePath);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else if (file.write(bytes) != bytes.size()) {
            error = file.errorString();
            file.cancelWriting();
        } else if (!file.commit()) {
            error = file.errorString();
        }
    }
    // One message per run of failures, so that a full disk does not flood the log.
    if (!error.isEmpty()) {
        if (!m_reportedWriteFailure) {
            qCCritical(lcUserDefaults).noquote()
                << "could not save the settings domain" << m_filePath << ":" << error
                << "; changes are kept in memory and saved with the next change";
            m_reportedWriteFailure = true;
        }
        return false;
    }
    if (m_reportedWriteFailure) {
        qCInfo(lcUserDefaults).noquote() << "saved the settings domain" << m_filePath << "again";
        m_reportedWriteFailure = false;
    }
    return true;
}

} // namespace orvel

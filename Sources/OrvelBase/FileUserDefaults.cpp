#include "OrvelBase/FileUserDefaults.h"

#include "OrvelBase/DomainChange.h"
#include "OrvelBase/PropertyListFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace orvel {

QString FileUserDefaults::standardFilePath(const QString& domain) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/Orvel/") + domain + QStringLiteral(".cbor");
}

FileUserDefaults::FileUserDefaults(QString filePath, qint64 maximumFileSize)
    : m_filePath(std::move(filePath)) {
    removeStaleTemporaryCopies();
    load(maximumFileSize);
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

void FileUserDefaults::load(qint64 maximumFileSize) {
    QFile file(m_filePath);
    if (!file.exists()) {
        return;
    }
    m_report.fileExisted = true;

    if (file.size() > maximumFileSize) {
        m_report.problems.append(
            QStringLiteral("the file is larger than %1 bytes").arg(maximumFileSize));
    } else if (!file.open(QIODevice::ReadOnly)) {
        m_report.problems.append(QStringLiteral("cannot open: %1").arg(file.errorString()));
    } else {
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            m_report.problems.append(QStringLiteral("cannot read: %1").arg(file.errorString()));
        } else {
            auto decoded = propertylist::decodeDomain(data);
            m_values = std::move(decoded.values);
            m_report.problems = std::move(decoded.problems);
        }
        file.close();
    }
    if (!m_report.problems.isEmpty()) {
        setAside();
    }
}

void FileUserDefaults::setAside() {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    const QString base = m_filePath + QStringLiteral(".unreadable-") + stamp;
    // QFile::rename never replaces an existing file, so an earlier kept copy stays as it is.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(candidate)) {
            continue;
        }
        if (QFile::rename(m_filePath, candidate)) {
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
        changed = userdefaults::applyChange(m_values, values, removals);
        if (changed && !changed->isEmpty() && m_writable) {
            ++m_requestedGeneration;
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
        const QVariantMap snapshot = m_values;
        lock.unlock();
        const bool succeeded = writeFile(snapshot);
        lock.lock();
        m_writtenGeneration = generation;
        m_lastWriteSucceeded = succeeded;
        m_condition.notify_all();
    }
}

bool FileUserDefaults::writeFile(const QVariantMap& values) {
    const QByteArray bytes = propertylist::encodeDomain(values);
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

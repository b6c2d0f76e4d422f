#include "ClipboardKit/ClipboardStore.h"

#include "ClipboardKit/ClipboardStoreSchema.h"

#include "OrvelBase/FileMoves.h"
#include "OrvelBase/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

using clipboardstore::addConnection;
using clipboardstore::openDatabase;
using clipboardstore::OpenProblem;

const QString storeFileName = QStringLiteral("Clipboard.store");
const QString payloadFolderName = QStringLiteral("Clipboard");
// The file and the companions SQLite keeps beside it in write-ahead-log mode.
const QStringList companionSuffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                    QStringLiteral("-journal")};

// An in-memory store is one shared in-memory database, so that the connection of a lane's thread
// sees what the opening thread's connection holds (and keeps alive).
QString databaseNameFor(const QString& path, const QString& connectionName, bool inMemory) {
    return inMemory ? QStringLiteral("file:%1?mode=memory&cache=shared").arg(connectionName) : path;
}

const QString writableOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
const QString inMemoryOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI");

// The ways to read a store file that cannot be written: read-only first (it still sees what a
// write-ahead log left), then as a file nothing changes, which needs no companion files at all
// (a read-only folder, a full disk).
struct ReadOnlyOpening {
    QString databaseName;
    QString options;
};

QList<ReadOnlyOpening> readOnlyOpenings(const QString& path) {
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    return {{path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")},
            {uri + QStringLiteral("?immutable=1"),
             QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")}};
}

void closeDatabase(const QString& connectionName) {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// The name of the connection another thread opens for itself: a connection serves only the thread
// that opened it.
QString threadConnectionName(const QString& connectionName) {
    return connectionName +
           QStringLiteral("@%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16);
}

bool run(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    return query.exec(statement);
}

QString stampedName(const QString& path) {
    return path + QStringLiteral(".unreadable-") +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

bool isTaken(const QString& path) {
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
}

// Whatever stands where the payload folder belongs (a file, a link to one) is moved aside under
// a free stamped name; returns that name.
std::optional<QString> setPayloadBlockerAside(const QString& path) {
    const QString base = stampedName(path);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (!isTaken(candidate)) {
            return moveWithoutReplacing(path, candidate) ? std::optional(candidate) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Why the store file cannot be used as it is without being damaged: not a regular file (a pipe
// would hold the opening, a device would be read without end), or one this user may not read.
// A file that is merely read-only is opened all the same: the history can be shown.
struct StoreFileCheck {
    enum class Verdict { absent, usable, notRegular, unreadable };
    Verdict verdict = Verdict::absent;
    QString reason;
};

StoreFileCheck checkStoreFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(native.constData(), &link) != 0) {
        return {};
    }
    struct stat target {};
    if (::stat(native.constData(), &target) != 0 || !S_ISREG(target.st_mode)) {
        return {StoreFileCheck::Verdict::notRegular, QStringLiteral("not a regular file")};
    }
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return {StoreFileCheck::Verdict::unreadable, QString::fromLocal8Bit(std::strerror(errno))};
    }
    ::close(descriptor);
    return {StoreFileCheck::Verdict::usable, {}};
}

// Moves the store file and its companions aside under one new name; returns that name.
std::optional<QString> setAside(const QString& path) {
    const QString base = stampedName(path);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate =
            attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        const bool taken = std::ranges::any_of(
            companionSuffixes, [&](const QString& suffix) { return isTaken(candidate + suffix); });
        if (taken) {
            continue;
        }
        if (!moveWithoutReplacing(path, candidate)) {
            return std::nullopt;
        }
        for (const QString& suffix : companionSuffixes) {
            if (!suffix.isEmpty() && QFileInfo::exists(path + suffix)) {
                moveWithoutReplacing(path + suffix, candidate + suffix);
            }
        }
        return candidate;
    }
    return std::nullopt;
}

// Removes a store file that holds nothing yet, and its companions: what opening a new store began
// before it failed.
void removeEmptyStore(const QString& path) {
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 || !S_ISREG(entry.st_mode) ||
        entry.st_size != 0) {
        return;
    }
    for (const QString& suffix : companionSuffixes) {
        QFile::remove(path + suffix);
    }
}

} // namespace

ClipboardStore::ClipboardStore(QString connectionName, QString payloadDirectory,
                               QString storeFilePath, bool inMemory)
    : m_connectionName(std::move(connectionName))
    , m_payloadDirectory(std::move(payloadDirectory))
    , m_storeFilePath(std::move(storeFilePath))
    , m_databaseName(databaseNameFor(m_storeFilePath, m_connectionName, inMemory))
    , m_connectOptions(inMemory ? inMemoryOptions : writableOptions)
    , m_inMemory(inMemory)
    , m_openingThread(QThread::currentThread()) {}

ClipboardStore::~ClipboardStore() {
    if (QThread::currentThread() == m_openingThread) {
        closeDatabase(m_connectionName);
    } else {
        // The last job of a lane held it last: the connection cannot be used here, only dropped.
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString ClipboardStore::defaultDirectory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    return QDir(base).filePath(QStringLiteral("Orvel"));
}

std::expected<std::unique_ptr<ClipboardStore>, ClipboardStoreError>
ClipboardStore::open(const std::optional<QString>& directory, bool inMemory) {
    const QString base = directory.value_or(defaultDirectory());
    const QString payloadDirectory = QDir(base).filePath(payloadFolderName);
    if (isTaken(payloadDirectory) && !QFileInfo(payloadDirectory).isDir()) {
        const std::optional<QString> kept = setPayloadBlockerAside(payloadDirectory);
        if (!kept) {
            return std::unexpected(
                ClipboardStoreError{QStringLiteral("%1 is not a folder and cannot be set aside")
                                        .arg(payloadDirectory)});
        }
        qCWarning(lcClipboardStore).noquote()
            << "the clipboard payload folder" << payloadDirectory << "was not a folder; kept it as"
            << *kept << "and made the folder";
    }
    if (!QDir().mkpath(payloadDirectory) || !QFileInfo(payloadDirectory).isDir()) {
        return std::unexpected(ClipboardStoreError{
            QStringLiteral("cannot create the folder %1").arg(payloadDirectory)});
    }
    const QString storeFilePath = inMemory ? QString() : QDir(base).filePath(storeFileName);
    const QString connectionName =
        QStringLiteral("orvel.clipboard.") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    std::unique_ptr<ClipboardStore> store(
        new ClipboardStore(connectionName, payloadDirectory, storeFilePath, inMemory));
    std::optional<OpenProblem> problem;
    const bool storeExisted = !inMemory && isTaken(storeFilePath);
    const StoreFileCheck check = inMemory ? StoreFileCheck{} : checkStoreFile(storeFilePath);
    if (check.verdict == StoreFileCheck::Verdict::unreadable) {
        // Not damaged, only closed to this user: keep it for when the permission is mended.
        return std::unexpected(ClipboardStoreError{
            QStringLiteral("cannot read the store %1: %2").arg(storeFilePath, check.reason)});
    }
    if (check.verdict == StoreFileCheck::Verdict::notRegular) {
        problem = OpenProblem{check.reason, true};
    } else {
        problem =
            openDatabase(connectionName, store->m_databaseName, store->m_connectOptions, inMemory);
    }
    if (problem && !problem->damaged && !inMemory && !storeExisted) {
        // The first start, on a full disk (or with an I/O error): there is no history to show,
        // and the file just begun is empty. It goes, so that the next start begins anew rather
        // than take it for a damaged store.
        closeDatabase(connectionName);
        removeEmptyStore(storeFilePath);
        const QString reason = store->saveProblemReason();
        return std::unexpected(ClipboardStoreError{reason.isEmpty() ? problem->message : reason});
    }
    if (problem && !problem->damaged && !inMemory && isTaken(storeFilePath)) {
        // A full disk, an I/O error, a read-only folder: the history is whole. It is shown as it
        // is, and writing is tried again with the next change.
        closeDatabase(connectionName);
        const OpenProblem writing = *problem;
        for (const ReadOnlyOpening& opening : readOnlyOpenings(storeFilePath)) {
            problem =
                openDatabase(connectionName, opening.databaseName, opening.options, false, true);
            if (!problem) {
                store->m_databaseName = opening.databaseName;
                store->m_connectOptions = opening.options;
                store->m_readOnly = true;
                store->m_lastWriteAttempt.start();
                store->m_saveProblem = store->saveProblemReason();
                if (store->m_saveProblem->isEmpty()) {
                    store->m_saveProblem = writing.message;
                }
                qCWarning(lcClipboardStore).noquote()
                    << "cannot write the clipboard store" << storeFilePath << "(" << writing.message
                    << "); showing it read-only, new copies are not saved";
                break;
            }
            closeDatabase(connectionName);
            if (problem->damaged) {
                break;
            }
        }
        if (problem && !problem->damaged) {
            return std::unexpected(ClipboardStoreError{
                QStringLiteral("cannot open the store %1 (%2), nor read it (%3)")
                    .arg(storeFilePath, writing.message, problem->message)});
        }
    }
    if (problem && problem->damaged && !inMemory && isTaken(storeFilePath)) {
        closeDatabase(connectionName);
        store->m_setAsidePath = setAside(storeFilePath);
        if (!store->m_setAsidePath) {
            return std::unexpected(ClipboardStoreError{
                QStringLiteral("the store %1 is unreadable (%2) and cannot be set aside")
                    .arg(storeFilePath, problem->message)});
        }
        // The payloads belong to the file set aside: they go with it under the same suffix.
        const QString suffix = store->m_setAsidePath->mid(storeFilePath.size());
        if (!QDir().rename(payloadDirectory, payloadDirectory + suffix) ||
            !QDir().mkpath(payloadDirectory)) {
            return std::unexpected(ClipboardStoreError{
                QStringLiteral("cannot set the folder %1 aside").arg(payloadDirectory)});
        }
        qCWarning(lcClipboardStore).noquote()
            << "could not read the clipboard store" << storeFilePath << "(" << problem->message
            << "); kept it as" << *store->m_setAsidePath << "and started a new one";
        store->m_databaseName = storeFilePath;
        store->m_connectOptions = writableOptions;
        problem = openDatabase(connectionName, storeFilePath, writableOptions, inMemory);
    }
    if (problem) {
        return std::unexpected(ClipboardStoreError{problem->message});
    }
    if (!inMemory) {
        store->dropClipsWithoutPayload();
        store->sweepOrphanPayloads();
    }
    return store;
}

QSqlDatabase ClipboardStore::connection() const {
    QSqlDatabase db = QSqlDatabase::database(QThread::currentThread() == m_openingThread
                                                 ? m_connectionName
                                                 : threadConnectionName(m_connectionName),
                                             false);
    // The store went from reading only to writing (or back) since this connection was opened.
    if (db.isValid() &&
        (db.databaseName() != m_databaseName || db.connectOptions() != m_connectOptions)) {
        db.close();
        db.setDatabaseName(m_databaseName);
        db.setConnectOptions(m_connectOptions);
        if (db.open() && !m_readOnly && !m_inMemory) {
            run(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
    }
    return db;
}

ClipboardStore::ThreadConnection::ThreadConnection(const ClipboardStore& store) {
    if (QThread::currentThread() == store.m_openingThread) {
        return;
    }
    const QString name = threadConnectionName(store.m_connectionName);
    if (QSqlDatabase::contains(name)) {
        // An outer one on this thread holds it.
        return;
    }
    m_name = name;
    QSqlDatabase db = addConnection(m_name, store.m_databaseName, store.m_connectOptions);
    if (!db.open() || (!store.m_inMemory && !store.m_readOnly &&
                       !run(db, QStringLiteral("PRAGMA synchronous=NORMAL")))) {
        qCCritical(lcClipboardStore).noquote()
            << QStringLiteral("pano geçmişi açılamadı: %1").arg(db.lastError().text());
    }
}

// While the store file can only be read, each change first tries (at most every
// m_writeRetryInterval) whether it can be written again: the disk may have room by now, the folder
// may be writable again.
void ClipboardStore::retryWriting() {
    if (!m_readOnly || (m_lastWriteAttempt.isValid() &&
                        m_lastWriteAttempt.elapsed() < m_writeRetryInterval.count())) {
        return;
    }
    m_lastWriteAttempt.start();
    const QString probe = m_connectionName + QStringLiteral(".writing");
    const std::optional<OpenProblem> problem =
        openDatabase(probe, m_storeFilePath, writableOptions, false);
    closeDatabase(probe);
    if (problem) {
        return;
    }
    m_readOnly = false;
    m_databaseName = m_storeFilePath;
    m_connectOptions = writableOptions;
    qCInfo(lcClipboardStore).noquote() << "the clipboard store can be written again";
}

ClipboardStore::ThreadConnection::~ThreadConnection() {
    if (!m_name.isEmpty()) {
        closeDatabase(m_name);
    }
}

} // namespace orvel

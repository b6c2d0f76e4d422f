#include "ClipboardKit/ClipboardStore.h"

#include "ClipboardKit/ClipboardSearch.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr const char* texts = "ClipboardKit";
const QString storeFileName = QStringLiteral("Clipboard.store");
const QString payloadFolderName = QStringLiteral("Clipboard");
// The file and the companions SQLite keeps beside it in write-ahead-log mode.
const QStringList companionSuffixes{QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                    QStringLiteral("-journal")};

const QString clipColumns = QStringLiteral(
    "id, kindRaw, preview, payloadFile, inlineText, sourceBundleID, sourceAppName, copiedAt, "
    "pinboardID, byteCount");

bool run(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    return query.exec(statement);
}

QVariant optionalText(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::QString));
}

std::optional<QString> readOptionalText(const QVariant& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

QVariant dateValue(Date date) {
    // SQLite keeps NaN as NULL; NULL reads back as NaN.
    if (std::isnan(date.secondsSinceReference)) {
        return QVariant(QMetaType(QMetaType::Double));
    }
    return date.secondsSinceReference;
}

QByteArray encodeComponents(const QList<double>& components) {
    QByteArray bytes(components.size() * static_cast<qsizetype>(sizeof(double)), Qt::Uninitialized);
    if (!bytes.isEmpty()) {
        std::memcpy(bytes.data(), components.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return bytes;
}

QList<double> decodeComponents(const QByteArray& bytes) {
    QList<double> components(bytes.size() / static_cast<qsizetype>(sizeof(double)));
    if (!components.isEmpty()) {
        std::memcpy(components.data(), bytes.constData(),
                    static_cast<std::size_t>(components.size()) * sizeof(double));
    }
    return components;
}

// Why a store file could not be opened, and whether that is the file's own fault. Only a damaged
// file (not a database, corrupt pages, a schema or payload names the store did not write) is ever
// set aside; a full disk, an I/O error or a read-only folder says nothing about the history in it.
struct OpenProblem {
    QString message;
    bool damaged = false;
};

// SQLite's primary result codes for a file that is not what the store wrote.
bool isDamage(const QSqlError& error) {
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;
    constexpr int corrupt = 11;
    constexpr int notADatabase = 26;
    return isNumber && (code == corrupt || code == notADatabase);
}

OpenProblem problemOf(const QSqlError& error) {
    return {error.text(), isDamage(error)};
}

// The schema, created when missing (unless `readOnly`), and a read of every column the store
// uses. A file that is not a database, or whose pages are damaged, fails here.
std::optional<OpenProblem> prepareSchema(QSqlDatabase& db, bool inMemory, bool readOnly) {
    QSqlQuery check(db);
    if (!inMemory) {
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
            return problemOf(check.lastError());
        }
        if (check.value(0).toString() != QLatin1String("ok")) {
            return OpenProblem{check.value(0).toString(), true};
        }
        check.finish();
        if (!readOnly) {
            QSqlQuery pragma(db);
            if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
                !pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
                return problemOf(pragma.lastError());
            }
        }
    }
    if (!readOnly) {
        QSqlQuery create(db);
        const bool created =
            create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS clips ("
                                       "id TEXT PRIMARY KEY NOT NULL, kindRaw TEXT NOT NULL, "
                                       "preview TEXT, payloadFile TEXT, inlineText TEXT, "
                                       "sourceBundleID TEXT, sourceAppName TEXT, copiedAt REAL, "
                                       "pinboardID TEXT, byteCount INTEGER NOT NULL)")) &&
            create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pinboards ("
                                       "id TEXT PRIMARY KEY NOT NULL, name TEXT, colorRGBA BLOB, "
                                       "\"order\" INTEGER NOT NULL)"));
        if (!created) {
            return problemOf(create.lastError());
        }
    }
    // A table or column missing is a file the store did not write.
    const auto columnProblem = [](const QSqlError& error) {
        constexpr int genericError = 1;
        OpenProblem problem = problemOf(error);
        problem.damaged =
            problem.damaged || (error.nativeErrorCode().toInt() & 0xff) == genericError;
        return problem;
    };
    QSqlQuery columns(db);
    if (!columns.exec(QStringLiteral("SELECT ") + clipColumns +
                      QStringLiteral(" FROM clips LIMIT 0"))) {
        return columnProblem(columns.lastError());
    }
    if (!columns.exec(
            QStringLiteral("SELECT id, name, colorRGBA, \"order\" FROM pinboards LIMIT 0"))) {
        return columnProblem(columns.lastError());
    }
    // The store writes payload names in one form only; any other is the mark of a file it did
    // not write.
    QSqlQuery names(db);
    if (!names.exec(
            QStringLiteral("SELECT payloadFile FROM clips WHERE payloadFile IS NOT NULL"))) {
        return problemOf(names.lastError());
    }
    while (names.next()) {
        if (!isStorePayloadName(names.value(0).toString())) {
            return OpenProblem{QStringLiteral("a clip names the payload file \"%1\"")
                                   .arg(names.value(0).toString()),
                               true};
        }
    }
    return std::nullopt;
}

// An in-memory store is one shared in-memory database, so that the connection of a lane's thread
// sees what the opening thread's connection holds (and keeps alive).
QString databaseNameFor(const QString& path, const QString& connectionName, bool inMemory) {
    return inMemory ? QStringLiteral("file:%1?mode=memory&cache=shared").arg(connectionName) : path;
}

const QString writableOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
const QString inMemoryOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI");

QSqlDatabase addConnection(const QString& connectionName, const QString& databaseName,
                           const QString& options) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(databaseName);
    db.setConnectOptions(options);
    return db;
}

std::optional<OpenProblem> openDatabase(const QString& connectionName, const QString& databaseName,
                                        const QString& options, bool inMemory,
                                        bool readOnly = false) {
    QSqlDatabase db = addConnection(connectionName, databaseName, options);
    if (!db.open()) {
        return problemOf(db.lastError());
    }
    return prepareSchema(db, inMemory, readOnly);
}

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

QString stampedName(const QString& path) {
    return path + QStringLiteral(".unreadable-") +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

bool isTaken(const QString& path) {
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
}

// Renames whatever is at `from` (a file, a link, a pipe, a folder) to the free name `to`, never
// replacing anything there and never opening it.
bool moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    return !isTaken(to) && ::rename(source.constData(), target.constData()) == 0;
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

ClipItem itemFrom(const QSqlQuery& query) {
    ClipItem item;
    item.id = QUuid::fromString(query.value(0).toString());
    item.kind = fromRaw<ClipKind>(query.value(1).toString()).value_or(ClipKind::text);
    item.preview = query.value(2).toString();
    // A name in any other form than the store's own counts as no payload.
    item.payloadFile = readOptionalText(query.value(3));
    if (item.payloadFile && !isStorePayloadName(*item.payloadFile)) {
        item.payloadFile.reset();
    }
    item.inlineText = readOptionalText(query.value(4));
    item.sourceBundleID = readOptionalText(query.value(5));
    item.sourceAppName = readOptionalText(query.value(6));
    item.copiedAt = query.value(7).isNull() ? Date(std::numeric_limits<double>::quiet_NaN())
                                            : Date(query.value(7).toDouble());
    if (const auto pinboard = readOptionalText(query.value(8))) {
        item.pinboardID = QUuid::fromString(*pinboard);
    }
    item.byteCount = query.value(9).toLongLong();
    foldForSearch(item);
    return item;
}

void bindItem(QSqlQuery& query, const ClipItem& item) {
    query.addBindValue(upperCaseUuidText(item.id));
    query.addBindValue(rawText(item.kind));
    query.addBindValue(item.preview);
    query.addBindValue(optionalText(item.payloadFile));
    query.addBindValue(optionalText(item.inlineText));
    query.addBindValue(optionalText(item.sourceBundleID));
    query.addBindValue(optionalText(item.sourceAppName));
    query.addBindValue(dateValue(item.copiedAt));
    query.addBindValue(item.pinboardID ? QVariant(upperCaseUuidText(*item.pinboardID))
                                       : QVariant(QMetaType(QMetaType::QString)));
    query.addBindValue(static_cast<qlonglong>(item.byteCount));
}

// Runs `change` in one transaction and commits it; rolls back and answers false on failure, with
// why in `error` (what the change put there, or the database's own last error).
template <typename Change> bool inTransaction(QSqlDatabase db, QString& error, Change change) {
    if (!db.transaction()) {
        error = db.isOpen() ? db.lastError().text() : QStringLiteral("the store is not open");
        return false;
    }
    if (!change(db) || !db.commit()) {
        if (error.isEmpty()) {
            error = db.lastError().text();
        }
        db.rollback();
        return false;
    }
    return true;
}

bool execute(QSqlQuery& query, QString& error) {
    if (query.exec()) {
        return true;
    }
    error = query.lastError().text();
    return false;
}

bool deleteById(QSqlDatabase& db, const QUuid& id, QString& error) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM clips WHERE id = ?"));
    query.addBindValue(upperCaseUuidText(id));
    return execute(query, error);
}

} // namespace

bool isStorePayloadName(const QString& name) {
    if (name.size() != 36) {
        return false;
    }
    const QUuid id = QUuid::fromString(name);
    return !id.isNull() && upperCaseUuidText(id) == name;
}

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

QList<ClipItem> ClipboardStore::allItems() const {
    QList<ClipItem> items;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ") + clipColumns +
                    QStringLiteral(" FROM clips ORDER BY copiedAt DESC, rowid DESC"))) {
        return items;
    }
    while (query.next()) {
        items.append(itemFrom(query));
    }
    return items;
}

QList<Pinboard> ClipboardStore::pinboards() const {
    QList<Pinboard> result;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT id, name, colorRGBA, \"order\" FROM pinboards ORDER BY \"order\", rowid"))) {
        return result;
    }
    while (query.next()) {
        result.append({QUuid::fromString(query.value(0).toString()), query.value(1).toString(),
                       decodeComponents(query.value(2).toByteArray()),
                       query.value(3).toLongLong()});
    }
    return result;
}

std::optional<QString>
ClipboardStore::payloadPath(const std::optional<QString>& payloadFile) const {
    if (!payloadFile || !isStorePayloadName(*payloadFile)) {
        return std::nullopt;
    }
    return QDir(m_payloadDirectory).filePath(*payloadFile);
}

std::optional<QString> ClipboardStore::payloadURL(const ClipItem& item) const {
    return payloadPath(item.payloadFile);
}

ClipItem ClipboardStore::insert(const ClipItem& item, const std::optional<QByteArray>& payload) {
    return record(item, payload).stored;
}

ClipboardInsertion ClipboardStore::record(const ClipItem& item,
                                          const std::optional<QByteArray>& payload) {
    retryWriting();
    ClipItem stored = item;
    std::optional<QString> writtenPath;
    // A clip that is already stored keeps its payload file: writing would replace it.
    if (payload && !exists(item.id)) {
        const QString name = upperCaseUuidText(item.id);
        const QString path = QDir(m_payloadDirectory).filePath(name);
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) &&
                             file.write(*payload) == payload->size() && file.commit();
        if (written) {
            stored.payloadFile = name;
            stored.byteCount = payload->size();
            writtenPath = path;
        } else {
            qCCritical(lcClipboardStore).noquote()
                << QStringLiteral("pano yükü yazılamadı: %1").arg(file.errorString());
        }
    }
    QString saveError;
    const bool saved = inTransaction(connection(), saveError, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO clips (") + clipColumns +
                      QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        bindItem(query, stored);
        return execute(query, saveError);
    });
    noteSave(saved, saveError);
    if (!saved && writtenPath) {
        // Nothing names the file now: keep no orphan.
        QFile::remove(*writtenPath);
        stored.payloadFile.reset();
        stored.byteCount = item.byteCount;
    }
    QList<QUuid> pruned = prune();
    // Folded here, on the store's thread, so that no search folds it on the interface thread.
    foldForSearch(stored);
    return {std::move(stored), saved, std::move(pruned), m_saveProblem};
}

bool ClipboardStore::exists(const QUuid& id) const {
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT 1 FROM clips WHERE id = ?"));
    query.addBindValue(upperCaseUuidText(id));
    return query.exec() && query.next();
}

QList<ClipItem> ClipboardStore::budgetEntries() const {
    QList<ClipItem> items;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, payloadFile, copiedAt, pinboardID, byteCount FROM "
                                   "clips ORDER BY copiedAt DESC, rowid DESC"))) {
        return items;
    }
    while (query.next()) {
        ClipItem item;
        item.id = QUuid::fromString(query.value(0).toString());
        item.payloadFile = readOptionalText(query.value(1));
        if (item.payloadFile && !isStorePayloadName(*item.payloadFile)) {
            item.payloadFile.reset();
        }
        item.copiedAt = query.value(2).isNull() ? Date(std::numeric_limits<double>::quiet_NaN())
                                                : Date(query.value(2).toDouble());
        if (const auto pinboard = readOptionalText(query.value(3))) {
            item.pinboardID = QUuid::fromString(*pinboard);
        }
        item.byteCount = query.value(4).toLongLong();
        items.append(item);
    }
    return items;
}

QList<QUuid> ClipboardStore::prune() {
    const QList<ClipItem> chosen = clipboardItemsToPrune(budgetEntries(), m_budget);
    if (chosen.isEmpty()) {
        return {};
    }
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        return std::ranges::all_of(
            chosen, [&](const ClipItem& item) { return deleteById(db, item.id, error); });
    });
    if (!saved) {
        // The clip just recorded may well be saved: only a failure is news here.
        noteSave(false, error);
        return {};
    }
    removePayloadFiles(chosen);
    qCInfo(lcClipboardStore, "pano budandı: %lld öğe", static_cast<long long>(chosen.size()));
    QList<QUuid> ids;
    ids.reserve(chosen.size());
    for (const ClipItem& item : chosen) {
        ids.append(item.id);
    }
    return ids;
}

bool ClipboardStore::deleteItem(const ClipItem& item) {
    retryWriting();
    QString error;
    // The payload the store names for the clip: the value given may predate the clip's saving
    // (a deletion asked right after the copy, before its payload name came back).
    ClipItem stored = item;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT payloadFile FROM clips WHERE id = ?"));
        query.addBindValue(upperCaseUuidText(item.id));
        if (!execute(query, error)) {
            return false;
        }
        if (query.next()) {
            stored.payloadFile = readOptionalText(query.value(0));
        }
        query.finish();
        return deleteById(db, item.id, error);
    });
    noteSave(saved, error);
    if (saved) {
        removePayloadFiles({stored});
    }
    return saved;
}

bool ClipboardStore::setPinboard(const std::optional<QUuid>& pinboardID, const ClipItem& item) {
    retryWriting();
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE clips SET pinboardID = ? WHERE id = ?"));
        query.addBindValue(pinboardID ? QVariant(upperCaseUuidText(*pinboardID))
                                      : QVariant(QMetaType(QMetaType::QString)));
        query.addBindValue(upperCaseUuidText(item.id));
        return execute(query, error);
    });
    noteSave(saved, error);
    return saved;
}

Pinboard ClipboardStore::createPinboard(const QString& name, const QList<double>& colorRGBA) {
    retryWriting();
    const Pinboard pinboard{QUuid::createUuid(), name, colorRGBA,
                            static_cast<std::int64_t>(pinboards().size())};
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO pinboards (id, name, colorRGBA, \"order\") VALUES (?, ?, ?, ?)"));
        query.addBindValue(upperCaseUuidText(pinboard.id));
        query.addBindValue(pinboard.name);
        query.addBindValue(encodeComponents(pinboard.colorRGBA));
        query.addBindValue(static_cast<qlonglong>(pinboard.order));
        return execute(query, error);
    });
    noteSave(saved, error);
    return pinboard;
}

bool ClipboardStore::removeAll() {
    retryWriting();
    const QList<ClipItem> items = allItems();
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM clips"));
        return execute(query, error);
    });
    noteSave(saved, error);
    if (saved) {
        removePayloadFiles(items);
    }
    return saved;
}

// One line for a run of failed saves (a read-only file fails every copy), one when saving works
// again.
QString ClipboardStore::saveProblemReason() const {
    struct statvfs volume {};
    const QString folder = QFileInfo(m_payloadDirectory).absolutePath();
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) == 0 &&
        (volume.f_bavail == 0 || volume.f_favail == 0)) {
        return localized(texts, QStringLiteral("disk dolu"));
    }
    if (m_readOnly || !QFileInfo(folder).isWritable() ||
        (QFileInfo::exists(m_storeFilePath) && !QFileInfo(m_storeFilePath).isWritable())) {
        return localized(texts,
                         QStringLiteral("pano geçmişinin klasörü ya da dosyası salt okunur"));
    }
    return {};
}

void ClipboardStore::noteSave(bool saved, const QString& error) {
    if (saved) {
        if (m_saveProblem) {
            m_saveProblem.reset();
            qCInfo(lcClipboardStore).noquote()
                << QStringLiteral("pano geçmişi yeniden kaydediliyor");
        }
        return;
    }
    if (!m_saveProblem) {
        qCCritical(lcClipboardStore).noquote()
            << QStringLiteral("pano geçmişi kaydedilemiyor: %1").arg(error);
    }
    const QString reason = saveProblemReason();
    m_saveProblem = !reason.isEmpty()  ? reason
                    : !error.isEmpty() ? error
                                       : QStringLiteral("unknown error");
}

void ClipboardStore::applySettings(const Settings& settings) {
    m_budget = ClipboardBudget::forMaximumItems(settings.clipboardMaximumItems);
}

void ClipboardStore::removePayloadFiles(const QList<ClipItem>& items) const {
    for (const ClipItem& item : items) {
        if (const auto path = payloadPath(item.payloadFile)) {
            QFile::remove(*path);
        }
    }
}

// An image clip whose payload file is gone would only show a missing image. Files are written
// before their clip is saved, so only something outside the store removes one. A folder that
// cannot be listed says nothing about its files: then nothing is dropped.
void ClipboardStore::dropClipsWithoutPayload() {
    const QDir folder(m_payloadDirectory);
    if (!folder.isReadable()) {
        return;
    }
    const QStringList listed = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QSet<QString> present(listed.begin(), listed.end());
    QList<QUuid> gone;
    {
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral(
                "SELECT id, payloadFile FROM clips WHERE payloadFile IS NOT NULL"))) {
            return;
        }
        while (query.next()) {
            const QString name = query.value(1).toString();
            if (isStorePayloadName(name) && !present.contains(name)) {
                gone.append(QUuid::fromString(query.value(0).toString()));
            }
        }
    }
    if (gone.isEmpty()) {
        return;
    }
    QString error;
    const bool saved = inTransaction(connection(), error, [&](QSqlDatabase& db) {
        return std::ranges::all_of(gone,
                                   [&](const QUuid& id) { return deleteById(db, id, error); });
    });
    if (saved) {
        qCWarning(lcClipboardStore).noquote()
            << "dropped" << gone.size() << "clips whose payload file is gone";
    } else {
        qCWarning(lcClipboardStore).noquote()
            << "could not drop" << gone.size() << "clips whose payload file is gone:" << error;
    }
}

// Payload files that no clip names are left by a process that ended between writing a payload
// and saving its clip, or between saving a deletion and removing the file. Only names in the
// store's own form (and QSaveFile's unfinished copies of them) are touched.
void ClipboardStore::sweepOrphanPayloads() const {
    QSet<QString> named;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT payloadFile FROM clips WHERE payloadFile IS NOT NULL"))) {
        return;
    }
    while (query.next()) {
        named.insert(query.value(0).toString());
    }
    const QDir folder(m_payloadDirectory);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString stem = name.section(u'.', 0, 0);
        const bool unfinishedCopy = name.size() > stem.size() && name.size() - stem.size() <= 8;
        const bool ours = isStorePayloadName(stem) && (name == stem || unfinishedCopy);
        if (ours && !(name == stem && named.contains(name))) {
            QFile::remove(folder.filePath(name));
        }
    }
}

} // namespace orvel

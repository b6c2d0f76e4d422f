/*
 * Opens the SQLite database behind the clip history and judges whether its contents can be used.
 * openDatabase registers a named connection, opens it and passes it through a page check, the
 * journal settings, table creation and trial reads of the tables. The first step that fails ends
 * the run with an OpenProblem, whose damaged flag tells a bad file from trouble around it; nullopt
 * means every step passed. The two statement helpers at the end answer with a bool and an error
 * text instead.
 */
#include "ClipboardKit/ClipboardStoreSchema.h"

#include "ClipboardKit/ClipboardStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace orvel::clipboardstore {

// A column added here must also go into CREATE TABLE below. A table that already exists would
// still lack it, because IF NOT EXISTS leaves that table as it is, and the trial read would then
// report the file as damaged.
const QString clipColumns = QStringLiteral(
    "id, kindRaw, preview, payloadFile, inlineText, sourceBundleID, sourceAppName, copiedAt, "
    "pinboardID, byteCount");

namespace {

// SQLite's primary result codes for a file that is not what the store wrote.
bool isDamage(const QSqlError& error) {
    bool isNumber = false;
    // Extended result codes keep the primary code in their low byte: 267 & 0xff is 11, so it
    // counts as corrupt. A code that is no number is never damage.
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
        // The check answers with a single row "ok", or with rows describing what is wrong; the
        // first of those becomes the message.
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
            return problemOf(check.lastError());
        }
        if (check.value(0).toString() != QLatin1String("ok")) {
            return OpenProblem{check.value(0).toString(), true};
        }
        // Ends the statement still being read, as SQLite refuses to switch to WAL while another
        // one is active.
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
        // The && stops at the first failure, so lastError() below belongs to the statement that
        // failed.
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
        // SQLite reports a missing table or column with the general code 1, which isDamage()
        // leaves out. It counts as damage only for these two trial reads.
        constexpr int genericError = 1;
        OpenProblem problem = problemOf(error);
        problem.damaged =
            problem.damaged || (error.nativeErrorCode().toInt() & 0xff) == genericError;
        return problem;
    };
    QSqlQuery columns(db);
    // LIMIT 0 makes SQLite resolve every name without fetching a row.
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

} // namespace

QSqlDatabase addConnection(const QString& connectionName, const QString& databaseName,
                           const QString& options) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(databaseName);
    // Name and options take effect when the connection opens, so both are set before open().
    db.setConnectOptions(options);
    return db;
}

std::optional<OpenProblem> openDatabase(const QString& connectionName, const QString& databaseName,
                                        const QString& options, bool inMemory, bool readOnly) {
    QSqlDatabase db = addConnection(connectionName, databaseName, options);
    if (!db.open()) {
        return problemOf(db.lastError());
    }
    return prepareSchema(db, inMemory, readOnly);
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
    // The = comparison of text is case-sensitive, so the id is bound in upper case. Deleting an id
    // that has no row still answers true.
    query.addBindValue(upperCaseUuidText(id));
    return execute(query, error);
}

} // namespace orvel::clipboardstore

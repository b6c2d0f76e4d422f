#pragma once

// The clipboard store's database as its files share it (ClipboardStore.cpp and the files named
// ClipboardStore<job>.cpp): the schema, opening a connection, and running a change in one
// transaction. Internal to ClipboardStore.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <optional>

class QSqlQuery;
class QUuid;

namespace orvel::clipboardstore {

// The columns of a clip, in the order itemFrom and bindItem read and bind them.
extern const QString clipColumns;

// Why a store file could not be opened, and whether that is the file's own fault. Only a damaged
// file (not a database, corrupt pages, a schema or payload names the store did not write) is ever
// set aside; a full disk, an I/O error or a read-only folder says nothing about the history in it.
struct OpenProblem {
    QString message;
    bool damaged = false;
};

QSqlDatabase addConnection(const QString& connectionName, const QString& databaseName,
                           const QString& options);

// Opens the connection and checks (or creates) the schema: a file that is not a database, or
// whose pages are damaged, or that the store did not write, is a damaged one.
std::optional<OpenProblem> openDatabase(const QString& connectionName, const QString& databaseName,
                                        const QString& options, bool inMemory,
                                        bool readOnly = false);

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

bool execute(QSqlQuery& query, QString& error);

bool deleteById(QSqlDatabase& db, const QUuid& id, QString& error);

} // namespace orvel::clipboardstore

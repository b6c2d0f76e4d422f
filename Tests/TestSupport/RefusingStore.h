#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvel::testsupport {

// Makes the clipboard store file at `storeFile` refuse one kind of change to its clips from now
// on ("INSERT", "DELETE", "UPDATE"), as a full disk or a locked file would. It goes through a
// connection of its own, as a second process would.
inline void refuseClipChanges(const QString& storeFile, const QString& statement) {
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(storeFile);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE ") + statement +
                               QStringLiteral(" ON clips BEGIN SELECT RAISE(ABORT, "
                                              "'refused by the test'); END")));
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace orvel::testsupport

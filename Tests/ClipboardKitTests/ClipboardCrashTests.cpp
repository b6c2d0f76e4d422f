// A process killed while it inserts clips leaves a store that reopens, lists only clips whose
// payload is there, and has at most the one payload in flight that no clip names.

#include "ClipboardKit/ClipboardStore.h"

#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace orvel;

namespace {

// Kills the child by its own process id when a test ends early.
class ChildProcess final {
public:
    ChildProcess() = default;
    // A failed ASSERT_ returns from the test body at once, so the kill has to happen here to cover
    // that way out.
    ~ChildProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            // Waits for the killed child to end before the QProcess is destroyed.
            m_process.waitForFinished(5000);
        }
    }
    QProcess& operator*() { return m_process; }
    QProcess* operator->() { return &m_process; }

private:
    QProcess m_process;
};

// The payload names the store file holds, read as the killed process left it (before the
// store's opening sweeps anything).
QSet<QString> namedPayloads(const QString& storeFile) {
    QSet<QString> names;
    const QString connection = QStringLiteral("crash-check");
    {
        // This inner block ends the life of the database handle and the query before
        // removeDatabase, which Qt requires: a connection must not be removed while it is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(storeFile);
        // If the file cannot be opened the set stays empty, and the caller then counts every
        // payload file as an orphan.
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(
                QStringLiteral("SELECT payloadFile FROM clips WHERE payloadFile IS NOT NULL"));
            while (query.next()) {
                names.insert(query.value(0).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return names;
}

} // namespace

TEST(ClipboardCrashSafety, KilledInsertersLeaveAWholeStore) {
    // One folder serves every round, so later children insert into a store that earlier kills have
    // left behind.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("Orvel"));
    const QString payloadFolder = base + QStringLiteral("/Clipboard");
    constexpr int rounds = 60;
    long long firstNumber = 1;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ChildProcess child;
        child->setProgram(QStringLiteral(ORVEL_CLIPBOARD_WRITER));
        child->setArguments({base, QString::number(firstNumber)});
        child->start();
        ASSERT_TRUE(child->waitForStarted(10000));

        // Kill after a random number of finished inserts, at a random point of the next one.
        const int insertsBeforeKill = QRandomGenerator::global()->bounded(1, 6);
        QByteArray output;
        // The wait also ends when the child stops by itself. The check after it then reports that
        // at once, not after the full 20 seconds.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                // Reading empties the process buffer, so the output is collected across calls and
                // the line count covers it from the start.
                output += child->readAllStandardOutput();
                return output.count('\n') >= insertsBeforeKill ||
                       child->state() == QProcess::NotRunning;
            },
            20000))
            << child->readAllStandardError().constData();
        ASSERT_EQ(child->state(), QProcess::Running) << child->readAllStandardError().constData();
        ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
        // The child has to be gone before the store is read, so that nothing is still writing to
        // it.
        ASSERT_TRUE(child->waitForFinished(10000));
        // Picks up lines printed between the last poll and the kill. The last line gives the
        // highest number reported as finished.
        output += child->readAllStandardOutput();
        const long long lastFinished = output.trimmed().split('\n').last().toLongLong();

        // Has to come before ClipboardStore::open, which sweeps the orphans counted here.
        const QSet<QString> named = namedPayloads(base + QStringLiteral("/Clipboard.store"));
        const QStringList files = QDir(payloadFolder).entryList(QDir::Files);
        qsizetype orphans = 0;
        for (const QString& file : files) {
            orphans += named.contains(file) ? 0 : 1;
        }
        EXPECT_LE(orphans, 1) << files.join(u' ').toStdString();

        auto store = ClipboardStore::open(base, false);
        ASSERT_TRUE(store.has_value()) << store.error().message.toStdString();
        EXPECT_FALSE((*store)->setAsidePath().has_value()) << "the store file stayed readable";
        const QList<ClipItem> items = (*store)->allItems();
        ASSERT_FALSE(items.isEmpty());
        // Greater is allowed because the kill can fall after an insert is stored but before its
        // number is read: with 4 reported, the first item may be 5.
        EXPECT_GE(items.first().preview.toLongLong(), lastFinished)
            << "a finished insert survives the kill";
        QSet<QString> listed;
        for (const ClipItem& item : items) {
            ASSERT_TRUE(item.payloadFile.has_value());
            const QFileInfo payload(*(*store)->payloadURL(item));
            EXPECT_TRUE(payload.isFile()) << item.preview.toStdString();
            // The size has to match too, so a payload cut short by the kill would be noticed.
            EXPECT_EQ(payload.size(), item.byteCount);
            listed.insert(*item.payloadFile);
        }
        const QStringList after = QDir(payloadFolder).entryList(QDir::Files);
        // Equality works both ways: no listed payload is missing and no unlisted file is left in
        // the folder.
        EXPECT_EQ(QSet<QString>(after.begin(), after.end()), listed)
            << "the opening sweeps what the killed process left";
        // Skips the number that may have been stored without being reported: after 4 the next
        // child starts at 6, so 5 is not inserted twice.
        firstNumber = lastFinished + 2;
    }
}

// The clipboard history of the built application: switched on through its module's action, it
// records what another program copies into its store, which keeps it across a restart.

#include "RunTestSupport.h"

#include "ClipboardKit/ClipboardStore.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

// The texts the store file holds, read without writing to it.
QStringList storedTexts(const QString& storeFile) {
    const QString name = QUuid::createUuid().toString();
    QStringList texts;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(storeFile);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("SELECT inlineText FROM clips"))) {
                while (query.next()) {
                    texts.append(query.value(0).toString());
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return texts;
}

} // namespace

TEST(ClipboardRunTest, ACopyIsRecordedOnceTheModuleIsOnAndKeptAcrossARestart) {
    ApplicationRun run(runOptions());
    ASSERT_TRUE(run.isReady());
    DisplayProbe probe(run.displayName());
    ASSERT_TRUE(probe.isConnected());
    ASSERT_TRUE(run.start()) << run.failure().toStdString();
    const QString module = QStringLiteral("notchModule.clipboard");
    ASSERT_EQ(run.state(module), QVariant(false)) << "off until the user switches it on";
    const QString storeFile = run.home().dataHome() + QStringLiteral("/Orvel/Clipboard.store");

    // Another program owns the clipboard (xclip serves it while it runs).
    const auto copy = [&](QProcess& owner, const QByteArray& text) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(run.displayName()));
        owner.setProcessEnvironment(environment);
        owner.start(
            QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        if (!owner.waitForStarted(5000)) {
            return false;
        }
        owner.write(text);
        owner.closeWriteChannel();
        return true;
    };

    // Off: a copy is not recorded (its owner is gone before the module is switched on).
    {
        QProcess before;
        ASSERT_TRUE(copy(before, "kopyalanmadan önce"));
        EXPECT_TRUE(waitUntil([&] { return probe.clipboardHasOwner(); }));
        before.kill();
        before.waitForFinished(5000);
    }
    ASSERT_EQ(errorName(run.activate(module, {true})), QString());
    EXPECT_EQ(run.state(module), QVariant(true));

    QProcess owner;
    const QString text =
        QStringLiteral("Orvel pano denemesi %1").arg(QUuid::createUuid().toString());
    ASSERT_TRUE(copy(owner, text.toUtf8()));
    EXPECT_TRUE(waitUntil([&] { return storedTexts(storeFile).contains(text); }, 20'000));
    EXPECT_FALSE(storedTexts(storeFile).contains(QStringLiteral("kopyalanmadan önce")));
    owner.kill();
    owner.waitForFinished(5000);
    EXPECT_EQ(run.stop(), 0);

    // The store keeps the clip; the next run finds the module still on.
    {
        auto store = ClipboardStore::open(run.home().dataHome() + QStringLiteral("/Orvel"));
        ASSERT_TRUE(store.has_value());
        QStringList texts;
        for (const ClipItem& item : (*store)->allItems()) {
            texts.append(item.inlineText.value_or(QString()));
        }
        EXPECT_TRUE(texts.contains(text));
    }
    ASSERT_TRUE(run.start()) << run.failure().toStdString();
    EXPECT_EQ(run.state(module), QVariant(true));
    EXPECT_EQ(run.stop(), 0);
}

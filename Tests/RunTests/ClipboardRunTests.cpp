// The clipboard history of the built application: switched on through its module's action, it
// records what another program copies into its store, which keeps it across a restart.

#include "RunTestSupport.h"

#include "ClipboardKit/ClipboardStore.h"
#include "OrvelCore/Settings.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>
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

// Puts `text` on the clipboard of `display` as another program would: xclip owns the clipboard
// and serves it while `owner` runs.
bool copyWithXclip(QProcess& owner, const QByteArray& display, const QByteArray& text) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    owner.setProcessEnvironment(environment);
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard")});
    if (!owner.waitForStarted(5000)) {
        return false;
    }
    owner.write(text);
    owner.closeWriteChannel();
    return true;
}

// The same as a user types it: xclip takes the clipboard, leaves a copy of itself to serve it in
// the background and ends.
bool copyInTheBackground(const QByteArray& display, const QByteArray& text) {
    QTemporaryFile input;
    if (!input.open() || input.write(text) != text.size() || !input.flush()) {
        return false;
    }
    QProcess xclip;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    xclip.setProcessEnvironment(environment);
    xclip.setStandardInputFile(input.fileName());
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    return xclip.waitForFinished(10'000) && xclip.exitCode() == 0;
}

void pause(int milliseconds) {
    static_cast<void>(waitUntil([] { return false; }, milliseconds));
}

} // namespace

// The user's case: the module was switched on in the settings before the application started,
// and another program held the clipboard then. What another program copies after the start is a
// new copy, whatever the moment: the first one right after the start as much as one a few
// seconds later, and every one after them. Copied as a user does, with xclip left to serve the
// copy in the background.
TEST(ClipboardRunTest, WithTheModuleOnAtStartTheFirstCopyIsRecorded) {
    struct Case {
        const char* name;
        int waitAfterStart;
    };
    for (const Case& each : {Case{"at once", 0}, Case{"a few seconds later", 3000}}) {
        SCOPED_TRACE(each.name);
        ApplicationRun::Options options = runOptions();
        // A user's desktop: openbox, which the server must not reset away from as it starts.
        options.windowManager = true;
        options.displayArguments = {QStringLiteral("-noreset")};
        options.settings = [](Settings& settings) {
            settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
        };
        ApplicationRun run(options);
        ASSERT_TRUE(run.isReady()) << run.failure().toStdString();
        DisplayProbe probe(run.displayName());
        ASSERT_TRUE(probe.isConnected());
        QProcess before;
        ASSERT_TRUE(copyWithXclip(before, run.displayName(), "başlamadan önce"));
        ASSERT_TRUE(waitUntil([&] { return probe.clipboardHasOwner(); }));
        ASSERT_TRUE(run.start()) << run.failure().toStdString();
        ASSERT_EQ(run.state(QStringLiteral("notchModule.clipboard")), QVariant(true));
        const QString storeFile = run.home().dataHome() + QStringLiteral("/Orvel/Clipboard.store");
        pause(each.waitAfterStart);

        for (int index = 1; index <= 2; ++index) {
            const QString text = QStringLiteral("https://example.com/bağlantı-%1-%2")
                                     .arg(index)
                                     .arg(QUuid::createUuid().toString(QUuid::Id128));
            ASSERT_TRUE(copyInTheBackground(run.displayName(), text.toUtf8()));
            EXPECT_TRUE(waitUntil([&] { return storedTexts(storeFile).contains(text); }, 20'000))
                << "copy " << index << " is not in the history; it holds:\n"
                << storedTexts(storeFile).join(u'\n').toStdString();
        }
        EXPECT_FALSE(storedTexts(storeFile).contains(QStringLiteral("başlamadan önce")));
        EXPECT_EQ(run.stop(), 0);
        before.kill();
        before.waitForFinished(5000);
    }
}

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

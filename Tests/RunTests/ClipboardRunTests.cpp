// The clipboard history of the built application: switched on through its module's action, it
// records what another program copies into its store, which keeps it across a restart.

#include "RunTestSupport.h"

#include "ClipboardKit/ClipboardStore.h"
#include "OrvelCore/Settings.h"
#include "PlatformTests/Pasteboard/SelectionOwner.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// new copy, whatever the moment: while the application is still starting (a second or three
// after it was launched), right after it is up, a few seconds later, and every copy after them;
// on a desktop with a window manager and on a bare display. Copied as a user does, with xclip
// left to serve the copy in the background, by a process of its own.
TEST(ClipboardRunTest, WithTheModuleOnAtStartTheFirstCopyIsRecorded) {
    struct Case {
        const char* name;
        bool windowManager;
        // The first copy: this long after the launch, while the start is under way (-1: none)…
        int copyAfterLaunch;
        // …or this long after the application is up.
        int waitAfterStart;
        // A first start: the onboarding window opens.
        bool firstStart = false;
    };
    const Case cases[] = {
        {"openbox, at once", true, -1, 0},
        {"openbox, a few seconds later", true, -1, 3000},
        {"openbox, 0.3 s after the launch", true, 300, 0},
        {"openbox, 1 s after the launch", true, 1000, 0},
        {"openbox, 3 s after the launch", true, 3000, 0},
        {"openbox, first start, at once", true, -1, 0, true},
        {"openbox, first start, 1 s after the launch", true, 1000, 0, true},
        {"openbox, first start, a few seconds later", true, -1, 3000, true},
        {"no window manager, at once", false, -1, 0},
        {"no window manager, 1 s after the launch", false, 1000, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ApplicationRun::Options options = runOptions();
        options.windowManager = each.windowManager;
        // The server must not reset away from a client that comes as the application starts.
        options.displayArguments = {QStringLiteral("-noreset")};
        options.settings = [first = each.firstStart](Settings& settings) {
            settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
            settings.hasCompletedOnboarding = !first;
        };
        ApplicationRun run(options);
        ASSERT_TRUE(run.isReady()) << run.failure().toStdString();
        DisplayProbe probe(run.displayName());
        ASSERT_TRUE(probe.isConnected());
        QProcess before;
        ASSERT_TRUE(copyWithXclip(before, run.displayName(), "başlamadan önce"));
        ASSERT_TRUE(waitUntil([&] { return probe.clipboardHasOwner(); }));
        const QString storeFile = run.home().dataHome() + QStringLiteral("/Orvel/Clipboard.store");
        const auto link = [](int index) {
            return QStringLiteral("https://example.com/bağlantı-%1-%2")
                .arg(index)
                .arg(QUuid::createUuid().toString(QUuid::Id128));
        };
        QStringList copies;
        if (each.copyAfterLaunch >= 0) {
            // Another process copies while the application starts: timed from the launch itself
            // (the launcher starts the copier and then becomes the application), since on a
            // loaded machine a copier timed from here could copy before the launch, which the
            // history rightly leaves out.
            copies.append(link(0));
            QFile input(run.home().path() + QStringLiteral("/first-copy"));
            ASSERT_TRUE(input.open(QIODevice::WriteOnly));
            input.write(copies.last().toUtf8());
            input.close();
            run.options().launcher = {
                QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("(sleep %1; xclip -selection clipboard < '%2') "
                               ">/dev/null 2>&1 </dev/null & "
                               "exec \"$0\"")
                    .arg(each.copyAfterLaunch / 1000.0)
                    .arg(input.fileName())};
        }
        ASSERT_TRUE(run.start()) << run.failure().toStdString();
        ASSERT_EQ(run.state(QStringLiteral("notchModule.clipboard")), QVariant(true));
        pause(each.waitAfterStart);
        if (!copies.isEmpty()) {
            EXPECT_TRUE(
                waitUntil([&] { return storedTexts(storeFile).contains(copies.last()); }, 20'000))
                << "the copy made while the application started is not in the history; it "
                   "holds:\n"
                << storedTexts(storeFile).join(u'\n').toStdString();
        }
        for (int index = 1; index <= 2; ++index) {
            copies.append(link(index));
            ASSERT_TRUE(copyInTheBackground(run.displayName(), copies.last().toUtf8()));
            EXPECT_TRUE(
                waitUntil([&] { return storedTexts(storeFile).contains(copies.last()); }, 20'000))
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

// A copy made while the application is still starting, before its notch (and with it the
// clipboard history) is made, by a program that was running before the application and says
// nothing of when it copied (no TIMESTAMP): nothing tells it from an older copy but the count of
// the clipboard's changes the application keeps from its first moments. The start is held at
// its font set-up (the fontconfig file is a pipe the test answers) until the copy has been
// announced to the application, and the copy must then be in the history.
TEST(ClipboardRunTest, ACopyMadeBeforeTheNotchIsMadeIsRecorded) {
    ApplicationRun::Options options = runOptions();
    options.displayArguments = {QStringLiteral("-noreset")};
    options.settings = [](Settings& settings) {
        settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
    };
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << run.failure().toStdString();
    const QString gatePath = run.home().path() + QStringLiteral("/fonts-gate.conf");
    const QByteArray gate = QFile::encodeName(gatePath);
    ASSERT_EQ(::mkfifo(gate.constData(), 0600), 0);
    run.options().environment.append({QStringLiteral("FONTCONFIG_FILE"), gatePath});

    const QString text = QStringLiteral("başlarken kopyalandı ") + QUuid::createUuid().toString();
    // The copier: this test's process, older than the application, offering no TIMESTAMP.
    SelectionOwner copier(run.displayName(), {{"UTF8_STRING", text.toUtf8()}});
    const QDBusConnection bus = run.sessionBus().connection();
    std::atomic<bool> copied = false;
    std::atomic<bool> stop = false;
    std::thread holder([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The application's font set-up opens the pipe: its start waits there from now on.
        int writer = -1;
        while (writer < 0 && !stop && std::chrono::steady_clock::now() < deadline) {
            writer = ::open(gate.constData(), O_WRONLY | O_NONBLOCK);
            if (writer < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // Its application object is made once it holds its name on the bus: the copy now comes
        // after the launch, and the application sees it announced while its start waits.
        while (writer >= 0 && !stop && std::chrono::steady_clock::now() < deadline &&
               !bus.interface()->isServiceRegistered(
                   QString::fromLatin1(ApplicationRun::serviceName))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (writer >= 0 && !stop) {
            copied = copier.take();
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        // Every later reading of the file finds an ordinary one.
        const QByteArray config = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                                  "\"urn:fontconfig:fonts.dtd\">\n<fontconfig><include "
                                  "ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
                                  "</fontconfig>\n";
        const QByteArray plain = gate + ".plain";
        QFile file(QFile::decodeName(plain));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(config);
            file.close();
            ::rename(plain.constData(), gate.constData());
        }
        if (writer >= 0) {
            static_cast<void>(::write(writer, config.constData(), size_t(config.size())));
            ::close(writer);
        }
    });
    const bool started = run.start();
    stop = true;
    holder.join();
    ASSERT_TRUE(started) << run.failure().toStdString();
    ASSERT_TRUE(copied) << "the test never held the start";
    ASSERT_EQ(run.state(QStringLiteral("notchModule.clipboard")), QVariant(true));
    const QString storeFile = run.home().dataHome() + QStringLiteral("/Orvel/Clipboard.store");
    EXPECT_TRUE(waitUntil([&] { return storedTexts(storeFile).contains(text); }, 20'000))
        << "the copy made while the application started is not in the history; it holds:\n"
        << storedTexts(storeFile).join(u'\n').toStdString();
    EXPECT_EQ(run.stop(), 0);
}

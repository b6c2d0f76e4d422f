// The clipboard in a KDE Plasma Wayland session: KWin offers clipboard managers its data-control
// protocol, through which every copy is seen as it is made, whatever window has the keyboard, and
// through which a clip put back is the selection of Wayland and X11 windows alike.

#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/WaylandDataControl.h"
#include "TestPeers/KWinSession.h"
#include "TestSupport/ApplicationRun.h"
#include "TestSupport/PeerProcess.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"
#include "WaylandClientWindow.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace orvel::testsupport {
namespace {

constexpr QSize clipboardScreen(1280, 800);
const QString utf8PlainText = QStringLiteral("text/plain;charset=utf-8");

QProcessEnvironment clipboardClientEnvironment(const KWinSession& session) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : session.environment()) {
        environment.insert(name, value);
    }
    // A Wayland client: wl-clipboard's tools and nothing of X11.
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

// The compositor's socket, as a path: this process's runtime folder is not the session's.
QByteArray socketPath(const KWinSession& session) {
    const QProcessEnvironment environment = clipboardClientEnvironment(session);
    return QFile::encodeName(environment.value(QStringLiteral("XDG_RUNTIME_DIR")) + u'/' +
                             environment.value(QStringLiteral("WAYLAND_DISPLAY")));
}

// Copies `text` as a Wayland client of the session does; true once wl-copy has set it (it then
// serves the copy from the background).
bool wlCopy(const KWinSession& session, const QString& text) {
    QProcess copy;
    copy.setProcessEnvironment(clipboardClientEnvironment(session));
    copy.start(QStringLiteral("wl-copy"), {text});
    return copy.waitForFinished(10'000) && copy.exitStatus() == QProcess::NormalExit &&
           copy.exitCode() == 0;
}

// What a Wayland client of the session pastes; none when wl-paste fails.
std::optional<QString> wlPaste(const KWinSession& session) {
    QProcess paste;
    paste.setProcessEnvironment(clipboardClientEnvironment(session));
    paste.start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
    if (!paste.waitForFinished(10'000) || paste.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(paste.readAllStandardOutput());
}

bool hasWlClipboard() {
    return !QStandardPaths::findExecutable(QStringLiteral("wl-copy")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("wl-paste")).isEmpty();
}

// Straight on the data-control connection: another client's copy is announced and read, a newer
// copy stops the read of the older one, and this process's selection is what a Wayland client
// pastes.
TEST(KWinDataControl, ReadsEveryCopyAndSetsTheSelection) {
    if (!hasWlClipboard()) {
        GTEST_SKIP() << "wl-clipboard is not installed";
    }
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    KWinSession session(bus.address(), clipboardScreen);
    ASSERT_TRUE(session.isRunning()) << qPrintable(session.failure());
    const std::shared_ptr<WaylandDataControl> control =
        WaylandDataControl::connect(socketPath(session));
    ASSERT_NE(control, nullptr) << "KWin offers no data control";
    WaylandDataControlPasteboard pasteboard(control);
    WaylandDataControlReader reader(control);
    int announced = 0;
    QObject::connect(&pasteboard, &Pasteboard::changed, [&announced] { ++announced; });
    EXPECT_TRUE(pasteboard.announcesEveryCopy());

    ASSERT_TRUE(wlCopy(session, QStringLiteral("Wayland penceresinden")));
    ASSERT_TRUE(waitUntil([&] { return announced >= 1; }, 5000));
    EXPECT_EQ(pasteboard.changeCount(), 1);
    {
        const std::unique_ptr<PasteboardCopyRead> read = reader.read({});
        ASSERT_TRUE(read->types().contains(utf8PlainText)) << qPrintable(read->types().join(u' '));
        EXPECT_EQ(read->data(utf8PlainText), QStringLiteral("Wayland penceresinden").toUtf8());
        EXPECT_EQ(read->finish(), std::nullopt);
    }
    {
        // The same copy again: the last whole read gave it.
        const std::unique_ptr<PasteboardCopyRead> read = reader.read({});
        EXPECT_EQ(read->finish(), PasteboardReadFailure::alreadyRead);
    }
    {
        // A newer copy while the older one is read: the read is superseded.
        announced = 0;
        ASSERT_TRUE(wlCopy(session, QStringLiteral("daha yeni")));
        ASSERT_TRUE(waitUntil([&] { return announced >= 1; }, 5000));
        const std::unique_ptr<PasteboardCopyRead> read = reader.read({});
        EXPECT_TRUE(read->types().contains(utf8PlainText));
        announced = 0;
        ASSERT_TRUE(wlCopy(session, QStringLiteral("en yeni")));
        ASSERT_TRUE(waitUntil([&] { return announced >= 1; }, 5000));
        EXPECT_EQ(read->data(utf8PlainText), std::nullopt);
        EXPECT_EQ(read->finish(), PasteboardReadFailure::superseded);
        EXPECT_EQ(pasteboard.changeCount(), 3);
    }

    // Put back: the selection of the session, served by this process.
    PasteboardContents contents;
    contents.set(utf8PlainText, QStringLiteral("geri konan klip").toUtf8());
    contents.set(QStringLiteral("text/plain"), QStringLiteral("geri konan klip").toUtf8());
    announced = 0;
    pasteboard.write(contents);
    ASSERT_TRUE(waitUntil([&] { return announced >= 1; }, 5000))
        << "this process's own copy counts as a change like any other";
    EXPECT_EQ(pasteboard.types(), contents.types());
    // wl-paste waits for this process to serve the copy on the connection's thread; the
    // interface thread stays free meanwhile.
    EXPECT_EQ(wlPaste(session), QStringLiteral("geri konan klip"));
}

// The application as the desktop starts it, on XWayland: a copy made by a Wayland client while a
// Wayland window has the keyboard (no X11 window does) is in the history within a second.
TEST(KWinClipboardHistory, AWaylandClientsCopyIsRecordedWithinASecond) {
    if (!hasWlClipboard()) {
        GTEST_SKIP() << "wl-clipboard is not installed";
    }
    ApplicationRun::Options options;
    options.program = QStringLiteral(ORVEL_APP_PATH);
    options.display = false;
    options.settings = [](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
    };
    ApplicationRun run(options);
    ASSERT_TRUE(run.isReady()) << qPrintable(run.failure());
    KWinSession session(run.sessionBus().address(), clipboardScreen);
    ASSERT_TRUE(session.isRunning()) << qPrintable(session.failure());
    run.options().environment = session.environment();
    run.options().environment.append(
        {QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo-calm")});
    run.options().unsetEnvironment = {QStringLiteral("QT_QPA_PLATFORM")};
    ASSERT_TRUE(run.start()) << qPrintable(run.failure());

    // The clipboard's row in the open notch lists the newest clips; the tools tab shows it
    // without taking the keyboard.
    const auto texts = [&] { return run.stateEntries(QStringLiteral("visibleTexts")); };
    const auto paneSays = [&](const QString& text) {
        for (const QString& entry : texts()) {
            if (entry.section(QLatin1Char('\t'), 0, 0) == QStringLiteral("band.clipboard") &&
                entry.section(QLatin1Char('\t'), 5) == text) {
                return true;
            }
        }
        return false;
    };
    ASSERT_EQ(run.activate(QStringLiteral("notch"), {QStringLiteral("tools")}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(
        waitUntil([&] { return paneSays(QStringLiteral("Henüz kopyalanan bir şey yok")); }, 30'000))
        << qPrintable(texts().join(u'\n'));

    WaylandClientWindow window(session.environment(), QStringLiteral("başka uygulama"));
    ASSERT_TRUE(window.isShown());
    // The second is counted from the copy itself: the moment KWin tells clipboard managers of
    // the new selection, as this process hears it on a data-control connection of its own (on
    // that connection's thread, which waits for nothing else). wl-copy's own start and exit, which
    // a loaded machine stretches, are no part of it.
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> copiedAt{0};
    const std::shared_ptr<WaylandDataControl> observer =
        WaylandDataControl::connect(socketPath(session));
    ASSERT_NE(observer, nullptr) << "KWin offers no data control";
    observer->setOnChange([&copiedAt](const WaylandDataControl::Selection&) {
        Clock::rep none = 0;
        copiedAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    });
    ASSERT_TRUE(wlCopy(session, QStringLiteral("Wayland'dan kopya")));
    const Clock::time_point copyReturned = Clock::now();
    ASSERT_TRUE(waitUntil([&] { return copiedAt.load() != 0; }, 5000))
        << "KWin told no clipboard manager of the copy";
    // What one look at the pane costs, to tell a slow application from a slow look.
    std::chrono::milliseconds lastLook{0};
    ASSERT_TRUE(waitUntil(
        [&] {
            const Clock::time_point lookBegan = Clock::now();
            const bool says = paneSays(QStringLiteral("Wayland'dan kopya"));
            lastLook =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lookBegan);
            return says;
        },
        5000))
        << "the copy never reached the history:\n"
        << qPrintable(texts().join(u'\n'));
    const Clock::time_point copied{Clock::duration(copiedAt.load())};
    const auto sinceCopy =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - copied);
    observer->setOnChange({});
    EXPECT_LT(sinceCopy.count(), 1000)
        << "wl-copy returned "
        << std::chrono::duration_cast<std::chrono::milliseconds>(copyReturned - copied).count()
        << " ms after KWin told of the copy; the look that found it took " << lastLook.count()
        << " ms";
    EXPECT_EQ(run.stop(), 0);
}

} // namespace
} // namespace orvel::testsupport

// The clipboard in a KDE Plasma Wayland session: KWin offers clipboard managers its data-control
// protocol, through which every copy is seen as it is made, whatever window has the keyboard, and
// through which a clip put back is the selection of Wayland and X11 windows alike.

#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/Pasteboard/InProcessPasteboardReader.h"
#include "Platform/Pasteboard/WaylandDataControl.h"
#include "Platform/Pasteboard/WaylandSessionClipboard.h"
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
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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

// Copies `bytes` as UTF-8 text through wl-copy's input, for copies too long for its arguments.
bool wlCopyBytes(const KWinSession& session, const QByteArray& bytes) {
    QProcess copy;
    copy.setProcessEnvironment(clipboardClientEnvironment(session));
    copy.start(QStringLiteral("wl-copy"), {QStringLiteral("--type"), utf8PlainText});
    if (!copy.waitForStarted(10'000)) {
        return false;
    }
    copy.write(bytes);
    copy.closeWriteChannel();
    return copy.waitForFinished(30'000) && copy.exitStatus() == QProcess::NormalExit &&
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

// A copy of more bytes than the reader's limit is read no further than that: the read stops as
// too large (the rest never reaches this process), while a copy within the limit is read whole.
TEST(KWinDataControl, StopsReadingACopyPastTheLimit) {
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
    constexpr qsizetype limit = 1 << 20;
    reader.setByteLimit(limit);
    int announced = 0;
    QObject::connect(&pasteboard, &Pasteboard::changed, [&announced] { ++announced; });
    const struct {
        qsizetype bytes;
        bool whole;
    } cases[] = {{limit / 2, true}, {limit * 8, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.bytes);
        announced = 0;
        ASSERT_TRUE(wlCopyBytes(session, QByteArray(each.bytes, 'a')));
        ASSERT_TRUE(waitUntil([&] { return announced >= 1; }, 5000));
        const std::unique_ptr<PasteboardCopyRead> read = reader.read({});
        const std::optional<QByteArray> bytes = read->data(utf8PlainText);
        if (each.whole) {
            ASSERT_TRUE(bytes.has_value());
            EXPECT_EQ(bytes->size(), each.bytes);
            EXPECT_EQ(read->finish(), std::nullopt);
        } else {
            EXPECT_EQ(bytes, std::nullopt);
            EXPECT_EQ(read->finish(), PasteboardReadFailure::tooLarge);
        }
    }
}

// The compositor goes away (as it does when it restarts): the data control's end is noticed,
// copies come through XWayland's clipboard meanwhile and the clipboard says so; once a compositor
// serves on the socket again, the data control is connected anew and reads its copies.
TEST(KWinDataControl, FallsBackWhileTheCompositorIsGoneAndReconnectsWhenItReturns) {
    if (!hasWlClipboard()) {
        GTEST_SKIP() << "wl-clipboard is not installed";
    }
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    // The application's socket name stays; the compositor behind it changes.
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const QString socket = links.filePath(QStringLiteral("wayland-0"));
    auto first = std::make_unique<KWinSession>(bus.address(), clipboardScreen);
    ASSERT_TRUE(first->isRunning()) << qPrintable(first->failure());
    ASSERT_TRUE(QFile::link(QFile::decodeName(socketPath(*first)), socket));

    auto fallback = std::make_shared<InProcessPasteboard>();
    WaylandSessionClipboard clipboard(
        fallback, std::make_shared<InProcessPasteboardReader>(*fallback),
        [path = QFile::encodeName(socket)] { return WaylandDataControl::connect(path); },
        QtScheduler::shared());
    ASSERT_TRUE(waitUntil([&] { return clipboard.usesDataControl(); }, 10'000))
        << "KWin offers no data control";
    int changes = 0;
    QObject::connect(&clipboard, &Pasteboard::changed, [&changes] { ++changes; });
    ASSERT_TRUE(wlCopy(*first, QStringLiteral("ilk")));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }, 5000));
    EXPECT_EQ(clipboard.copyOrigin(), Pasteboard::CopyOrigin::wayland);

    first.reset();
    ASSERT_TRUE(waitUntil([&] { return clipboard.lostCompositorClipboard(); }, 10'000))
        << "the end of the compositor's clipboard went unnoticed";
    EXPECT_FALSE(clipboard.usesDataControl());
    changes = 0;
    PasteboardContents fromXWayland;
    fromXWayland.set(utf8PlainText, "XWayland'dan");
    fallback->copy(fromXWayland);
    EXPECT_EQ(changes, 1) << "XWayland's copies count meanwhile";
    EXPECT_EQ(clipboard.types(), QStringList{utf8PlainText});

    KWinSession second(bus.address(), clipboardScreen);
    ASSERT_TRUE(second.isRunning()) << qPrintable(second.failure());
    ASSERT_TRUE(QFile::remove(socket));
    ASSERT_TRUE(QFile::link(QFile::decodeName(socketPath(second)), socket));
    ASSERT_TRUE(waitUntil([&] { return clipboard.usesDataControl(); }, 40'000))
        << "not connected again";
    EXPECT_FALSE(clipboard.lostCompositorClipboard());
    changes = 0;
    ASSERT_TRUE(wlCopy(second, QStringLiteral("yeniden")));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }, 5000));
    const std::unique_ptr<PasteboardCopyRead> read = clipboard.reader()->read({});
    EXPECT_EQ(read->data(utf8PlainText), QByteArray("yeniden"));
    EXPECT_EQ(read->finish(), std::nullopt);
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

// On KWin a copy is judged by the application it was made in. A copy made in an X11 window is
// its owner's; one made while a Wayland window is in front is that window's application's, not
// the X11 clipboard owner's (the X11 application copied from before): an excluded X11
// application's earlier copy holds back no Wayland copy after it, and an excluded Wayland
// application's copy is not recorded.
TEST(KWinClipboardHistory, ACopyIsJudgedByTheApplicationItWasMadeIn) {
    if (!hasWlClipboard()) {
        GTEST_SKIP() << "wl-clipboard is not installed";
    }
    const QString x11Application = QStringLiteral("OrvelX11Copier");
    const QString waylandApplication = QStringLiteral("OrvelWaylandEditor");
    const QString x11Copy = QStringLiteral("X11 penceresinden");
    const QString waylandCopy = QStringLiteral("Wayland penceresinden");
    const QString laterCopy = QStringLiteral("sonraki kopya");
    const struct {
        QString excluded;
        QStringList recorded;
        QStringList notRecorded;
    } cases[] = {
        {x11Application, {waylandCopy, laterCopy}, {x11Copy}},
        {waylandApplication, {x11Copy, laterCopy}, {waylandCopy}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(qPrintable(each.excluded));
        ApplicationRun::Options options;
        options.program = QStringLiteral(ORVEL_APP_PATH);
        options.display = false;
        options.settings = [&](Settings& settings) {
            settings.interfaceLanguage = InterfaceLanguage::turkish;
            settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
            settings.clipboardExcludedBundleIDs = {each.excluded};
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

        const auto texts = [&] { return run.stateEntries(QStringLiteral("visibleTexts")); };
        const auto paneSays = [&](const QString& text) {
            return std::ranges::any_of(texts(), [&](const QString& entry) {
                return entry.section(QLatin1Char('\t'), 0, 0) == QStringLiteral("band.clipboard") &&
                       entry.section(QLatin1Char('\t'), 5) == text;
            });
        };
        ASSERT_EQ(run.activate(QStringLiteral("notch"), {QStringLiteral("tools")}).type(),
                  QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitUntil(
            [&] { return paneSays(QStringLiteral("Henüz kopyalanan bir şey yok")); }, 30'000))
            << qPrintable(texts().join(u'\n'));

        // The X11 application copies in its own window, which has the keyboard.
        auto x11Environment = session.environment();
        x11Environment.append({QStringLiteral("ORVEL_TEST_WINDOW_APPLICATION"), x11Application});
        x11Environment.append({QStringLiteral("ORVEL_TEST_WINDOW_COPY"), x11Copy});
        auto x11Window = std::make_unique<WaylandClientWindow>(
            x11Environment, QStringLiteral("X11 uygulaması"), WaylandClientWindow::Kind::x11);
        ASSERT_TRUE(x11Window->isShown());
        ASSERT_TRUE(waitUntil([&] { return x11Window->hasCopied(); }, 5000));
        ASSERT_EQ(wlPaste(session), x11Copy) << "XWayland handed KWin the X11 copy";
        // The X11 copy is judged (recorded or not) before the Wayland window comes.
        if (each.recorded.contains(x11Copy)) {
            ASSERT_TRUE(waitUntil([&] { return paneSays(x11Copy); }, 5000))
                << qPrintable(texts().join(u'\n'));
        }

        // Then a Wayland window is in front, and its application copies there once it is the
        // window in front, as a user copies in it, and hides the window in the same moment (as
        // a password manager does once it has copied): KWin hands the front back to the X11
        // window before Orvel can have asked it anything, and the copy is still the hidden
        // window's.
        auto waylandEnvironment = session.environment();
        waylandEnvironment.append(
            {QStringLiteral("ORVEL_TEST_WINDOW_APPLICATION"), waylandApplication});
        waylandEnvironment.append({QStringLiteral("ORVEL_TEST_WINDOW_COPY"), waylandCopy});
        waylandEnvironment.append({QStringLiteral("ORVEL_TEST_WINDOW_HIDE_AFTER_COPY"), "1"});
        WaylandClientWindow waylandWindow(waylandEnvironment,
                                          QStringLiteral("Wayland düzenleyicisi"));
        ASSERT_TRUE(waylandWindow.isShown());
        ASSERT_TRUE(waitUntil([&] { return waylandWindow.hasCopied(); }, 5000));
        ASSERT_TRUE(waylandWindow.hasBeenActive());
        ASSERT_TRUE(waitUntil([&] { return wlPaste(session) == waylandCopy; }, 5000))
            << "the Wayland copy is the selection";
        if (each.recorded.contains(waylandCopy)) {
            ASSERT_TRUE(waitUntil([&] { return paneSays(waylandCopy); }, 5000))
                << qPrintable(texts().join(u'\n'));
        }
        // A later copy, once both windows are gone, is recorded: each copy before it has been
        // judged by then (they are read in order).
        x11Window.reset();
        ASSERT_TRUE(wlCopy(session, laterCopy));
        ASSERT_TRUE(waitUntil([&] { return paneSays(laterCopy); }, 5000))
            << qPrintable(texts().join(u'\n'));
        for (const QString& recorded : each.recorded) {
            EXPECT_TRUE(paneSays(recorded)) << qPrintable(recorded);
        }
        for (const QString& skipped : each.notRecorded) {
            EXPECT_FALSE(paneSays(skipped)) << qPrintable(skipped);
        }
        EXPECT_EQ(run.stop(), 0);
    }
}

// A copy that did not come through XWayland (a script's wl-copy, a password manager clearing its
// copy, a synced copy) was not made in the X11 window in front: it is of no known source, recorded
// as such, and an exclusion of that X11 application does not drop it. The X11 application's own
// copy is still its own, and held back.
TEST(KWinClipboardHistory, AWaylandCopyIsNotCreditedToTheX11WindowInFront) {
    if (!hasWlClipboard()) {
        GTEST_SKIP() << "wl-clipboard is not installed";
    }
    const QString x11Application = QStringLiteral("OrvelX11Copier");
    const QString x11Copy = QStringLiteral("X11 penceresinden");
    const QString scriptCopy = QStringLiteral("betikten kopya");
    ApplicationRun::Options options;
    options.program = QStringLiteral(ORVEL_APP_PATH);
    options.display = false;
    options.settings = [&](Settings& settings) {
        settings.interfaceLanguage = InterfaceLanguage::turkish;
        settings.moduleOverrides.insert(QStringLiteral("clipboard"), true);
        // Under both names it goes by (as X11 and as KWin spell its class), so that the
        // exclusion would catch whatever it is credited with.
        settings.clipboardExcludedBundleIDs = {x11Application, x11Application.toLower()};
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

    const auto texts = [&] { return run.stateEntries(QStringLiteral("visibleTexts")); };
    const auto paneSays = [&](const QString& text) {
        return std::ranges::any_of(texts(), [&](const QString& entry) {
            return entry.section(QLatin1Char('\t'), 0, 0) == QStringLiteral("band.clipboard") &&
                   entry.section(QLatin1Char('\t'), 5) == text;
        });
    };
    ASSERT_EQ(run.activate(QStringLiteral("notch"), {QStringLiteral("tools")}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(
        waitUntil([&] { return paneSays(QStringLiteral("Henüz kopyalanan bir şey yok")); }, 30'000))
        << qPrintable(texts().join(u'\n'));

    // The excluded X11 application copies in its window, which stays in front.
    auto x11Environment = session.environment();
    x11Environment.append({QStringLiteral("ORVEL_TEST_WINDOW_APPLICATION"), x11Application});
    x11Environment.append({QStringLiteral("ORVEL_TEST_WINDOW_COPY"), x11Copy});
    WaylandClientWindow x11Window(x11Environment, QStringLiteral("X11 uygulaması"),
                                  WaylandClientWindow::Kind::x11);
    ASSERT_TRUE(x11Window.isShown());
    ASSERT_TRUE(waitUntil([&] { return x11Window.hasCopied(); }, 5000));
    ASSERT_EQ(wlPaste(session), x11Copy) << "XWayland handed KWin the X11 copy";

    // A script copies through Wayland while the X11 window is in front.
    ASSERT_TRUE(wlCopy(session, scriptCopy));
    ASSERT_TRUE(waitUntil([&] { return paneSays(scriptCopy); }, 5000))
        << "the script's copy was taken for the excluded X11 application's:\n"
        << qPrintable(texts().join(u'\n'));
    // Judged in order: the X11 copy before it was judged, and held back.
    EXPECT_FALSE(paneSays(x11Copy));
    EXPECT_EQ(run.stop(), 0);
}

// A copy too large for the history is said once in the clipboard's pane of the running
// application, and no more once a later copy is kept.
TEST(KWinClipboardHistory, ACopyTooLargeToKeepIsSaidOnceInThePane) {
    if (!hasWlClipboard()) {
        GTEST_SKIP() << "wl-clipboard is not installed";
    }
    const QString note = QStringLiteral("Son kopya kaydedilmedi: saklanamayacak kadar büyük");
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

    const auto texts = [&] { return run.stateEntries(QStringLiteral("visibleTexts")); };
    const auto timesSaid = [&](const QString& text) {
        return std::ranges::count_if(texts(), [&](const QString& entry) {
            return entry.section(QLatin1Char('\t'), 0, 0) == QStringLiteral("band.clipboard") &&
                   entry.section(QLatin1Char('\t'), 5) == text;
        });
    };
    ASSERT_EQ(run.activate(QStringLiteral("notch"), {QStringLiteral("tools")}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil(
        [&] { return timesSaid(QStringLiteral("Henüz kopyalanan bir şey yok")) == 1; }, 30'000))
        << qPrintable(texts().join(u'\n'));

    // Past the most one clip may bring (50 MiB), twice.
    for (int copy = 0; copy < 2; ++copy) {
        ASSERT_TRUE(wlCopyBytes(session, QByteArray(60 * 1024 * 1024, char('a' + copy))));
        ASSERT_TRUE(waitUntil([&] { return timesSaid(note) > 0; }, 10'000))
            << qPrintable(texts().join(u'\n'));
    }
    EXPECT_EQ(timesSaid(note), 1);
    ASSERT_TRUE(wlCopy(session, QStringLiteral("küçük kopya")));
    ASSERT_TRUE(waitUntil([&] { return timesSaid(QStringLiteral("küçük kopya")) == 1; }, 5000))
        << qPrintable(texts().join(u'\n'));
    EXPECT_TRUE(waitUntil([&] { return timesSaid(note) == 0; }, 5000));
    EXPECT_EQ(run.stop(), 0);
}

} // namespace
} // namespace orvel::testsupport

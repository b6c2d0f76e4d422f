// The process entry: one copy per session, the application object, the user-defaults domain,
// the delegate that starts and stops everything, and orderly termination on SIGINT and SIGTERM.

#include "App/AppDelegate.h"
#include "App/FontWarmUp.h"
#include "App/InterfaceFaces.h"
#include "App/SingleInstance.h"
#include "App/StallRecorder.h"
#include "App/TerminationSignals.h"

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/FileUserDefaults.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/SettingsStore.h"
#include "Platform/Accessibility/X11Accessibility.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/Pasteboard/QtPasteboard.h"
#include "SettingsUI/AppRelaunch.h"

#include <QApplication>
#include <QDBusConnection>
#include <QImageReader>
#include <QLocale>
#include <QTimer>

#include <malloc.h>
#include <sqlite3.h>

#include <future>
#include <optional>

int main(int argc, char* argv[]) {
    // One heap for all threads, in place of one more for each worker that allocates, each
    // holding free memory of its own: a second heap kept about 1.5 MiB of the workers' freed
    // memory (the font database's build among it) apart from the first, where the interface
    // thread could not reuse it (at one idle minute: 6.1 MiB anonymous memory against 6.4 to
    // 7.0). A thread holds the heap's lock only for the moment of an allocation.
    mallopt(M_ARENA_MAX, 1);
    // SQLite gives each connection's page cache twenty pages at its first transaction, about
    // 87 KiB, whatever the connection then uses: the clipboard history's two connections, which
    // touch a few pages while the application waits, held 174 KiB. Pages are taken as needed.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    // The notch panel, the hot keys and window placement need X11 (XWayland under Wayland). A
    // Wayland session without XWayland runs on Wayland itself, with the tools that need X11 off
    // (the log at start names them).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        const orvel::DesktopSession& session = orvel::DesktopSession::current();
        qputenv("QT_QPA_PLATFORM",
                session.isWayland() && !session.hasX11Display ? "wayland" : "xcb");
    }
    // Repaints go to the X server over the connection rather than through shared memory: a
    // shared-memory image costs a completion event and a wait for it on every repaint, so the
    // notch's countdown, redrawn each second, woke two threads twice a second. The windows are
    // small and their repaints smaller still.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    // A restart (after a language change) waits for the instance that started it to end, so that
    // it is not taken for a second start. It changes the environment: it comes before the
    // narrowing below.
    orvel::AppRelaunch::awaitPredecessor();

    // Narrowing the faces reads fontconfig's configuration and caches (about 10 ms), which needs
    // no application object: it runs beside the application object's construction, once the
    // environment is set (changing it is not safe while another thread reads it). A second
    // start, which ends at the claim below, waits for it as it ends.
    const std::shared_future<void> narrowedFaces =
        std::async(std::launch::async, [] {
            orvel::InterfaceFaces::narrowToInterfaceWeights();
        }).share();
    QApplication application(argc, argv);
    // Before the event loop first runs, which is when the desktop's copies are first seen: a copy
    // made while the application starts is counted, and the clipboard history records it.
    orvel::QtPasteboard::countChangesFromNow();
    // Whether synthetic input works is asked as the coordinator is made: on the application's
    // own X connection rather than on one opened for it then.
    orvel::X11Accessibility::setApplicationConnection([]() -> xcb_connection_t* {
        auto* x11 = qGuiApp != nullptr
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
        return x11 != nullptr ? x11->connection() : nullptr;
    });
    QApplication::setApplicationName(QStringLiteral("Orvel"));
    QApplication::setDesktopFileName(QString::fromLatin1(
        orvel::Orvel::bundleIdentifier.data(), qsizetype(orvel::Orvel::bundleIdentifier.size())));
    // A tray application: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // A measurement of the event loop's lateness, only when ORVEL_STALL_PROBE asks for it.
    const std::unique_ptr<orvel::StallRecorder> stalls = orvel::StallRecorder::fromEnvironment();

    // From here on SIGTERM and SIGINT end the application in order (once its event loop runs).
    orvel::TerminationSignals termination([](int) { QCoreApplication::quit(); });

    // A second start shows the running copy's panel and ends, before it reads or shows anything.
    // The claim waits for no other process: the running copy's answer comes on the event loop,
    // which runs until then (and goes on starting should that copy have ended before answering).
    orvel::SingleInstance instance(QDBusConnection::sessionBus());
    if (instance.claim() == orvel::SingleInstance::Claim::handedOver) {
        std::optional<orvel::SingleInstance::Claim> settled;
        instance.whenSettled([&settled](orvel::SingleInstance::Claim claim) {
            settled = claim;
            QCoreApplication::exit(0);
        });
        QApplication::exec();
        if (settled.value_or(orvel::SingleInstance::Claim::handedOver) ==
            orvel::SingleInstance::Claim::handedOver) {
            return 0;
        }
    }
    // The system bus (power, sleep, devices, networks) is connected on a worker while the launch
    // goes on: its connection and greeting otherwise hold up the coordinator's construction, the
    // first to ask for it (15 ms on a loaded host). Whoever asks next takes the process's shared
    // connection as it is, or waits for its greeting.
    orvel::expiringThreads()([] { (void)QDBusConnection::systemBus(); });
    // The font database is built on a worker from here on, and the faces' fallbacks once the
    // notch is about to start, so that the first text the interface lays out does not build
    // them. (Not before the claim: a second start would wait for the worker as it ends.) It
    // takes in only the weights and widths the interface draws, once they are narrowed: the
    // launch waits for it. Its threads end with it: Qt keeps the faces a thread lays out in a
    // cache of that thread's own, which would otherwise stay with a pooled thread.
    orvel::FontWarmUp fonts(orvel::QtScheduler::shared(), orvel::expiringThreads(),
                            orvel::FontWarmUp::interfaceFonts(), orvel::FontWarmUp::sampleText(),
                            [narrowedFaces] { narrowedFaces.wait(); });

    orvel::FileUserDefaults defaults(orvel::FileUserDefaults::standardFilePath(QString::fromLatin1(
        orvel::Orvel::bundleIdentifier.data(), qsizetype(orvel::Orvel::bundleIdentifier.size()))));
    // The language is the settings record's. The override the locale reads is written from it
    // once the settings are applied, too late for a record written before this start (the
    // first one, or a settings file put in place by hand): write it before the locale is built.
    orvel::apply(orvel::SettingsCodec::load(defaults).interfaceLanguage, defaults);
    orvel::Locale::prepareOrvelInterface(defaults);
    orvel::Locale::installInterfaceTranslator(application);
    QLocale::setDefault(orvel::Locale::orvelInterface());

    orvel::AppDelegate::Environment environment;
    // The start's second turn makes the first text (the status item's countdown), which would
    // otherwise wait on the font database's lock while the worker builds the database: it begins
    // once the database is built. The first turn, the coordinator's construction, lays out no
    // text and runs meanwhile.
    environment.awaitFontDatabase = [&fonts](std::function<void()> then) {
        fonts.whenDatabaseReady(std::move(then));
    };
    // The notch's modules are switched on (and open their connections) after the first
    // countdown, just before the notch starts.
    environment.coordinator.defersModuleSettings = true;
    // The notch's first layout, many texts in several faces, waits for the faces to be laid out.
    environment.coordinator.awaitInterfaceFonts = [&fonts](std::function<void()> then) {
        fonts.whenReady(std::move(then));
    };
    orvel::AppDelegate delegate(defaults, std::move(environment));
    instance.setOnActivate([&delegate] { delegate.activate(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate, &instance] {
                         instance.setActions(nullptr);
                         delegate.applicationWillTerminate();
                     });
    // The launch is a timer's, not a posted call's: the event loop's first pass (the X server's
    // first events, Qt's timers due meanwhile) runs before it rather than after it, and the loop
    // is not held from here to the coordinator's end in one stretch.
    QTimer::singleShot(
        std::chrono::milliseconds(1), Qt::PreciseTimer, &delegate, [&delegate, &instance] {
            delegate.applicationDidFinishLaunching([&delegate, &instance] {
                instance.setActions(delegate.actions());
                // The launch's passing allocations (the font database's build, the first
                // layouts, the first readings on the workers) leave free memory inside the
                // heaps, which free() keeps: it goes back to the system once the launch has
                // settled.
                QTimer::singleShot(std::chrono::seconds(10), [] { malloc_trim(0); });
                // The image format plugins are opened by the first image read from a file or a
                // resource, the settings window's tab icons among them: on a worker, once the
                // launch has settled, rather than in that window's first paint.
                QTimer::singleShot(std::chrono::seconds(5), [] {
                    orvel::expiringThreads()([] { (void)QImageReader::supportedImageFormats(); });
                });
            });
        });

    const int status = QApplication::exec();
    if (stalls) {
        stalls->finish();
    }
    defaults.synchronize();
    return status;
}

#pragma once

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QByteArray>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvel {
struct Settings;
}

namespace orvel::testsupport {

// The built application, run as a user runs it, for tests of the whole program: HOME and the
// XDG folders in a temporary folder of its own, a private session bus (and, when asked, a
// private system bus) with the test services' modes given, and an X server of its own (Xvfb on a
// free display) or the offscreen platform. The test drives and reads it through its named
// actions on the session bus: org.freedesktop.Application's ActivateAction and the action
// group's Describe (com.qelvoran.Orvel.Actions). Everything started here ends when the object goes:
// the application first (SIGTERM, then SIGKILL), then its peers.
class ApplicationRun final {
public:
    struct Options {
        // The application's program file.
        QString program;
        // A program and its first arguments that start the application's program in its place
        // (e.g. inside a session's namespaces); empty: it starts itself.
        QStringList launcher;
        // Xvfb when true, the offscreen platform when false.
        bool display = true;
        // Further arguments for Xvfb, e.g. {"-screen", "0", "1600x900x24"} for a screen of
        // that size (a later -screen replaces the default 640 × 480 one).
        QStringList displayArguments;
        // A window manager (openbox, without a compositing manager) on the display, up before
        // the application starts and ended after it.
        bool windowManager = false;
        // Test services modes on the session bus, and on a private system bus (none: no
        // system bus of its own).
        QStringList sessionServices;
        QStringList systemServices;
        // Set in the application's environment (every ORVEL_DEBUG_* variable of the test's
        // own environment is removed first).
        QList<std::pair<QString, QString>> environment;
        // Removed from the application's environment after that (e.g. QT_QPA_PLATFORM, for a run
        // on a compositor's displays that picks its platform as a user's start does).
        QStringList unsetEnvironment;
        // Changes the settings the application starts with (first run already done).
        std::function<void(Settings&)> settings;
    };

    static constexpr const char* serviceName = "com.qelvoran.Orvel";
    static constexpr const char* objectPath = "/com/qelvoran/Orvel";

    explicit ApplicationRun(Options options);
    ~ApplicationRun();
    ApplicationRun(const ApplicationRun&) = delete;
    ApplicationRun& operator=(const ApplicationRun&) = delete;

    // True once the peers are up (bus, services, display).
    [[nodiscard]] bool isReady() const { return m_ready; }
    // Writes the settings, starts the program and waits until its actions answer. A run that
    // was stopped may be started again, with the same home and peers. False when it ended or
    // did not answer in time.
    bool start(int boundMilliseconds = 90'000);
    // Why the last start (or setting up the peers) failed.
    [[nodiscard]] const QString& failure() const { return m_failure; }
    [[nodiscard]] bool isRunning() const { return m_process.state() == QProcess::Running; }
    // The running application's process id (its windows' _NET_WM_PID); 0 when not running.
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }
    // The window manager's process id (with `Options::windowManager`); 0 when none runs.
    [[nodiscard]] qint64 windowManagerProcessId() const { return m_windowManager.processId(); }
    // Ends it with SIGTERM and waits; its exit code, or -1 when it crashed or did not end.
    int stop(int boundMilliseconds = 30'000);

    // org.freedesktop.Application.ActivateAction; the reply, an error reply when refused.
    QDBusMessage activate(const QString& action, const QVariantList& parameter = {});
    // The action's state from the action group (invalid when it has none or the call failed).
    [[nodiscard]] QVariant state(const QString& action) const;
    // The action's state as the list of texts it is (the notch's "state:calm", "tab:…", one entry
    // a shown text of visibleTexts); empty when it has none.
    [[nodiscard]] QStringList stateEntries(const QString& action) const;
    // The action group's list of action names.
    [[nodiscard]] QStringList actions() const;

    // The options the next start takes, e.g. the variables of a session whose compositor runs on
    // this run's bus and so starts after it.
    [[nodiscard]] Options& options() { return m_options; }

    [[nodiscard]] const TemporaryHome& home() const { return *m_home; }
    [[nodiscard]] const PrivateBus& sessionBus() const { return *m_sessionBus; }
    // The services started on each bus; null when there are none.
    [[nodiscard]] const TestServices* sessionServices() const { return m_sessionServices; }
    [[nodiscard]] const TestServices* systemServices() const { return m_systemServices; }
    // ":<n>" of the X server; empty offscreen.
    [[nodiscard]] QByteArray displayName() const;

private:
    bool startWindowManager();

    Options m_options;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<PrivateBus> m_systemBus;
    std::unique_ptr<PrivateBus> m_sessionBus;
    std::unique_ptr<VirtualDisplay> m_display;
    // Declared after the display, so that it ends before the display does.
    QProcess m_windowManager;
    TestServices* m_sessionServices = nullptr;
    TestServices* m_systemServices = nullptr;
    QProcess m_process;
    bool m_ready = false;
    QString m_failure;
};

} // namespace orvel::testsupport

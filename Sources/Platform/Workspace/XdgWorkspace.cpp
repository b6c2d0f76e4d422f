/*
 * Opens links through an external opener program or a chosen application's own command, and
 * answers lookups from the XDG desktop entries. A default-handler open is a race between the
 * opener's exit, its failure to start and a grace timer; the first to arrive answers the
 * completion and the rest are ignored. The process's signal handlers own the shared state of that
 * open, and the timer only observes it. Opens with a chosen application are started detached and
 * report failures to the log alone.
 */
#include "Platform/Workspace/XdgWorkspace.h"

#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "Platform/Workspace/DesktopEntries.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

namespace orvel {

namespace {

// One open in flight: its completion runs once, on the opener's exit or when the grace ends.
struct PendingOpen {
    Workspace::Completion completion;
    TaskHandle grace;
    bool answered = false;

    void answer(bool succeeded) {
        if (answered) {
            return;
        }
        // Marked before the completion runs, so that a second outcome arriving meanwhile is
        // dropped.
        answered = true;
        grace.cancel();
        if (completion) {
            // Moved to a local, so what the completion captured is released as soon as it has run,
            // not when the process object goes.
            Workspace::Completion run = std::move(completion);
            run(succeeded);
        }
    }
};

} // namespace

struct XdgWorkspace::Private {
    // Not owned; it must outlive the workspace.
    Scheduler* scheduler = nullptr;
    Options options;
    // Parent of the running opener processes, so that none outlives the workspace.
    QObject processes;
};

XdgWorkspace::XdgWorkspace(Scheduler& scheduler)
    : XdgWorkspace(scheduler, Options{}) {}

XdgWorkspace::XdgWorkspace(Scheduler& scheduler, Options options)
    : d(std::make_unique<Private>()) {
    d->scheduler = &scheduler;
    d->options = std::move(options);
}

XdgWorkspace::~XdgWorkspace() {
    // An opener still running has already started its application; let it finish on its own
    // instead of killing it with the process object.
    for (QProcess* process : d->processes.findChildren<QProcess*>()) {
        // Disconnecting drops the handlers that own the pending open, so its completion does not
        // run after the workspace is gone. The process must lose its parent here, because the
        // parent object is destroyed right after this body together with its children.
        process->disconnect();
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
}

bool XdgWorkspace::hasApplicationForScheme(const QString& scheme) const {
    if (scheme.isEmpty()) {
        return false;
    }
    const auto directories = desktopentries::XdgDirectories::fromEnvironment();
    // Handlers are registered under a MIME type made from the lowercase scheme: "MAILTO" is looked
    // up as "x-scheme-handler/mailto".
    const std::optional<QString> id = desktopentries::defaultApplication(
        QStringLiteral("x-scheme-handler/") + scheme.toLower(), directories);
    if (!id) {
        return false;
    }
    const std::optional<QString> path = desktopentries::findDesktopEntry(*id, directories);
    if (!path) {
        return false;
    }
    const std::optional<desktopentries::DesktopEntry> entry =
        desktopentries::readDesktopEntry(*path);
    // A registered default is not enough: its entry may be left over from a program that can no
    // longer be started.
    return entry && desktopentries::isLaunchable(*entry, directories);
}

std::optional<QString> XdgWorkspace::applicationPath(const QString& identifier) const {
    QString id = identifier.trimmed();
    // An id is a name, not a path, so anything with a slash is refused before the folders are
    // searched.
    if (id.isEmpty() || id.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    if (!id.endsWith(QLatin1StringView(".desktop"))) {
        id += QLatin1StringView(".desktop");
    }
    const auto directories = desktopentries::XdgDirectories::fromEnvironment();
    const std::optional<QString> path = desktopentries::findDesktopEntry(id, directories);
    if (!path) {
        return std::nullopt;
    }
    const std::optional<desktopentries::DesktopEntry> entry =
        desktopentries::readDesktopEntry(*path);
    if (!entry || !desktopentries::isLaunchable(*entry, directories)) {
        return std::nullopt;
    }
    return path;
}

void XdgWorkspace::open(const QUrl& url, const OpenConfiguration& configuration,
                        Completion completion) {
    // The desktop raises what xdg-open starts and keeps no recent-items list for URLs, so the
    // configuration needs nothing further here.
    Q_UNUSED(configuration);
    auto pending = std::make_shared<PendingOpen>();
    pending->completion = std::move(completion);
    auto* process = new QProcess(&d->processes);
    process->setProgram(d->options.opener);
    // Fully encoded, so the opener gets plain ASCII: a space arrives as %20.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // On the null device the opener can neither read the program's input nor fill a pipe that
    // nobody empties.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, pending](int exitCode, QProcess::ExitStatus status) {
                         // A crash counts as failure whatever the exit code says.
                         pending->answer(status == QProcess::NormalExit && exitCode == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, pending](QProcess::ProcessError error) {
                         // A process that fails to start never emits finished, so it is answered
                         // and deleted here. Other errors are left alone: after a crash, finished
                         // still follows and reports it.
                         if (error == QProcess::FailedToStart) {
                             qCWarning(lcWorkspace, "açıcı başlatılamadı: %s",
                                       qUtf8Printable(process->program()));
                             pending->answer(false);
                             process->deleteLater();
                         }
                     });
    Scheduler& scheduler = *d->scheduler;
    // Weak, so that a waiting timer does not keep the open alive once the process and its handlers
    // are gone.
    const std::weak_ptr<PendingOpen> weakPending = pending;
    pending->grace = scheduler.after(d->options.startGrace, [weakPending] {
        if (const auto still = weakPending.lock()) {
            // An opener still running when the grace ends is taken to have started its handler,
            // since some stay alive as long as the application does.
            still->answer(true);
        }
    });
    // Started last, so that an early failure finds the handlers connected and the grace timer
    // there to cancel.
    process->start();
}

void XdgWorkspace::open(const QList<QUrl>& urls, const QString& applicationPath,
                        const OpenConfiguration& configuration) {
    Q_UNUSED(configuration);
    const std::optional<desktopentries::DesktopEntry> entry =
        desktopentries::readDesktopEntry(applicationPath);
    if (!entry) {
        qCWarning(lcWorkspace, "uygulama okunamadı: %s", qUtf8Printable(applicationPath));
        return;
    }
    const std::optional<QStringList> command =
        desktopentries::commandLine(*entry, applicationPath, urls);
    // The first element is taken as the program below, so an empty command has to stop here.
    if (!command || command->isEmpty()) {
        qCWarning(lcWorkspace, "uygulama komutu geçersiz: %s", qUtf8Printable(applicationPath));
        return;
    }
    QStringList arguments = *command;
    const QString program = arguments.takeFirst();
    // Detached, the application outlives this program. Success means only that it was started, not
    // that it opened the URLs.
    if (!QProcess::startDetached(program, arguments)) {
        qCWarning(lcWorkspace, "uygulama başlatılamadı: %s", qUtf8Printable(program));
    }
}

std::shared_ptr<Workspace> XdgWorkspace::shared() {
    // Declared before the workspace that points to it: statics are destroyed in reverse order, so
    // the scheduler goes last.
    static QtScheduler scheduler;
    static const std::shared_ptr<Workspace> workspace = std::make_shared<XdgWorkspace>(scheduler);
    return workspace;
}

} // namespace orvel

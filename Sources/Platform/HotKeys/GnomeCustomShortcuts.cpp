/*
 * Adds custom shortcuts to GNOME's settings by running a command-line program, step by step and
 * without blocking. add() queues a job, and runNext() reads the current list of shortcuts, works
 * out the commands to run and passes them in order to run(). The job at the head of the queue
 * stays there while its commands run; finishJob() removes it, reports the result and moves on to
 * the next. A command that fails ends its job there, and the steps after it are not run.
 */
#include "Platform/HotKeys/GnomeCustomShortcuts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace orvel {

namespace {
constexpr int processBoundMilliseconds = 10'000;
} // namespace

// The steps are filled in only once the current list has been read, since they depend on it.
struct GnomeCustomShortcuts::Job {
    GnomeCustomShortcut shortcut;
    Completion completion;
    QList<QStringList> steps;
};

GnomeCustomShortcuts::GnomeCustomShortcuts(QString program, QProcessEnvironment environment,
                                           QObject* parent)
    : QObject(parent)
    , m_program(std::move(program))
    , m_environment(std::move(environment)) {}

GnomeCustomShortcuts::~GnomeCustomShortcuts() {
    if (m_process != nullptr) {
        // Killed and not waited for: the program's end is collected by the event loop, which
        // then deletes the process object (a QProcess destroyed while its program runs would wait
        // for it).
        QProcess* process = m_process;
        // Cuts the callbacks that use this object, so the completions of jobs still in the queue
        // are not called.
        process->disconnect(this);
        if (process->state() == QProcess::NotRunning) {
            delete process;
            return;
        }
        process->setParent(nullptr);
        // Connected after the disconnect above and with the process itself as receiver, so it
        // outlives this object.
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
    }
}

QString GnomeCustomShortcuts::entryPath(const QString& id) {
    return QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/%1/")
        .arg(id);
}

// Takes each single-quoted item and undoes its escapes: "['/a/', '/b/']" gives /a/ and /b/. Text
// without quoted items, such as the "@as []" of an empty list, gives an empty list.
QStringList GnomeCustomShortcuts::parsePathList(const QString& text) {
    static const QRegularExpression entry(QStringLiteral("'((?:[^'\\\\]|\\\\.)*)'"));
    QStringList paths;
    for (auto match = entry.globalMatch(text); match.hasNext();) {
        QString path = match.next().captured(1);
        path.replace(QStringLiteral("\\'"), QStringLiteral("'"));
        path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        paths.append(path);
    }
    return paths;
}

QString GnomeCustomShortcuts::quoted(const QString& text) {
    QString escaped = text;
    // Backslashes go first; done second, this would also double the ones added before quotes. The
    // text it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

void GnomeCustomShortcuts::add(const GnomeCustomShortcut& shortcut, Completion completion) {
    auto job = std::make_shared<Job>();
    job->shortcut = shortcut;
    job->completion = std::move(completion);
    m_jobs.append(job);
    // Starts only when the queue was empty; otherwise finishJob() reaches this job in its turn.
    if (m_jobs.size() == 1) {
        runNext();
    }
}

void GnomeCustomShortcuts::runNext() {
    if (m_jobs.isEmpty()) {
        return;
    }
    const std::shared_ptr<Job> job = m_jobs.constFirst();
    const QString path = entryPath(job->shortcut.id);
    // The schema for one shortcut has no fixed path, so the program is given schema and path
    // joined by a colon.
    const QString entry = QString::fromLatin1(entrySchema) + QLatin1Char(':') + path;
    const QString list = QString::fromLatin1(listSchema);
    // The list first: without GNOME's schemas nothing is written at all.
    run({QStringLiteral("get"), list, QStringLiteral("custom-keybindings")},
        [this, job, path, entry, list](std::optional<QString> output) {
            if (!output) {
                return;
            }
            QStringList paths = parsePathList(*output);
            const QList<std::pair<QString, QString>> keys = {
                {QStringLiteral("name"), job->shortcut.name},
                {QStringLiteral("command"), job->shortcut.command},
                {QStringLiteral("binding"), job->shortcut.accelerator}};
            for (const auto& [key, value] : keys) {
                job->steps.append({QStringLiteral("set"), entry, key, quoted(value)});
            }
            // A path already listed is not added twice: adding the same id again just rewrites its
            // three keys. A new one gets a fourth step, placed last so that the shortcut has its
            // name, command and binding by the time the list mentions it.
            if (!paths.contains(path)) {
                paths.append(path);
                QStringList items;
                for (const QString& item : std::as_const(paths)) {
                    items.append(quoted(item));
                }
                job->steps.append(
                    {QStringLiteral("set"), list, QStringLiteral("custom-keybindings"),
                     QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']')});
            }
            // Held by pointer so that the function can hand itself to run() as what follows the
            // next command. Each success takes one more step off the front.
            const auto step = std::make_shared<std::function<void(std::optional<QString>)>>();
            *step = [this, job, step](std::optional<QString> stepOutput) {
                if (!stepOutput) {
                    return;
                }
                // With no steps left the job has succeeded, which the completion hears as no
                // error.
                if (job->steps.isEmpty()) {
                    *step = nullptr;
                    finishJob(std::nullopt);
                    return;
                }
                run(job->steps.takeFirst(), *step);
            };
            (*step)(QString());
        });
}

void GnomeCustomShortcuts::run(QStringList arguments,
                               std::function<void(std::optional<QString> output)> then) {
    auto* process = new QProcess(this);
    m_process = process;
    process->setProcessEnvironment(m_environment);
    // A program that cannot be started gives no finished() signal, so the job is ended here. A
    // crash is followed by finished() and is left to that handler, or the job would be ended
    // twice.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) {
            return;
        }
        m_process = nullptr;
        process->deleteLater();
        finishJob(QStringLiteral("%1 çalıştırılamadı").arg(m_program));
    });
    connect(process, &QProcess::finished, this,
            [this, process, then = std::move(then)](int exitCode, QProcess::ExitStatus status) {
                // Cleared before going on, because what follows may start another process and
                // store it in m_process.
                m_process = nullptr;
                process->deleteLater();
                // A process killed by the time limit also lands here, as it does not count as a
                // normal exit.
                if (status != QProcess::NormalExit || exitCode != 0) {
                    const QString message =
                        QString::fromUtf8(process->readAllStandardError()).trimmed();
                    // Reports just the first line of the program's error output, or a general
                    // message when it wrote none.
                    finishJob(message.isEmpty() ? QStringLiteral("%1 başarısız oldu").arg(m_program)
                                                : message.section(QLatin1Char('\n'), 0, 0));
                    return;
                }
                then(QString::fromUtf8(process->readAllStandardOutput()));
            });
    // A gsettings that hangs (a settings service that does not answer) ends as a failure.
    QTimer::singleShot(processBoundMilliseconds, process, [process] { process->kill(); });
    process->start(m_program, arguments);
}

// Nothing is undone on failure: keys written by earlier steps stay written.
void GnomeCustomShortcuts::finishJob(std::optional<QString> error) {
    if (m_jobs.isEmpty()) {
        return;
    }
    const std::shared_ptr<Job> job = m_jobs.takeFirst();
    if (job->completion) {
        job->completion(std::move(error));
    }
    runNext();
}

} // namespace orvel

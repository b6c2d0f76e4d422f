/*
 * Finds out from KWin which window is in front, and moves it, by having KWin run small scripts
 * that answer with D-Bus calls to an object registered here. A single question goes through load,
 * which writes the script, notes a Pending under a request number and has it run; the answer, a
 * failed load or a timeout ends it, whichever is first. Following is separate: one script stays
 * loaded and reports activations into m_activations, from which applicationCopiedAt answers for a
 * past moment. WaylandWindows::shared picks the implementation that fits the session.
 */
#include "Platform/Accessibility/KWinWaylandWindows.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/DesktopSession/DesktopSession.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace orvel {

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
// Written into the scripts as the interface they call and compared in handleMessage, so a call
// naming another interface is turned away.
const QString answerInterface = QStringLiteral("com.qelvoran.Orvel.WindowPlacement");

QDBusMessage kwinCall(const QString& path, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(kwinService, path, interface, method);
}

} // namespace

// The object KWin's scripts call back: ("placed" request, moved, x, y, width, height).
class KWinWaylandWindows::Answers final : public QDBusVirtualObject {
public:
    explicit Answers(KWinWaylandWindows& owner)
        : m_owner(&owner) {}

    // Only describes the methods to whoever asks. handleMessage does not hold callers to these
    // types: it checks the number of arguments and converts each, so a number may come as an
    // integer or a double.
    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"%1\"><method name=\"placed\">"
                              "<arg type=\"i\" direction=\"in\"/><arg type=\"b\" direction=\"in\"/>"
                              "<arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
                              "<arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
                              "</method><method name=\"active\">"
                              "<arg type=\"i\" direction=\"in\"/><arg type=\"b\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"x\" direction=\"in\"/>"
                              "<arg type=\"b\" direction=\"in\"/>"
                              "</method><method name=\"activated\">"
                              "<arg type=\"d\" direction=\"in\"/><arg type=\"b\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"d\" direction=\"in\"/>"
                              "<arg type=\"b\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "</method><method name=\"gone\">"
                              "<arg type=\"d\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "</method></interface>")
            .arg(answerInterface);
    }

    // Returning false lets Qt answer the caller with an error; true means the message was dealt
    // with here. The argument counts are tested as minimums before anything is indexed, and each
    // must match what the script in question passes.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == answerInterface && message.member() == QStringLiteral("gone") &&
            message.arguments().size() >= 2) {
            const QVariantList arguments = message.arguments();
            // Qt does not reply on behalf of a virtual object, so the reply is sent by hand, and
            // only to a caller that waits for one.
            if (message.isReplyRequired()) {
                connection.send(message.createReply());
            }
            // The time is a script's Date.now(), which is too large for 32 bits. It travels as a
            // double, which holds whole milliseconds of that size exactly, and is rounded to 64
            // bits here.
            m_owner->recordGone(qRound64(arguments[0].toDouble()), arguments[1].toString());
            return true;
        }
        if (message.interface() == answerInterface &&
            message.member() == QStringLiteral("activated") && message.arguments().size() >= 8) {
            const QVariantList arguments = message.arguments();
            std::optional<Application> application;
            if (arguments[1].toBool()) {
                // Taken by position, in the order the script passes them: desktop file name,
                // resource class, resource name, process id, and whether it is an X11 window. With
                // no window in front the flag before them is false and the application stays
                // empty, which is recorded as well.
                application = Application{arguments[2].toString(), arguments[3].toString(),
                                          arguments[4].toString(),
                                          qRound64(arguments[5].toDouble()), arguments[6].toBool()};
            }
            if (message.isReplyRequired()) {
                connection.send(message.createReply());
            }
            // Taken in at once, in the order KWin told them: a question answered after a later
            // message from KWin finds it in.
            m_owner->recordActivation(qRound64(arguments[0].toDouble()), std::move(application),
                                      arguments[7].toString());
            return true;
        }
        if (message.interface() == answerInterface &&
            message.member() == QStringLiteral("active") && message.arguments().size() >= 7) {
            const QVariantList arguments = message.arguments();
            const int request = arguments[0].toInt();
            std::optional<Application> application;
            if (arguments[1].toBool()) {
                // Script numbers may come as doubles.
                application = Application{arguments[2].toString(), arguments[3].toString(),
                                          arguments[4].toString(),
                                          qRound64(arguments[5].toDouble()), arguments[6].toBool()};
            }
            if (message.isReplyRequired()) {
                connection.send(message.createReply());
            }
            // Put off to the event loop so that the asker's callback does not run in the middle of
            // handling a message. With this object as context, the call is dropped if the object
            // is destroyed first.
            QTimer::singleShot(0, this, [owner = m_owner, request, application] {
                owner->finishActive(request, application);
            });
            return true;
        }
        if (message.interface() != answerInterface ||
            message.member() != QStringLiteral("placed") || message.arguments().size() < 6) {
            return false;
        }
        const QVariantList arguments = message.arguments();
        // The number the script was generated with; finish uses it to find the question this
        // answers.
        const int request = arguments[0].toInt();
        std::optional<QRect> frame;
        if (arguments[1].toBool()) {
            // Script numbers may come as doubles.
            frame = QRect(qRound(arguments[2].toDouble()), qRound(arguments[3].toDouble()),
                          qRound(arguments[4].toDouble()), qRound(arguments[5].toDouble()));
        }
        if (message.isReplyRequired()) {
            connection.send(message.createReply());
        }
        // Finished on the event loop: the caller's `done` may drop the owner's state.
        QTimer::singleShot(0, this,
                           [owner = m_owner, request, frame] { owner->finish(request, frame); });
        return true;
    }

private:
    // The owner creates this object and holds it, so a plain pointer back is enough.
    KWinWaylandWindows* m_owner;
};

KWinWaylandWindows::KWinWaylandWindows(QDBusConnection bus, int answerMilliseconds)
    : m_bus(std::move(bus))
    , m_answerMilliseconds(answerMilliseconds)
    , m_answers(std::make_unique<Answers>(*this))
    , m_path(QStringLiteral("/com/qelvoran/Orvel/WindowPlacement")) {
    // Registered before any script is loaded, as a script may call back as soon as it runs. The
    // answer object is also the context of the timers and connections below, so they end with it.
    m_bus.registerVirtualObject(m_path, m_answers.get());
}

KWinWaylandWindows::~KWinWaylandWindows() {
    // The following script would otherwise stay loaded in KWin and go on calling an object that no
    // longer exists.
    unloadActivationScript();
    m_bus.unregisterObject(m_path);
    // Questions still open are dropped without calling their callbacks; only their script files
    // are cleaned up.
    for (const Pending& pending : std::as_const(m_pending)) {
        QFile::remove(pending.file);
    }
}

// The last test is a call to the bus that waits for its answer, so the result is about this
// moment: false once KWin has left the bus, and also when the call itself fails.
bool KWinWaylandWindows::canPlace() const {
    assertInterfaceThread();
    return m_bus.isConnected() && m_bus.interface() != nullptr &&
           m_bus.interface()->isServiceRegistered(kwinService).value();
}

// Builds a script that moves the active window to the frame wanted for the screen it is on and
// answers once. With no window, one of this process, a panel, the desktop or an empty target list
// it answers false and moves nothing. The frame signal is connected before the frame is set, so a
// change that happens at once is not missed, and the window is unmaximized first. The answer
// carries the frame the window has by then, at the latest after 500 ms, which may differ from the
// one wanted.
QString KWinWaylandWindows::placementScript(const QList<ScreenTarget>& targets,
                                            const QString& service, const QString& path,
                                            int request, qint64 ownProcess) {
    QStringList list;
    for (const ScreenTarget& each : targets) {
        // The script reads these by index: s is the screen and f the frame wanted on it, each as
        // x, y, width, height. It takes the first screen holding the window's centre, right and
        // bottom edges excluded. For screens starting at x 0 and 1920, each 1920 wide, a window at
        // x 1900 and 200 wide has its centre at 2000 and goes to the second. A centre on no screen
        // takes the first target.
        list.append(QStringLiteral("{s:[%1,%2,%3,%4],f:[%5,%6,%7,%8]}")
                        .arg(each.screen.x())
                        .arg(each.screen.y())
                        .arg(each.screen.width())
                        .arg(each.screen.height())
                        .arg(each.frame.x())
                        .arg(each.frame.y())
                        .arg(each.frame.width())
                        .arg(each.frame.height()));
    }
    // The move takes effect once the client has taken its new size: the answer waits for the
    // frame to reach the target, or for a short while for a window that keeps a size of its own.
    return QStringLiteral(R"((function () {
const targets = [%1];
function answer(moved, g) {
  callDBus("%2", "%3", "%4", "placed", %5, moved,
           g ? Math.round(g.x) : 0, g ? Math.round(g.y) : 0,
           g ? Math.round(g.width) : 0, g ? Math.round(g.height) : 0);
}
const w = workspace.activeClient;
if (!w || w.pid == %6 || !w.normalWindow || w.desktopWindow || w.dock || targets.length == 0) {
  answer(false, null);
  return;
}
const g = w.frameGeometry;
const mx = g.x + g.width / 2, my = g.y + g.height / 2;
let t = targets[0];
for (const each of targets) {
  if (mx >= each.s[0] && mx < each.s[0] + each.s[2] && my >= each.s[1] && my < each.s[1] + each.s[3]) {
    t = each;
    break;
  }
}
const wanted = {x: t.f[0], y: t.f[1], width: t.f[2], height: t.f[3]};
let answered = false;
function settle(force) {
  const now = w.frameGeometry;
  const there = Math.round(now.x) == wanted.x && Math.round(now.y) == wanted.y &&
                Math.round(now.width) == wanted.width && Math.round(now.height) == wanted.height;
  if (answered || !(there || force)) return;
  answered = true;
  answer(true, now);
}
w.frameGeometryChanged.connect(function () { settle(false); });
const timer = new QTimer();
timer.singleShot = true;
timer.interval = 500;
timer.timeout.connect(function () { settle(true); });
timer.start();
if (w.setMaximize) w.setMaximize(false, false);
w.frameGeometry = wanted;
settle(false);
})();
)")
        .arg(list.join(QLatin1Char(',')), service, path, answerInterface)
        .arg(request)
        .arg(ownProcess);
}

// Runs once and reports the window in front. KWin 6 calls it activeWindow and KWin 5 activeClient,
// which the script finds out for itself, so one text serves both. Without a window it still passes
// seven arguments, with empty strings and process 0, because handleMessage turns away a shorter
// call.
QString KWinWaylandWindows::activeApplicationScript(const QString& service, const QString& path,
                                                    int request) {
    return QStringLiteral(R"((function () {
const w = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
callDBus("%1", "%2", "%3", "active", %4, w ? true : false,
         w ? String(w.desktopFileName || "") : "", w ? String(w.resourceClass || "") : "",
         w ? String(w.resourceName || "") : "", w ? w.pid : 0,
         w ? /X11|Xwayland/.test(String(w)) : false);
})();
)")
        .arg(service, path, answerInterface)
        .arg(request);
}

// Stays loaded and reports each activation with its time. Its last step tells the window already
// in front with time 0, so that it counts as active since before any moment asked about. Closed
// windows, and minimized ones where KWin has that signal, are reported as gone under the same
// internal id that their activation carried.
QString KWinWaylandWindows::activationScript(const QString& service, const QString& path) {
    // KWin 6 names the signal windowActivated, 5 clientActivated. An X11 window is a
    // KWin::XwaylandWindow (5.27) or KWin::X11Window (6); a Wayland client's is a
    // KWin::XdgToplevelWindow or the like.
    return QStringLiteral(R"((function () {
function isX11(w) {
  return /X11|Xwayland/.test(String(w));
}
function tell(since, w) {
  callDBus("%1", "%2", "%3", "activated", since, w ? true : false,
           w ? String(w.desktopFileName || "") : "", w ? String(w.resourceClass || "") : "",
           w ? String(w.resourceName || "") : "", w ? w.pid : 0, w ? isX11(w) : false,
           w ? String(w.internalId) : "");
}
function gone(w) {
  if (w) callDBus("%1", "%2", "%3", "gone", Date.now(), String(w.internalId));
}
const activated = workspace.windowActivated !== undefined ? workspace.windowActivated
                                                          : workspace.clientActivated;
activated.connect(function (w) { tell(Date.now(), w); });
(workspace.windowRemoved !== undefined ? workspace.windowRemoved
                                       : workspace.clientRemoved).connect(gone);
if (workspace.clientMinimized !== undefined) workspace.clientMinimized.connect(gone);
tell(0, workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
})();
)")
        .arg(service, path, answerInterface);
}

void KWinWaylandWindows::followActivations(bool following) {
    assertInterfaceThread();
    if (following == m_following) {
        return;
    }
    // Set before the script is loaded or unloaded, because recordActivation and recordGone test
    // it: a report still on its way after following was switched off is ignored and the cleared
    // record stays empty.
    m_following = following;
    if (!following) {
        unloadActivationScript();
        m_activations.clear();
        return;
    }
    // Made with the first start and kept when following stops, which is why its handler tests
    // m_following.
    if (m_watcher == nullptr) {
        // KWin restarted: its scripts went with it.
        auto* watcher = new QDBusServiceWatcher(
            kwinService, m_bus, QDBusServiceWatcher::WatchForRegistration, m_answers.get());
        QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, m_answers.get(), [this] {
            if (m_following) {
                // The old record belongs to windows of the KWin that is gone. The plugin name is
                // emptied too, so that if the new script cannot be written, answerAt asks for the
                // window in front and does not wait for a report.
                m_activations.clear();
                m_activationPlugin.clear();
                loadActivationScript();
            }
        });
        m_watcher = watcher;
    }
    loadActivationScript();
}

void KWinWaylandWindows::loadActivationScript() {
    const QString plugin =
        QStringLiteral("orvel-activations-%1").arg(QCoreApplication::applicationPid());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString file = QDir(folder).filePath(plugin + QStringLiteral(".js"));
    {
        // QSaveFile puts the file in place only on commit, so KWin does not get to read half a
        // script. On failure m_activationPlugin is still empty, and questions fall back to
        // activeApplication.
        QSaveFile script(file);
        if (!script.open(QIODevice::WriteOnly) ||
            script.write(activationScript(m_bus.baseService(), m_path).toUtf8()) < 0 ||
            !script.commit()) {
            return;
        }
    }
    // Set before the script is loaded: a plugin name together with an empty record is how answerAt
    // knows that a first report is still to come. A refused load empties the name again.
    m_activationPlugin = plugin;
    m_activationFile = file;
    loadAndRun(file, plugin, [this, plugin] {
        if (m_activationPlugin == plugin) {
            m_activationPlugin.clear();
        }
    });
}

// File and plugin are dealt with separately, because the first report already removes the file
// while the script stays loaded. Calling this with neither present does nothing.
void KWinWaylandWindows::unloadActivationScript() {
    if (!m_activationFile.isEmpty()) {
        QFile::remove(m_activationFile);
        m_activationFile.clear();
    }
    if (m_activationPlugin.isEmpty()) {
        return;
    }
    QDBusMessage unload =
        kwinCall(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                 QStringLiteral("unloadScript"));
    unload << m_activationPlugin;
    m_bus.asyncCall(unload, m_answerMilliseconds);
    m_activationPlugin.clear();
}

void KWinWaylandWindows::recordGone(std::int64_t at, const QString& window) {
    if (m_following) {
        m_activations.recordGone(at, window);
    }
}

void KWinWaylandWindows::recordActivation(std::int64_t since,
                                          std::optional<Application> application,
                                          const QString& window) {
    if (!m_following) {
        return;
    }
    // Read before the new entry goes in: only the first report sets free the questions that were
    // waiting for one.
    const bool first = m_activations.isEmpty();
    m_activations.record(since, std::move(application), window);
    if (first) {
        // KWin has read the script: its file is no longer needed.
        if (!m_activationFile.isEmpty()) {
            QFile::remove(m_activationFile);
            m_activationFile.clear();
        }
        QTimer::singleShot(0, m_answers.get(), [this] {
            // The list is emptied before any callback runs, so a callback that asks again adds to
            // a fresh list, and a timeout that fires later finds nothing to answer twice.
            const QList<Waiting> waiting = std::exchange(m_waiting, {});
            for (const Waiting& each : waiting) {
                answerAt(each.when, each.done);
            }
        });
    }
}

// The moment is in milliseconds since the epoch, the clock of the scripts' Date.now(), as it is
// compared with their reports. Without following there is no record, and the window in front now
// is told.
void KWinWaylandWindows::applicationCopiedAt(std::int64_t when, Told done) {
    assertInterfaceThread();
    if (!m_following) {
        activeApplication(std::move(done));
        return;
    }
    // KWin's answer to a ping sent now comes after every activation it told before it.
    auto* ping = new QDBusPendingCallWatcher(
        m_bus.asyncCall(kwinCall(QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
                                 QStringLiteral("Ping")),
                        m_answerMilliseconds));
    // The ping's outcome is not looked at: answered, refused or timed out, the question goes on to
    // answerAt, so the caller still hears something.
    QObject::connect(ping, &QDBusPendingCallWatcher::finished, m_answers.get(),
                     [this, ping, when, done = std::move(done)] {
                         ping->deleteLater();
                         answerAt(when, done);
                     });
}

void KWinWaylandWindows::answerAt(std::int64_t when, Told done) {
    if (!m_activations.isEmpty()) {
        // The record gives an optional inside an optional. An empty outer one and an empty inner
        // one both reach the caller as no application.
        done(m_activations.copiedAt(when).value_or(std::nullopt));
        return;
    }
    // Following is tested again because it may have been switched off while the ping was out.
    if (!m_following || m_activationPlugin.isEmpty()) {
        // Nothing followed (KWin refused the script): the window in front now is all there is.
        activeApplication(std::move(done));
        return;
    }
    // The script has not told its first yet: the question waits for it, a while at most.
    m_waiting.append(Waiting{when, std::move(done)});
    // Each waiting question starts a timer, but the first to fire answers the whole list and the
    // later ones find it empty. If a report has arrived meanwhile, the record is no longer empty
    // and recordActivation has taken over the waiting questions.
    QTimer::singleShot(m_answerMilliseconds, m_answers.get(), [this] {
        if (!m_activations.isEmpty() || m_waiting.isEmpty()) {
            return;
        }
        const QList<Waiting> waiting = std::exchange(m_waiting, {});
        for (const Waiting& each : waiting) {
            activeApplication(each.done);
        }
    });
}

// The callback hears the frame the window ended up with, or nothing when no window was moved or no
// answer came in time. The script may take 500 ms for a window that keeps its own size, so
// m_answerMilliseconds has to be longer than that for such an answer to count.
void KWinWaylandWindows::placeActiveWindow(const QList<ScreenTarget>& targets, Placed done) {
    assertInterfaceThread();
    // A new number for each question ties together the script's answer, the Pending entry, the
    // plugin name and the file, so an answer that comes late cannot be taken for that of a newer
    // question.
    const int request = m_nextRequest++;
    load(request,
         placementScript(targets, m_bus.baseService(), m_path, request,
                         QCoreApplication::applicationPid()),
         std::move(done), {});
}

void KWinWaylandWindows::activeApplication(Told done) {
    assertInterfaceThread();
    const int request = m_nextRequest++;
    load(request, activeApplicationScript(m_bus.baseService(), m_path, request), {},
         std::move(done));
}

// Callers pass one of the two callbacks and leave the other empty. When the script cannot be
// written, the callback runs before load returns, so a caller must be ready for it at once.
void KWinWaylandWindows::load(int request, const QString& source, Placed placed, Told told) {
    const QString plugin =
        QStringLiteral("orvel-place-%1-%2").arg(QCoreApplication::applicationPid()).arg(request);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString file = QDir(folder).filePath(plugin + QStringLiteral(".js"));
    {
        QSaveFile script(file);
        if (!script.open(QIODevice::WriteOnly) || script.write(source.toUtf8()) < 0 ||
            !script.commit()) {
            if (placed) {
                placed(std::nullopt);
            }
            if (told) {
                told(std::nullopt);
            }
            return;
        }
    }
    // Entered before the script is run, because an answer whose number is not found here is
    // dropped.
    m_pending.insert(request, Pending{std::move(placed), std::move(told), plugin, file});
    loadAndRun(file, plugin, [this, request] { finish(request, std::nullopt); });
    // Covers a script that was loaded but does not call back. The timer is not cancelled when an
    // answer comes; finish then finds no entry and returns.
    QTimer::singleShot(m_answerMilliseconds, m_answers.get(),
                       [this, request] { finish(request, std::nullopt); });
}

// Takes two steps: loadScript returns the script's number, and run is then called on the object of
// that number. An error, an empty reply or a negative number counts as refused and calls `failed`;
// the outcome of run is not looked at, so the callers need a time limit of their own.
void KWinWaylandWindows::loadAndRun(const QString& file, const QString& plugin,
                                    std::function<void()> failed) {
    QDBusMessage loadCall =
        kwinCall(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                 QStringLiteral("loadScript"));
    loadCall << file << plugin;
    auto* loading = new QDBusPendingCallWatcher(m_bus.asyncCall(loadCall, m_answerMilliseconds));
    QObject::connect(
        loading, &QDBusPendingCallWatcher::finished, m_answers.get(),
        [this, loading, failed = std::move(failed)] {
            loading->deleteLater();
            const QDBusMessage reply = loading->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
                reply.arguments()[0].toInt() < 0) {
                failed();
                return;
            }
            // Plasma 5's scripts are objects named by their number alone.
            const QString id = QString::number(reply.arguments()[0].toInt());
            m_bus.asyncCall(kwinCall(QStringLiteral("/") + id,
                                     QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
                            m_answerMilliseconds);
            // Both paths are called without asking for KWin's version: for number 7 these are /7
            // and /Scripting/Script7. The one that does not exist only produces an error reply
            // that nobody reads.
            m_bus.asyncCall(kwinCall(QStringLiteral("/Scripting/Script") + id,
                                     QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
                            m_answerMilliseconds);
        });
}

// Ends a request once: the answer, a failed load and the timeout all come here, the first takes
// the entry out and the others find none.
void KWinWaylandWindows::finish(int request, std::optional<QRect> frame) {
    const auto found = m_pending.find(request);
    if (found == m_pending.end()) {
        return;
    }
    // Moved out and erased before a callback runs, since the callback may start another request
    // and so change m_pending.
    Pending pending = std::move(*found);
    m_pending.erase(found);
    // Unloaded only now and not right after running, because the placement script goes on waiting
    // for its frame signal and its timer until it has answered.
    QDBusMessage unload =
        kwinCall(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                 QStringLiteral("unloadScript"));
    unload << pending.plugin;
    m_bus.asyncCall(unload, m_answerMilliseconds);
    QFile::remove(pending.file);
    if (pending.done) {
        pending.done(frame);
    }
    if (pending.told) {
        // Unanswered: nothing is known of the window in front.
        pending.told(std::nullopt);
    }
}

// Ignores an answer that comes after the timeout, and one whose number belongs to a placement.
void KWinWaylandWindows::finishActive(int request, std::optional<Application> application) {
    const auto found = m_pending.find(request);
    if (found == m_pending.end() || !found->told) {
        return;
    }
    // The callback is taken out first, because finish would call it with nothing; emptied, it
    // leaves finish only the cleaning up. The real answer is told last, from the local copy, so no
    // member is touched after the callback.
    Told told = std::move(found->told);
    found->told = {};
    finish(request, std::nullopt);
    told(std::move(application));
}

// The choice is made on the first call and kept until the process ends. Null means that the
// session is not a Wayland one, so callers have to test for it.
WaylandWindows* WaylandWindows::shared() {
    static WaylandWindows* windows = []() -> WaylandWindows* {
        const DesktopSession& session = DesktopSession::current();
        if (!session.isWayland()) {
            return nullptr;
        }
        if (session.desktop == DesktopSession::Desktop::kde) {
            return new KWinWaylandWindows(QDBusConnection::sessionBus());
        }
        // Wayland desktops other than KDE get an object too, so that null keeps its one meaning.
        return new UnplaceableWaylandWindows();
    }();
    return windows;
}

} // namespace orvel

#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvel {

// Where a desktop keeps its do-not-disturb switch.
enum class DoNotDisturbSource {
    // GNOME's notification settings (banners held back).
    gnome,
    // The notification service's Inhibited property.
    notificationService,
    // dunst's paused state.
    dunst,
};

// The desktop's do-not-disturb state as one reading: which switch told it, and whether it is on.
// No source: nothing on this desktop tells the state.
struct DoNotDisturbState {
    std::optional<DoNotDisturbSource> source;
    bool isOn = false;

    friend bool operator==(const DoNotDisturbState&, const DoNotDisturbState&) = default;
};

// The switches' answers combined: any switch that is on makes do-not-disturb on (the first such
// one, in GNOME, notification service, dunst order, is named); otherwise the first that answered
// is named with do-not-disturb off.
[[nodiscard]] DoNotDisturbState combineDoNotDisturb(std::optional<bool> gnome,
                                                    std::optional<bool> inhibited,
                                                    std::optional<bool> dunstPaused);

// The desktop's do-not-disturb state. A reading may wait on the session bus or on a short-lived
// program, so it is taken off the interface thread; it may be taken from any thread.
class DesktopFocus {
public:
    virtual ~DesktopFocus() = default;
    [[nodiscard]] virtual DoNotDisturbState read() = 0;

    // Calls `onChange` on the interface thread whenever a switch a reading takes may have
    // changed, for as long as the object handed back lives (made and dropped on the interface
    // thread); null where nothing tells of changes, so that only reading again sees one.
    [[nodiscard]] virtual std::unique_ptr<QObject>
    listenForChanges(std::function<void()> onChange) {
        (void)onChange;
        return nullptr;
    }
    // Whether every switch the last reading took tells of its changes through listenForChanges;
    // false while one does not (dunst's pause) and before the first reading. Any thread.
    [[nodiscard]] virtual bool changesAreTold() const { return false; }

    // The session's, over the session's Focus centre (made here on first use, so the first call
    // is on the interface thread).
    [[nodiscard]] static std::shared_ptr<DesktopFocus> system();
};

// Runs a program with arguments and hands back what it wrote to its standard output; none when it
// could not start, did not finish within a short wait or failed.
using ProgramOutput =
    std::function<std::optional<QByteArray>(const QString& program, const QStringList& arguments)>;

// dunst's paused state through "dunstctl is-paused", asked only while dunst is the notification
// service (`serverName` is the service's name as it gives it; empty when none runs), so that no
// other service is woken or started by the question.
[[nodiscard]] std::optional<bool> dunstPaused(const QString& serverName, const ProgramOutput& run);

class FreedesktopFocusStatusCenter;

// The session's switches: GNOME's (as the session's Focus centre last saw it), the notification
// service's Inhibited property and its name asked on the bus `bus` gives (at each reading) without
// starting a service, and dunst's paused state through `run`. The name is asked once per owner of
// the service, not at every reading. With `changes` (a centre following the same switches on the
// same bus) a change is told: GNOME's switch, the Inhibited property and the service coming, going
// or changing hands are; dunst's pause is not.
class SessionDesktopFocus final : public DesktopFocus {
public:
    SessionDesktopFocus(std::function<QDBusConnection()> bus,
                        std::function<std::optional<bool>()> gnome, ProgramOutput run,
                        FreedesktopFocusStatusCenter* changes = nullptr);

    [[nodiscard]] DoNotDisturbState read() override;
    [[nodiscard]] std::unique_ptr<QObject>
    listenForChanges(std::function<void()> onChange) override;
    [[nodiscard]] bool changesAreTold() const override { return m_changesAreTold.load(); }

    // A program run with QProcess, waiting at most two seconds.
    [[nodiscard]] static ProgramOutput processOutput();

private:
    // The service's name as it gives it, asked only when `answeredBy` (the connection that
    // answered the Inhibited question) is not the one that gave the name last.
    QString serverName(const QDBusConnection& bus, const QString& answeredBy);

    std::function<QDBusConnection()> m_bus;
    std::function<std::optional<bool>()> m_gnome;
    ProgramOutput m_run;
    // Only touched on the interface thread, where the centre lives.
    QPointer<FreedesktopFocusStatusCenter> m_changes;
    const bool m_hasChanges;
    std::atomic<bool> m_changesAreTold{false};
    // The connection that last gave the service's name, and the name.
    std::mutex m_serverMutex;
    std::optional<std::pair<QString, QString>> m_server;
};

} // namespace orvel

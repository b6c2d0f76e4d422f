#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchModules/CoalescedPasses.h"
#include "NotchModules/Focus/FocusFocusedView.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "Platform/Focus/DesktopFocus.h"

#include <functional>
#include <memory>
#include <vector>

namespace orvel {

// Whether do-not-disturb is on, in the notch (id "focus"): a moon beside the calm notch and in the
// expanded notch's chrome row while it is on, a 2-second hint whenever it flips, and a tile that
// opens a pane explaining the state. It reads the state every 20 seconds, the first time at once
// on activation; the reading runs away from the interface thread. Where the desktop tells of its
// changes (see setChanges) it reads the state when told instead, and every 20 seconds only while
// the last reading took a switch that tells nothing. It cannot switch do-not-disturb itself, and
// it needs no permission: a desktop that keeps its state to itself is said to be one where the
// state cannot be read. Interface thread only.
class FocusModule final : public NotchModule {
    Q_OBJECT
public:
    using Probe = std::function<FocusReading()>;
    // Calls its argument on the interface thread whenever the state may have changed, for as long
    // as the object handed back lives; null: nothing tells.
    using Changes = std::function<std::unique_ptr<QObject>(std::function<void()> onChange)>;
    // Runs a probe's work away from the interface thread.
    using Runner = BackgroundExecutor;

    static constexpr const char* moduleID = "focus";
    static constexpr double paneWidth = 760;
    static constexpr double paneHeight = 280;
    static constexpr TimeInterval eventDuration = 2;

    // The state `focus` reads; the probe may run on any thread and may wait on the desktop.
    [[nodiscard]] static Probe probe(std::shared_ptr<DesktopFocus> focus);
    // Runs work on the process's pool.
    [[nodiscard]] static Runner threadPoolRunner();
    // What `focus` tells of its changes.
    [[nodiscard]] static Changes changes(std::shared_ptr<DesktopFocus> focus);

    // An empty `runner` uses the thread pool.
    FocusModule(Probe probe, Scheduler& scheduler, Runner runner = {}, QObject* parent = nullptr);
    ~FocusModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override { return QString::fromLatin1(moduleID); }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    // Starts the poll loop anew: a reading now, then one every poll interval.
    void activate() override;
    // Ends the loop (a reading on its way is dropped) and withdraws the hint; the readings stay.
    void deactivate() override;
    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    // What the pane shows now.
    [[nodiscard]] FocusSnapshot snapshot() const;
    [[nodiscard]] NotchPlacement expandedPlacement() const override {
        return m_isFocused ? NotchPlacement::chrome : NotchPlacement::none;
    }
    [[nodiscard]] int expandedOrder() const override { return 20; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override {
        return QSizeF(paneWidth, paneHeight);
    }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    void activateTool(NotchController& controller) override;

    // MARK: state
    [[nodiscard]] bool isFocused() const { return m_isFocused; }
    [[nodiscard]] bool isAuthorized() const { return m_isAuthorized; }
    // The switch the latest reading came from; none while the state cannot be read.
    [[nodiscard]] const std::optional<DoNotDisturbSource>& source() const { return m_source; }
    [[nodiscard]] TimeInterval pollInterval() const { return m_pollInterval; }
    void setPollInterval(TimeInterval interval);
    [[nodiscard]] bool isPolling() const { return m_isPolling; }
    // Follows what `changes` tells from the next activation on; none: the state is polled.
    void setChanges(Changes changes) { m_changes = std::move(changes); }
    // Whether the next reading waits for its time (rather than for a change to be told).
    [[nodiscard]] bool isPollDue() const { return m_pollTask.isPending(); }

    // The desktop needs no permission to tell its state, so asking for it is one fresh reading,
    // applied when it arrives; `done` runs after that. The poll loop is left as it is.
    void requestAuthorization(std::function<void()> done = {});

    // Opens the desktop's do-not-disturb settings; nothing until the application says how (the
    // pane offers its pill only then).
    void setOpenFocusSettings(std::function<void()> open) { m_openFocusSettings = std::move(open); }
    [[nodiscard]] bool canOpenFocusSettings() const {
        return static_cast<bool>(m_openFocusSettings);
    }
    void openFocusSettings() const {
        if (m_openFocusSettings) {
            m_openFocusSettings();
        }
    }

private:
    // Runs the probe away from the interface thread and hands its reading to `then` on the
    // interface thread, unless the module is gone by then.
    void read(std::function<void(FocusReading)> then);
    void pollPass(int run);
    void apply(const FocusReading& reading);
    void onChangeTold();

    Probe m_probe;
    Scheduler& m_scheduler;
    QString m_displayName;
    bool m_isFocused = false;
    bool m_isAuthorized = false;
    std::optional<DoNotDisturbSource> m_source;
    TimeInterval m_pollInterval = 20;
    bool m_isPolling = false;
    // Each activation starts a new run; readings of an earlier one are dropped.
    int m_run = 0;
    TaskHandle m_pollTask;
    Changes m_changes;
    // While active: what tells of changes (null where nothing does).
    std::unique_ptr<QObject> m_changeListener;
    // The readings of the loop, one at a time: a change told during a reading costs one more.
    CoalescedPasses m_passes{[this] { pollPass(m_run); }};
    // The take-backs of hints: never cancelled, each clears whatever hint is pending then.
    std::vector<TaskHandle> m_clears;
    std::function<void()> m_openFocusSettings;
    // Reads off the interface thread; nothing is delivered once the module is gone.
    BackgroundRunner m_background;
};

} // namespace orvel

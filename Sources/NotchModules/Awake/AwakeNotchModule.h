#pragma once

#include "AwakeKit/AwakeQuickDuration.h"
#include "NotchKit/NotchModule.h"
#include "NotchModules/Awake/AwakeExpandedView.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/AwakeSession.h"
#include "Platform/Workspace/RunningApplications.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace orvel {

class AwakeController;

// The keep-awake controller in the notch: starts sessions from presets, until a time of day or
// while an application runs, changes the options every start uses, announces when keep-awake
// starts and ends, shows a cup beside the calm notch while it is on, and offers a row in the
// expanded notch, a focused pane and a tile in the Tools tab. It keeps no settings: the
// application hands it the stored options and receives every change back.
class AwakeNotchModule : public NotchModule {
    Q_OBJECT

public:
    static constexpr double paneWidth = 1060;
    static constexpr double paneHeight = 300;
    // How long an announcement stays before the module takes it back.
    static constexpr TimeInterval eventDuration = 2;

    // `runningApplications` offers the applications a session may be bound to; it outlives the
    // module.
    AwakeNotchModule(std::shared_ptr<AwakeController> controller, Scheduler& scheduler,
                     std::function<Date()> now, RunningApplications& runningApplications,
                     QObject* parent = nullptr);
    ~AwakeNotchModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override;
    void deactivate() override;
    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] double expandedMaxWidth() const override { return 300; }
    [[nodiscard]] int expandedOrder() const override { return 30; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override {
        return QSizeF(paneWidth, paneHeight);
    }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    void activateTool(NotchController& controller) override;

    // MARK: the session
    [[nodiscard]] AwakeController& controller() const { return *m_controller; }
    [[nodiscard]] Date now() const { return m_now(); }
    // The running applications a session may be bound to, sorted by name.
    [[nodiscard]] QList<RunningDesktopApplication> runningApplications() const;
    // What the views show, read now, and what they do.
    [[nodiscard]] AwakeSnapshot snapshot() const;
    [[nodiscard]] AwakeActions actions();

    // The options every start uses; the application writes the stored ones on every pass.
    [[nodiscard]] const AwakeOptions& defaultOptions() const { return m_defaultOptions; }
    void setDefaultOptions(const AwakeOptions& options) { m_defaultOptions = options; }
    // Called with the whole options after setOption() changed one.
    void setOnOptionsChanged(std::function<void(const AwakeOptions&)> callback);

    void start(AwakeQuickDuration preset);
    // Until the moment, or the same time tomorrow when it is not later than now.
    void startUntil(Date moment);
    // Nothing for an empty identifier.
    void startWhileRunning(const QString& bundleIdentifier, const QString& name);
    // Stores the option, reports it and restarts a running session with it: a duration session
    // runs its whole duration again from the change, an until-time session keeps its end.
    void setOption(bool AwakeOptions::*option, bool value);
    // The hot key: stops any session, or starts an hour.
    void toggle();
    void extend(TimeInterval seconds);
    void stop();

private:
    template <typename View> View* followingSession(View* view);
    void onControllerChanged();
    void watchPass();
    void announce(const QString& eventID);

    std::shared_ptr<AwakeController> m_controller;
    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    RunningApplications& m_runningApplications;
    QString m_displayName;
    AwakeOptions m_defaultOptions = AwakeOptions::defaultValue();
    std::function<void(const AwakeOptions&)> m_onOptionsChanged = [](const AwakeOptions&) {};
    bool m_wasActive;
    bool m_watching = false;
    // The take-backs of announcements: never cancelled, each clears whatever is pending then.
    std::vector<TaskHandle> m_clears;
};

} // namespace orvel

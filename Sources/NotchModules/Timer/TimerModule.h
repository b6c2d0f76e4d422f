#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistration.h"
#include "NotchModules/Timer/TimerViews.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/Calendar.h"
#include "OrvelCore/TimerPlan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AwakeController;

// The notch's countdown: a number of minutes, a clock time or pomodoro rounds, one at a time.
// While it runs it may keep the machine awake through the shared keep-awake controller; when it
// ends it raises "timer.finished", which stays until the user answers it. Finished work rounds
// count for the day and feed a streak of days that the application stores.
//
// The deadline is a wall-clock instant; a watch on the scheduler (whose clock keeps counting
// while the machine sleeps) wakes at the next whole minute, and in the last minute at the next
// whole second, to notice the end. After a wake or a change of the clock the owner calls
// recheck(), so a countdown that ended meanwhile finishes at once.
//
// The end is also told on the desktop, for a user who is not looking at the notch: a notice
// ("orvel.timer.finished") that goes when the notch's event is answered, and whose answer
// answers the event.
class TimerModule : public NotchModule {
    Q_OBJECT

public:
    static constexpr double paneWidth = 880;
    static constexpr double paneHeight = 250;
    static constexpr std::int64_t initialMinutes = 25;
    // The desktop notice of a finished countdown.
    static constexpr auto finishedNoticeIdentifier = "orvel.timer.finished";

    // `now` is the clock timers run on. `calendar` counts the days of the streak.
    TimerModule(Scheduler& scheduler, std::function<Date()> now, Calendar calendar,
                QObject* parent = nullptr);
    ~TimerModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override {}
    void deactivate() override { stop(); }
    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] double expandedMaxWidth() const override { return 300; }
    [[nodiscard]] int expandedOrder() const override { return 40; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override {
        return QSizeF(paneWidth, paneHeight);
    }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;

    // MARK: readings
    [[nodiscard]] Date now() const { return m_now(); }
    [[nodiscard]] const Calendar& calendar() const { return m_calendar; }
    [[nodiscard]] bool isRunning() const { return m_endsAt.has_value() && !m_isFinished; }
    [[nodiscard]] bool isFinished() const { return m_isFinished; }
    // The end of the countdown or of the pomodoro phase; kept after the end until stop().
    [[nodiscard]] const std::optional<Date>& endsAt() const { return m_endsAt; }
    // Seconds to the end, never negative; 0 without a countdown.
    [[nodiscard]] TimeInterval remaining() const;
    // Where a start from the current selection would end now.
    [[nodiscard]] Date projectedEnd() const;
    // The minutes a start would run: the chosen minutes, the whole minutes to the chosen time
    // (at least 1), or the pomodoro's work minutes.
    [[nodiscard]] std::int64_t selectedDurationMinutes() const;
    [[nodiscard]] const std::optional<PomodoroState>& pomodoro() const { return m_pomodoro; }
    [[nodiscard]] std::int64_t roundsToday() const { return m_roundsToday; }
    [[nodiscard]] std::int64_t streak() const { return m_streak; }
    [[nodiscard]] const std::optional<Date>& lastPomodoroDay() const { return m_lastPomodoroDay; }
    // Whether the module counts a keep-awake session as its own.
    [[nodiscard]] bool isHoldingAwake() const { return m_heldAwake; }
    // What the views show, read now, and what they do.
    [[nodiscard]] TimerSnapshot snapshot() const;
    [[nodiscard]] TimerActions actions();
    // The remaining time as the glyph and the expanded row show it ("12dk", "42sn").
    [[nodiscard]] QString remainingText() const;

    // MARK: the selection (edits never touch a running countdown)
    [[nodiscard]] TimerMode mode() const { return m_mode; }
    void setMode(TimerMode mode);
    [[nodiscard]] std::int64_t selectedMinutes() const { return m_selectedMinutes; }
    void setSelectedMinutes(std::int64_t minutes);
    [[nodiscard]] const std::optional<Date>& untilDate() const { return m_untilDate; }
    void setUntilDate(std::optional<Date> date);
    [[nodiscard]] const PomodoroPreset& pomodoroPreset() const { return m_pomodoroPreset; }
    void setPomodoroPreset(const PomodoroPreset& preset);
    [[nodiscard]] bool keepsAwake() const { return m_keepsAwake; }
    void setKeepsAwake(bool keepsAwake);
    // Steps the chosen minutes by 5 below an hour and by 15 from an hour on; at least 1.
    void adjustSelection(std::int64_t by);

    // MARK: operations
    // Starts from the selection, replacing a running countdown.
    void start();
    void startMinutes(std::int64_t minutes);
    // Whole minutes by truncation, at least 1; a duration that is not a number counts as none.
    void startDuration(TimeInterval seconds);
    void startUntil(Date moment);
    // Ends the countdown, the finished state and the keep-awake session the module started.
    void stop();
    // Extends the countdown from its end (also a past end), or starts one of that many minutes.
    void addMinutes(std::int64_t minutes);
    // Looks at the clock again at once: after a wake or a change of the clock.
    void recheck();

    // MARK: wiring, by the application
    [[nodiscard]] const std::shared_ptr<AwakeController>& awake() const { return m_awake; }
    void setAwake(std::shared_ptr<AwakeController> awake) { m_awake = std::move(awake); }
    // The stored streak, once at start-up.
    void restoreStreak(std::int64_t streak, std::optional<Date> lastPomodoroDay);
    // Called with the streak and its day after every finished work round.
    void setOnStreakChanged(std::function<void(std::int64_t, Date)> callback);
    // Where the desktop notice of a finished countdown goes; without them none is posted.
    void setNotices(std::function<void(const DesktopNotice&, std::function<void()>)> post,
                    std::function<void(const QString&)> withdraw);
    // Whether the finished countdown's desktop notice is out and not yet answered.
    [[nodiscard]] bool isNoticePosted() const { return m_noticePosted; }
    // The finished countdown's notice: "Zamanlayıcı bitti", and the end of keep-awake when the
    // countdown's own session ended with it.
    [[nodiscard]] DesktopNotice finishedNotice(bool releasedAwake) const;

private:
    void beginCountdown(Date end);
    void acquireAwakeIfNeeded();
    // True when it ended a session that was really keeping the machine awake.
    bool releaseAwake();
    // The finished state's event and desktop notice, raised and withdrawn together.
    void raiseFinished(bool releasedAwake);
    void clearFinished();
    void startTicking();
    void tickPass();
    void finish();
    void recordCompletedRound();
    // Glyph and observers after a change of state.
    void stateChanged();

    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    Calendar m_calendar;
    QString m_displayName;
    std::optional<Date> m_endsAt;
    bool m_isFinished = false;
    TimerMode m_mode = TimerMode::duration;
    std::int64_t m_selectedMinutes = initialMinutes;
    std::optional<Date> m_untilDate;
    PomodoroPreset m_pomodoroPreset = pomodoroPresets.front();
    bool m_keepsAwake = true;
    std::optional<PomodoroState> m_pomodoro;
    std::int64_t m_streak = 0;
    std::optional<Date> m_lastPomodoroDay;
    std::function<void(std::int64_t, Date)> m_onStreakChanged = [](std::int64_t, Date) {};
    std::int64_t m_roundsToday = 0;
    std::shared_ptr<AwakeController> m_awake;
    TaskHandle m_ticker;
    bool m_heldAwake = false;
    std::function<void(const DesktopNotice&, std::function<void()>)> m_postNotice;
    std::function<void(const QString&)> m_withdrawNotice;
    bool m_noticePosted = false;
};

} // namespace orvel

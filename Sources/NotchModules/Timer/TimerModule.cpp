/*
 * Turns the selection into one deadline and watches it with passes on the scheduler. Starts,
 * extensions and later pomodoro phases meet in beginCountdown(), which clears the finished state,
 * takes the keep-awake session and requests a first pass. tickPass() then schedules its own
 * successor until the deadline is reached and hands over to finish(), which begins the next phase
 * or enters the finished state. Running means that m_endsAt is set and m_isFinished is false, so
 * both must be right before stateChanged() derives the glyph from them. Views get a copy of the
 * state from snapshot() and act through the guarded callbacks of actions().
 */
#include "NotchModules/Timer/TimerModule.h"

#include "AwakeKit/AwakeController.h"
#include "NotchModules/Texts.h"
#include "NotchModules/Timer/TimerFocusedView.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Numeric.h"
#include "OrvelCore/AwakeSession.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelCore/Usage.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace orvel {

namespace {
const QString finishedEventID = QStringLiteral("timer.finished");

// Adding to a Date counts in seconds: 25 minutes move it by 1500.
Date afterMinutes(Date start, std::int64_t minutes) {
    return start + static_cast<double>(minutes) * 60.0;
}

} // namespace

// The scheduler is kept by reference and must outlive the module. m_displayName is set once here
// and doubles as the reason of the keep-awake session, so releaseAwake() can later compare against
// the same text.
TimerModule::TimerModule(Scheduler& scheduler, std::function<Date()> now, Calendar calendar,
                         QObject* parent)
    : NotchModule(true, parent)
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_calendar(std::move(calendar))
    , m_displayName(localized(module, QStringLiteral("Zamanlayıcı"))) {}

TimerModule::~TimerModule() = default;

QString TimerModule::id() const {
    return QStringLiteral("timer");
}

// MARK: readings

TimeInterval TimerModule::remaining() const {
    if (!m_endsAt) {
        return 0;
    }
    // The deadline stays set in the finished state, where the plain difference would be negative.
    return nonNegativeFinite(*m_endsAt - m_now());
}

Date TimerModule::projectedEnd() const {
    return timerEnd(m_mode, m_selectedMinutes, m_untilDate, m_pomodoroPreset, m_now());
}

std::int64_t TimerModule::selectedDurationMinutes() const {
    switch (m_mode) {
    case TimerMode::duration:
        return m_selectedMinutes;
    case TimerMode::until: {
        // One reading of the clock for both ends, so no time chosen gives the minutes rule.
        const Date start = m_now();
        const Date end = timerEnd(m_mode, m_selectedMinutes, m_untilDate, m_pomodoroPreset, start);
        // An end 150 seconds ahead is 2.5 minutes and counts as 2; an end already past gives a
        // negative number and is raised to 1.
        return std::max<std::int64_t>(1, saturatingInt64((end - start) / 60.0));
    }
    case TimerMode::pomodoro:
        return m_pomodoroPreset.work;
    }
    return m_selectedMinutes;
}

QString TimerModule::remainingText() const {
    return formatRemaining(remaining(), 60, Locale::orvelInterface());
}

// MARK: selection

void TimerModule::setMode(TimerMode mode) {
    // Observers hear of real changes only: an equal value ends here. The other setters of the
    // selection keep the same rule.
    if (m_mode != mode) {
        m_mode = mode;
        notifyChanged();
    }
}

void TimerModule::setSelectedMinutes(std::int64_t minutes) {
    if (m_selectedMinutes != minutes) {
        m_selectedMinutes = minutes;
        notifyChanged();
    }
}

void TimerModule::setUntilDate(std::optional<Date> date) {
    if (m_untilDate != date) {
        m_untilDate = date;
        notifyChanged();
    }
}

void TimerModule::setPomodoroPreset(const PomodoroPreset& preset) {
    if (!(m_pomodoroPreset == preset)) {
        m_pomodoroPreset = preset;
        notifyChanged();
    }
}

// The switch is read when a countdown begins, in acquireAwakeIfNeeded(). Turning it off does not
// end a session already held, and turning it on during a countdown takes effect at the next
// beginCountdown(), which an extension or a new pomodoro phase also runs.
void TimerModule::setKeepsAwake(bool keepsAwake) {
    if (m_keepsAwake != keepsAwake) {
        m_keepsAwake = keepsAwake;
        notifyChanged();
    }
}

void TimerModule::adjustSelection(std::int64_t by) {
    setSelectedMinutes(timerStep(m_selectedMinutes, by));
}

// MARK: operations

void TimerModule::start() {
    const Date end = projectedEnd();
    // A pomodoro begins with the work phase of round 1. The other modes must drop an earlier plan,
    // or finish() would go on advancing it.
    m_pomodoro = m_mode == TimerMode::pomodoro
                     ? std::optional<PomodoroState>(
                           PomodoroState{PomodoroState::Phase::work, 1, m_pomodoroPreset})
                     : std::nullopt;
    // Chosen by the m_pomodoro just set, so this has to follow the assignment.
    Usage::send(m_pomodoro ? UsageEvent::pomodoroStarted : UsageEvent::timerStarted);
    beginCountdown(end);
}

// Writes the fields directly instead of through the setters, which would notify observers of a
// selection changed but not yet started.
void TimerModule::startMinutes(std::int64_t minutes) {
    m_mode = TimerMode::duration;
    m_selectedMinutes = std::max<std::int64_t>(minutes, 1);
    start();
}

// 90 seconds are 1.5 minutes and run as 1; 30 seconds give 0, which startMinutes() raises to 1.
void TimerModule::startDuration(TimeInterval seconds) {
    // Not a number counts as no minutes; beyond the range, as its end.
    startMinutes(saturatingInt64(seconds / 60.0));
}

void TimerModule::startUntil(Date moment) {
    m_mode = TimerMode::until;
    m_untilDate = moment;
    start();
}

void TimerModule::stop() {
    // Answering a finished countdown also comes through here and must not count as a cancellation.
    if (m_endsAt && !m_isFinished) {
        Usage::send(UsageEvent::timerCancelled);
    }
    m_ticker = TaskHandle();
    m_endsAt.reset();
    m_isFinished = false;
    m_pomodoro.reset();
    // The deadline, the finished flag and the plan are reset before this first call out of the
    // module, so code reached from here on already reads the timer as neither running nor
    // finished.
    clearFinished();
    releaseAwake();
    stateChanged();
}

void TimerModule::addMinutes(std::int64_t minutes) {
    // finish() leaves m_endsAt set, so this branch is for an idle timer only, not for a finished
    // one.
    if (!m_endsAt) {
        m_mode = TimerMode::duration;
        m_selectedMinutes = std::max<std::int64_t>(minutes, 1);
        start();
        return;
    }
    // Counts from the old deadline, not from now: with an end at 10:00 and 5 minutes added at
    // 10:02, the new end is 10:05 and 3 minutes are left. m_pomodoro is untouched, so a running
    // phase simply gets longer.
    beginCountdown(afterMinutes(*m_endsAt, minutes));
}

void TimerModule::recheck() {
    // The pending wait was worked out from the clock as it was before, so a new pass is requested
    // at once. The notification below goes out for an idle timer too, because its projected end
    // also depends on the clock.
    if (isRunning()) {
        startTicking();
    }
    notifyChanged();
}

// Does not call m_onStreakChanged: these values come from the application, which has no need to
// get them back.
void TimerModule::restoreStreak(std::int64_t streak, std::optional<Date> lastPomodoroDay) {
    m_streak = streak;
    m_lastPomodoroDay = lastPomodoroDay;
    notifyChanged();
}

void TimerModule::setOnStreakChanged(std::function<void(std::int64_t, Date)> callback) {
    // An empty callback becomes one that does nothing, so recordCompletedRound() can call it
    // unchecked. The notice callbacks are stored as given and tested before each use instead.
    m_onStreakChanged = callback ? std::move(callback) : [](std::int64_t, Date) {};
}

void TimerModule::setNotices(std::function<void(const DesktopNotice&, std::function<void()>)> post,
                             std::function<void(const QString&)> withdraw) {
    m_postNotice = std::move(post);
    m_withdrawNotice = std::move(withdraw);
}

// The fixed identifier is what clearFinished() later withdraws the notice by. The body stays empty
// when no keep-awake session ended with the countdown.
DesktopNotice TimerModule::finishedNotice(bool releasedAwake) const {
    return DesktopNotice{
        QString::fromLatin1(finishedNoticeIdentifier),
        localized(module, QStringLiteral("Zamanlayıcı bitti")),
        releasedAwake ? localized(module, QStringLiteral("Uyanık tutma da sona erdi")) : QString()};
}

// MARK: the countdown

void TimerModule::beginCountdown(Date end) {
    // Set before anything else here, since stateChanged() and the first pass both read the
    // deadline and the flag.
    m_endsAt = end;
    m_isFinished = false;
    clearFinished();
    acquireAwakeIfNeeded();
    startTicking();
    stateChanged();
}

void TimerModule::acquireAwakeIfNeeded() {
    // A session already held carries over an extension, a restart or the next pomodoro phase
    // instead of being started again.
    if (!m_keepsAwake || !m_awake || m_heldAwake) {
        return;
    }
    // Replaces whatever session the shared controller runs; it is ended by the module itself.
    m_awake->start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), m_displayName);
    m_heldAwake = true;
}

bool TimerModule::releaseAwake() {
    if (!m_heldAwake) {
        return false;
    }
    // Cleared before the checks, so the module gives up its claim even when the session turns out
    // to be someone else's and is left running.
    m_heldAwake = false;
    if (!m_awake) {
        return false;
    }
    // Only the session this module started: one the user or a trigger started meanwhile has
    // another kind or reason and outlives the countdown.
    const bool isOwn = m_awake->kind() == AwakeSessionKind::indefinite() &&
                       m_awake->reason() == std::optional<QString>(m_displayName);
    if (!isOwn) {
        return false;
    }
    // A session the system refused held nothing, so its end changes nothing for the user.
    const bool wasHolding = m_awake->isActive();
    m_awake->stop();
    return wasHolding;
}

void TimerModule::raiseFinished(bool releasedAwake) {
    setPendingEvent(NotchEvent{finishedEventID, NotchPriority::userInitiated, std::nullopt});
    if (!m_postNotice) {
        return;
    }
    // Set before posting, so that an answer arriving during the call itself is still accepted.
    m_noticePosted = true;
    QPointer<TimerModule> self(this);
    // Answering the notice on the desktop is answering the event: "Tamam".
    m_postNotice(finishedNotice(releasedAwake), [self] {
        // The callback may come after the module is gone, or after the event was answered in the
        // notch and the flag cleared; in both cases it does nothing.
        if (self && self->m_noticePosted) {
            // Cleared first, so the clearFinished() inside stop() does not withdraw a notice the
            // user has just answered.
            self->m_noticePosted = false;
            self->stop();
        }
    });
}

void TimerModule::clearFinished() {
    setPendingEvent(std::nullopt);
    if (!m_noticePosted) {
        return;
    }
    // Cleared before the withdrawal, so an answer set off by the withdrawal is ignored by the
    // callback from raiseFinished().
    m_noticePosted = false;
    if (m_withdrawNotice) {
        m_withdrawNotice(QString::fromLatin1(finishedNoticeIdentifier));
    }
}

void TimerModule::startTicking() {
    // The first look comes from the event loop, not from inside the operation that started the
    // countdown, so an end already past finishes right after, once.
    m_ticker = m_scheduler.after(0, [this] { tickPass(); });
}

void TimerModule::tickPass() {
    if (!m_endsAt || m_isFinished) {
        return;
    }
    const Date now = m_now();
    const TimeInterval left = *m_endsAt - now;
    // Written as a negation so that a difference that is not a number also ends the countdown
    // instead of scheduling further passes.
    if (!(left > 0)) {
        finish();
        return;
    }
    // At 10:00:10 with the end at 10:05:30, the next look is at 10:01:00, after 50 seconds. A
    // whole minute is at most 60 seconds away, so with more than 60 left this wait does not reach
    // past the end. Exactly 60 seconds left already counts as the last minute.
    const TickGranularity granularity =
        left > 60 ? TickGranularity::minute : TickGranularity::second;
    const std::optional<Date> boundary = nextBoundary(now, granularity);
    // Without a boundary the next look comes a second later, so the watch does not stop.
    const Date next = boundary ? *boundary : now + 1.0;
    const TimeInterval wait = std::max(0.0, next - now);
    m_ticker = m_scheduler.schedule(wait, wait / 10.0, [this] { tickPass(); });
}

void TimerModule::finish() {
    m_ticker = TaskHandle();
    if (m_pomodoro) {
        // Only work phases count as rounds; the end of a break is not recorded.
        if (m_pomodoro->phase == PomodoroState::Phase::work) {
            recordCompletedRound();
        }
        const PomodoroState next = pomodoroAdvance(*m_pomodoro);
        if (!next.isFinished()) {
            // The next phase starts silently; the keep-awake session carries on.
            m_pomodoro = next;
            // The next phase is measured from now, not from the old deadline. If an end at 10:25
            // is noticed only at 10:40, a phase of 5 minutes still runs in full, until 10:45.
            beginCountdown(afterMinutes(m_now(), next.minutes()));
            return;
        }
        // The plan is over. Minutes added to the finished countdown then run as a plain one and
        // are not recorded as another work round.
        m_pomodoro.reset();
    }
    m_isFinished = true;
    Usage::send(UsageEvent::timerCompleted);
    // Released before the event is raised, because the notice says whether keep-awake ended too.
    const bool releasedAwake = releaseAwake();
    raiseFinished(releasedAwake);
    stateChanged();
}

void TimerModule::recordCompletedRound() {
    Usage::send(UsageEvent::pomodoroRoundFinished);
    ++m_roundsToday;
    const PomodoroStreak result =
        pomodoroStreak(m_streak, m_lastPomodoroDay, m_now(), m_calendar.timeZone());
    m_streak = result.streak;
    m_lastPomodoroDay = result.day;
    // Called after the members are updated, so a callback that reads the module finds the new
    // streak.
    m_onStreakChanged(result.streak, result.day);
    notifyChanged();
}

void TimerModule::stateChanged() {
    // Only a running countdown has a glyph; a finished one is shown by its pending event.
    setGlyph(isRunning() ? std::optional<NotchGlyph>(NotchGlyph{id(), NotchPriority::userInitiated,
                                                                NotchGlyph::Side::trailing})
                         : std::nullopt);
    notifyChanged();
}

// MARK: views

QWidget* TimerModule::glyphView(QWidget* parent) {
    return following(new TimerGlyphView(snapshot(), actions(), parent),
                     [this] { return snapshot(); });
}

QWidget* TimerModule::eventView(QWidget* parent) {
    return new TimerFinishedBand(actions(), parent);
}

QWidget* TimerModule::expandedView(QWidget* parent) {
    return following(new TimerExpandedView(snapshot(), actions(), parent),
                     [this] { return snapshot(); });
}

TimerSnapshot TimerModule::snapshot() const {
    TimerSnapshot snapshot;
    snapshot.now = now();
    snapshot.isRunning = isRunning();
    snapshot.isFinished = m_isFinished;
    snapshot.remaining = remaining();
    snapshot.remainingText = remainingText();
    snapshot.displayName = m_displayName;
    // The deadline kept after the end is not reported: a finished timer, like an idle one, shows
    // where a new start would end.
    snapshot.endsAt = isRunning() && m_endsAt ? *m_endsAt : projectedEnd();
    snapshot.selectedDurationMinutes = selectedDurationMinutes();
    snapshot.mode = m_mode;
    snapshot.selectedMinutes = m_selectedMinutes;
    snapshot.untilDate = m_untilDate;
    snapshot.pomodoroPreset = m_pomodoroPreset;
    snapshot.offersKeepAwake = m_awake != nullptr;
    snapshot.keepsAwake = m_keepsAwake;
    snapshot.roundsToday = m_roundsToday;
    snapshot.streak = m_streak;
    return snapshot;
}

TimerActions TimerModule::actions() {
    // The views may outlive the module for a moment while the notch lets them go.
    QPointer<TimerModule> self(this);
    // Wraps a function on the module into a callback that does nothing once the module is gone.
    const auto with = [self](auto act) {
        return [self, act](auto... values) {
            if (self) {
                act(*self, values...);
            }
        };
    };
    TimerActions actions;
    // Written out because it returns a value: without the module, a default snapshot.
    actions.read = [self] { return self ? self->snapshot() : TimerSnapshot{}; };
    actions.start = with([](TimerModule& timer) { timer.start(); });
    actions.stop = with([](TimerModule& timer) { timer.stop(); });
    actions.startMinutes =
        with([](TimerModule& timer, std::int64_t minutes) { timer.startMinutes(minutes); });
    actions.addMinutes =
        with([](TimerModule& timer, std::int64_t minutes) { timer.addMinutes(minutes); });
    actions.adjustSelection =
        with([](TimerModule& timer, std::int64_t by) { timer.adjustSelection(by); });
    actions.setKeepsAwake =
        with([](TimerModule& timer, bool keeps) { timer.setKeepsAwake(keeps); });
    actions.setMode = with([](TimerModule& timer, TimerMode mode) { timer.setMode(mode); });
    actions.setSelectedMinutes =
        with([](TimerModule& timer, std::int64_t minutes) { timer.setSelectedMinutes(minutes); });
    actions.setUntilDate = with([](TimerModule& timer, Date date) { timer.setUntilDate(date); });
    actions.setPomodoroPreset = with(
        [](TimerModule& timer, const PomodoroPreset& preset) { timer.setPomodoroPreset(preset); });
    return actions;
}

QWidget* TimerModule::focusedView(QWidget* parent) {
    return following(new TimerFocusedView(snapshot(), m_calendar, actions(), parent),
                     [this] { return snapshot(); });
}

std::optional<NotchToolDescriptor> TimerModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("timer");
    descriptor.tint = NotchToolTint::accent;
    descriptor.order = 10;
    return descriptor;
}

QString TimerModule::toolMeta() const {
    if (isRunning()) {
        // isRunning() implies a deadline, which the dereference relies on.
        const QString end =
            QLocale().toString(m_endsAt->toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
        return localizedFormat(module, QStringLiteral("%@ kaldı · %@"),
                               {formatRemaining(remaining(), 0, Locale::orvelInterface()), end});
    }
    return localized(module, QStringLiteral("1 dk – 8 saat · bitiş saati"));
}

} // namespace orvel

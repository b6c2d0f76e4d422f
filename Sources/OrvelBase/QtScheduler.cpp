#include "OrvelBase/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <map>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace orvel {

using std::chrono::nanoseconds;

namespace {

constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;
// The coarsest grid, about 17 minutes: far above any tolerance in use, and small enough that
// aligning an uptime of centuries cannot overflow.
constexpr std::int64_t coarsestGridMilliseconds = std::int64_t{1} << 20;
// Delays beyond this (about 31 years) are as good as never and are capped like before.
constexpr double longestDelaySeconds = 1.0e9;

nanoseconds toNanoseconds(double seconds) {
    return nanoseconds(static_cast<std::int64_t>(std::min(seconds, longestDelaySeconds) * 1e9));
}

nanoseconds bootTimeNow() {
    timespec spec{};
    ::clock_gettime(CLOCK_BOOTTIME, &spec);
    return std::chrono::seconds(spec.tv_sec) + nanoseconds(spec.tv_nsec);
}

void runFinished(const std::shared_ptr<detail::TaskState>& state) {
    if (state->cancelled || state->finished) {
        return;
    }
    state->finished = true;
    state->onCancel = nullptr;
    auto work = std::move(state->work);
    if (work) {
        work();
    }
}

} // namespace

nanoseconds coalescedDeadline(nanoseconds earliest, nanoseconds tolerance) {
    const std::int64_t toleranceMilliseconds = tolerance.count() / nanosecondsPerMillisecond;
    if (toleranceMilliseconds < 1 || earliest.count() < 0) {
        return earliest;
    }
    const std::int64_t gridMilliseconds =
        std::min<std::int64_t>(std::bit_floor(static_cast<std::uint64_t>(toleranceMilliseconds)),
                               coarsestGridMilliseconds);
    const std::int64_t grid = gridMilliseconds * nanosecondsPerMillisecond;
    const std::int64_t cells = earliest.count() / grid + (earliest.count() % grid != 0 ? 1 : 0);
    return nanoseconds(cells * grid);
}

namespace {
class WakeUp;
} // namespace

struct QtScheduler::Private {
    // The armed timers by deadline, so that a task due at the same instant joins its timer.
    std::map<std::int64_t, QPointer<WakeUp>> wakeUps;
    std::uint64_t wakeUpCount = 0;
};

namespace {

// One timerfd armed at an absolute CLOCK_BOOTTIME deadline, with the tasks due then. Deletes
// itself after firing or once its last task is cancelled. It outlives its scheduler if need be:
// tasks scheduled on a scheduler that is gone still run.
class WakeUp final : public QObject {
public:
    WakeUp(int fd, nanoseconds deadline, std::weak_ptr<QtScheduler::Private> owner)
        : m_fd(fd)
        , m_deadline(deadline)
        , m_owner(std::move(owner))
        , m_notifier(fd, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &WakeUp::fire);
    }
    ~WakeUp() override { ::close(m_fd); }

    void add(const std::shared_ptr<detail::TaskState>& state) {
        m_tasks.push_back(state);
        QPointer<WakeUp> self(this);
        detail::TaskState* const raw = state.get();
        state->onCancel = [self, raw] {
            if (self) {
                self->remove(raw);
            }
        };
    }

private:
    void remove(const detail::TaskState* state) {
        std::erase_if(m_tasks, [state](const auto& task) { return task.get() == state; });
        if (m_tasks.empty()) {
            disarm();
        }
    }

    void disarm() {
        m_notifier.setEnabled(false);
        if (auto owner = m_owner.lock()) {
            const auto found = owner->wakeUps.find(m_deadline.count());
            if (found != owner->wakeUps.end() && found->second == this) {
                owner->wakeUps.erase(found);
            }
        }
        deleteLater();
    }

    void fire() {
        std::uint64_t expirations = 0;
        const auto readResult = ::read(m_fd, &expirations, sizeof expirations);
        (void)readResult;
        if (auto owner = m_owner.lock()) {
            ++owner->wakeUpCount;
        }
        // Out of the map before any task runs, so that work scheduled now gets a timer of its own.
        disarm();
        const std::vector<std::shared_ptr<detail::TaskState>> tasks = std::move(m_tasks);
        m_tasks.clear();
        for (const auto& task : tasks) {
            task->onCancel = nullptr;
        }
        // A task may cancel a later one of the same wake-up; runFinished skips it then.
        for (const auto& task : tasks) {
            runFinished(task);
        }
    }

    int m_fd;
    nanoseconds m_deadline;
    std::weak_ptr<QtScheduler::Private> m_owner;
    QSocketNotifier m_notifier;
    std::vector<std::shared_ptr<detail::TaskState>> m_tasks;
};

} // namespace

QtScheduler::QtScheduler()
    : d(std::make_shared<Private>()) {}

QtScheduler::~QtScheduler() = default;

TimeInterval QtScheduler::monotonicNow() const {
    return static_cast<double>(bootTimeNow().count()) / 1e9;
}

std::uint64_t QtScheduler::wakeUpCount() const {
    return d->wakeUpCount;
}

TaskHandle QtScheduler::schedule(TimeInterval delay, TimeInterval tolerance,
                                 std::function<void()> work) {
    auto state = std::make_shared<detail::TaskState>();
    state->work = std::move(work);
    const TimeInterval clean = sanitizedDelay(delay);
    if (!std::isfinite(clean)) {
        return TaskHandle(std::move(state));
    }

    if (clean <= 0) {
        QTimer::singleShot(0, QCoreApplication::instance(), [state] { runFinished(state); });
        return TaskHandle(std::move(state));
    }

    const TimeInterval cleanTolerance = std::isnan(tolerance) || tolerance < 0 ? 0 : tolerance;
    const nanoseconds now = bootTimeNow();
    const nanoseconds earliest = now + std::max(toNanoseconds(clean), nanoseconds(1));
    const nanoseconds deadline = coalescedDeadline(earliest, toNanoseconds(cleanTolerance));

    const auto found = d->wakeUps.find(deadline.count());
    if (found != d->wakeUps.end() && found->second) {
        found->second->add(state);
        return TaskHandle(std::move(state));
    }

    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        // Without timerfd fall back to Qt's monotonic timers (suspended time then does not count).
        const double milliseconds =
            std::min(static_cast<double>((deadline - now).count()) / 1e6, 2.0e9);
        QTimer::singleShot(static_cast<int>(std::ceil(milliseconds)), Qt::PreciseTimer,
                           QCoreApplication::instance(), [state] { runFinished(state); });
        return TaskHandle(std::move(state));
    }

    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(deadline.count() / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(deadline.count() % 1'000'000'000);
    ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr);
    auto* wakeUp = new WakeUp(fd, deadline, d);
    d->wakeUps[deadline.count()] = wakeUp;
    wakeUp->add(state);
    return TaskHandle(std::move(state));
}

void QtScheduler::post(std::function<void()> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

QtScheduler& QtScheduler::shared() {
    static QtScheduler scheduler;
    return scheduler;
}

} // namespace orvel

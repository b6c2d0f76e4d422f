#include "OrvelBase/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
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

// The pending tasks by deadline, and one timerfd armed at the earliest of them: however many
// tasks wait, the event loop watches one descriptor, and only a deadline that comes first touches
// the timer. Outlives its scheduler while tasks wait: tasks scheduled on a scheduler that is gone
// still run.
struct QtScheduler::Private : std::enable_shared_from_this<QtScheduler::Private> {
    // The tasks due at each deadline (nanoseconds of CLOCK_BOOTTIME), in scheduling order.
    std::map<std::int64_t, std::vector<std::shared_ptr<detail::TaskState>>> due;
    std::uint64_t wakeUpCount = 0;
    int fd = -1;
    bool timerFailed = false;
    // Owned here; also parented to the application, which deletes it if it ends first.
    QPointer<QSocketNotifier> notifier;
    // The deadline the timer is armed at, if any.
    std::optional<std::int64_t> armedAt;
    // Set when the scheduler goes while tasks wait; cleared once none does.
    std::shared_ptr<Private> keepAlive;

    Private() = default;
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;
    ~Private() {
        delete notifier.data();
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // Opens the timer on first use; false if the system has none to give.
    bool ensureTimer() {
        if (fd >= 0) {
            return true;
        }
        if (timerFailed) {
            return false;
        }
        fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0) {
            timerFailed = true;
            return false;
        }
        // Parented to the application when on its thread, so that it never outlives the loop.
        QCoreApplication* const application = QCoreApplication::instance();
        const bool onApplicationThread =
            application != nullptr && application->thread() == QThread::currentThread();
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read,
                                       onApplicationThread ? application : nullptr);
        QObject::connect(notifier, &QSocketNotifier::activated, [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->fire();
            }
        });
        return true;
    }

    void add(std::int64_t deadline, const std::shared_ptr<detail::TaskState>& state) {
        due[deadline].push_back(state);
        detail::TaskState* const raw = state.get();
        state->onCancel = [weak = weak_from_this(), deadline, raw] {
            if (auto self = weak.lock()) {
                self->remove(deadline, raw);
            }
        };
        if (!armedAt || deadline < *armedAt) {
            arm();
        }
    }

    void remove(std::int64_t deadline, const detail::TaskState* state) {
        const auto found = due.find(deadline);
        if (found == due.end()) {
            return;
        }
        std::erase_if(found->second, [state](const auto& task) { return task.get() == state; });
        if (!found->second.empty()) {
            return;
        }
        due.erase(found);
        // A deadline whose every task was cancelled wakes nobody.
        if (armedAt == deadline) {
            arm();
        }
        releaseIfDone();
    }

    // Arms the timer at the earliest deadline, or disarms it when nothing waits.
    void arm() {
        itimerspec spec{};
        if (due.empty()) {
            armedAt.reset();
        } else {
            const std::int64_t deadline = due.begin()->first;
            armedAt = deadline;
            spec.it_value.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
            spec.it_value.tv_nsec = static_cast<long>(deadline % 1'000'000'000);
        }
        ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr);
    }

    void fire() {
        std::uint64_t expirations = 0;
        if (::read(fd, &expirations, sizeof expirations) != sizeof expirations) {
            // Re-armed after it was seen to expire: nothing is due yet.
            return;
        }
        const std::shared_ptr<Private> alive = shared_from_this();
        ++wakeUpCount;
        // Out of the map before any task runs, so that work scheduled now waits for a wake-up of
        // its own.
        const std::int64_t now = bootTimeNow().count();
        std::vector<std::shared_ptr<detail::TaskState>> tasks;
        while (!due.empty() && due.begin()->first <= now) {
            for (auto& task : due.begin()->second) {
                tasks.push_back(std::move(task));
            }
            due.erase(due.begin());
        }
        arm();
        for (const auto& task : tasks) {
            task->onCancel = nullptr;
        }
        // A task may cancel a later one of the same wake-up; runFinished skips it then.
        for (const auto& task : tasks) {
            runFinished(task);
        }
        releaseIfDone();
    }

    void releaseIfDone() {
        if (due.empty()) {
            keepAlive.reset();
        }
    }
};

QtScheduler::QtScheduler()
    : d(std::make_shared<Private>()) {}

QtScheduler::~QtScheduler() {
    // Tasks still waiting run when due; the timer goes with the last of them.
    if (!d->due.empty()) {
        d->keepAlive = d;
    }
}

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

    if (d->ensureTimer()) {
        d->add(deadline.count(), state);
        return TaskHandle(std::move(state));
    }
    // Without timerfd fall back to Qt's monotonic timers (suspended time then does not count).
    const double milliseconds =
        std::min(static_cast<double>((deadline - now).count()) / 1e6, 2.0e9);
    QTimer::singleShot(static_cast<int>(std::ceil(milliseconds)), Qt::PreciseTimer,
                       QCoreApplication::instance(), [state] { runFinished(state); });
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

#include "OrvelBase/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orvel {

namespace {

// Owns one timerfd and its notifier; deletes itself after firing or cancellation.
class BootTimeTimer final : public QObject {
public:
    BootTimeTimer(int fd, std::shared_ptr<detail::TaskState> state)
        : m_fd(fd)
        , m_state(std::move(state))
        , m_notifier(fd, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &BootTimeTimer::fire);
    }
    ~BootTimeTimer() override { ::close(m_fd); }

    void fire() {
        std::uint64_t expirations = 0;
        const auto readResult = ::read(m_fd, &expirations, sizeof expirations);
        (void)readResult;
        m_notifier.setEnabled(false);
        if (!m_state->cancelled && !m_state->finished) {
            m_state->finished = true;
            m_state->onCancel = nullptr;
            auto work = std::move(m_state->work);
            if (work) {
                work();
            }
        }
        deleteLater();
    }

private:
    int m_fd;
    std::shared_ptr<detail::TaskState> m_state;
    QSocketNotifier m_notifier;
};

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

QtScheduler::QtScheduler() = default;
QtScheduler::~QtScheduler() = default;

TimeInterval QtScheduler::monotonicNow() const {
    timespec spec{};
    ::clock_gettime(CLOCK_BOOTTIME, &spec);
    return static_cast<double>(spec.tv_sec) + static_cast<double>(spec.tv_nsec) / 1e9;
}

TaskHandle QtScheduler::schedule(TimeInterval delay, TimeInterval /*tolerance*/,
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

    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        // Without timerfd fall back to Qt's monotonic timers (suspended time then does not count).
        const double milliseconds = std::min(clean * 1000.0, 2.0e9);
        QTimer::singleShot(static_cast<int>(std::ceil(milliseconds)), Qt::PreciseTimer,
                           QCoreApplication::instance(), [state] { runFinished(state); });
        return TaskHandle(std::move(state));
    }

    itimerspec spec{};
    const double capped = std::min(clean, 1.0e9);
    spec.it_value.tv_sec = static_cast<time_t>(capped);
    spec.it_value.tv_nsec = static_cast<long>((capped - std::floor(capped)) * 1e9);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) {
        spec.it_value.tv_nsec = 1;
    }
    ::timerfd_settime(fd, 0, &spec, nullptr);
    QPointer<BootTimeTimer> timer = new BootTimeTimer(fd, state);
    state->onCancel = [timer] {
        if (timer) {
            timer->deleteLater();
        }
    };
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

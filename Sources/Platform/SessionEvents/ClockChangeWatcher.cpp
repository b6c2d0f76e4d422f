/*
 * Watches one timerfd through a Qt socket notifier. The constructor opens the descriptor, connects
 * it to onReadable() and arms it. Each time it becomes readable, onReadable() reads the result,
 * arms the timer again and then runs the callback if the read reported a clock change. When no
 * descriptor can be made, a warning is logged and isArmed() stays false.
 */
#include "Platform/SessionEvents/ClockChangeWatcher.h"

#include "OrvelBase/Logging.h"
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orvel {

ClockChangeWatcher::ClockChangeWatcher(std::function<void()> onClockChange, QObject* parent)
    : QObject(parent)
    , m_onClockChange(std::move(onClockChange)) {
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        qCWarning(lcSystemEvents, "saat izlenemiyor: %s", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ClockChangeWatcher::onReadable);
    arm();
}

ClockChangeWatcher::~ClockChangeWatcher() {
    if (m_fd >= 0) {
        // The notifier goes first, so it never watches a closed descriptor number that the process
        // may have reused.
        delete m_notifier;
        ::close(m_fd);
    }
}

bool ClockChangeWatcher::meansClockChange(long readResult, int error) {
    return readResult < 0 && error == ECANCELED;
}

void ClockChangeWatcher::arm() {
    // An absolute expiry that never comes; only a clock change wakes the descriptor.
    itimerspec spec{};
    // 2147483647 * 64 is 137438953408 seconds, about 4355 years after 1970. The cast comes first
    // so that the product is computed in time_t, not int.
    spec.it_value.tv_sec = static_cast<time_t>(INT32_MAX) * 64;
    m_armed =
        ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
    if (!m_armed) {
        qCWarning(lcSystemEvents, "saat izlenemiyor: %s", std::strerror(errno));
    }
}

void ClockChangeWatcher::onReadable() {
    std::uint64_t expirations = 0;
    const long result = ::read(m_fd, &expirations, sizeof expirations);
    // Copied at once, because arm() makes another system call that can overwrite errno before the
    // result is judged.
    const int error = errno;
    if (result < 0 && error == EAGAIN) {
        return;
    }
    // A cancelled timer must be armed again before it reports the next change.
    arm();
    if (meansClockChange(result, error) && m_onClockChange) {
        m_onClockChange();
    }
}

} // namespace orvel

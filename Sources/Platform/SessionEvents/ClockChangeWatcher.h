#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace orvel {

// Tells when the system's wall clock is set (by hand, by NTP stepping it, or by the kernel
// after a resume): a CLOCK_REALTIME timerfd armed far in the future with
// TFD_TIMER_CANCEL_ON_SET becomes readable with ECANCELED whenever the clock jumps.
class ClockChangeWatcher final : public QObject {
    Q_OBJECT
public:
    explicit ClockChangeWatcher(std::function<void()> onClockChange, QObject* parent = nullptr);
    ~ClockChangeWatcher() override;

    [[nodiscard]] bool isArmed() const { return m_armed; }

    // What one readable event means: true when the read reported the clock being set.
    // (`readResult` and `error` are read(2)'s return value and errno.)
    [[nodiscard]] static bool meansClockChange(long readResult, int error);

private:
    void arm();
    void onReadable();

    std::function<void()> m_onClockChange;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_armed = false;
};

} // namespace orvel

#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace orvel {

// Turns SIGINT and SIGTERM into a call on the interface thread, so that the application stops
// in order (the same way as quitting from the menu). The signal handler only writes a byte to a
// pipe; the rest happens on the event loop. One instance per process.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal,
                                QObject* parent = nullptr);
    ~TerminationSignals() override;

    [[nodiscard]] bool isInstalled() const { return m_notifier != nullptr; }

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace orvel

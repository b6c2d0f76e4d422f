#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <memory>

namespace orvel {

// Asking the window manager to act on another application's windows, by the process that owns
// them. Neither call waits for the window manager or the application.
class WindowActions {
public:
    virtual ~WindowActions() = default;

    // Brings the first window of `processID` to the front, with its other windows. False when
    // the process has no window or the display cannot be reached.
    virtual bool activate(qint64 processID) = 0;
    // Asks every window of `processID` to close, the way its close button would (the
    // application may still ask to save first). The number of windows asked.
    virtual int closeWindows(qint64 processID) = 0;

    // The desktop's (X11 on $DISPLAY).
    static WindowActions& shared();
};

// Windows as the test sets them up; the requests are recorded.
class InProcessWindowActions final : public WindowActions {
public:
    bool activate(qint64 processID) override {
        if (m_windows.value(processID) == 0) {
            return false;
        }
        m_activated.append(processID);
        return true;
    }
    int closeWindows(qint64 processID) override {
        const int count = m_windows.value(processID);
        if (count > 0) {
            m_closed.append(processID);
        }
        return count;
    }

    void setWindowCount(qint64 processID, int count) { m_windows.insert(processID, count); }
    [[nodiscard]] const QList<qint64>& activated() const { return m_activated; }
    [[nodiscard]] const QList<qint64>& closed() const { return m_closed; }

private:
    QHash<qint64, int> m_windows;
    QList<qint64> m_activated;
    QList<qint64> m_closed;
};

} // namespace orvel

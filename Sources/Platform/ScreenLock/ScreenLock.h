#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace orvel {

// Ends an observation when destroyed.
class ScreenLockObservation {
public:
    virtual ~ScreenLockObservation() = default;
};

// Whether the session's screen is locked: asked once, or followed as it changes. Lives on the
// interface thread; answers and changes arrive there.
class ScreenLockSource {
public:
    virtual ~ScreenLockSource() = default;
    // The state now; nullopt when nothing answers.
    virtual void queryLocked(std::function<void(std::optional<bool>)> completion) = 0;
    // Calls `onChange` with the new state at every lock and unlock until the observation ends.
    [[nodiscard]] virtual std::unique_ptr<ScreenLockObservation>
    observe(std::function<void(bool locked)> onChange) = 0;

    // The session's screen lock, created on first use on the interface thread.
    static ScreenLockSource& system();
};

// Observers and their removal, shared by the implementations.
class ScreenLockObservers {
public:
    ScreenLockObservers();
    [[nodiscard]] std::unique_ptr<ScreenLockObservation> add(std::function<void(bool)> onChange);
    void notify(bool locked) const;
    [[nodiscard]] std::size_t count() const;

private:
    struct Shared;
    class Observation;
    std::shared_ptr<Shared> m_shared;
};

// A lock state set by the test. Queries are answered at once, or held until the test releases
// them, to reproduce an answer that arrives after a change.
class InProcessScreenLockSource final : public ScreenLockSource {
public:
    void queryLocked(std::function<void(std::optional<bool>)> completion) override;
    [[nodiscard]] std::unique_ptr<ScreenLockObservation>
    observe(std::function<void(bool locked)> onChange) override;

    // Changes the state and tells every observer.
    void setLocked(bool locked);
    // nullopt: queries get no answer (as when no service runs).
    void setQueryAnswer(std::optional<bool> answer) { m_answer = answer; }
    void setHoldsQueries(bool holds) { m_holdsQueries = holds; }
    // Answers the held queries with `answer`.
    void answerHeldQueries(std::optional<bool> answer);
    [[nodiscard]] std::size_t observerCount() const { return m_observers.count(); }
    [[nodiscard]] int queryCount() const { return m_queryCount; }

private:
    ScreenLockObservers m_observers;
    std::optional<bool> m_answer = false;
    bool m_holdsQueries = false;
    int m_queryCount = 0;
    std::vector<std::function<void(std::optional<bool>)>> m_held;
};

// The desktop's screen lock: the screen saver service on the session bus (GetActive and its
// ActiveChanged signal, org.freedesktop.ScreenSaver), else logind's LockedHint of the user's
// session on the system bus. While the screen saver service answers, logind is not consulted.
class DesktopScreenLockSource final : public QObject, public ScreenLockSource {
    Q_OBJECT

public:
    DesktopScreenLockSource(QDBusConnection sessionBus, QDBusConnection systemBus,
                            QObject* parent = nullptr);
    ~DesktopScreenLockSource() override;

    void queryLocked(std::function<void(std::optional<bool>)> completion) override;
    [[nodiscard]] std::unique_ptr<ScreenLockObservation>
    observe(std::function<void(bool locked)> onChange) override;

private slots:
    void onActiveChanged(bool active);
    void onSessionPropertiesChanged(const QDBusMessage& message);

private:
    void queryLogind(std::function<void(std::optional<bool>)> completion);
    void withSessionPath(std::function<void(std::optional<QString>)> continuation);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    QDBusServiceWatcher* m_screenSaverWatcher;
    bool m_screenSaverAnswers = false;
    std::optional<QString> m_sessionPath; // logind's object for the user's session
    ScreenLockObservers m_observers;
};

} // namespace orvel

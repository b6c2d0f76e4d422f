#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace orvel {

// The desktop's do-not-disturb state, which stands for Focus here. Reading it never waits: the
// desktop implementation keeps the last state the desktop announced.
class FocusStatusCenter {
public:
    virtual ~FocusStatusCenter() = default;
    // True or false as the desktop says; nullopt when nothing answers.
    [[nodiscard]] virtual std::optional<bool> isFocused() const = 0;

    // The session's do-not-disturb state, created on first use on the interface thread.
    static FocusStatusCenter& system();
};

// A Focus state set by the test.
class InProcessFocusStatusCenter final : public FocusStatusCenter {
public:
    [[nodiscard]] std::optional<bool> isFocused() const override { return m_focused; }
    void setFocused(std::optional<bool> focused) { m_focused = focused; }

private:
    std::optional<bool> m_focused;
};

// Do-not-disturb from the notification service's Inhibited property (services that have one:
// it is true while notifications are held back). Follows the property's change signal and the
// service coming and going; a service without the property gives no answer.
class DesktopFocusStatusCenter final : public QObject, public FocusStatusCenter {
    Q_OBJECT

public:
    explicit DesktopFocusStatusCenter(QDBusConnection bus, QObject* parent = nullptr);
    ~DesktopFocusStatusCenter() override;

    [[nodiscard]] std::optional<bool> isFocused() const override { return m_focused; }

signals:
    void focusChanged();

private slots:
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void refresh();
    void update(std::optional<bool> focused);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_serviceWatcher;
    std::optional<bool> m_focused;
    int m_refreshGeneration = 0; // an answer to an older refresh is out of date
};

} // namespace orvel

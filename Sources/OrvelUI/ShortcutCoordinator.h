#pragma once

#include "SubsystemSeams/ShortcutSeam.h"

#include <QObject>

#include <memory>

namespace orvel {

class HotKeyCenter;
class ShortcutRegistry;

// Turns the stored shortcut bindings into registered global hot keys, keeps for the settings
// window why a binding was refused, and hands every press, as its action, to the handler it was
// started with. Interface thread only.
class ShortcutCoordinator final : public QObject, public ShortcutSeam {
    Q_OBJECT

public:
    explicit ShortcutCoordinator(std::unique_ptr<HotKeyCenter> center, QObject* parent = nullptr);
    ~ShortcutCoordinator() override;

    void start(std::function<void(ShortcutAction)> handler) override;
    // Unregisters every hot key, then registers the binding of each action in action order;
    // a refused binding leaves its reason in failures() and the others go on.
    void apply(const QMap<QString, ShortcutBinding>& bindings) override;
    [[nodiscard]] QHash<ShortcutAction, QString> failures() const override { return m_failures; }
    void followFailures(QObject* context, std::function<void()> onChange) override;
    void setSuspended(bool suspended) override;
    [[nodiscard]] bool isSuspended() const { return m_suspended; }
    void stop() override;

    [[nodiscard]] ShortcutRegistry& registry() const { return *m_registry; }

signals:
    // After every change of failures(), and at every reset by apply() or stop().
    void failuresChanged();

private:
    void resetFailures();

    std::unique_ptr<HotKeyCenter> m_center;
    std::unique_ptr<ShortcutRegistry> m_registry;
    std::function<void(ShortcutAction)> m_handler;
    QHash<ShortcutAction, QString> m_failures;
    // The bindings last applied, registered again when a suspension ends.
    QMap<QString, ShortcutBinding> m_bindings;
    bool m_suspended = false;
};

} // namespace orvel

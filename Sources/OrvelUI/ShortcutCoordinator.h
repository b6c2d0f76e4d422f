#pragma once

#include "Platform/HotKeys/HotKeyRoute.h"
#include "SubsystemSeams/ShortcutSeam.h"

#include <QObject>

#include <memory>

namespace orvel {

class GnomeCustomShortcuts;
class HotKeyCenter;
class ShortcutRegistry;

// Turns the stored shortcut bindings into registered global hot keys, keeps for the settings
// window why a binding was refused, and hands every press, as its action, to the handler it was
// started with. Interface thread only.
class ShortcutCoordinator final : public QObject, public ShortcutSeam {
    Q_OBJECT

public:
    // `route` is how `center` reaches the keyboard in this session, which the shortcuts tab says.
    explicit ShortcutCoordinator(std::unique_ptr<HotKeyCenter> center,
                                 HotKeyRoute route = HotKeyRoute::x11Grabs,
                                 QObject* parent = nullptr);
    ~ShortcutCoordinator() override;

    // Goes on with `center`, reaching the keyboard by `route` (the desktop turned out to offer a
    // better way than the one started with): the hot keys are given back to the old centre and
    // the bindings registered with the new one.
    void useCenter(std::unique_ptr<HotKeyCenter> center, HotKeyRoute route);
    // Tries `candidate`, which reaches the keyboard by `route`, beside the centre in use: it holds
    // the same bindings, but its refusals are not shown and the route stays, until it says it
    // bound any (HotKeyCenter::setBindingHandler). Then it takes over as useCenter does; when it
    // bound none, it goes and nothing changes. `decided` hears which, once. A desktop may offer a
    // way that cannot work (a portal backend of another desktop): the route is what works.
    void tryCenter(std::unique_ptr<HotKeyCenter> candidate, HotKeyRoute route,
                   std::function<void(bool taken)> decided = {});
    [[nodiscard]] bool isTrying() const { return m_candidate != nullptr; }
    // Offers, in the shortcuts tab, to add a binding to GNOME's custom shortcuts through
    // `writer`, with `command` the command line that runs an action.
    void offerGnomeShortcuts(std::unique_ptr<GnomeCustomShortcuts> writer,
                             std::function<QString(ShortcutAction)> command);

    void start(std::function<void(ShortcutAction)> handler) override;
    // Unregisters every hot key, then registers the binding of each action in action order;
    // a refused binding leaves its reason in failures() and the others go on.
    void apply(const QMap<QString, ShortcutBinding>& bindings) override;
    [[nodiscard]] QHash<ShortcutAction, QString> failures() const override { return m_failures; }
    void followFailures(QObject* context, std::function<void()> onChange) override;
    void setSuspended(bool suspended) override;
    [[nodiscard]] bool isSuspended() const { return m_suspended; }
    void stop() override;
    [[nodiscard]] QString reachNote() const override;
    [[nodiscard]] bool offersDesktopShortcuts() const override {
        return m_gnome != nullptr && m_route == HotKeyRoute::x11WindowsInFront;
    }
    void addDesktopShortcut(ShortcutAction action, const ShortcutBinding& binding,
                            std::function<void(bool added, const QString& message)> done) override;

    [[nodiscard]] ShortcutRegistry& registry() const { return *m_registry; }
    [[nodiscard]] HotKeyRoute route() const { return m_route; }

signals:
    // After every change of failures(), and at every reset by apply() or stop().
    void failuresChanged();

private:
    void resetFailures();
    void makeRegistry();
    void applyToCandidate();
    void decideCandidate(bool bound);
    // Registers again the bindings that were refused, after the keyboard's keys changed: a key
    // of another layout can be typed now.
    void retryRefused();

    std::unique_ptr<HotKeyCenter> m_center;
    std::unique_ptr<ShortcutRegistry> m_registry;
    HotKeyRoute m_route;
    // The centre on trial, with its own registry and the refusals it would show.
    std::unique_ptr<HotKeyCenter> m_candidate;
    std::unique_ptr<ShortcutRegistry> m_candidateRegistry;
    HotKeyRoute m_candidateRoute = HotKeyRoute::none;
    QHash<ShortcutAction, QString> m_candidateFailures;
    std::function<void(bool)> m_decided;
    std::unique_ptr<GnomeCustomShortcuts> m_gnome;
    std::function<QString(ShortcutAction)> m_command;
    std::function<void(ShortcutAction)> m_handler;
    QHash<ShortcutAction, QString> m_failures;
    // The bindings last applied, registered again when a suspension ends.
    QMap<QString, ShortcutBinding> m_bindings;
    bool m_suspended = false;
};

} // namespace orvel

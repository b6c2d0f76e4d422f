#pragma once

#include "OrvelCore/AutomationDefinitions.h"
#include "SubsystemSeams/ShortcutVocabulary.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <functional>

class QObject;

namespace orvel {

// The global shortcuts.
class ShortcutSeam {
public:
    virtual ~ShortcutSeam() = default;
    // Stores the handler and installs the hot-key handler; presses call it from then on.
    virtual void start(std::function<void(ShortcutAction)> handler) = 0;
    // Registers the bindings (keyed by action raw value) and records why any was refused.
    virtual void apply(const QMap<QString, ShortcutBinding>& bindings) = 0;
    [[nodiscard]] virtual QHash<ShortcutAction, QString> failures() const = 0;
    // Calls `onChange` after every change of failures(), for as long as `context` lives. Does
    // nothing where the failures never change.
    virtual void followFailures(QObject* context, std::function<void()> onChange) {
        (void)context;
        (void)onChange;
    }
    // While suspended no hot key is held, so that a shortcut recorder sees every combination
    // (also those in use here); bindings applied meanwhile are registered on resuming.
    virtual void setSuspended(bool suspended) { (void)suspended; }
    // Unregisters every hot key and clears the failures.
    virtual void stop() = 0;

    // Where the hot keys work in this session, for the shortcuts tab; empty where they work
    // whatever window is in front.
    [[nodiscard]] virtual QString reachNote() const { return {}; }
    // Whether the tab offers to add a binding to the desktop's own shortcuts (GNOME's custom
    // shortcuts), which fire whatever window is in front.
    [[nodiscard]] virtual bool offersDesktopShortcuts() const { return false; }
    // Adds `binding` of `action` to the desktop's own shortcuts, running the action; `done`
    // receives whether it was added and the text that says what was done or why not.
    virtual void addDesktopShortcut(ShortcutAction action, const ShortcutBinding& binding,
                                    std::function<void(bool added, const QString& message)> done) {
        (void)action;
        (void)binding;
        if (done) {
            done(false, QString());
        }
    }
};

// No global shortcuts: bindings are logged, not registered, and none is refused.
class NoShortcuts final : public ShortcutSeam {
public:
    void start(std::function<void(ShortcutAction)>) override {}
    void apply(const QMap<QString, ShortcutBinding>& bindings) override;
    [[nodiscard]] QHash<ShortcutAction, QString> failures() const override { return {}; }
    void stop() override {}
};

} // namespace orvel

/*
 * Registers the user's shortcuts as global hot keys and keeps a readable reason for each one that
 * was refused. Keys go through a registry, which holds them at a centre it refers to, so wherever
 * a centre is replaced its registry has to be destroyed first. The last bindings and the handler
 * are remembered, which lets resuming, a new centre or a keyboard change register again without
 * the caller. A candidate centre can be tried beside the current one and takes over once it
 * reports that it is bound. On request, a shortcut can instead be written to GNOME's own settings.
 */
#include "OrvelUI/ShortcutCoordinator.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Usage.h"
#include "Platform/HotKeys/GnomeCustomShortcuts.h"
#include "Platform/HotKeys/HotKeyCenter.h"
#include "Platform/HotKeys/KeyCodes.h"
#include "Shortcuts/ShortcutRegistry.h"

#include <QPointer>

namespace orvel {

namespace {

QString reasonText(const ShortcutRegistry::RegistrationError& error) {
    using Kind = ShortcutRegistry::RegistrationError::Kind;
    switch (error.kind) {
    case Kind::missingModifier:
        return localized(
            "OrvelUI",
            QStringLiteral("En az bir değiştirici tuş (Ctrl, Alt, Shift, Super) gerekiyor."));
    case Kind::alreadyTaken:
        return localized("OrvelUI",
                         QStringLiteral("Bu kısayol başka bir uygulama tarafından kullanılıyor."));
    // Says too little by itself, so the status code picks the text below.
    case Kind::systemError:
        break;
    }
    if (error.status == hotkeystatus::serviceUnavailable) {
        return localized("OrvelUI", QStringLiteral("Masaüstünün kısayol servisi yanıt vermedi; "
                                                   "bu kısayol çalışmıyor."));
    }
    if (error.status == hotkeystatus::noDisplay) {
        return localized("OrvelUI",
                         QStringLiteral("Bu oturumda kısayol kaydedilemiyor: X11 ekranı yok ve "
                                        "masaüstü bir kısayol servisi sunmuyor."));
    }
    if (error.status == hotkeystatus::keyNotOnKeyboard) {
        return localized("OrvelUI", QStringLiteral("Bu tuş şu anki klavye düzeninde yok."));
    }
    // Any other status is the X server's error for the grab.
    return localizedFormat("OrvelUI",
                           QStringLiteral("X sunucusu bu tuş birleşimini kabul etmedi (X "
                                          "hatası %d)."),
                           {std::int64_t(error.status)});
}

} // namespace

// `center` must not be null: the registry is built on it at once. No key is registered until
// `apply`.
ShortcutCoordinator::ShortcutCoordinator(std::unique_ptr<HotKeyCenter> center, HotKeyRoute route,
                                         QObject* parent)
    : QObject(parent)
    , m_center(std::move(center))
    , m_route(route) {
    assertInterfaceThread();
    makeRegistry();
}

void ShortcutCoordinator::makeRegistry() {
    m_registry = std::make_unique<ShortcutRegistry>(*m_center);
    // A refusal the desktop's service sends after the binding was taken shows as any other.
    m_registry->setOnLateFailure(
        [this](ShortcutAction action, const ShortcutRegistry::RegistrationError& error) {
            Usage::send(UsageEvent::shortcutRegistrationFailed);
            m_failures.insert(action, reasonText(error));
            emit failuresChanged();
        });
    // A key that was refused for the old keyboard layout may exist on the new one, so the refused
    // shortcuts are tried again.
    m_registry->setOnKeyboardChange([this] { retryRefused(); });
}

void ShortcutCoordinator::retryRefused() {
    // While suspended the keys must stay released, so nothing is retried; resuming registers
    // everything anyway.
    if (m_suspended || m_failures.isEmpty()) {
        return;
    }
    bool changed = false;
    // Walks the actions and not `m_failures`, because the body removes entries from that map.
    for (const ShortcutAction action : allCases<ShortcutAction>()) {
        const auto binding = m_bindings.constFind(rawText(action));
        // Shortcuts that already work are left registered; only refused ones that still have a
        // binding are tried.
        if (!m_failures.contains(action) || binding == m_bindings.constEnd()) {
            continue;
        }
        const auto registered = m_registry->registerShortcut(GlobalShortcut(*binding), action);
        // An empty reason stands for success. Being refused again for the same reason gives an
        // equal text, so listeners are not woken for nothing.
        const QString reason = registered ? QString() : reasonText(registered.error());
        if (reason != m_failures.value(action)) {
            changed = true;
            if (registered) {
                m_failures.remove(action);
            } else {
                m_failures.insert(action, reason);
            }
        }
    }
    if (changed) {
        emit failuresChanged();
    }
}

void ShortcutCoordinator::useCenter(std::unique_ptr<HotKeyCenter> center, HotKeyRoute route) {
    assertInterfaceThread();
    // The registry gives its keys back to the centre it was made with, before that one goes.
    m_registry.reset();
    m_center = std::move(center);
    m_route = route;
    makeRegistry();
    // Without a handler `start` has not been called yet, or `stop` has; a later `start` then
    // reaches this registry.
    if (m_handler) {
        m_registry->start(m_handler);
    }
    // While suspended the bindings wait in `m_bindings`, and resuming registers them with the new
    // centre.
    if (!m_suspended) {
        apply(m_bindings);
    }
}

void ShortcutCoordinator::tryCenter(std::unique_ptr<HotKeyCenter> candidate, HotKeyRoute route,
                                    std::function<void(bool taken)> decided) {
    assertInterfaceThread();
    // An earlier candidate still undecided is dropped, its registry before its centre, and its
    // `decided` is replaced without being called.
    m_candidateRegistry.reset();
    m_candidate = std::move(candidate);
    m_candidateRoute = route;
    m_decided = std::move(decided);
    m_candidateRegistry = std::make_unique<ShortcutRegistry>(*m_candidate);
    // Refusals of the candidate are collected apart, without signal or usage event: until the
    // decision, the shown failures belong to the current centre.
    m_candidateRegistry->setOnLateFailure(
        [this](ShortcutAction action, const ShortcutRegistry::RegistrationError& error) {
            m_candidateFailures.insert(action, reasonText(error));
        });
    QPointer<ShortcutCoordinator> self(this);
    // Used only to compare addresses, never dereferenced, so it may outlive the candidate.
    HotKeyCenter* tried = m_candidate.get();
    // Set before the shortcuts are registered, so an answer that comes during registration already
    // finds it.
    m_candidate->setBindingHandler([self, tried](bool bound) {
        // Decided after the answer's turn: the candidate may be the caller.
        QMetaObject::invokeMethod(
            self.data(),
            [self, tried, bound] {
                // By the time the queued call runs, the candidate may have been decided or
                // replaced; its answer is then ignored.
                if (self && self->m_candidate.get() == tried) {
                    self->decideCandidate(bound);
                }
            },
            Qt::QueuedConnection);
    });
    if (m_handler) {
        m_candidateRegistry->start(m_handler);
    }
    applyToCandidate();
}

void ShortcutCoordinator::applyToCandidate() {
    if (!m_candidateRegistry) {
        return;
    }
    // Starts from nothing each time, so this can run again whenever the bindings change during the
    // trial.
    m_candidateRegistry->unregisterAll();
    m_candidateFailures.clear();
    // The candidate holds no keys while suspended; `apply` comes back here on resuming.
    if (m_suspended) {
        return;
    }
    for (const ShortcutAction action : allCases<ShortcutAction>()) {
        const auto binding = m_bindings.constFind(rawText(action));
        if (binding == m_bindings.constEnd()) {
            continue;
        }
        const auto registered =
            m_candidateRegistry->registerShortcut(GlobalShortcut(*binding), action);
        if (!registered) {
            m_candidateFailures.insert(action, reasonText(registered.error()));
        }
    }
}

void ShortcutCoordinator::decideCandidate(bool bound) {
    // The members are emptied before anything else, so `decided` may start another trial, and a
    // second queued answer from this candidate no longer matches `m_candidate`.
    std::unique_ptr<HotKeyCenter> candidate = std::move(m_candidate);
    std::unique_ptr<ShortcutRegistry> registry = std::move(m_candidateRegistry);
    // An exchange, because a moved-from std::function is not guaranteed to be empty.
    const std::function<void(bool)> decided = std::exchange(m_decided, {});
    candidate->setBindingHandler({});
    // On a refusal the current centre, its keys and its failures stay untouched; only the trial is
    // cleaned up.
    if (!bound) {
        // The registry gives its keys back to its centre before that one goes.
        registry.reset();
        candidate.reset();
        m_candidateFailures.clear();
        if (decided) {
            decided(false);
        }
        return;
    }
    // The keys the old centre holds go back to it before it goes.
    m_registry.reset();
    // Destroys the old centre. Moving the pointer leaves the candidate object where it is, so the
    // reference its registry holds stays valid.
    m_center = std::move(candidate);
    m_registry = std::move(registry);
    m_route = m_candidateRoute;
    // Replaces the trial's callback: from now on late refusals count as real failures and are
    // shown.
    m_registry->setOnLateFailure(
        [this](ShortcutAction action, const ShortcutRegistry::RegistrationError& error) {
            Usage::send(UsageEvent::shortcutRegistrationFailed);
            m_failures.insert(action, reasonText(error));
            emit failuresChanged();
        });
    // The refusals gathered during the trial take the place of the old centre's, which no longer
    // apply.
    m_failures = std::exchange(m_candidateFailures, {});
    emit failuresChanged();
    // Called last, when centre, route and failures already agree, so the callback can read
    // `reachNote` or the failures.
    if (decided) {
        decided(true);
    }
}

// Both parts are needed before `addDesktopShortcut` can work. A writer that is present also
// changes the note for X11 windows in front, which then offers GNOME's shortcuts.
void ShortcutCoordinator::offerGnomeShortcuts(std::unique_ptr<GnomeCustomShortcuts> writer,
                                              std::function<QString(ShortcutAction)> command) {
    m_gnome = std::move(writer);
    m_command = std::move(command);
}

QString ShortcutCoordinator::reachNote() const {
    switch (m_route) {
    case HotKeyRoute::x11Grabs:
        // Empty means there is no limitation to explain.
        return {};
    case HotKeyRoute::kdeShortcutService:
        return localized("OrvelUI",
                         QStringLiteral("Wayland oturumunda kısayollar KDE Plasma'nın kısayol "
                                        "servisine kaydedilir ve hangi pencere öndeyse çalışır."));
    case HotKeyRoute::portalShortcuts:
        return localized("OrvelUI",
                         QStringLiteral("Wayland oturumunda kısayollar masaüstü portalına "
                                        "kaydedilir ve hangi pencere öndeyse çalışır."));
    case HotKeyRoute::x11WindowsInFront:
        if (m_gnome) {
            return localized(
                "OrvelUI",
                QStringLiteral("Bu Wayland oturumunda kısayollar yalnızca bir X11 penceresi "
                               "öndeyken çalışır. Her pencerede çalışması için bir kısayolu "
                               "GNOME'un kendi kısayolu olarak ekleyebilirsin; Orvel GNOME "
                               "ayarlarına yalnızca sen istediğinde yazar."));
        }
        return localized("OrvelUI",
                         QStringLiteral("Bu Wayland oturumunda kısayollar yalnızca bir X11 "
                                        "penceresi öndeyken çalışır."));
    case HotKeyRoute::none:
        break;
    }
    return localized("OrvelUI", QStringLiteral("Bu oturumda kısayollar çalışmaz: X11 ekranı yok ve "
                                               "masaüstü bir kısayol servisi sunmuyor."));
}

void ShortcutCoordinator::addDesktopShortcut(
    ShortcutAction action, const ShortcutBinding& binding,
    std::function<void(bool added, const QString& message)> done) {
    // Empty when the key and modifiers cannot be written as a GNOME accelerator; that ends in the
    // same refusal as a missing writer or command.
    const std::optional<QString> accelerator =
        keycodes::gnomeAccelerator(binding.keyCode, binding.modifiers);
    if (!m_gnome || !m_command || !accelerator) {
        if (done) {
            done(false, localized("OrvelUI", QStringLiteral("GNOME kısayolu eklenemedi.")));
        }
        return;
    }
    GnomeCustomShortcut shortcut;
    // Built from the action alone, so the same action gives the same id whatever its key
    // combination is.
    shortcut.id = QStringLiteral("orvel-") + rawText(action);
    shortcut.name = QStringLiteral("Orvel: ") + displayName(action);
    shortcut.command = m_command(action);
    shortcut.accelerator = *accelerator;
    // Worked out now, since `binding` is a reference that may be gone when the answer arrives.
    const QString combination = GlobalShortcut(binding).displayString();
    QPointer<ShortcutCoordinator> self(this);
    m_gnome->add(shortcut, [self, combination,
                            done = std::move(done)](std::optional<QString> error) {
        // If this object has been destroyed before the answer, `done` is not called.
        if (!self || !done) {
            return;
        }
        if (error) {
            qCWarning(lcShortcuts).noquote()
                << QStringLiteral("GNOME kısayolu eklenemedi: %1").arg(*error);
            done(false, localizedFormat("OrvelUI", QStringLiteral("GNOME kısayolu eklenemedi: %@"),
                                        {*error}));
            return;
        }
        qCInfo(lcShortcuts).noquote()
            << QStringLiteral("GNOME kısayolu eklendi: %1").arg(combination);
        done(true, localizedFormat("OrvelUI",
                                   QStringLiteral("GNOME kısayollarına eklendi: %@ her pencerede "
                                                  "çalışır (GNOME Ayarları › Klavye)."),
                                   {combination}));
    });
}

// The registry goes first: it gives its hot keys back to the centre.
ShortcutCoordinator::~ShortcutCoordinator() {
    assertInterfaceThread();
    // The candidate's registry needs the same order. Doing it by hand keeps this independent of
    // how the members are declared.
    m_candidateRegistry.reset();
    m_registry.reset();
}

void ShortcutCoordinator::start(std::function<void(ShortcutAction)> handler) {
    assertInterfaceThread();
    // Kept for registries made later by `useCenter` or `tryCenter`. This registers no keys;
    // `apply` does that.
    m_handler = handler;
    if (m_candidateRegistry) {
        m_candidateRegistry->start(handler);
    }
    m_registry->start(std::move(handler));
}

// Replaces the whole set: keys not in `bindings` are released, and an action without an entry
// stays unregistered.
void ShortcutCoordinator::apply(const QMap<QString, ShortcutBinding>& bindings) {
    assertInterfaceThread();
    // Stored even while suspended, so resuming uses the latest set. Callers may pass `m_bindings`
    // itself; assigning it to itself changes nothing.
    m_bindings = bindings;
    if (m_suspended) {
        return;
    }
    m_registry->unregisterAll();
    // Signals once for the cleared list, and each refusal below signals again: two refused
    // shortcuts make three signals.
    resetFailures();
    for (const ShortcutAction action : allCases<ShortcutAction>()) {
        const auto binding = bindings.constFind(rawText(action));
        if (binding == bindings.constEnd()) {
            continue;
        }
        const auto registered = m_registry->registerShortcut(GlobalShortcut(*binding), action);
        if (!registered) {
            Usage::send(UsageEvent::shortcutRegistrationFailed);
            m_failures.insert(action, reasonText(registered.error()));
            emit failuresChanged();
        }
    }
    if (!m_failures.isEmpty()) {
        qCCritical(lcShortcuts).noquote()
            << QStringLiteral("%1 kısayol kaydedilemedi").arg(m_failures.size());
    }
    // Keeps a candidate on trial at the same bindings, so it is up to date if it takes over.
    applyToCandidate();
}

// Reports changes from now on, without a first call for failures that already exist. The
// connection ends when `context` or this object is destroyed.
void ShortcutCoordinator::followFailures(QObject* context, std::function<void()> onChange) {
    assertInterfaceThread();
    if (context != nullptr && onChange) {
        connect(this, &ShortcutCoordinator::failuresChanged, context, std::move(onChange));
    }
}

void ShortcutCoordinator::setSuspended(bool suspended) {
    assertInterfaceThread();
    // Suspension is a switch and not a count: after two calls with true, one with false resumes.
    if (suspended == m_suspended) {
        return;
    }
    // Must be set before `apply`, which returns early while the flag is true.
    m_suspended = suspended;
    if (suspended) {
        // The failures stay as they are: they still say what will happen on resuming.
        m_registry->unregisterAll();
        if (m_candidateRegistry) {
            m_candidateRegistry->unregisterAll();
        }
    } else {
        apply(m_bindings);
    }
}

// Forgets handler, bindings and suspension, so a centre put in place afterwards stays idle. Using
// shortcuts again takes both `start` and `apply`.
void ShortcutCoordinator::stop() {
    assertInterfaceThread();
    m_handler = nullptr;
    m_suspended = false;
    m_bindings.clear();
    m_registry->stop();
    if (m_candidateRegistry) {
        m_candidateRegistry->stop();
    }
    resetFailures();
}

void ShortcutCoordinator::resetFailures() {
    m_failures.clear();
    // Sent even if the list was already empty, so listeners must accept a signal without a
    // difference.
    emit failuresChanged();
}

} // namespace orvel

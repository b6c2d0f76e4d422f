/*
 * Completes the dictation services with the desktop's own where the caller left gaps, and builds
 * the module over them. The clipboard travels twice, as a plain pointer within the services and as
 * the shared pointer that owns it. On each settings pass the module gives its engine the chosen
 * language or the interface's.
 */
#include "OrvelUI/Notch/DictationModules.h"

#include "AwakeKit/SystemTriggerProbe.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/Settings.h"
#include "Platform/Accessibility/X11Windows.h"
#include "Platform/Pasteboard/QtPasteboard.h"

#include <QCoreApplication>

namespace orvel {

AppDictationModule::AppDictationModule(DictationEngine::Services services,
                                       std::shared_ptr<Pasteboard> pasteboard, Scheduler& scheduler)
    : DictationModule(std::move(services), scheduler)
    , m_pasteboard(std::move(pasteboard)) {}

void AppDictationModule::applySettings(const Settings& effective) {
    // No chosen language is the interface's, also after a chosen one is taken back.
    engine().setLocale(effective.dictationLocaleIdentifier &&
                               !effective.dictationLocaleIdentifier->isEmpty()
                           ? *effective.dictationLocaleIdentifier
                           : Locale::orvelInterfaceLocalization());
}

NotchModuleFactory dictationModuleFactory(DictationEngine::Services services,
                                          std::shared_ptr<Pasteboard> pasteboard) {
    return [services, pasteboard](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        // Each call fills the gaps in its own copy, so the captured services stay as they were
        // given for the next module.
        DictationEngine::Services wired = services;
        std::shared_ptr<Pasteboard> clipboard =
            pasteboard ? pasteboard : std::make_shared<QtPasteboard>();
        // The services hold only a plain pointer, so the owning pointer must go to the module too;
        // a clipboard made here would otherwise be destroyed on return. Moving the shared pointer
        // later leaves this address valid.
        wired.pasteboard = clipboard.get();
        if (!wired.frontmostBundleIdentifier) {
            // The application of the active window, by its desktop entry.
            wired.frontmostBundleIdentifier = TriggerProbeReaders::system().frontmostApp;
        }
        if (!wired.frontmostWindow) {
            wired.frontmostWindow = []() -> std::optional<quint64> {
                // The window the user is typing in; not the notch, when it has the keyboard.
                const x11windows::DisplayConnection display({});
                // Without a usable display there is no window to ask for, and the connection's
                // fields must not be used.
                if (!display.isUsable()) {
                    return std::nullopt;
                }
                const auto active =
                    x11windows::activeWindow(display.connection, display.root, *display.atoms);
                // Comparing process ids, not window ids, covers any window of this application.
                // The test for an active window comes first because the second test dereferences
                // it.
                if (!active || x11windows::processID(display.connection, *active, *display.atoms) ==
                                   QCoreApplication::applicationPid()) {
                    return std::nullopt;
                }
                return quint64(*active);
            };
        }
        return std::make_unique<AppDictationModule>(std::move(wired), std::move(clipboard),
                                                    context.scheduler);
    };
}

} // namespace orvel

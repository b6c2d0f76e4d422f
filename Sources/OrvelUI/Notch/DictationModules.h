#pragma once

// The dictation notch module as the application wires it: the desktop's recogniser, microphone,
// clipboard, synthetic keys and front application, and the dictation language from the
// settings.

#include "NotchModules/DictationModule.h"
#include "OrvelUI/Notch/NotchCoordinator.h"

#include <memory>

namespace orvel {

class Pasteboard;

// The module with the faces the notch coordinator looks for: each settings pass sets the
// recognition language when the settings name one (the interface language otherwise).
class AppDictationModule final : public DictationModule, public NotchModuleHooks {
public:
    // `pasteboard` is the one in `services`, kept alive as long as the module.
    AppDictationModule(DictationEngine::Services services, std::shared_ptr<Pasteboard> pasteboard,
                       Scheduler& scheduler);

    void connect(const NotchHost::Callbacks&) override {}
    void applySettings(const Settings& effective) override;

private:
    std::shared_ptr<Pasteboard> m_pasteboard;
};

// The dictation module over the desktop's services; `services` replaces any of them (a null or
// empty field keeps the desktop's), `pasteboard` the desktop's clipboard.
[[nodiscard]] NotchModuleFactory
dictationModuleFactory(DictationEngine::Services services = {},
                       std::shared_ptr<Pasteboard> pasteboard = {});

} // namespace orvel

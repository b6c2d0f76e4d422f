#include "OrvelUI/Notch/ClipboardModules.h"

#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardUI/ClipboardModule.h"
#include "ClipboardUI/X11ClipboardDesktop.h"
#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/QtPasteboard.h"

namespace orvel {

namespace {

// The module with what it shares with the application kept alive as long as it lives.
class AppClipboardModule final : public ClipboardModule, public NotchModuleHooks {
public:
    AppClipboardModule(std::shared_ptr<ClipboardStore> store,
                       std::shared_ptr<Pasteboard> pasteboard, NotchModuleContext& context)
        : ClipboardModule(*store, *pasteboard, context.scheduler, context.now,
                          std::make_shared<X11ClipboardDesktop>())
        , m_store(std::move(store))
        , m_pasteboard(std::move(pasteboard)) {
        setOnClose([&controller = context.controller] { controller.close(); });
    }

    void connect(const NotchHost::Callbacks&) override {}
    void applySettings(const Settings& effective) override {
        ClipboardModule::applySettings(effective);
        // The history's size limit belongs to the store; a smaller one prunes at the next copy.
        m_store->applySettings(effective);
    }

private:
    std::shared_ptr<ClipboardStore> m_store;
    std::shared_ptr<Pasteboard> m_pasteboard;
};

} // namespace

NotchModuleFactory clipboardModuleFactory(std::shared_ptr<ClipboardStore> store,
                                          std::shared_ptr<Pasteboard> pasteboard) {
    return [store, pasteboard](NotchModuleContext& context) -> std::unique_ptr<NotchModule> {
        if (!store) {
            return nullptr;
        }
        std::shared_ptr<Pasteboard> board =
            pasteboard ? pasteboard : std::make_shared<QtPasteboard>();
        return std::make_unique<AppClipboardModule>(store, std::move(board), context);
    };
}

} // namespace orvel

#include "ClipboardUI/ClipboardModuleRegistration.h"

#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardUI/ClipboardModule.h"
#include "ClipboardUI/X11ClipboardDesktop.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/QtPasteboard.h"

namespace orvel {

NotchModuleFactory clipboardModuleFactory(std::shared_ptr<ClipboardStore> store,
                                          std::shared_ptr<Pasteboard> pasteboard) {
    return
        [store, pasteboard](NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
            if (!store) {
                return std::nullopt;
            }
            std::shared_ptr<Pasteboard> board =
                pasteboard ? pasteboard : std::make_shared<QtPasteboard>();
            auto* clipboard = new ClipboardModule(*store, *board, context.scheduler, context.now,
                                                  std::make_shared<X11ClipboardDesktop>());
            clipboard->setOnClose([&controller = context.controller] { controller.close(); });
            NotchModuleRegistration made =
                registration(std::unique_ptr<NotchModule>(clipboard),
                             localized("ClipboardUI", QStringLiteral("Panonu okur")));
            made.hooks.applySettings = [clipboard, store](const Settings& effective) {
                clipboard->applySettings(effective);
                // The history's size limit belongs to the store; a smaller one prunes at the next
                // copy.
                store->applySettings(effective);
            };
            // The module reads and writes both by reference.
            made.keptAlive.push_back(store);
            made.keptAlive.push_back(std::move(board));
            return made;
        };
}

} // namespace orvel

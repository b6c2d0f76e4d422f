#include "ClipboardUI/ClipboardModuleRegistration.h"

#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardUI/ClipboardModule.h"
#include "ClipboardUI/X11ClipboardDesktop.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/PasteboardReader.h"

namespace orvel {

NotchModuleFactory clipboardModuleFactory(std::shared_ptr<ClipboardStore> store,
                                          std::shared_ptr<Pasteboard> pasteboard,
                                          std::shared_ptr<PasteboardReader> reader,
                                          BackgroundExecutor readLane) {
    return [store, board = std::move(pasteboard), reader = std::move(reader),
            readLane = std::move(readLane)](
               NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        if (!store || !board || !reader) {
            return std::nullopt;
        }
        auto* clipboard =
            new ClipboardModule(*store, *board, reader, context.scheduler, context.now,
                                std::make_shared<X11ClipboardDesktop>(), readLane);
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
        made.keptAlive.push_back(board);
        return made;
    };
}

} // namespace orvel

/*
 * Builds the factory that creates the clipboard module and joins it to its host. The returned
 * function holds the store opening, the shared handles and the executors, and combines them with
 * the scheduler and clock of the context it is called with. The module it makes is handed over
 * together with its settings hook and the pasteboard it depends on.
 */
#include "ClipboardUI/ClipboardModuleRegistration.h"

#include "ClipboardUI/ClipboardModule.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Settings.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/PasteboardReader.h"

namespace orvel {

NotchModuleFactory clipboardModuleFactory(ClipboardStoreOpening openStore,
                                          std::shared_ptr<Pasteboard> pasteboard,
                                          std::shared_ptr<PasteboardReader> reader,
                                          std::shared_ptr<ClipboardDesktop> desktop,
                                          BackgroundExecutor readLane,
                                          BackgroundExecutor storeLane) {
    return [openStore = std::move(openStore), board = std::move(pasteboard),
            reader = std::move(reader), desktop = std::move(desktop),
            readLane = std::move(readLane), storeLane = std::move(storeLane)](
               NotchModuleContext& context) -> std::optional<NotchModuleRegistration> {
        // Checked at each call, before anything is allocated. The two executors are not checked,
        // since an empty one is a valid choice.
        if (!openStore || !board || !reader || !desktop) {
            return std::nullopt;
        }
        // The raw pointer is kept for the settings hook below; ownership passes to the
        // registration, so the hook must not run once the module is gone.
        auto* clipboard = new ClipboardModule(openStore, *board, reader, context.scheduler,
                                              context.now, desktop, readLane, storeLane);
        // Captures the controller itself by reference, not the context, so the controller has to
        // live as long as this callback can be called.
        clipboard->setOnClose([&controller = context.controller] { controller.close(); });
        NotchModuleRegistration made =
            registration(std::unique_ptr<NotchModule>(clipboard),
                         localized("ClipboardUI", QStringLiteral("Panonu okur")));
        // With the excluded applications, the history's size limit (a smaller one prunes at the
        // next copy).
        made.hooks.applySettings = [clipboard](const Settings& effective) {
            clipboard->applySettings(effective);
        };
        // The module takes the pasteboard by reference.
        made.keptAlive.push_back(board);
        return made;
    };
}

} // namespace orvel

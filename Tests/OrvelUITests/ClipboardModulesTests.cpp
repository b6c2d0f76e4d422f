/*
 * Starts the application with a notch whose one module is the clipboard's, then writes settings
 * and copies texts. A copy enters at the in-process pasteboard, reaches the module through the
 * reader built on it and ends in a store that the test shares and counts.
 */
#include "AppHarness.h"
#include "NotchCoordinatorEnvironment.h"
#include "UITestSupport.h"

#include "ClipboardKit/ClipboardStore.h"
#include "ClipboardUI/ClipboardModule.h"
#include "ClipboardUI/ClipboardModuleRegistration.h"
#include "ClipboardUI/InProcessClipboardDesktop.h"
#include "OrvelUI/Notch/NotchCoordinator.h"
#include "OrvelUI/Notch/NotchFaces.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/Pasteboard/InProcessPasteboardReader.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Offers a single type, encoded as UTF-8, so that texts such as "üç" keep their letters.
PasteboardContents textCopy(const QString& text) {
    PasteboardContents contents;
    contents.set(QStringLiteral("text/plain"), text.toUtf8());
    return contents;
}

} // namespace

// The history's size limit chosen in the settings reaches the store through the application's
// settings pass, and the history is kept to it from the next copy on.
TEST(AppClipboardModule, TheHistoryLimitFromTheSettingsPrunesTheStore) {
    testsupport::AppHarness h;
    QTemporaryDir folder;
    auto opened = ClipboardStore::open(folder.path(), true);
    ASSERT_TRUE(opened.has_value());
    std::shared_ptr<ClipboardStore> store = std::move(*opened);
    auto pasteboard = std::make_shared<InProcessPasteboard>();
    InProcessScreenList screens(
        {InProcessScreenList::plainScreen(QStringLiteral("eDP-1"), QRect(0, 0, 1440, 900), 0)}, 0);
    ClipboardModule* module = nullptr;
    // Has to be set before start(), which builds the notch through it. If the builder did not run,
    // module would still be null and the test would stop at the assertion.
    h.customize = [&](AppCoordinator::Environment& environment) {
        environment.subsystems.notch = [&](SubsystemContext& context) {
            // Both job runners call the job directly, so work the module hands to them is done
            // when the call returns and no thread has to be waited for.
            auto coordinator = std::make_shared<NotchCoordinator>(
                testsupport::notchEnvironment(context.scheduler, context.now, screens),
                std::vector<NotchModuleFactory>{clipboardModuleFactory(
                    openedClipboardStore(store), pasteboard,
                    std::make_shared<InProcessPasteboardReader>(*pasteboard),
                    std::make_shared<InProcessClipboardDesktop>(),
                    [](std::function<void()> job) { job(); },
                    [](std::function<void()> job) { job(); })});
            module = qobject_cast<ClipboardModule*>(
                coordinator->registry().module(QStringLiteral("clipboard")));
            return std::make_unique<NotchModules>(notchModules(std::move(coordinator)));
        };
    };
    h.start();
    ASSERT_NE(module, nullptr);
    // The limit before the test writes one; the 3 below can therefore only come from the settings.
    EXPECT_EQ(store->budget().maximumItems, 1000);

    h.write(&Settings::moduleOverrides, QMap<QString, bool>{{QStringLiteral("clipboard"), true}});
    h.write(&Settings::clipboardMaximumItems, std::int64_t(3));
    EXPECT_EQ(store->budget().maximumItems, 3);
    // Five different texts against a limit of 3, so two must go. Settling after each copy lets it
    // be taken in before the next one replaces it on the pasteboard.
    for (const char* text : {"bir", "iki", "üç", "dört", "beş"}) {
        pasteboard->copy(textCopy(QString::fromUtf8(text)));
        h.settle();
    }
    EXPECT_EQ(store->allItems().size(), 3);

    // A larger limit keeps more from then on.
    h.write(&Settings::clipboardMaximumItems, std::int64_t(4));
    // A raised limit brings nothing back: the 3 items kept plus this copy make 4, although six
    // texts were copied in all.
    pasteboard->copy(textCopy(QStringLiteral("altı")));
    h.settle();
    EXPECT_EQ(store->allItems().size(), 4);
}

/*
 * Builds the shelf through its module factory and follows one file from the addFiles hook to the
 * force-delete callback. Unlike a harness with an inline lane, the answer here may take time, so
 * the test polls while running the scheduler. The callbacks are connected after the drop and
 * before the selection is sent.
 */
#include "NotchModules/Shelf/LocalShelfDesktop.h"
#include "NotchModules/Shelf/ShelfFocusedView.h"
#include "NotchModules/Shelf/ShelfModule.h"
#include "NotchModules/Shelf/ShelfRegistration.h"
#include "Platform/Workspace/InProcessFileRevealer.h"
#include "Platform/Workspace/InProcessWorkspace.h"
#include "TestSupport/NotchFactoryHost.h"
#include "TestSupport/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using testsupport::NotchFactoryHost;

TEST(ShelfRegistration, DroppedFilesArriveAndTheSelectionGoesToTheApplicationsForceDelete) {
    NotchFactoryHost stage;
    std::optional<NotchModuleRegistration> made =
        stage.build(shelfModuleFactory({.workspace = std::make_shared<InProcessWorkspace>(),
                                        .revealer = std::make_shared<InProcessFileRevealer>(),
                                        .desktop = std::make_shared<LocalShelfDesktop>()}));
    ASSERT_TRUE(made);
    auto& shelf = static_cast<ShelfModule&>(*made->module);
    ASSERT_TRUE(made->hooks.addFiles && made->hooks.connect);
    EXPECT_TRUE(made->descriptor.isEnabledByDefault);

    QTemporaryDir folder;
    const QUrl file = QUrl::fromLocalFile(folder.filePath(u"rapor.pdf"_s));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(file.toLocalFile()).open(QIODevice::WriteOnly);
    // The same URL is dropped twice in one go and must become a single item.
    made->hooks.addFiles({file, file});
    // Resolved on the shelf's lane; the answer comes back through the notch's scheduler.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The posted answer runs only when asked to, so each poll does this before looking at the
        // items.
        stage.scheduler.runPosted();
        return !shelf.items().isEmpty();
    }));
    ASSERT_EQ(shelf.items().size(), 1);

    QList<QList<QUrl>> sent;
    NotchHostCallbacks callbacks;
    callbacks.onSendToForceDelete = [&](const QList<QUrl>& urls) { sent.append(urls); };
    made->hooks.connect(callbacks);
    std::unique_ptr<QWidget> pane(shelf.focusedView(nullptr));
    auto* panel = qobject_cast<ShelfFocusedView*>(pane.get());
    ASSERT_NE(panel, nullptr);
    // Selects through the method, so no double-click interval has to pass.
    panel->toggle(shelf.items()[0]);
    panel->sendSelectedToForceDelete();
    EXPECT_EQ(sent, QList<QList<QUrl>>{{file}});
}

/*
 * Follows a file through the shelf module: it is dropped on the shelf, selected in the focused
 * pane and sent on to the application's force-delete callback. The module comes from its factory
 * through a coordinator, and the callbacks reach it through the hooks interface, which has to be
 * connected before the pane sends anything.
 */
#include "OrvelUI/Notch/ShelfModules.h"

#include "NotchModules/ShelfFocusedView.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

TEST(AppShelfModule, DroppedFilesArriveAndTheSelectionGoesToTheApplicationsForceDelete) {
    ManualScheduler scheduler;
    InProcessScreenList screens(
        {InProcessScreenList::plainScreen(u"eDP-1"_s, QRect(0, 0, 1440, 900), 0)}, 0);
    NotchCoordinator::Environment environment;
    environment.scheduler = &scheduler;
    environment.now = [&] { return Date(800000000) + scheduler.monotonicNow(); };
    environment.screens = &screens;
    environment.sessionEvents = std::make_shared<InProcessSessionEventCenter>();
    environment.runsClock = false;
    NotchCoordinator coordinator(std::move(environment), {shelfModuleFactory()});

    auto* shelf = coordinator.moduleWith<AppShelfModule>();
    ASSERT_NE(shelf, nullptr);
    // The casts convert to the interface's own address, so the comparison shows that each lookup
    // found this same shelf.
    EXPECT_EQ(coordinator.moduleWith<NotchFileShelf>(), static_cast<NotchFileShelf*>(shelf));
    auto* hooks = coordinator.moduleWith<NotchModuleHooks>();
    ASSERT_EQ(hooks, static_cast<NotchModuleHooks*>(shelf));
    EXPECT_TRUE(shelf->isEnabled());
    EXPECT_TRUE(NotchCoordinator::defaultEnabled().contains(u"shelf"_s));

    QTemporaryDir folder;
    const QUrl file = QUrl::fromLocalFile(folder.filePath(u"rapor.pdf"_s));
    QFile(file.toLocalFile()).open(QIODevice::WriteOnly);
    // The same file twice in one drop gives a single item, which is why one is expected below.
    shelf->addFiles({file, file});
    ASSERT_EQ(shelf->items().size(), 1);

    QList<QList<QUrl>> sent;
    NotchHost::Callbacks callbacks;
    callbacks.onSendToForceDelete = [&](const QList<QUrl>& urls) { sent.append(urls); };
    hooks->connect(callbacks);
    // Created without a parent, so the pointer owns the pane; declared after the coordinator, it
    // is destroyed before the shelf it shows.
    std::unique_ptr<QWidget> pane(shelf->focusedView(nullptr));
    auto* panel = qobject_cast<ShelfFocusedView*>(pane.get());
    ASSERT_NE(panel, nullptr);
    panel->toggle(shelf->items()[0]);
    panel->sendSelectedToForceDelete();
    // One call carrying one file: the outer list counts the calls, the inner one holds the files
    // of that call.
    EXPECT_EQ(sent, QList<QList<QUrl>>{{file}});
}

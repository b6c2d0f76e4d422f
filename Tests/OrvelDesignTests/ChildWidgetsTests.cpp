#include "OrvelDesign/ChildWidgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvel;

// A view on screen that rebuilt its content: what the rebuild added appears at once, at any
// depth, while what was hidden on purpose and child windows stay as they were.
TEST(ShowNewChildren, ShowsWhatARebuildAddedAndLeavesTheRestAlone) {
    QWidget view;
    auto* layout = new QVBoxLayout(&view);
    auto* row = new QWidget(&view);
    layout->addWidget(row);
    view.show();
    row->show(); // a row the view once showed itself, as after hiding it for a while
    ASSERT_TRUE(row->isVisible());

    auto* added = new QLabel(QStringLiteral("yeni"), &view);
    layout->addWidget(added);
    auto* nested = new QLabel(QStringLiteral("iç"), row); // under a child already on screen
    auto* hidden = new QLabel(QStringLiteral("gizli"), &view);
    hidden->hide();
    auto* menu = new QMenu(&view);
    auto* unplaced = new QLabel(QStringLiteral("serbest"), &view); // in no layout

    showNewChildren(&view);
    EXPECT_TRUE(added->isVisible());
    EXPECT_TRUE(nested->isVisible());
    EXPECT_TRUE(unplaced->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(menu->isVisible());

    QCoreApplication::processEvents();
    EXPECT_FALSE(hidden->isVisible()) << "the layout's own pass keeps it hidden";
}

TEST(ShowNewChildren, UnderAParentNotYetShownTheChildrenAppearWithIt) {
    QWidget view;
    auto* child = new QLabel(QStringLiteral("yeni"), &view);
    auto* hidden = new QLabel(QStringLiteral("gizli"), &view);
    hidden->hide();
    showNewChildren(&view);
    EXPECT_FALSE(child->isVisible());
    view.show();
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    showNewChildren(nullptr);
}

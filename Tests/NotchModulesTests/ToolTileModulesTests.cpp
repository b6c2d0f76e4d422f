/*
 * Checks two notch modules that appear as tool tiles, one that opens a force-delete window and one
 * that puts a separator into the menu bar. Both act through activateTool, which gets the notch
 * controller and may collapse the notch. The first does nothing until a callback is set; the
 * second does nothing until its separator is installed. The menu bar tests share one status area,
 * whose count of additions shows each installation and whose frames decide the tile's text.
 */
#include "NotchModules/ForceDelete/ForceDeleteModule.h"
#include "NotchModules/MenuBar/MenuBarModule.h"

#include "NotchKit/NotchModuleRegistry.h"
#include "Platform/StandIns/MenuBarStatusArea.h"
#include "TestSupport/NotchTestHost.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

class ToolTileTest : public ::testing::Test, protected testsupport::NotchTestHost {
protected:
    // A failed ASSERT leaves only this helper, so the calling test would carry on.
    void expand() {
        controller.setState(NotchState::expanded);
        ASSERT_EQ(controller.state(), NotchState::expanded);
    }
};

class MenuBarModuleTest : public ToolTileTest {
protected:
    const QRectF mainScreen{0, 0, 1512, 982};
    // Declared before the module, whose controller is built on it and must be gone before it.
    InProcessMenuBarStatusArea area;
    MenuBarModule module{std::make_unique<MenuBarController>(
        area, [this] { return std::optional<QRectF>(mainScreen); })};
};

} // namespace

// MARK: force delete

TEST_F(ToolTileTest, ForceDeleteOpensItsWindowOnlyOnceTheApplicationSaysHow) {
    ForceDeleteModule module;
    EXPECT_EQ(module.id(), u"forcedelete"_s);
    EXPECT_EQ(module.displayName(), u"Zorla Sil"_s);
    EXPECT_TRUE(module.isEnabled());
    EXPECT_EQ(*module.toolDescriptor(),
              (NotchToolDescriptor{u"Zorla Sil"_s, u"trash.slash"_s, NotchToolTint::accent, 120}));
    EXPECT_EQ(module.toolMeta(), u"Silinmeyen dosyaları siler"_s);

    // Without the callback the tile is inert and leaves the notch alone.
    EXPECT_FALSE(module.opensOwnWindow());
    expand();
    module.activateTool(controller);
    EXPECT_EQ(controller.state(), NotchState::expanded);

    int opened = 0;
    // Starts as expanded, so reading calm afterwards proves that the callback ran and found the
    // notch already collapsed.
    NotchState stateWhenOpened = NotchState::expanded;
    module.setOnOpen([&] {
        ++opened;
        stateWhenOpened = controller.state();
    });
    EXPECT_TRUE(module.opensOwnWindow());
    module.activateTool(controller);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(stateWhenOpened, NotchState::calm) << "the notch collapses before the window opens";
    // The notch is calm by now, and the tile still opens its window.
    module.activateTool(controller);
    EXPECT_EQ(opened, 2);

    // The switch changes nothing else.
    module.setEnabled(false);
    module.deactivate();
    module.setEnabled(true);
    module.activate();
    EXPECT_TRUE(module.opensOwnWindow());
    // An empty function counts as no callback, so the tile becomes inert again.
    module.setOnOpen({});
    EXPECT_FALSE(module.opensOwnWindow());
}

// MARK: menu bar

TEST_F(MenuBarModuleTest, IdentityAndTile) {
    EXPECT_EQ(module.id(), u"menubar"_s);
    EXPECT_EQ(module.displayName(), u"Tepsi ayırıcısı"_s);
    EXPECT_FALSE(module.isEnabled());
    EXPECT_TRUE(module.opensOwnWindow());
    EXPECT_EQ(*module.toolDescriptor(),
              (NotchToolDescriptor{u"Tepsi ayırıcısı"_s, u"menubar.rectangle"_s,
                                   NotchToolTint::neutral, 90}));
}

TEST_F(MenuBarModuleTest, TheSwitchInstallsAndRemovesTheSeparator) {
    NotchModuleRegistry registry;
    registry.registerModule(module);
    EXPECT_EQ(area.added(), 0) << "registered while off";

    module.setSwitch(true);
    // Switching on twice must not add a second separator.
    module.setSwitch(true);
    EXPECT_EQ(area.added(), 1);
    EXPECT_TRUE(module.controller().isInstalled());

    // The registry's switch comes to the same.
    registry.setEnabled(false, u"menubar"_s);
    EXPECT_FALSE(module.controller().isInstalled());
    registry.setEnabled(true, u"menubar"_s);
    EXPECT_TRUE(module.controller().isInstalled());

    // Deactivating removes it though the switch stays on; activating installs it again.
    module.deactivate();
    EXPECT_TRUE(module.isEnabled());
    EXPECT_FALSE(module.controller().isInstalled());
    module.activate();
    EXPECT_TRUE(module.controller().isInstalled());
    // Three installations: the switch, the registry's switch and the last activate. The repeated
    // setSwitch added none.
    EXPECT_EQ(area.added(), 3);
}

TEST_F(MenuBarModuleTest, TheMetaFollowsTheSeparator) {
    EXPECT_EQ(module.toolMeta(), u"Açmak için ayarlardan etkinleştir"_s);
    module.setSwitch(true);
    EXPECT_EQ(module.toolMeta(), u"Tepside yer yok"_s) << "no window, as on Linux";

    module.setSwitch(false);
    // The geometry is set while the separator is off, so the next installation finds it.
    area.setButtonWindow(QRectF(900, 0, 12, 24), mainScreen);
    // Three frames lie left of the screen's edge at 0 and one, at 40, is on it. That gives the 3
    // hidden items below.
    area.setItemFrames(
        QList<QRectF>{{-300, 0, 30, 24}, {-260, 0, 30, 24}, {-220, 0, 30, 24}, {40, 0, 30, 24}});
    module.setSwitch(true);
    EXPECT_EQ(module.toolMeta(), u"Ayırıcıyla gizle · göster"_s);
    module.controller().toggle();
    EXPECT_EQ(module.toolMeta(), u"3 öğe gizli"_s);
}

TEST_F(MenuBarModuleTest, TheTileTogglesOnlyAnInstalledSeparator) {
    expand();
    module.activateTool(controller);
    EXPECT_EQ(controller.state(), NotchState::expanded) << "nothing installed: nothing happens";
    EXPECT_EQ(module.controller().visibility(), MenuBarVisibility::expanded);

    module.setSwitch(true);
    // A separator starts out expanded, so the first activation collapses it, and the notch with
    // it.
    module.activateTool(controller);
    EXPECT_EQ(controller.state(), NotchState::calm);
    EXPECT_EQ(module.controller().visibility(), MenuBarVisibility::collapsed);
}

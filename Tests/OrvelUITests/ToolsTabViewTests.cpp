/*
 * Checks the tab that shows one tile per tool module: which tiles appear and in what order, how
 * they follow later changes, and what clicks and hovering do. A test first registers fake modules
 * in the fixture's registry, then builds the view inside a backdrop of fixed size, and from then
 * on changes the modules or the registry and reads the tiles back. After such a change it lets
 * pending events run before it looks. Clicks are judged by their effect on the fake module or on
 * the notch controller.
 */
#include "OrvelUI/Notch/ToolsTabView.h"

#include "NotchKit/NotchModuleRegistry.h"
#include "NotchKitTests/FakeNotchModule.h"
#include "NotchViewHarness.h"
#include "OrvelDesign/Surface.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace orvel;
using namespace orvel::notchviewtest;
using orvel::notchtest::FakeNotchModule;

namespace {

const QSize tabSize(1000, 300);

// Plain data for one fake tool. The strings stay as UTF-8 literals until add() turns them into
// QStrings, so the table below needs no Qt objects at start-up.
struct ToolSpec {
    const char* id;
    const char* title;
    const char* symbol;
    NotchToolTint tint;
    int order;
    const char* meta;
};

// The tests pick entries by index, so a row's position matters as much as its contents. The order
// values rise with the index, which lets a test register the rows backwards and still know the
// expected sequence. Entry 4 has an empty meta and entry 5 one too long for two lines; the test of
// the meta lines depends on both.
const ToolSpec sevenTools[] = {
    {"awake", "Uyanık", "cup.and.saucer.fill", NotchToolTint::accent, 10, "Açık · 1 sa 20 dk"},
    {"timer", "Zamanlayıcı", "timer", NotchToolTint::amber, 20, "25:00"},
    {"shelf", "Raf", "tray.full.fill", NotchToolTint::cobalt, 30, "3 dosya"},
    {"systemmonitor", "Sistem", "cpu", NotchToolTint::moss, 40, "İşlemci %12 · Bellek %61"},
    {"clipboard", "Pano", "doc.on.clipboard", NotchToolTint::neutral, 50, ""},
    {"weather", "Hava", "sun.max.fill", NotchToolTint::cobalt, 60,
     "İstanbul için hava durumu bilgisi alınamadı; konum izni verildiğinde yeniden denenecek"},
    {"forcedelete", "Zorla Sil", "trash.slash", NotchToolTint::accent, 70, "Pencere açar"},
};

// Members are destroyed in reverse order of declaration: the backdrop goes first, then the
// modules, the registry and the controller. Keep that order, since the view was handed the
// controller and the registry and must not outlive them.
class ToolsTabViewTest : public ::testing::Test {
protected:
    ToolsTabViewTest()
        : measured(true) {}

    // Registers a fake tool and returns it for later changes. The vector holds unique_ptrs, so
    // when it grows only the pointers move and references returned earlier stay valid.
    FakeNotchModule& add(const ToolSpec& spec) {
        auto module = std::make_unique<FakeNotchModule>(QString::fromLatin1(spec.id));
        module->tool = NotchToolDescriptor{QString::fromUtf8(spec.title),
                                           QString::fromLatin1(spec.symbol), spec.tint, spec.order};
        module->meta = QString::fromUtf8(spec.meta);
        // Every fake starts with a pane, which is enough to make its tile actionable. Tests that
        // need a tool without a pane reset this afterwards.
        module->paneSize = QSizeF(420, 200);
        // Taken before the move, because the local pointer is null once the vector owns the
        // module.
        FakeNotchModule& added = *module;
        modules.push_back(std::move(module));
        registry.registerModule(added);
        return added;
    }

    // Builds the view from what the registry holds at this moment. Modules added later reach it
    // only through the registry, so such tests call settle() before they look.
    void show() {
        view = new ToolsTabView(measured.controller, registry);
        backdrop = std::make_unique<Backdrop>(view, tabSize);
    }

    void settle() {
        // Outside a running event loop processEvents() does not carry out deleteLater(), so the
        // deferred deletions are sent by hand. Without this a removed tile would still exist and a
        // QPointer to it would not turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Finds a tile by its object name, "tool." followed by the module's id, for example
    // "tool.timer". The result is null when the module has no tile, so check it wherever that can
    // happen.
    NotchToolTile* tile(const char* id) const {
        return view->findChild<NotchToolTile*>(QStringLiteral("tool.") + QString::fromLatin1(id));
    }

    QStringList tileTitles() const {
        QStringList titles;
        for (const NotchToolTile* tile : view->tiles()) {
            titles.append(tile->descriptor().title);
        }
        return titles;
    }

    // Sends the enter or leave event straight to the tile, so the real position of the pointer
    // plays no part.
    static void hover(NotchToolTile& tile, bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&tile, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&tile, &leave);
        }
        // Jumps the hover animation to its end. The colours can then be compared with their final
        // values at once, without waiting for real time to pass.
        OvAnimatedValue& look = tile.hoverAnimation();
        look.setCurrentTime(look.duration());
    }

    MeasuredController measured;
    NotchModuleRegistry registry;
    std::vector<std::unique_ptr<FakeNotchModule>> modules;
    ToolsTabView* view = nullptr;
    std::unique_ptr<Backdrop> backdrop;
};

TEST_F(ToolsTabViewTest, SevenToolsFillARowOfSixAndStartASecond) {
    // Registered out of order: the tiles follow the descriptors' order.
    for (int index = 6; index >= 0; --index) {
        add(sevenTools[index]);
    }
    show();
    ASSERT_EQ(view->tiles().size(), 7);
    EXPECT_EQ(tileTitles().first(), QStringLiteral("Uyanık"));
    EXPECT_EQ(tileTitles().last(), QStringLiteral("Zorla Sil"));
    const QList<NotchToolTile*> tiles = view->tiles();
    for (int index = 1; index < 6; ++index) {
        EXPECT_EQ(tiles.at(index)->y(), tiles.first()->y());
        // The left edge minus the previous tile's left edge and width leaves the gap between the
        // two, which must be exactly 9 pixels.
        EXPECT_EQ(tiles.at(index)->x() - tiles.at(index - 1)->x() - tiles.at(index - 1)->width(),
                  9);
        // Widget sizes are whole pixels, so a row that does not divide evenly by six leaves
        // columns that differ by one.
        EXPECT_NEAR(tiles.at(index)->width(), tiles.first()->width(), 1) << "equal columns";
    }
    // Index 6 is the seventh tile. It starts the second row under the first column, one tile
    // height and a gap of 9 further down.
    EXPECT_EQ(tiles.at(6)->x(), tiles.first()->x());
    EXPECT_EQ(tiles.at(6)->y(), tiles.first()->y() + tiles.first()->height() + 9);
    EXPECT_EQ(tiles.first()->y(), ToolsTabView::topPadding);
    savePicture(*backdrop, QStringLiteral("ToolsTabView-SevenTools.png"));
}

TEST_F(ToolsTabViewTest, ShowsExactlyTheRegistrysToolModules) {
    add(sevenTools[0]);
    FakeNotchModule& timer = add(sevenTools[1]);
    // This module gets a pane but no tool descriptor, and the expected titles leave it out: a pane
    // alone does not earn a tile.
    FakeNotchModule plain(QStringLiteral("plain"));
    plain.paneSize = QSizeF(300, 100);
    registry.registerModule(plain);
    show();
    EXPECT_EQ(tileTitles(), (QStringList{"Uyanık", "Zamanlayıcı"}));
    registry.setEnabled(false, timer.id());
    settle();
    EXPECT_EQ(tileTitles(), QStringList{"Uyanık"});
    add(sevenTools[2]);
    settle();
    EXPECT_EQ(tileTitles(), (QStringList{"Uyanık", "Raf"}));
    // The status line changes while the module is disabled and has no tile. When it is enabled
    // again its tile must show 05:00, not the 25:00 it was registered with.
    timer.setMeta(QStringLiteral("05:00"));
    registry.setEnabled(true, timer.id());
    settle();
    ASSERT_NE(tile("timer"), nullptr);
    EXPECT_EQ(tile("timer")->meta(), QStringLiteral("05:00"));
}

TEST_F(ToolsTabViewTest, AChangeTheTilesDoNotShowKeepsThem) {
    FakeNotchModule& timer = add(sevenTools[1]);
    show();
    // Kept to compare addresses: an equal pointer afterwards means the tile was not rebuilt.
    NotchToolTile* before = tile("timer");
    timer.setWantsAttention(true);
    timer.setGlyph(
        NotchGlyph{QStringLiteral("timer"), NotchPriority::system, NotchGlyph::Side::trailing});
    settle();
    EXPECT_EQ(view->tiles(), QList<NotchToolTile*>{before});
    // The counterpart: a new meta does show on the tile, so it has to arrive there.
    timer.setMeta(QStringLiteral("24:59"));
    settle();
    ASSERT_EQ(view->tiles().size(), 1);
    EXPECT_EQ(view->tiles().first()->meta(), QStringLiteral("24:59"));
}

// The system monitor changes its line every few seconds: the tiles change in place, keep their
// hover, and a click that lands after the change still reaches the module. Only a change of the
// set of tiles lays the grid out again, and the tiles of the modules that stay are kept.
TEST_F(ToolsTabViewTest, TilesFollowTheirModulesInPlaceAndOnlyTheSetLaysTheGridOut) {
    FakeNotchModule& monitor = add(sevenTools[3]);
    FakeNotchModule& timer = add(sevenTools[1]);
    show();
    // The baseline for the rest of the test. The changes in place must leave the count here, and
    // each change of the set must raise it by exactly one.
    const int layouts = view->layoutCount();
    // A QPointer turns null when its tile is deleted, so a tile that was replaced is noticed
    // instead of being read after its deletion.
    const QPointer<NotchToolTile> tile = this->tile("systemmonitor");
    ASSERT_NE(tile, nullptr);
    hover(*tile, true);
    ASSERT_EQ(tile->fillColor(), OvRole::fillQuiet(OvSurfaceKind::dark));

    // One change and the check that belongs to it. The loop below adds the checks common to all
    // changes: same tile, still hovered, no new layout.
    struct Change {
        const char* name;
        std::function<void()> make;
        std::function<void(const NotchToolTile&)> check;
    };
    const Change changes[] = {
        {"a new status line", [&] { monitor.setMeta(QStringLiteral("İşlemci %47 · Bellek %63")); },
         [](const NotchToolTile& shown) {
             EXPECT_EQ(shown.meta(), QStringLiteral("İşlemci %47 · Bellek %63"));
         }},
        {"a new symbol and title",
         [&] {
             // Writing to the descriptor's fields announces nothing by itself. The setMeta() call
             // after it is what makes the view read the module again.
             monitor.tool->systemImage = QStringLiteral("gauge");
             monitor.tool->title = QStringLiteral("Sistem izleme");
             monitor.setMeta(QStringLiteral("İşlemci %48"));
         },
         [](const NotchToolTile& shown) {
             EXPECT_EQ(shown.descriptor().systemImage, QStringLiteral("gauge"));
             EXPECT_EQ(shown.descriptor().title, QStringLiteral("Sistem izleme"));
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        settle();
        ASSERT_FALSE(tile.isNull()) << "the same tile";
        EXPECT_EQ(this->tile("systemmonitor"), tile.data());
        change.check(*tile);
        EXPECT_EQ(tile->fillColor(), OvRole::fillQuiet(OvSurfaceKind::dark)) << "still hovered";
        EXPECT_EQ(view->layoutCount(), layouts);
    }
    // A press before the change and the release after it: the click lands.
    const QPointF centre = QRectF(tile->rect()).center();
    // Press and release are sent separately here, so that the change of the status line falls
    // between them.
    QMouseEvent press(QEvent::MouseButtonPress, centre, tile->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile.data(), &press);
    monitor.setMeta(QStringLiteral("İşlemci %50"));
    settle();
    // The buttons argument is empty because Qt reports the state after the event, when the left
    // button is no longer down.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, tile->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile.data(), &release);
    EXPECT_EQ(monitor.toolActivations, 1);

    // A module that can no longer act keeps its tile, which stops taking clicks.
    monitor.paneSize.reset();
    monitor.setMeta(QStringLiteral("İşlemci %51"));
    settle();
    EXPECT_EQ(this->tile("systemmonitor"), tile.data());
    EXPECT_FALSE(tile->isActionable());
    EXPECT_EQ(view->layoutCount(), layouts);

    // The set changes: the grid is laid out again, the tiles that stay are kept, the one whose
    // module went is gone.
    const QPointer<NotchToolTile> timerTile = this->tile("timer");
    // The shelf has order 30, between the timer's 20 and the monitor's 40, so its tile has to land
    // in the middle and not at the end.
    add(sevenTools[2]);
    settle();
    EXPECT_EQ(view->layoutCount(), layouts + 1);
    EXPECT_EQ(tileTitles(), (QStringList{"Zamanlayıcı", "Raf", "Sistem izleme"}));
    EXPECT_EQ(this->tile("timer"), timerTile.data());
    EXPECT_EQ(this->tile("systemmonitor"), tile.data());
    registry.setEnabled(false, timer.id());
    settle();
    EXPECT_EQ(view->layoutCount(), layouts + 2);
    EXPECT_TRUE(timerTile.isNull());
    EXPECT_EQ(tileTitles(), (QStringList{"Raf", "Sistem izleme"}));
}

TEST_F(ToolsTabViewTest, WithoutToolsTheGridIsEmpty) {
    show();
    EXPECT_TRUE(view->tiles().isEmpty());
    // Looks at the layout itself as well, so an item left in the grid without being a tile would
    // fail here.
    EXPECT_EQ(view->grid()->count(), 0);
}

TEST_F(ToolsTabViewTest, AClickHandsControlToTheModule) {
    add(sevenTools[1]);
    FakeNotchModule& window = add(sevenTools[6]);
    // With the pane gone, only ownWindow makes this tool actionable.
    window.paneSize.reset();
    window.ownWindow = true;
    show();
    clickCentre(*tile("forcedelete"));
    EXPECT_EQ(window.toolActivations, 1) << "a tool with a window of its own is actionable";
    // The module opens its own window, so the notch must stay as it was. The timer, which has a
    // pane, instead expands the notch with the focus on itself.
    EXPECT_EQ(measured.controller.state(), NotchState::calm);
    clickCentre(*tile("timer"));
    EXPECT_EQ(measured.controller.state(), NotchState::expanded);
    EXPECT_EQ(measured.controller.focusedModuleID(), QStringLiteral("timer"));
}

TEST_F(ToolsTabViewTest, ATileThatIsNotActionableNeitherClicksNorLightsUp) {
    FakeNotchModule& inert = add(sevenTools[4]);
    // Without a pane, and with no window of its own set, nothing is left for a click to open.
    inert.paneSize.reset();
    add(sevenTools[1]);
    show();
    NotchToolTile& still = *tile("clipboard");
    NotchToolTile& live = *tile("timer");
    EXPECT_FALSE(still.isActionable());
    EXPECT_TRUE(live.isActionable());
    clickCentre(still);
    EXPECT_EQ(inert.toolActivations, 0);

    hover(still, true);
    hover(live, true);
    // The tile does notice the pointer; it just must not look clickable. Its fill stays fully
    // transparent and its border keeps the resting colour, while the live tile beside it takes
    // both hover colours.
    EXPECT_TRUE(still.isPointerOver());
    EXPECT_EQ(still.fillColor().alpha(), 0);
    EXPECT_EQ(still.borderColor(), OvRole::border(OvSurfaceKind::dark));
    EXPECT_EQ(live.fillColor(), OvRole::fillQuiet(OvSurfaceKind::dark));
    EXPECT_EQ(live.borderColor(), OvRole::borderHover(OvSurfaceKind::dark));
    savePicture(*backdrop, QStringLiteral("ToolsTabView-Hover.png"));
    hover(live, false);
    EXPECT_FALSE(live.isPointerOver());
    EXPECT_EQ(live.borderColor(), OvRole::border(OvSurfaceKind::dark));
}

TEST_F(ToolsTabViewTest, TileHeightAndMetaLines) {
    add(sevenTools[4]); // empty meta
    add(sevenTools[5]); // a meta too long for two lines
    show();
    NotchToolTile& empty = *tile("clipboard");
    NotchToolTile& wordy = *tile("weather");
    EXPECT_TRUE(empty.metaLines().isEmpty());
    // 128 is the least height: the tile with an empty meta has exactly that, and the one with two
    // lines may be taller but not lower.
    EXPECT_EQ(empty.height(), 128);
    const QStringList lines = wordy.metaLines();
    ASSERT_EQ(lines.size(), 2);
    // U+2026 is the ellipsis that marks the cut at the end of the second line.
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_GE(wordy.height(), 128);
    // The accessible name carries the whole meta, so a screen reader gets the text that the tile
    // cuts short.
    EXPECT_EQ(wordy.accessibleName(),
              QStringLiteral("Hava, ") + QString::fromUtf8(sevenTools[5].meta));
}

TEST_F(ToolsTabViewTest, TheIconTakesTheTintsColours) {
    add(sevenTools[3]); // moss
    show();
    NotchToolTile& stats = *tile("systemmonitor");
    // Grabs the tile alone, so the probe below counts from the tile's own corner and not from the
    // tab's.
    const QImage picture = stats.grab().toImage();
    // A corner of the icon square, outside the symbol: the tint's background over black.
    const QColor corner = picture.pixelColor(14, 14);
    EXPECT_GT(corner.green(), corner.red());
    EXPECT_GT(corner.green(), 0);
}

} // namespace

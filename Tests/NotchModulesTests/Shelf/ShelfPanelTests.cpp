/*
 * Drives the shelf's focused view through clicks on tiles and pills, and compares its summary,
 * offered pills and selection with what the module holds. A test shelves real files through the
 * harness, opens a panel over the same module, then acts on it while the manual scheduler supplies
 * the passing of time, because a tile's click counts only after the double-click interval. After a
 * change to the shelf, settle() runs the deletions left pending, so that later lookups see the
 * current widgets. Force-delete hand-offs collect in `sent`, while `usage` keeps events and the
 * handler's own mark in one sequence.
 */
#include "NotchModules/Shelf/ShelfFocusedView.h"
#include "NotchModules/Shelf/ShelfModule.h"

#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Motion.h"
#include "ShelfTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::shelftest;
using namespace Qt::StringLiterals;

namespace {

// The pane's content area: the shelf's 1060 × 300 less the notch host's margins.
const QSize paneSize(1020, 260);

// The harness is a base class, so it exists before the members and outlives them: make() can be
// called from the constructor, and the scheduler and clock that the module uses are still there
// when `shelf` is destroyed.
class ShelfPanelTest : public ::testing::Test, protected ShelfHarness {
protected:
    ShelfPanelTest() {
        shelf = make();
        shelf->setOnSendToForceDelete([this](const QList<QUrl>& urls) {
            // The mark goes into the same list as the usage events, which lets a test see whether
            // an event was reported before the handler ran.
            usage.mark(u"handler"_s);
            sent.append(urls);
        });
    }

    std::unique_ptr<ShelfFocusedView> panel() {
        // The view is made without a parent, so the unique_ptr is its only owner. Test locals are
        // destroyed before the fixture, so a panel goes before the module it shows.
        std::unique_ptr<ShelfFocusedView> view(
            static_cast<ShelfFocusedView*>(shelf->focusedView(nullptr)));
        view->resize(paneSize);
        view->show();
        return view;
    }

    // Adds files so that the shelf lists them in the order given.
    void shelve(const QStringList& names) {
        // The shelf lists the newest first, so the names are added backwards: for {a, b}, b is
        // added first and a second, which puts a at tiles()[0].
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            add(*shelf, {folder.file(*it)});
        }
    }

    // A single click, once the double-click interval has passed.
    void click(ShelfTile* tile) {
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        // Qt gives the interval in milliseconds and the scheduler counts seconds, so an interval
        // of 400 would advance 0.4.
        scheduler.advance(QApplication::doubleClickInterval() / 1000.0);
    }

    // Visibility is asked relative to the view, so pills it keeps but hides are left out. The
    // titles come in child order, and the tests compare that order too.
    static QStringList pills(const ShelfFocusedView& view) {
        QStringList titles;
        for (OvPill* pill : view.findChildren<OvPill*>()) {
            if (pill->isVisibleTo(&view)) {
                titles << pill->title();
            }
        }
        return titles;
    }

    // Answers null when no visible pill has the title. Tests that click the result at once rely on
    // the pill being offered at that moment.
    static OvPill* pill(const ShelfFocusedView& view, const QString& title) {
        for (OvPill* each : view.findChildren<OvPill*>()) {
            if (each->isVisibleTo(&view) && each->title() == title) {
                return each;
            }
        }
        return nullptr;
    }

    static QString summary(const ShelfFocusedView& view) {
        return view.findChild<OvMonoLabel*>(u"shelf.summary"_s)->text();
    }

    static QStringList tileNames(const ShelfFocusedView& view) {
        QStringList found;
        for (ShelfTile* tile : view.tiles()) {
            found << tile->item().name;
        }
        return found;
    }

    static bool showsEmptyState(const ShelfFocusedView& view) {
        return view.findChild<QWidget*>(u"shelf.empty"_s)->isVisibleTo(&view);
    }

    // Carries out pending deleteLater calls, which no running event loop does here. Until then,
    // discarded widgets would still turn up in findChildren.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared before the module, so recording starts before the shelf is made and ends after it
    // is destroyed.
    UsageEvents usage;
    std::unique_ptr<ShelfModule> shelf;
    QList<QList<QUrl>> sent;
};

} // namespace

TEST(ShelfPanelLayout, ColumnsOfAtLeast116PointsWith12Between) {
    const struct {
        double width;
        // n columns need 116n + 12(n − 1) points: two need 244 and four need 500, so 243 still
        // gives one and 499 gives three. At 1020, eight fit (1012) but nine (1140) do not. A width
        // of 0 still gives one column.
        int columns;
    } cases[] = {{1020, 8}, {0, 1}, {116, 1}, {243, 1}, {244, 2}, {499, 3}, {500, 4}};
    for (const auto& each : cases) {
        EXPECT_EQ(ShelfFocusedView::columnCount(each.width), each.columns) << each.width;
    }
}

TEST_F(ShelfPanelTest, AnEmptyShelfShowsTheEmptyStateAndNoPill) {
    auto view = panel();
    // The interface texts are Turkish: "dosya" is file and "seçili" is selected.
    EXPECT_EQ(summary(*view), u"0 dosya"_s);
    EXPECT_TRUE(pills(*view).isEmpty());
    EXPECT_TRUE(showsEmptyState(*view));
    EXPECT_EQ(view->findChild<QLabel*>(u"shelf.empty.note"_s)->text(),
              u"Raf boş — dosyaları notch'a sürükle"_s);
    render(*view, paneSize, u"panel-empty"_s);
}

TEST_F(ShelfPanelTest, FilesShowAsTilesInEightColumnsAndEmptyWithRafiBosalt) {
    // Twelve names fill one row of eight and start a second. The overlong one comes last, so it is
    // tiles[11].
    QStringList many;
    for (int index = 1; index <= 10; ++index) {
        many << u"dosya-%1.txt"_s.arg(index);
    }
    many << u"sunum.pdf"_s
         << u"Çok uzun bir dosya adı, iki satıra sığmayacak kadar uzun "
            u"olan bir belge adı.docx"_s;
    shelve(many);
    auto view = panel();
    EXPECT_EQ(summary(*view), u"12 dosya"_s);
    EXPECT_EQ(pills(*view), QStringList{u"Rafı boşalt"_s});
    EXPECT_FALSE(showsEmptyState(*view));
    EXPECT_EQ(tileNames(*view), many) << "newest first";
    EXPECT_EQ(view->columns(), 8);
    const QList<ShelfTile*> tiles = view->tiles();
    // Seven gaps of 12 leave 1020 − 84 = 936 points, and an eighth of that is 117.
    EXPECT_EQ(tiles[0]->width(), 117) << "1020 points shared by eight columns";
    EXPECT_EQ(tiles[0]->height(), 104);
    // Tile 8 starts the second row. QRect::bottom() is the last row of pixels inside the
    // rectangle, hence the extra 1 before the gap of 12.
    EXPECT_EQ(tiles[8]->geometry().top(), tiles[0]->geometry().bottom() + 1 + 12);
    // A name longer than two lines is cut at the end of the second.
    const QStringList lines = tiles[11]->shownNameLines();
    // Stops the test here on a wrong count, since the next line indexes the second line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // Only the drawn name is shortened; assistive technology still gets the whole one.
    EXPECT_EQ(tiles[11]->accessibleName(), many.last());
    render(*view, paneSize, u"panel-items"_s);

    pill(*view, u"Rafı boşalt"_s)->click();
    settle();
    EXPECT_TRUE(shelf->items().isEmpty()) << "at once, without confirmation";
    EXPECT_TRUE(showsEmptyState(*view));
    EXPECT_EQ(summary(*view), u"0 dosya"_s);
    EXPECT_TRUE(pills(*view).isEmpty());
    // On a list, startsWith compares the first element: the first event came from adding a file.
    // Emptying the shelf must not be reported as a force delete.
    EXPECT_TRUE(usage.names().startsWith(u"shelf_file_added"_s));
    EXPECT_FALSE(usage.names().contains(u"shelf_sent_to_force_delete"_s));
}

TEST_F(ShelfPanelTest, ASingleClickTogglesTheSelectionOnceNoSecondClickFollows) {
    shelve({u"a.txt"_s, u"b.txt"_s});
    auto view = panel();
    ShelfTile* tile = view->tiles()[0];
    // Sent directly instead of through click(), which would advance the clock and hide the state
    // between the click and the end of the interval.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_FALSE(tile->isSelected()) << "a second click may still follow";
    scheduler.advance(QApplication::doubleClickInterval() / 1000.0);
    EXPECT_TRUE(tile->isSelected());
    EXPECT_EQ(tile->markSymbol(), u"checkmark.circle.fill"_s);
    EXPECT_EQ(summary(*view), u"1 seçili"_s);
    EXPECT_EQ(pills(*view), (QStringList{u"Seçimi kaldır"_s, u"Zorla Sil'e gönder"_s}));
    EXPECT_EQ(pill(*view, u"Zorla Sil'e gönder"_s)->tone(), OvPill::Tone::danger);
    EXPECT_EQ(pill(*view, u"Seçimi kaldır"_s)->tone(), OvPill::Tone::neutral);

    // The selected tile is drawn with the accent's border and mark.
    setOvAccent(view.get(), OvAccent(OvRGB{0.1, 0.4, 0.9}));
    const QImage image = render(*view, paneSize, u"panel-selection"_s);
    // The middle of the top edge lies on the border and away from the corners.
    const QPoint border = tile->mapTo(view.get(), QPoint(tile->width() / 2, 0));
    // The image has two pixels per point, and pixelColor counts pixels, so the position is
    // doubled.
    const QColor edge = image.pixelColor(border * 2);
    // At full strength the accent has red near 25 and blue near 230. A margin of 60 leaves room
    // for blending with the fill while still ruling out a grey border.
    EXPECT_GT(edge.blue(), edge.red() + 60) << edge.name().toStdString();

    // The same tile pointer is used again, so the view has to keep its tiles when only the
    // selection changes.
    click(tile);
    EXPECT_FALSE(tile->isSelected());
    EXPECT_EQ(summary(*view), u"2 dosya"_s);
    EXPECT_EQ(pills(*view), QStringList{u"Rafı boşalt"_s});
}

TEST_F(ShelfPanelTest, ADoubleClickOpensTheFileAndLeavesTheSelection) {
    shelve({u"a.txt"_s, u"b.txt"_s});
    auto view = panel();
    ShelfTile* tile = view->tiles()[1];
    QTest::mouseDClick(tile, Qt::LeftButton, {}, tile->rect().center());
    // Five seconds is well past the double-click interval, so a toggle still waiting from the
    // first press of the pair would have happened by now.
    scheduler.advance(5);
    EXPECT_EQ(workspace->openedURLs(), QList<QUrl>{folder.url(u"b.txt"_s)});
    EXPECT_FALSE(tile->isSelected());
    EXPECT_TRUE(view->selection().isEmpty());
    // The next click is a click again.
    click(tile);
    EXPECT_TRUE(tile->isSelected());
}

TEST_F(ShelfPanelTest, HoveringRaisesTheFillAndShowsAnEmptyCircle) {
    shelve({u"a.txt"_s});
    auto view = panel();
    ShelfTile* tile = view->tiles()[0];
    EXPECT_DOUBLE_EQ(tile->fillOpacity(), 0.06);
    EXPECT_TRUE(tile->markSymbol().isEmpty());
    // The circle appears at once, while the fill opacity has to animate from 0.06 to 0.10.
    tile->setHovered(true);
    EXPECT_EQ(tile->markSymbol(), u"circle"_s);
    // The hover animates with the control curve; run it to its end.
    auto* hover = tile->findChild<OvAnimatedValue*>();
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->animation().duration, OvMotion::control().duration);
    // Jumps the animation to its last moment, so the final opacity can be checked without waiting
    // in real time.
    hover->setCurrentTime(hover->duration());
    EXPECT_NEAR(tile->fillOpacity(), 0.10, 1e-9);
    tile->setHovered(false);
    EXPECT_TRUE(tile->markSymbol().isEmpty());
}

TEST_F(ShelfPanelTest, SendingTheSelectionToForceDeleteKeepsTheFilesOnTheShelf) {
    shelve({u"c.txt"_s, u"b.txt"_s, u"a.txt"_s});
    auto view = panel();
    // Selects a.txt before c.txt, the reverse of their shelf order, so the list sent shows that
    // shelf order decides and not the order of the clicks.
    click(view->tiles()[2]);
    click(view->tiles()[0]);
    EXPECT_EQ(summary(*view), u"2 seçili"_s);
    pill(*view, u"Zorla Sil'e gönder"_s)->click();
    settle();
    EXPECT_EQ(sent, (QList<QList<QUrl>>{{folder.url(u"c.txt"_s), folder.url(u"a.txt"_s)}}))
        << "once, newest first";
    const QStringList events = usage.names();
    ASSERT_GE(events.size(), 2);
    // Only the last two entries matter, because shelving the three files reported events earlier.
    // The usage event has to come before the handler runs.
    EXPECT_EQ(events.mid(events.size() - 2),
              (QStringList{u"shelf_sent_to_force_delete"_s, u"handler"_s}));
    EXPECT_EQ(shelf->items().size(), 3);
    // Sending clears the selection but removes nothing, so the summary returns to the count of all
    // three files.
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(summary(*view), u"3 dosya"_s);
    for (ShelfTile* tile : view->tiles()) {
        EXPECT_FALSE(tile->isSelected());
    }
}

TEST_F(ShelfPanelTest, WithoutAHandlerOnlySecimiKaldirIsOffered) {
    // Replaces the fixture's handler with an empty one before the panel is made. With nowhere to
    // send files, the force-delete pill must not be offered.
    shelf->setOnSendToForceDelete({});
    shelve({u"a.txt"_s});
    auto view = panel();
    click(view->tiles()[0]);
    EXPECT_EQ(pills(*view), QStringList{u"Seçimi kaldır"_s});
}

TEST_F(ShelfPanelTest, SecimiKaldirTakesExactlyTheSelectedFilesOff) {
    shelve({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
    auto view = panel();
    // Picks a, c and d. Selecting does not reorder the tiles, so the indexes hold through the loop
    // and b and e are what remains.
    for (const int index : {0, 2, 3}) {
        click(view->tiles()[index]);
    }
    pill(*view, u"Seçimi kaldır"_s)->click();
    settle();
    QStringList left;
    for (const auto& item : shelf->items()) {
        left << item.name;
    }
    EXPECT_EQ(left, (QStringList{u"b"_s, u"e"_s}));
    EXPECT_EQ(tileNames(*view), left);
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(summary(*view), u"2 dosya"_s);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ShelfPanelTest, TheContextMenuRevealsTheFileOrTakesItOff) {
    shelve({u"a.txt"_s, u"b.txt"_s});
    auto view = panel();
    click(view->tiles()[0]);
    // The menu is opened on b.txt while a.txt is selected, so the test shows that its actions work
    // on the tile's own file and not on the selection.
    ShelfTile* tile = view->tiles()[1];
    // Made without a parent, so the unique_ptr owns the menu.
    std::unique_ptr<QMenu> menu(tile->makeContextMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), u"Dosya yöneticisinde göster"_s);
    EXPECT_EQ(actions[1]->text(), u"Raftan çıkar"_s);

    // Revealing is tried first, since the second action takes the file off the shelf.
    actions[0]->trigger();
    EXPECT_EQ(revealer->reveals(), QList<QList<QUrl>>{{folder.url(u"b.txt"_s)}});
    EXPECT_EQ(shelf->items().size(), 2);

    actions[1]->trigger();
    settle();
    ASSERT_EQ(shelf->items().size(), 1);
    EXPECT_EQ(shelf->items()[0].name, u"a.txt"_s);
    EXPECT_EQ(summary(*view), u"1 seçili"_s) << "the other selection is untouched";
}

TEST_F(ShelfPanelTest, ASelectionWhoseFilesLeaveTheShelfEmpties) {
    shelve({u"a.txt"_s, u"b.txt"_s, u"c.txt"_s});
    auto view = panel();
    click(view->tiles()[0]);
    click(view->tiles()[1]);
    EXPECT_EQ(summary(*view), u"2 seçili"_s);

    // Taken off elsewhere (the strip, a drop that pushes the oldest out): counted no more.
    shelf->remove(shelf->items()[0]);
    settle();
    EXPECT_EQ(summary(*view), u"1 seçili"_s);
    // The first removal took a.txt, so b.txt, the other selected file, is now at the front. Only
    // c.txt, which was never selected, stays.
    shelf->remove(shelf->items()[0]);
    settle();
    // None of the selected files is left: no selection actions, so force delete can never be
    // sent an empty list.
    EXPECT_EQ(summary(*view), u"1 dosya"_s);
    EXPECT_EQ(pills(*view), QStringList{u"Rafı boşalt"_s});
    EXPECT_EQ(pill(*view, u"Zorla Sil'e gönder"_s), nullptr);
    // Called directly although its pill is gone, to check that the method itself sends nothing for
    // an empty selection.
    view->sendSelectedToForceDelete();
    EXPECT_TRUE(sent.isEmpty());

    // A file put back is not selected again.
    add(*shelf, {folder.url(u"a.txt"_s)});
    // The URL names the file that shelve() wrote at the start. It returns as the newest item,
    // which makes it tiles()[0] below.
    settle();
    EXPECT_EQ(summary(*view), u"2 dosya"_s);
    EXPECT_FALSE(view->tiles()[0]->isSelected());
}

TEST_F(ShelfPanelTest, FilesAddedFromOutsideSwitchTheBodyFromTheEmptyState) {
    // The panel is opened before any file exists, so the later tile can appear only if the view
    // follows the module's changes.
    auto view = panel();
    EXPECT_TRUE(showsEmptyState(*view));
    add(*shelf, {folder.file(u"ekran.png"_s)});
    settle();
    EXPECT_FALSE(showsEmptyState(*view));
    EXPECT_EQ(tileNames(*view), QStringList{u"ekran.png"_s});
    EXPECT_EQ(summary(*view), u"1 dosya"_s);
}

TEST_F(ShelfPanelTest, TheSelectionStartsEmptyInEveryNewPanel) {
    shelve({u"a.txt"_s});
    {
        // The inner scope destroys this panel while the module lives on. The selection belongs to
        // the view, so the next panel must not inherit it.
        auto view = panel();
        click(view->tiles()[0]);
        EXPECT_EQ(view->selection().size(), 1);
    }
    auto again = panel();
    EXPECT_TRUE(again->selection().isEmpty());
    EXPECT_EQ(summary(*again), u"1 dosya"_s);
}

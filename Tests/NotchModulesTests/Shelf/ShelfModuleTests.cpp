/*
 * Follows dropped URLs through the shelf to its items, drop hint and views. A drop is resolved
 * through a lane and placed when the scheduler runs its posted work, so tests use the harness's
 * add() and prune() or run the scheduler themselves. One fixture works on real files and links on
 * disk. The other uses a desktop in memory that counts the lookups and remembers the threads they
 * came from, and it can hold lane jobs back. The view tests keep widgets alive across changes and
 * check that they follow the items.
 */
#include "NotchModules/Shelf/ShelfExpandedView.h"
#include "NotchModules/Shelf/ShelfModule.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Shelf/InProcessShelfDesktop.h"
#include "ShelfTestSupport.h"
#include "TestSupport/HeldJobs.h"
#include "TestSupport/TestSupport.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::shelftest;
using namespace Qt::StringLiterals;

namespace {

// Gives the names in shelf order, so comparing the list checks the order as well as the content.
QStringList names(const ShelfModule& shelf) {
    QStringList found;
    for (const auto& item : shelf.items()) {
        found << item.name;
    }
    return found;
}

// GoogleTest derives each test from its fixture and builds a new one per test. The protected base
// therefore lets the bodies use the harness's folder, scheduler and helpers as their own, with no
// state carried over between tests.
class ShelfModuleTest : public ::testing::Test, protected ShelfHarness {};

// A shelf over files kept in memory, /shelf/<name>.
class ShelfOnAFakeDesktopTest : public ShelfModuleTest {
protected:
    // Builds a shelf that looks files up on the fake desktop and hands that work to `lane`. The
    // tests pass a default executor, one that runs the job on the spot, or the held lane,
    // depending on whether they care about threads, results or timing.
    std::unique_ptr<ShelfModule> makeOn(BackgroundExecutor lane) {
        ShelfModule::Services services;
        services.workspace = workspace;
        services.revealer = revealer;
        services.desktop = desktop;
        services.lane = std::move(lane);
        // The clock is tied to the scheduler, so advancing one moves the other. The lambda keeps a
        // pointer to the fixture, so the shelf must not outlive it.
        return std::make_unique<ShelfModule>(
            scheduler, [this] { return origin + scheduler.monotonicNow(); }, services);
    }
    // Adds the files to the fake desktop and returns their URLs. Names count from 1 and the list
    // from 0: with the prefix "f", urls[0] is /shelf/f1.
    QList<QUrl> files(const QString& prefix, int count) {
        QList<QUrl> urls;
        for (int index = 1; index <= count; ++index) {
            const QString path = u"/shelf/%1%2"_s.arg(prefix).arg(index);
            desktop->addFile(path);
            urls << QUrl::fromLocalFile(path);
        }
        return urls;
    }

    // Shared with the module, so a test can add or remove files and read the counters while a
    // shelf is using the desktop.
    std::shared_ptr<InProcessShelfDesktop> desktop = std::make_shared<InProcessShelfDesktop>();
    // Lane jobs held until the test runs them, so that drops can be in flight together.
    testsupport::HeldJobs lane;
};

} // namespace

TEST_F(ShelfModuleTest, AnswersTheContractAsTheFileShelf) {
    auto shelf = make();
    EXPECT_EQ(shelf->id(), u"shelf"_s);
    EXPECT_EQ(shelf->displayName(), u"Dosya rafı"_s);
    EXPECT_TRUE(shelf->isEnabled());
    // The capacity tests further down have this 12 written into their expected numbers, so the two
    // have to change together.
    EXPECT_EQ(shelf->capacity(), 12);
    EXPECT_EQ(shelf->expandedPlacement(), NotchPlacement::band);
    EXPECT_EQ(shelf->expandedMaxWidth(), 220);
    EXPECT_EQ(shelf->expandedOrder(), 50);
    EXPECT_EQ(shelf->focusedSize(), QSizeF(1060, 300));
    EXPECT_FALSE(shelf->opensOwnWindow());
    EXPECT_FALSE(shelf->wantsAttention());
    ASSERT_TRUE(shelf->toolDescriptor());
    EXPECT_EQ(shelf->toolDescriptor()->title, u"Dosya rafı"_s);
    EXPECT_EQ(shelf->toolDescriptor()->systemImage, u"paperclip"_s);
    EXPECT_EQ(shelf->toolDescriptor()->tint, NotchToolTint::amber);
    EXPECT_EQ(shelf->toolDescriptor()->order, 50);

    // Empty: no glyph and the idle meta; one file brings both.
    EXPECT_FALSE(shelf->glyph());
    EXPECT_EQ(shelf->toolMeta(), u"Sürükle-bırak dosya rafı"_s);
    add(*shelf, {folder.file(u"a.txt"_s)});
    ASSERT_TRUE(shelf->glyph());
    EXPECT_EQ(shelf->glyph()->id, u"shelf"_s);
    EXPECT_EQ(shelf->glyph()->priority, NotchPriority::userInitiated);
    EXPECT_EQ(shelf->glyph()->side, NotchGlyph::Side::leading);
    EXPECT_EQ(shelf->toolMeta(), u"1 dosya bekliyor"_s);
    shelf->clear();
    EXPECT_FALSE(shelf->glyph());
}

TEST_F(ShelfModuleTest, AddingPutsNewFilesInFrontAndSkipsWhatIsThere) {
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"X"_s}) {
        folder.file(name);
    }
    // `before` and `after` are listed as the shelf shows them, newest first. `made` counts new
    // items, not URLs given: {A, B, A} on an empty shelf makes 2, and {A, C} on a shelf that holds
    // A makes 1.
    const struct {
        const char* name;
        QStringList before;
        QStringList added;
        QStringList after;
        int made;
    } cases[] = {
        {"new files go in front in the given order",
         {u"X"_s},
         {u"A"_s, u"B"_s},
         {u"A"_s, u"B"_s, u"X"_s},
         2},
        {"a file already there keeps its place",
         {u"A"_s, u"X"_s},
         {u"A"_s, u"C"_s},
         {u"C"_s, u"A"_s, u"X"_s},
         1},
        {"one file twice in one call is one item",
         {},
         {u"A"_s, u"B"_s, u"A"_s},
         {u"A"_s, u"B"_s},
         2},
        {"only files already there", {u"A"_s}, {u"A"_s}, {u"A"_s}, 0},
        {"nothing", {u"A"_s}, {}, {u"A"_s}, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto shelf = make();
        QList<QUrl> before;
        // Added one by one from the oldest, so the first listed is the newest.
        for (auto it = each.before.rbegin(); it != each.before.rend(); ++it) {
            add(*shelf, {folder.url(*it)});
        }
        QList<QUrl> added;
        for (const QString& name : each.added) {
            added << folder.url(name);
        }
        // Both recorders are created after the shelf was filled, so what the filling caused is not
        // counted.
        UsageEvents usage;
        QSignalSpy changes(shelf.get(), &ShelfModule::itemsChanged);
        // Filling the shelf raised a hint of its own. Ending it first means that an event pending
        // after the tested call can come only from that call.
        shelf->deactivate();
        EXPECT_EQ(add(*shelf, added), each.made);
        EXPECT_EQ(names(*shelf), each.after);
        if (each.made > 0) {
            EXPECT_EQ(usage.names(), QStringList{u"shelf_file_added"_s}) << "once per call";
            EXPECT_EQ(changes.count(), 1);
            ASSERT_TRUE(shelf->pendingEvent());
            EXPECT_EQ(shelf->pendingEvent()->id, u"shelf.dropped"_s);
        } else {
            // A drop that brings nothing new stays silent in all three ways: no usage event, no
            // signal and no hint.
            EXPECT_TRUE(usage.names().isEmpty());
            EXPECT_EQ(changes.count(), 0);
            EXPECT_FALSE(shelf->pendingEvent());
        }
    }
}

TEST_F(ShelfModuleTest, OneFileReachedByOtherPathsIsOneItem) {
    const QUrl original = folder.file(u"belgeler/rapor.pdf"_s);
    // Three more routes to the same file: a link to it, a path through a linked folder, and a path
    // with "." and ".." in it. Tidying the text would join only the last with the original; the
    // other two need their links resolved.
    const QUrl fileLink = folder.link(u"kısayol.pdf"_s, u"belgeler/rapor.pdf"_s);
    // Called for the link it makes on disk, which `throughFolder` passes through; the URL it
    // returns is not needed.
    const QUrl folderLink = folder.link(u"bağlı"_s, u"belgeler"_s);
    const QUrl throughFolder = QUrl::fromLocalFile(folder.path(u"bağlı/rapor.pdf"_s));
    const QUrl unclean = QUrl::fromLocalFile(folder.path(u"belgeler/../belgeler/./rapor.pdf"_s));
    Q_UNUSED(folderLink);

    auto shelf = make();
    EXPECT_EQ(add(*shelf, {original, fileLink, throughFolder, unclean}), 1);
    ASSERT_EQ(shelf->items().size(), 1);
    EXPECT_EQ(shelf->items()[0].url, original) << "the URL stays as given";
    for (const QUrl& other : {fileLink, throughFolder, unclean}) {
        EXPECT_EQ(add(*shelf, {other}), 0) << other.toString().toStdString();
    }

    // Through the link first: the link's URL is kept, the file is still one item.
    auto second = make();
    EXPECT_EQ(add(*second, {fileLink, original}), 1);
    EXPECT_EQ(second->items()[0].url, fileLink);
    EXPECT_EQ(second->items()[0].name, u"kısayol.pdf"_s);
    // What an item shows and what it is are separate: the link keeps its own URL and name, yet its
    // identity equals that of its target.
    EXPECT_EQ(ShelfItem::canonicalID(fileLink), ShelfItem::canonicalID(original));
}

// A missing file cannot be resolved itself, but the folder it would be in can. Here "bağlı" leads
// to "belgeler", so both spellings of yok.txt have to end up at one path and make one item.
TEST_F(ShelfModuleTest, FilesThatAreGoneStillCompareByTheirCanonicalPath) {
    const QUrl gone = QUrl::fromLocalFile(folder.path(u"belgeler/yok.txt"_s));
    // This neighbour makes the folder exist on disk, while yok.txt itself is never created.
    folder.file(u"belgeler/var.txt"_s);
    folder.link(u"bağlı"_s, u"belgeler"_s);
    const QUrl goneThroughLink = QUrl::fromLocalFile(folder.path(u"bağlı/yok.txt"_s));
    auto shelf = make();
    // A URL whose file does not exist is shelved like any other.
    EXPECT_EQ(add(*shelf, {gone, goneThroughLink}), 1);
    // A folder, given once with a trailing slash and once without.
    const QUrl folderWithSlash = QUrl::fromLocalFile(folder.path(u"belgeler"_s) + u'/');
    EXPECT_EQ(add(*shelf, {folderWithSlash, QUrl::fromLocalFile(folder.path(u"belgeler"_s))}), 1);
    // Taking the text after the last slash of the URL as given would leave an empty name here,
    // because the first of the two ends in a slash.
    EXPECT_EQ(shelf->items()[0].name, u"belgeler"_s);
    // Not a file at all: compared by its own text.
    const QUrl web(u"https://example.org/a.pdf"_s);
    EXPECT_EQ(add(*shelf, {web, web}), 1);
    // With no file path to resolve, the URL's text serves as the identity, so giving the same
    // address twice makes one item.
    EXPECT_EQ(shelf->items()[0].id, web.toString());
    EXPECT_EQ(shelf->items()[0].name, u"a.pdf"_s);
}

TEST_F(ShelfModuleTest, TheShelfKeepsTwelveDroppingTheOldest) {
    auto shelf = make();
    QList<QUrl> twelve;
    for (int index = 1; index <= 12; ++index) {
        twelve << folder.file(u"f%1"_s.arg(index));
    }
    EXPECT_EQ(add(*shelf, twelve), 12);
    ASSERT_EQ(shelf->items().size(), 12);
    EXPECT_EQ(shelf->items().first().name, u"f1"_s);
    EXPECT_EQ(shelf->items().last().name, u"f12"_s);

    // The thirteenth file pushes out f12, not f1. Within one drop the first file given stands in
    // front, so the last of the batch is the first to go and f11 becomes the end of the list.
    EXPECT_EQ(add(*shelf, {folder.file(u"yeni"_s)}), 1);
    ASSERT_EQ(shelf->items().size(), 12);
    EXPECT_EQ(shelf->items().first().name, u"yeni"_s);
    EXPECT_EQ(shelf->items().last().name, u"f11"_s);
}

TEST_F(ShelfModuleTest, EachItemRecordsTheClockWhenItWasMade) {
    auto shelf = make();
    add(*shelf, {folder.file(u"a"_s)});
    scheduler.advance(30);
    // The second drop, 30 seconds later, brings b and repeats a. b goes in front with origin + 30;
    // a stays behind it and is not stamped again.
    add(*shelf, {folder.file(u"b"_s), folder.url(u"a"_s)});
    EXPECT_EQ(shelf->items()[0].addedAt, origin + 30);
    EXPECT_EQ(shelf->items()[1].addedAt, origin) << "a file already there keeps its time";
}

// Counted in seconds: the drop at 0 would end its hint at 2, but the drop at 1 moves the end to 3.
// The hint must still be there at 2.5 and be gone at 3, while both files stay.
TEST_F(ShelfModuleTest, TheDropHintLastsTwoSecondsAfterTheLatestDrop) {
    auto shelf = make();
    add(*shelf, {folder.file(u"a"_s)});
    ASSERT_TRUE(shelf->pendingEvent());
    EXPECT_EQ(*shelf->pendingEvent(),
              (NotchEvent{u"shelf.dropped"_s, NotchPriority::userInitiated, 2.0}));
    scheduler.advance(1);
    add(*shelf, {folder.file(u"b"_s)});
    EXPECT_TRUE(shelf->pendingEvent());
    scheduler.advance(1.5);
    EXPECT_TRUE(shelf->pendingEvent()) << "the first drop's clear was cancelled";
    scheduler.advance(0.5);
    EXPECT_FALSE(shelf->pendingEvent());
    EXPECT_EQ(shelf->items().size(), 2);
}

TEST_F(ShelfModuleTest, ARepeatedDropIsAnnouncedAgain) {
    auto shelf = make();
    add(*shelf, {folder.file(u"a"_s)});
    std::vector<bool> seen;
    // Both drops raise an equal event, so a listener that compares values would not notice the
    // second. The moment without an event in between is what tells them apart, so the test records
    // at each signal whether one is pending.
    QObject::connect(shelf.get(), &NotchModule::changed,
                     [&] { seen.push_back(shelf->pendingEvent().has_value()); });
    add(*shelf, {folder.file(u"b"_s)});
    // The items changed (event still pending), then the event was withdrawn and raised again.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_NE(std::find(seen.begin(), seen.end(), false), seen.end());
    // Ending on `true` matters as much as the gap: the hint must be up again once the signals are
    // over.
    EXPECT_TRUE(seen.back());
}

TEST_F(ShelfModuleTest, DeactivatingEndsTheHintAndKeepsTheFiles) {
    auto shelf = make();
    add(*shelf, {folder.file(u"a"_s), folder.file(u"b"_s)});
    shelf->deactivate();
    EXPECT_FALSE(shelf->pendingEvent());
    EXPECT_EQ(names(*shelf), (QStringList{u"a"_s, u"b"_s}));
    // Switched off, the shelf still takes files.
    shelf->setEnabled(false);
    add(*shelf, {folder.file(u"c"_s)});
    EXPECT_EQ(shelf->items().size(), 3);
    // Ends the hint early and then lets more than its two seconds pass, so nothing left over from
    // the drop may bring it back.
    shelf->deactivate();
    scheduler.advance(5);
    EXPECT_FALSE(shelf->pendingEvent());
}

TEST_F(ShelfModuleTest, RemovingAndClearingChangeOnlyWhatIsThere) {
    auto shelf = make();
    add(*shelf, {folder.file(u"a"_s), folder.file(u"b"_s), folder.file(u"c"_s)});
    QSignalSpy changes(shelf.get(), &ShelfModule::itemsChanged);
    shelf->remove(ShelfModule::Item(folder.file(u"başka"_s), origin));
    EXPECT_EQ(changes.count(), 0);
    // Removal goes by identity: the same file through another path is that item.
    folder.link(u"b-bağı"_s, u"b"_s);
    // This item is built anew with the link's URL and another time, so neither can take part in
    // the match. What it shares with b on the shelf is the resolved file.
    shelf->remove(ShelfModule::Item(folder.url(u"b-bağı"_s), origin + 99));
    EXPECT_EQ(names(*shelf), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(changes.count(), 1);
    shelf->clear();
    shelf->clear();
    EXPECT_TRUE(shelf->items().isEmpty());
    EXPECT_EQ(changes.count(), 2) << "clearing an empty shelf notifies no one";
}

TEST_F(ShelfModuleTest, PruningTakesOffOnlyFilesRemovedBehindTheShelfsBack) {
    auto shelf = make();
    folder.file(u"hedef"_s);
    add(*shelf, {folder.file(u"a"_s), folder.file(u"b"_s), folder.file(u"c"_s), folder.file(u"d"_s),
                 folder.link(u"bağ"_s, u"hedef"_s)});
    // Three ways for a file to go missing: deleted, renamed, and a link that is still there but
    // has lost its target. Asking only whether the link itself exists would keep the last one on
    // the shelf.
    QFile::remove(folder.path(u"b"_s));
    QFile::rename(folder.path(u"d"_s), folder.path(u"d-taşındı"_s));
    QFile::remove(folder.path(u"hedef"_s)); // the link now points nowhere
    // Nothing checks by itself.
    EXPECT_EQ(shelf->items().size(), 5);
    // Of a, b, c, d and the link, only a and c still lead to a file, and they keep their order.
    prune(*shelf);
    EXPECT_EQ(names(*shelf), (QStringList{u"a"_s, u"c"_s}));
}

TEST_F(ShelfModuleTest, ADragCarriesTheFileURLAndCountsOnce) {
    UsageEvents usage;
    const ShelfModule::Item item(folder.file(u"rapor 1.pdf"_s), origin);
    // The caller owns the returned data, hence the unique_ptr. Making the data is what records the
    // drag; no drop has to follow.
    std::unique_ptr<QMimeData> data(item.dragData());
    EXPECT_EQ(data->urls(), QList<QUrl>{item.url});
    EXPECT_EQ(usage.names(), QStringList{u"shelf_file_dragged"_s});
}

TEST_F(ShelfModuleTest, OpeningAndRevealingGoToTheDesktop) {
    auto shelf = make();
    add(*shelf, {folder.file(u"a.txt"_s)});
    const ShelfModule::Item item = shelf->items()[0];
    shelf->open(item);
    shelf->reveal(item);
    EXPECT_EQ(workspace->openedURLs(), QList<QUrl>{item.url});
    EXPECT_EQ(revealer->reveals(), QList<QList<QUrl>>{{item.url}});
    // Opening or revealing a file does not use it up; it stays on the shelf.
    EXPECT_EQ(shelf->items().size(), 1);
}

// MARK: views

namespace {

// The shelf's strip, as the notch makes it.
std::unique_ptr<ShelfExpandedView> strip(ShelfModule& shelf) {
    // The cast is not checked at run time, so it holds only while the module returns this very
    // type. No parent is passed, which leaves the unique_ptr as the single owner.
    return std::unique_ptr<ShelfExpandedView>(
        static_cast<ShelfExpandedView*>(shelf.expandedView(nullptr)));
}

// Whether the strip shows "Temizle" (it keeps the chip while the shelf is empty, hidden).
bool showsClear(const QWidget& view) {
    const auto* chip = view.findChild<NotchChip*>(u"shelf.strip.clear"_s);
    // Visibility is asked relative to the view, so the answer does not depend on whether the view
    // itself is on screen.
    return chip != nullptr && chip->isVisibleTo(&view);
}

// Collects the texts of the visible children of one type. Leaving out hidden ones matters because
// some labels stay in place unseen, such as the hint's note on files that did not fit.
template <typename T> QStringList texts(const QWidget& view) {
    QStringList found;
    for (T* child : view.findChildren<T*>()) {
        if (child->isVisibleTo(&view)) {
            found << child->text();
        }
    }
    return found;
}

} // namespace

TEST_F(ShelfModuleTest, TheGlyphAndTheHintFollowTheCountOnTheShelf) {
    auto shelf = make();
    add(*shelf, {folder.file(u"a"_s)});
    // Both views are made while one file is on the shelf and kept across the next drop, so the
    // later 3 has to reach widgets that already exist.
    std::unique_ptr<QWidget> glyph(shelf->glyphView(nullptr));
    std::unique_ptr<QWidget> hint(shelf->eventView(nullptr));
    glyph->show();
    hint->show();
    EXPECT_EQ(glyph->findChild<NotchText*>(u"shelf.glyph.count"_s)->text(), u"1"_s);
    EXPECT_EQ(texts<NotchText>(*hint), (QStringList{u"Rafa eklendi"_s, u"· 1 dosya"_s}));
    add(*shelf, {folder.file(u"b"_s), folder.file(u"c"_s)});
    // Widgets given up with deleteLater() remain until their deferred deletion is delivered. No
    // event loop runs here, so the test delivers it; otherwise a search for children could still
    // find old ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(glyph->findChild<NotchText*>(u"shelf.glyph.count"_s)->text(), u"3"_s);
    EXPECT_EQ(texts<NotchText>(*hint), (QStringList{u"Rafa eklendi"_s, u"· 3 dosya"_s}))
        << "the total on the shelf, not the number just added";
    render(*hint, hint->sizeHint(), u"hint"_s);
}

TEST_F(ShelfModuleTest, TheStripListsTheFilesNewestFirstAndEmptiesWithTemizle) {
    auto shelf = make();
    const auto made = ::strip(*shelf);
    ShelfExpandedView& strip = *made;
    strip.show();
    EXPECT_EQ(texts<NotchText>(strip), (QStringList{u"Raf"_s, u"Dosyaları buraya sürükle"_s}));
    EXPECT_FALSE(showsClear(strip)) << "no Temizle on an empty shelf";
    render(strip, QSize(220, 80), u"strip-empty"_s);

    add(*shelf, {folder.file(u"çok uzun bir dosya adı örneği.pdf"_s), folder.file(u"b.txt"_s)});
    // Keeps the pointers from before the next drop. c.png takes index 0, so the two old views must
    // reappear from index 1 on, as the same objects and not as new ones with equal content.
    const QList<ShelfItemView*> first = strip.itemViews();
    add(*shelf, {folder.file(u"c.png"_s)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<ShelfItemView*> items = strip.itemViews();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.mid(1), first) << "the files already there keep their views";
    EXPECT_EQ(items[0]->item().name, u"c.png"_s);
    EXPECT_EQ(items[1]->item().name, u"çok uzun bir dosya adı örneği.pdf"_s);
    // Cut in the middle so that the extension stays visible.
    const QString shown = items[1]->shownName();
    // U+2026 is the ellipsis as a single character, so three separate dots would not match.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u".pdf"_s)) << shown.toStdString();
    // The strip shortens the name, so the tool tip has to carry the full path.
    EXPECT_EQ(items[1]->toolTip(), folder.path(u"çok uzun bir dosya adı örneği.pdf"_s));
    auto* chip = strip.findChild<NotchChip*>(u"shelf.strip.clear"_s);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->title(), u"Temizle"_s);
    items[0]->setHovered(true);
    render(strip, QSize(220, 100), u"strip-items"_s);

    // The remove button shows and works only while the pointer is over the item.
    items[2]->clickRemove();
    EXPECT_EQ(shelf->items().size(), 3);
    // Hovering is set by hand. The same call that did nothing a moment ago now takes off items[2],
    // which is b.txt, the last file of the first drop.
    items[2]->setHovered(true);
    items[2]->clickRemove();
    EXPECT_EQ(names(*shelf), (QStringList{u"c.png"_s, u"çok uzun bir dosya adı örneği.pdf"_s}));

    chip->click();
    // Delivers the deletion of views given up by clearing, so that the checks below see the strip
    // as it ends up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shelf->items().isEmpty());
    EXPECT_FALSE(showsClear(strip));
    EXPECT_TRUE(strip.itemViews().isEmpty());
}

// Sends a mouse click through Qt, where the test before calls clickRemove() directly, so this one
// also covers where the button reacts.
TEST_F(ShelfModuleTest, ClickingTheStripItemsRemoveButtonTakesItOff) {
    auto shelf = make();
    add(*shelf, {folder.file(u"a"_s), folder.file(u"b"_s)});
    const auto made = ::strip(*shelf);
    ShelfExpandedView& strip = *made;
    // The strip gets its size and is shown before the button's rectangle is read, so the click is
    // aimed at an item that has been laid out.
    strip.resize(220, 100);
    strip.show();
    ShelfItemView* item = strip.itemViews()[1];
    item->setHovered(true);
    const QPoint button = item->removeButtonRect().center().toPoint();
    // QTest takes the position in the clicked widget's own coordinates, so removeButtonRect() has
    // to be relative to the item and not to the strip.
    QTest::mouseClick(item, Qt::LeftButton, {}, button);
    EXPECT_EQ(names(*shelf), QStringList{u"a"_s});
}

// A drop of hundreds of files resolves only as many as the shelf can take and says how many
// did not fit; files already on the shelf are passed over and take no room.
TEST_F(ShelfOnAFakeDesktopTest, ADropStopsAtTheCapacityAndTellsWhatDidNotFit) {
    // With 15 files on an empty shelf, 12 are made, 3 do not fit and only 12 paths are looked up.
    // With 4 of 20 already there, those 4 are resolved and passed over, the next 12 are resolved
    // and made, and 4 are left: 16 lookups in all.
    const struct {
        const char* name;
        int before;  // files on the shelf before the drop, the first `before` of it
        int dropped; // files in the drop
        int made;
        int notFitted;
        int resolutions; // paths the lane resolved
    } cases[] = {
        {"fits", 0, 5, 5, 0, 5},
        {"exactly full", 0, 12, 12, 0, 12},
        {"fifteen", 0, 15, 12, 3, 12},
        {"two hundred", 0, 200, 12, 188, 12},
        {"the files already there take no room", 4, 20, 12, 4, 16},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto shelf = makeOn({});
        const QList<QUrl> drop = files(QString::fromLatin1(each.name), each.dropped);
        std::optional<ShelfModule::Drop> answer;
        shelf->add(drop.mid(0, each.before));
        // The files put on beforehand have to land first, or the tested drop would meet a shelf
        // that does not hold them yet.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            scheduler.runPosted();
            return shelf->items().size() == each.before;
        }));
        // Counting from here leaves out the lookups made for the files put on beforehand.
        const int callsBefore = desktop->calls();
        shelf->add(drop, [&answer](ShelfModule::Drop made) { answer = made; });
        ASSERT_TRUE(testsupport::waitUntil([&] {
            scheduler.runPosted();
            return answer.has_value();
        }));
        EXPECT_EQ(answer->made, each.made);
        EXPECT_EQ(answer->notFitted, each.notFitted);
        EXPECT_EQ(shelf->lastNotFitted(), each.notFitted);
        EXPECT_EQ(desktop->calls() - callsBefore, each.resolutions);
        // In the last case 12 new and 4 old would be 16, cut to 12: the new files fill the shelf
        // and push the old ones off its end.
        ASSERT_EQ(shelf->items().size(), std::min(12, each.made + each.before));
        // The first `before` URLs of the drop were on the shelf already, so the first new one sits
        // at that index and heads the list.
        EXPECT_EQ(shelf->items().first().url, drop[each.before]);
        std::unique_ptr<QWidget> hint(shelf->eventView(nullptr));
        const auto* overflow = hint->findChild<NotchText*>(u"shelf.hint.notFitted"_s);
        // The label exists in each case and is merely hidden when everything fitted, so its
        // presence is checked apart from its visibility.
        ASSERT_NE(overflow, nullptr);
        EXPECT_EQ(overflow->isVisibleTo(hint.get()), each.notFitted > 0);
        if (each.notFitted > 0) {
            EXPECT_EQ(overflow->text(), u"· %1 sığmadı"_s.arg(each.notFitted));
        }
    }
}

// Dropped paths are resolved on the lane; the interface thread only places the answer.
TEST_F(ShelfOnAFakeDesktopTest, TheInterfaceThreadNeverTouchesTheFileSystem) {
    auto shelf = makeOn({});
    bool placed = false;
    shelf->add(files(u"a"_s, 30), [&placed](ShelfModule::Drop) { placed = true; });
    EXPECT_TRUE(shelf->items().isEmpty()) << "nothing changes before the answer";
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return placed;
    }));
    desktop->removeFile(u"/shelf/a3"_s);
    bool pruned = false;
    shelf->pruneMissing([&pruned] { pruned = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return pruned;
    }));
    // Of the 30 files dropped, a1 to a12 found room. a3 was then removed from the desktop, so
    // pruning leaves 11.
    EXPECT_EQ(shelf->items().size(), 11);
    const QSet<Qt::HANDLE> threads = desktop->callingThreads();
    // Without this check the next one would also pass if the desktop had not been asked at all.
    // The set covers both the drop and the pruning.
    EXPECT_FALSE(threads.isEmpty());
    EXPECT_FALSE(threads.contains(QThread::currentThreadId()));
}

TEST_F(ShelfOnAFakeDesktopTest, AFileThatIsGoneIsShelvedByItsPathAndALinkIsItsTarget) {
    // Runs each job at once in the calling thread; this test is about which items result, not
    // about where the work is done.
    auto shelf = makeOn([](std::function<void()> job) { job(); });
    desktop->addFile(u"/shelf/rapor.pdf"_s);
    desktop->addLink(u"/shelf/kısayol.pdf"_s, u"/shelf/rapor.pdf"_s);
    const QUrl report = QUrl::fromLocalFile(u"/shelf/rapor.pdf"_s);
    const QUrl gone = QUrl::fromLocalFile(u"/shelf/yok.txt"_s);
    const QUrl link = QUrl::fromLocalFile(u"/shelf/kısayol.pdf"_s);
    // Four URLs but two files: yok.txt in two spellings, and the report both through its link and
    // directly. The first spelling of each is kept, so the second item is named after the link.
    EXPECT_EQ(add(*shelf, {gone, link, report, QUrl::fromLocalFile(u"/shelf/./yok.txt"_s)}), 2);
    EXPECT_EQ(names(*shelf), (QStringList{u"yok.txt"_s, u"kısayol.pdf"_s}));
    // The missing file goes. The link stays, because its target is still on the desktop.
    prune(*shelf);
    EXPECT_EQ(names(*shelf), QStringList{u"kısayol.pdf"_s});
}

// Drops land in the order they came; a file in two drops under way together is one item, and
// the answers for a shelf that is gone reach nothing.
TEST_F(ShelfOnAFakeDesktopTest, DropsUnderWayTogetherLandInOrder) {
    auto shelf = makeOn(lane.executor());
    const QList<QUrl> urls = files(u"f"_s, 3);
    QList<ShelfModule::Drop> answers;
    const auto record = [&answers](ShelfModule::Drop drop) { answers.append(drop); };
    // Both drops are handed over while the shelf is empty and neither is resolved, and both
    // contain f2. The duplicate can therefore be noticed only when the second answer is placed.
    shelf->add({urls[0], urls[1]}, record);
    shelf->add({urls[1], urls[2]}, record);
    EXPECT_EQ(lane.pending(), 2u);
    lane.runAll();
    scheduler.runPosted();
    // The first drop makes f1 and f2. The second finds f2 already there, makes only f3 and puts it
    // in front.
    EXPECT_EQ(answers, (QList<ShelfModule::Drop>{{2, 0}, {1, 0}}));
    EXPECT_EQ(names(*shelf), (QStringList{u"f3"_s, u"f1"_s, u"f2"_s}));

    shelf->add(files(u"g"_s, 2), record);
    // The shelf goes between the drop and the running of its job, so the job and whatever it posts
    // run without a shelf. The callback must stay silent too, which keeps the number of answers at
    // 2.
    shelf.reset();
    lane.runAll();
    scheduler.runPosted();
    EXPECT_EQ(answers.size(), 2);
}

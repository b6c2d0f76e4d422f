/*
 * Drives the focused clipboard view on top of a store, recorder and view model, with a scheduler
 * that runs posted work only when told to. A test puts clips in the store, reloads the model, runs
 * the posted work and reads the view's cards, chips, pill and hints. In the other direction,
 * clicks and keys on the widgets change the model or add to the list of pasted clips. Many tests
 * compare widget pointers, because the view has to update in place; settle() carries out deferred
 * deletions so that replaced widgets are really gone.
 */
#include "ClipboardUITestSupport.h"

#include "OrvelBase/ManualScheduler.h"

#include "ClipboardUI/ClipCard.h"
#include "ClipboardUI/ClipboardFocusedView.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "OrvelDesign/Components/Controls.h"
#include "TestSupport/WidgetCensus.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace orvel {
namespace {

using cliptest::clip;
using cliptest::previews;

// Holds what a view needs to live on. The model refers to the recorder, and the recorder is given
// the scheduler, so the members are declared in that order: destruction runs backwards and takes
// the model first.
class ClipboardFocusedViewTest : public cliptest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        recorder = cliptest::inlineRecorder(store, pasteboard, scheduler);
        // Trust is asked through a callback that reads the field, so a test can change it after
        // the model is built. The keystroke callback reports success and sends nothing, which
        // keeps the tests away from the real desktop.
        model = std::make_unique<ClipboardViewModel>(
            *recorder, pasteboard, [this] { return trusted; },
            [](const Keystroke&, const QString&) { return true; });
        scheduler.runPosted();
    }

    // Clips the view wants pasted are only noted in `pasted`. The clock stands still two hours
    // after the epoch, so the times on the cards do not depend on when the test runs.
    std::unique_ptr<ClipboardFocusedView> makeView() {
        auto view = std::make_unique<ClipboardFocusedView>(
            *model, [this](const ClipItem& item) { pasted.append(item); },
            [] { return Date(cliptest::epoch + 2 * 3600); });
        view->resize(1060, 300);
        return view;
    }

    // Clips go straight into the store, past the recorder, so the model has to be told to reload.
    // The view can be relied on only after the posted work has run.
    void add(std::initializer_list<ClipItem> clips) {
        for (const ClipItem& item : clips) {
            store->insert(item);
        }
        model->reload();
        scheduler.runPosted();
    }

    // Lets the replaced parts of the view go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Read by the model's callback: true offers pasting, false only copying to the clipboard.
    bool trusted = true;
    QList<ClipItem> pasted;
    ManualScheduler scheduler;
    std::unique_ptr<ClipboardRecorder> recorder;
    std::unique_ptr<ClipboardViewModel> model;
};

TEST_F(ClipboardFocusedViewTest, EmptyStateDependsOnTheQueryAsTyped) {
    struct Case {
        const char* name;
        bool withClips;
        QString query;
        bool emptyPinboard;
        QString symbol;
        QString text;
    };
    // A query of spaces only counts as a search: with nothing stored it shows the magnifying
    // glass, where an empty query shows the clipboard. An empty pinboard reads like an empty
    // history, although the store has clips.
    const Case cases[] = {
        {"nothing stored", false, QString(), false, QStringLiteral("doc.on.clipboard"),
         QStringLiteral("Pano geçmişi boş")},
        {"no match", true, QStringLiteral("zzz"), false, QStringLiteral("magnifyingglass"),
         QStringLiteral("Eşleşen bir şey yok")},
        {"spaces only, nothing stored", false, QStringLiteral("   "), false,
         QStringLiteral("magnifyingglass"), QStringLiteral("Eşleşen bir şey yok")},
        {"empty pinboard", true, QString(), true, QStringLiteral("doc.on.clipboard"),
         QStringLiteral("Pano geçmişi boş")},
    };
    // The store is emptied and the view made anew for each case, but the model is shared, so the
    // query and the pinboard are set every time, also to clear what the previous case left.
    for (const Case& c : cases) {
        store->removeAll();
        if (c.withClips) {
            add({clip(QStringLiteral("elma"), 1), clip(QStringLiteral("armut"), 2)});
        } else {
            model->reload();
            scheduler.runPosted();
        }
        auto view = makeView();
        model->setQuery(c.query);
        // The pinboard is created here with nothing filed on it, so neither of the two stored
        // clips shows. The other cases pass nullopt, which lists clips of every pinboard.
        model->setSelectedPinboard(
            c.emptyPinboard ? std::optional(store->createPinboard(QStringLiteral("Boş"), {}).id)
                            : std::nullopt);
        model->reload();
        scheduler.runPosted();
        EXPECT_EQ(view->emptySymbol(), c.symbol) << c.name;
        EXPECT_EQ(view->emptyText(), c.text) << c.name;
        EXPECT_TRUE(view->cards().isEmpty()) << c.name;
        settle();
    }
}

TEST_F(ClipboardFocusedViewTest, CardsFollowTheResultsWithTheSelectionOutlined) {
    // The list runs from the highest time to the lowest, so "bir" is the first card and "üç" the
    // last, at index 2.
    add({clip(QStringLiteral("üç"), 1), clip(QStringLiteral("iki"), 2),
         clip(QStringLiteral("bir"), 3)});
    auto view = makeView();
    QList<ClipCard*> cards = view->cards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_TRUE(cards[0]->isSelected());
    EXPECT_FALSE(cards[1]->isSelected());

    // A selection past the end is not pulled back to the last card: with three cards, index 7
    // outlines none.
    model->setSelection(7);
    settle();
    for (ClipCard* card : view->cards()) {
        EXPECT_FALSE(card->isSelected());
    }

    // A click pastes that clip and changes neither the selection nor the query.
    model->setSelection(0);
    settle();
    cards = view->cards();
    cards[2]->click();
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted[0].preview, QStringLiteral("üç"));
    EXPECT_EQ(model->selection(), 0);
    EXPECT_TRUE(model->query().isEmpty());
}

TEST_F(ClipboardFocusedViewTest, DeletingFromACardRemovesTheClip) {
    add({clip(QStringLiteral("kalır"), 1), clip(QStringLiteral("gider"), 2)});
    auto view = makeView();
    // The first card is "gider", the later of the two. Its menu has no parent and so outlives the
    // card, which goes away as a result of the menu's own action.
    std::unique_ptr<QMenu> menu(view->cards()[0]->makeContextMenu(nullptr));
    menu->actions().first()->trigger();
    settle();
    EXPECT_EQ(previews(model->items()), QStringList{QStringLiteral("kalır")});
    ASSERT_EQ(view->cards().size(), 1);
    EXPECT_EQ(view->cards()[0]->item().preview, QStringLiteral("kalır"));
}

TEST_F(ClipboardFocusedViewTest, ChipsFilterByPinboardAndTheSearchFieldWritesTheQuery) {
    const Pinboard work = store->createPinboard(QStringLiteral("İş"), {});
    const Pinboard home = store->createPinboard(QStringLiteral("Ev"), {});
    add({clip(QStringLiteral("rapor"), 1), clip(QStringLiteral("fatura"), 2)});
    // "fatura" is newer and comes first, so index 1 is "rapor". assign(0) files it on the first
    // pinboard, "İş", which leaves one clip for that chip to show.
    model->setSelection(1);
    model->assign(0);
    auto view = makeView();

    QList<OvChip*> chips = view->chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->title(), QStringLiteral("Tümü"));
    EXPECT_TRUE(chips[0]->isSelected());
    EXPECT_EQ(chips[1]->title(), QStringLiteral("İş"));
    EXPECT_EQ(chips[2]->title(), QStringLiteral("Ev"));

    // From here on the chips are fetched from the view after each click, so the test does not
    // depend on the same chip widgets surviving a change of filter.
    chips[1]->click();
    settle();
    EXPECT_EQ(model->selectedPinboard(), work.id);
    EXPECT_TRUE(view->chips()[1]->isSelected());
    EXPECT_FALSE(view->chips()[0]->isSelected());
    EXPECT_EQ(view->cards().size(), 1);

    view->chips()[0]->click();
    settle();
    // The first chip, "Tümü", stands for no pinboard at all, not for a pinboard of its own.
    EXPECT_FALSE(model->selectedPinboard());
    (void)home;

    // The search ignores case: "FAT" finds "fatura" and leaves "rapor" out.
    QTest::keyClicks(view->searchField(), QStringLiteral("FAT"));
    settle();
    EXPECT_EQ(model->query(), QStringLiteral("FAT"));
    ASSERT_EQ(view->cards().size(), 1);
    EXPECT_EQ(view->cards()[0]->item().preview, QStringLiteral("fatura"));
}

TEST_F(ClipboardFocusedViewTest, CapturePillTogglesPause) {
    auto view = makeView();
    EXPECT_EQ(view->capturePill()->title(), QStringLiteral("Yakalıyor"));
    EXPECT_EQ(view->capturePill()->systemImage(), QStringLiteral("record.circle"));
    EXPECT_EQ(view->capturePill()->tone(), OvPill::Tone::neutral);
    view->capturePill()->click();
    settle();
    EXPECT_TRUE(model->isPaused());
    EXPECT_EQ(view->capturePill()->title(), QStringLiteral("Duraklatıldı"));
    EXPECT_EQ(view->capturePill()->systemImage(), QStringLiteral("pause.fill"));
    EXPECT_EQ(view->capturePill()->tone(), OvPill::Tone::warning);
    // The same pill both pauses and resumes; the model has changed by the time the click returns.
    view->capturePill()->click();
    EXPECT_FALSE(model->isPaused());
}

TEST_F(ClipboardFocusedViewTest, HintsShowThePasteHintAndTheStackSummaryOnlyWhenStacked) {
    auto view = makeView();
    // Without a pinboard there is nothing to file on, so that hint is not offered.
    EXPECT_EQ(view->hintLabels(), (QStringList{QStringLiteral("gez"), QStringLiteral("yapıştır"),
                                               QStringLiteral("sil")}));
    // The store alone does not tell the view about a new pinboard. The filing hint appears once
    // the model has reloaded and the posted work has run.
    store->createPinboard(QStringLiteral("İş"), {0.2, 0.4, 0.6, 1});
    model->reload();
    scheduler.runPosted();
    EXPECT_EQ(view->hintLabels(),
              (QStringList{QStringLiteral("gez"), QStringLiteral("yapıştır"),
                           QStringLiteral("pinboard'a at"), QStringLiteral("sil")}));
    EXPECT_TRUE(view->shownStackSummary().isEmpty());
    // Without trust the clip can only be put on the clipboard, so the second hint changes from
    // "yapıştır" to "panoya al".
    trusted = false;
    model->pushToStack(clip(QStringLiteral("x")));
    EXPECT_EQ(view->hintLabels().at(1), QStringLiteral("panoya al"));
    EXPECT_TRUE(view->shownStackSummary().startsWith(QStringLiteral("Yığında 1 öğe")));
}

// The hint row keeps its widgets: a notice, the stack's summary and another paste hint change
// its texts in place; a pinboard adds the filing hint beside the hints that stay.
TEST_F(ClipboardFocusedViewTest, TheHintRowChangesItsTextsInPlace) {
    using orvel::testsupport::WidgetCensus;
    add({clip(QStringLiteral("a"), 0), clip(QStringLiteral("b"), 1)});
    auto view = makeView();
    ASSERT_EQ(view->hintLabels().size(), 3);
    const auto* keyCap = view->findChild<OvKeyCap*>();
    ASSERT_NE(keyCap, nullptr);
    // The key cap sits in a hint and the hint sits in the row, hence two steps up. The QPointer
    // becomes null if the row is deleted, which a plain pointer would not show.
    const QPointer<QWidget> row = keyCap->parentWidget()->parentWidget();
    // Taken before the first notice, so the label for it has to exist already: showing a notice
    // may not create a widget, nor may the stack's summary.
    const WidgetCensus census(*row);
    const QList<ClipCard*> cards = view->cards();

    view->setNotice(QStringLiteral("Kopyalar geç geliyor"));
    EXPECT_EQ(view->shownNotice(), QStringLiteral("Kopyalar geç geliyor"));
    // A deletion that was only deferred would go unnoticed, so it is carried out before the row is
    // checked.
    settle();
    ASSERT_FALSE(row.isNull()) << "the row stays";
    const QPointer<QLabel> notice = row->findChild<QLabel*>(QStringLiteral("clipboard.notice"));
    ASSERT_FALSE(notice.isNull());
    EXPECT_FALSE(notice->isHidden());
    trusted = false;
    model->pushToStack(clip(QStringLiteral("x")));
    EXPECT_EQ(view->hintLabels().at(1), QStringLiteral("panoya al"));
    EXPECT_TRUE(view->shownStackSummary().startsWith(QStringLiteral("Yığında 1 öğe")));
    view->setNotice(std::nullopt);
    EXPECT_TRUE(view->shownNotice().isEmpty());
    settle();
    ASSERT_FALSE(notice.isNull());
    // A notice that is taken back hides its label and keeps it for the next one.
    EXPECT_TRUE(notice->isHidden());
    EXPECT_TRUE(census.unchanged()) << "no widget made or deleted";
    EXPECT_EQ(view->cards(), cards);

    const QList<QWidget*> hints = row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    store->createPinboard(QStringLiteral("İş"), {0.2, 0.4, 0.6, 1});
    model->reload();
    scheduler.runPosted();
    EXPECT_EQ(view->hintLabels(),
              (QStringList{QStringLiteral("gez"), QStringLiteral("panoya al"),
                           QStringLiteral("pinboard'a at"), QStringLiteral("sil")}));
    // The old pointers are only compared, never followed, so a hint that was deleted fails the
    // check without being touched.
    for (QWidget* hint : hints) {
        EXPECT_TRUE(row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).contains(hint))
            << "a hint that stays keeps its widget";
    }
}

// The keys the hints name, sent where the focus is (the search field) and to the view itself.
TEST_F(ClipboardFocusedViewTest, HintedKeysMoveThePasteDeleteAndFile) {
    // In the list these stand as c, b, a, so index 1, where most of the keys below act, is "b".
    add({clip(QStringLiteral("a"), 0), clip(QStringLiteral("b"), 1), clip(QStringLiteral("c"), 2)});
    const Pinboard work = store->createPinboard(QStringLiteral("İş"), {0.2, 0.4, 0.6, 1});
    model->reload();
    scheduler.runPosted();
    auto view = makeView();
    QLineEdit* field = view->searchField();

    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(model->selection(), 1);
    // The selection stops at the last card: two steps from index 1 would reach 3, but there are
    // three cards and it stays at 2.
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(model->selection(), 2);
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(model->selection(), 1);
    // The arrows were sent to the search field and moved the selection without leaving any text
    // there.
    EXPECT_TRUE(field->text().isEmpty());

    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted.first().preview, QStringLiteral("b"));
    // The keypad's Enter is a key of its own in Qt and has to paste as Return does. It goes to the
    // view itself here, so both ways in are covered.
    QTest::keyClick(view.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pasted.size(), 2);

    // Ctrl+2 names a pinboard that does not exist: nothing is filed and nothing is typed.
    QTest::keyClick(field, Qt::Key_2, Qt::ControlModifier);
    // Ctrl+1 files the selected clip, "b", on the first pinboard. The store is asked afterwards,
    // so the check covers what was saved and not only what is shown.
    QTest::keyClick(field, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(field->text().isEmpty());
    QList<ClipItem> stored = store->allItems();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[1].preview, QStringLiteral("b"));
    EXPECT_EQ(stored[1].pinboardID, work.id);
    EXPECT_FALSE(stored[0].pinboardID.has_value());
    EXPECT_FALSE(stored[2].pinboardID.has_value());

    // Delete takes the selected clip even with the focus in the search field, while Backspace,
    // further down, still edits the text.
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(previews(model->items()), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));

    // Other keys still type into the search.
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_EQ(model->query(), QStringLiteral("c"));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(model->query().isEmpty());
    EXPECT_EQ(model->items().size(), 2);

    // With nothing to act on the keys do nothing.
    model->setQuery(QStringLiteral("yok böyle bir şey"));
    // No card matches, yet items() goes on listing both clips, since the query does not narrow it.
    // Its size therefore shows that Delete removed nothing.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(pasted.size(), 2);
    EXPECT_EQ(model->items().size(), 2);
}

// Moving the selection moves the outline on the cards already there: a thousand cards are not
// built again for each arrow key.
TEST_F(ClipboardFocusedViewTest, MovingTheSelectionKeepsTheCards) {
    add({clip(QStringLiteral("a"), 0), clip(QStringLiteral("b"), 1), clip(QStringLiteral("c"), 2)});
    auto view = makeView();
    const QList<ClipCard*> before = view->cards();
    ASSERT_EQ(before.size(), 3);
    QTest::keyClick(view->searchField(), Qt::Key_Right);
    const QList<ClipCard*> after = view->cards();
    // Comparing the lists compares pointers, so this holds only for the very same widgets in the
    // same order.
    EXPECT_EQ(after, before);
    EXPECT_FALSE(after[0]->isSelected());
    EXPECT_TRUE(after[1]->isSelected());
    EXPECT_FALSE(after[2]->isSelected());

    // A change of the list itself adds the new card, with the selection kept.
    add({clip(QStringLiteral("d"), 3)});
    const QList<ClipCard*> updated = view->cards();
    ASSERT_EQ(updated.size(), 4);
    // What is kept is the position, not the clip: index 1 was "b" in c, b, a and is "c" in d, c,
    // b, a.
    EXPECT_TRUE(updated[1]->isSelected());
    EXPECT_EQ(updated[1]->item().preview, QStringLiteral("c"));
}

// A change keeps the widgets of what it does not change: a new clip puts its card before the
// others, which stay; a search keeps the card of each clip it still lists; a deletion takes only
// that card; a clip filed on a pinboard gets a card of its new self; pausing changes the pill
// and nothing else.
TEST_F(ClipboardFocusedViewTest, ChangesKeepTheWidgetsOfWhatStays) {
    const Pinboard board = store->createPinboard(QStringLiteral("İş"), {1, 0, 0, 1});
    add({clip(QStringLiteral("elma"), 1), clip(QStringLiteral("armut"), 2)});
    auto view = makeView();
    // The newer clip comes first, so first[0] is the card of "armut" and first[1] that of "elma".
    const QList<ClipCard*> first = view->cards();
    ASSERT_EQ(first.size(), 2);
    const QList<OvChip*> chips = view->chips();
    ASSERT_EQ(chips.size(), 2);

    add({clip(QStringLiteral("kiraz"), 3)});
    QList<ClipCard*> cards = view->cards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->item().preview, QStringLiteral("kiraz"));
    EXPECT_EQ(cards.mid(1), first) << "the cards already there stay, in their order";

    model->setQuery(QStringLiteral("elm"));
    // The match must be shown by the card it already had, not by a new one for the same clip.
    EXPECT_EQ(view->cards(), QList<ClipCard*>{first[1]});
    model->setQuery(QString());
    cards = view->cards();
    ASSERT_EQ(cards.size(), 3);
    // Only "elma" was listed throughout the search, so only its card has to be the same one. The
    // list is read again because the other two may have new cards.
    EXPECT_EQ(cards[2], first[1]);

    // cards[1] is "armut". Its pointer is not used again after this; the cards on either side have
    // to remain.
    model->deleteItem(cards[1]->item());
    scheduler.runPosted();
    EXPECT_EQ(view->cards(), (QList<ClipCard*>{cards[0], cards[2]}));

    // With "armut" gone, index 1 is "elma". Filing changes the clip itself, so its card is
    // replaced, while the card of "kiraz" is left alone.
    model->setSelection(1);
    model->assign(0);
    scheduler.runPosted();
    const QList<ClipCard*> filed = view->cards();
    ASSERT_EQ(filed.size(), 2);
    EXPECT_EQ(filed[0], cards[0]);
    EXPECT_NE(filed[1], cards[2]) << "the card shows the clip as it is now";
    EXPECT_EQ(filed[1]->item().pinboardID, board.id);

    OvPill* pill = view->capturePill();
    model->togglePaused();
    EXPECT_EQ(view->capturePill(), pill) << "the pill says it in place";
    EXPECT_EQ(view->capturePill()->title(), QStringLiteral("Duraklatıldı"));
    EXPECT_EQ(view->chips(), chips);
    EXPECT_EQ(view->cards(), filed);
}

// The capture pill is one widget that says what capture does now: pausing, copies that cannot be
// read, and back, change its title, symbol, tone and whether it is a button, and make or delete
// no widget. A pill toggled from the keyboard keeps the focus, so a second Space resumes.
TEST_F(ClipboardFocusedViewTest, TheCapturePillSaysWhatCaptureDoesInPlace) {
    using orvel::testsupport::WidgetCensus;
    add({clip(QStringLiteral("a"), 0)});
    auto view = makeView();
    view->show();
    OvPill* pill = view->capturePill();
    // Deletions left over from building and showing the view are carried out first, or the census
    // would count widgets that are about to go.
    settle();
    const WidgetCensus census(*view);
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* title;
        const char* symbol;
        OvPill::Tone tone;
        bool button;
    };
    // The steps build on each other, so their order matters. Unreadable copies take precedence
    // over the pause in what the pill says, and stop it from being a button. The pause itself
    // stays, so the third step shows it again and the fourth ends it.
    const Step steps[] = {
        {"paused", [&] { model->togglePaused(); }, "Duraklatıldı", "pause.fill",
         OvPill::Tone::warning, true},
        {"copies cannot be read", [&] { view->setCaptureUnavailable(true); }, "Yakalanamıyor",
         "exclamationmark.triangle", OvPill::Tone::warning, false},
        {"readable again, still paused", [&] { view->setCaptureUnavailable(false); },
         "Duraklatıldı", "pause.fill", OvPill::Tone::warning, true},
        {"resumed", [&] { model->togglePaused(); }, "Yakalıyor", "record.circle",
         OvPill::Tone::neutral, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_EQ(view->capturePill(), pill);
        EXPECT_EQ(pill->title(), QString::fromUtf8(step.title));
        EXPECT_EQ(pill->accessibleName(), QString::fromUtf8(step.title));
        EXPECT_EQ(pill->systemImage(), QString::fromUtf8(step.symbol));
        EXPECT_EQ(pill->tone(), step.tone);
        EXPECT_EQ(pill->isButton(), step.button);
        // Needed before the census, which would otherwise still find a widget whose deletion is
        // pending.
        settle();
        EXPECT_TRUE(census.unchanged()) << "no widget made or deleted";
    }

    pill->setFocus();
    QTest::keyClick(pill, Qt::Key_Space);
    EXPECT_TRUE(model->isPaused());
    ASSERT_EQ(view->capturePill(), pill);
    EXPECT_EQ(view->focusWidget(), pill) << "the pill just pressed keeps the focus";
    // The second Space goes to whichever widget has the focus now, so it resumes only if the pill
    // kept it.
    QTest::keyClick(view->focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(model->isPaused());
}

// A long history builds the first few dozen cards; the rest follow as the selection moves on or
// the row is scrolled to its end.
TEST_F(ClipboardFocusedViewTest, ALongHistoryBuildsCardsAsTheyAreReached) {
    // Inserted without add(), which would reload the model on each call; one reload after the loop
    // is enough. The index is also the time, so "clip 199" is the first card.
    for (int index = 0; index < 200; ++index) {
        store->insert(clip(QStringLiteral("clip %1").arg(index), index));
    }
    model->reload();
    scheduler.runPosted();
    auto view = makeView();
    view->show();
    // How many cards are built at first is left to the view. The test asks only for a sensible
    // range, and works out the later positions from the actual number.
    const qsizetype first = view->cards().size();
    EXPECT_GE(first, 10);
    EXPECT_LT(first, 100);

    // This position has no card yet, so the view has to build further to outline it. If 40 cards
    // were there, index 45 would be selected, and its clip would be "clip 154", from 199 - 45.
    model->setSelection(first + 5);
    const QList<ClipCard*> reached = view->cards();
    ASSERT_GT(reached.size(), first + 5);
    EXPECT_TRUE(reached[first + 5]->isSelected());
    EXPECT_EQ(reached[first + 5]->item().preview, QStringLiteral("clip %1").arg(199 - first - 5));
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // No event loop runs here, so posted events such as layout requests are delivered by hand
    // before the scroll position is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(scroll->horizontalScrollBar()->value(), 0)
        << "the selected card is scrolled into view";

    const qsizetype beforeScrolling = view->cards().size();
    // Moving the bar to its end signals the change at once, so the further cards are there on the
    // next line without running any events.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    EXPECT_GT(view->cards().size(), beforeScrolling);
}

// The card's menu inside the view is drawn with its own readable colours, not the scroll area's
// transparent background; the picture is kept for a person to look at.
TEST_F(ClipboardFocusedViewTest, CardMenuIsReadable) {
    add({clip(QStringLiteral("menü"))});
    auto view = makeView();
    view->show();
    ClipCard* card = view->cards().value(0);
    ASSERT_NE(card, nullptr);
    // The card is the parent this time, so that the menu takes on the styles of the view around
    // it, which is what is being tested. Declared after the view, the menu is deleted first and
    // leaves its parent, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(card->makeContextMenu(card));
    // The menu is never shown, so its style and size have to be settled by hand before it can be
    // drawn.
    menu->ensurePolished();
    menu->adjustSize();
    const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/clipboard-renders");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/card-menu.png")));

    ASSERT_EQ(menu->actions().size(), 1);
    const QRect item = menu->actionGeometry(menu->actions().first());
    ASSERT_FALSE(item.isEmpty());
    // Two pixels in from the right edge at half height lies beyond the short text, so this is the
    // bare background. Full alpha shows that nothing behind the menu shines through.
    const QColor background = image.pixelColor(item.right() - 2, item.center().y());
    EXPECT_EQ(background.alpha(), 255);
    const auto lightness = [](const QColor& color) { return color.toHsl().lightness(); };
    int brightest = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive bounds.
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x) {
            brightest = std::max(brightest, lightness(image.pixelColor(x, y)));
        }
    }
    EXPECT_LT(lightness(background), 80);
    // The brightest pixel stands for the text, on a scale of 0 to 255. With a background of 40,
    // some pixel of the item has to be brighter than 160.
    EXPECT_GT(brightest - lightness(background), 120);
}

TEST_F(ClipboardFocusedViewTest, SearchFieldTakesTheFocusWhenShown) {
    auto view = makeView();
    view->show();
    QApplication::setActiveWindow(view.get());
    // hasFocus() is true only in an active window, so the test waits for that and stops here if it
    // does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_TRUE(view->searchField()->hasFocus());
}

// The pane in its main states, for a person to look at.
TEST_F(ClipboardFocusedViewTest, Renders) {
    {
        auto view = makeView();
        view->show();
        cliptest::renderForReview(*view, QStringLiteral("focused-empty"));
    }
    const Pinboard work = store->createPinboard(QStringLiteral("İş"), {});
    store->createPinboard(QStringLiteral("Kod"), {});
    ClipItem color = clip(QStringLiteral("#2E6BD2"), 3000, ClipKind::color);
    color.sourceAppName = QStringLiteral("GIMP");
    ClipItem link = clip(QStringLiteral("orvel.example.com/yardim"), 5000, ClipKind::link);
    link.sourceAppName = QStringLiteral("Firefox");
    ClipItem text = clip(QStringLiteral("Yarınki toplantı 10:30'a alındı, oda: Kuzey"), 7000);
    text.sourceAppName = QStringLiteral("Thunderbird");
    ClipItem file = clip(QStringLiteral("sunum-taslak.odp"), 100, ClipKind::file);
    file.inlineText = QStringLiteral("/home/kullanici/sunum-taslak.odp");
    file.sourceAppName = QStringLiteral("Dosyalar");
    add({file, color, link, text});
    // From newest to oldest the list is text, link, colour, file, so index 1 is the link, and it
    // goes on the "İş" pinboard. The selection then returns to the first card for the pictures.
    model->setSelection(1);
    model->assign(0);
    model->setSelection(0);
    {
        auto view = makeView();
        view->show();
        settle();
        cliptest::renderForReview(*view, QStringLiteral("focused-with-pins"));
    }
    {
        // Set before the view is built, so the picture shows that a new view takes up the state
        // the model is already in. It is undone at the end because the following blocks share the
        // model.
        model->setSelectedPinboard(work.id);
        auto view = makeView();
        view->show();
        settle();
        cliptest::renderForReview(*view, QStringLiteral("focused-pinboard"));
        model->setSelectedPinboard(std::nullopt);
    }
    {
        auto view = makeView();
        // The query is spelled with a dotted i where the clip has a dotless ı, so the picture
        // shows how the search treats the two letters.
        model->setQuery(QStringLiteral("toplanti"));
        view->show();
        settle();
        cliptest::renderForReview(*view, QStringLiteral("focused-searching"));
        model->setQuery(QStringLiteral("hiçbiri"));
        settle();
        cliptest::renderForReview(*view, QStringLiteral("focused-no-match"));
        model->setQuery(QString());
    }
    {
        // The last state is not undone, since the model goes away with the fixture. Trust is still
        // on, so the hint offers pasting along with the summary of the two stacked clips.
        model->pushToStack(text);
        model->pushToStack(link);
        model->togglePaused();
        auto view = makeView();
        view->show();
        settle();
        cliptest::renderForReview(*view, QStringLiteral("focused-paste-stack-paused"));
    }
}

} // namespace
} // namespace orvel

#include "ClipboardUITestSupport.h"

#include "ClipboardUI/ClipCard.h"
#include "ClipboardUI/ClipboardFocusedView.h"
#include "ClipboardUI/ClipboardViewModel.h"
#include "OrvelDesign/Components/Controls.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace orvel {
namespace {

using cliptest::clip;
using cliptest::previews;

class ClipboardFocusedViewTest : public cliptest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        model = std::make_unique<ClipboardViewModel>(
            *store, pasteboard, [this] { return trusted; },
            [](const Keystroke&, const QString&) { return true; });
    }

    std::unique_ptr<ClipboardFocusedView> makeView() {
        auto view = std::make_unique<ClipboardFocusedView>(
            *model, [this](const ClipItem& item) { pasted.append(item); },
            [] { return Date(cliptest::epoch + 2 * 3600); });
        view->resize(1060, 300);
        return view;
    }

    void add(std::initializer_list<ClipItem> clips) {
        for (const ClipItem& item : clips) {
            store->insert(item);
        }
        model->reload();
    }

    // Lets the replaced parts of the view go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    bool trusted = true;
    QList<ClipItem> pasted;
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
    for (const Case& c : cases) {
        store->removeAll();
        if (c.withClips) {
            add({clip(QStringLiteral("elma"), 1), clip(QStringLiteral("armut"), 2)});
        } else {
            model->reload();
        }
        auto view = makeView();
        model->setQuery(c.query);
        model->setSelectedPinboard(
            c.emptyPinboard ? std::optional(store->createPinboard(QStringLiteral("Boş"), {}).id)
                            : std::nullopt);
        model->reload();
        EXPECT_EQ(view->emptySymbol(), c.symbol) << c.name;
        EXPECT_EQ(view->emptyText(), c.text) << c.name;
        EXPECT_TRUE(view->cards().isEmpty()) << c.name;
        settle();
    }
}

TEST_F(ClipboardFocusedViewTest, CardsFollowTheResultsWithTheSelectionOutlined) {
    add({clip(QStringLiteral("üç"), 1), clip(QStringLiteral("iki"), 2),
         clip(QStringLiteral("bir"), 3)});
    auto view = makeView();
    QList<ClipCard*> cards = view->cards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_TRUE(cards[0]->isSelected());
    EXPECT_FALSE(cards[1]->isSelected());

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
    model->setSelection(1);
    model->assign(0);
    auto view = makeView();

    QList<OvChip*> chips = view->chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->title(), QStringLiteral("Tümü"));
    EXPECT_TRUE(chips[0]->isSelected());
    EXPECT_EQ(chips[1]->title(), QStringLiteral("İş"));
    EXPECT_EQ(chips[2]->title(), QStringLiteral("Ev"));

    chips[1]->click();
    settle();
    EXPECT_EQ(model->selectedPinboard(), work.id);
    EXPECT_TRUE(view->chips()[1]->isSelected());
    EXPECT_FALSE(view->chips()[0]->isSelected());
    EXPECT_EQ(view->cards().size(), 1);

    view->chips()[0]->click();
    settle();
    EXPECT_FALSE(model->selectedPinboard());
    (void)home;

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
    view->capturePill()->click();
    EXPECT_FALSE(model->isPaused());
}

TEST_F(ClipboardFocusedViewTest, HintsShowThePasteHintAndTheStackSummaryOnlyWhenStacked) {
    auto view = makeView();
    EXPECT_EQ(view->hintLabels(),
              (QStringList{QStringLiteral("gez"), QStringLiteral("yapıştır"),
                           QStringLiteral("pinboard'a at"), QStringLiteral("sil")}));
    EXPECT_TRUE(view->shownStackSummary().isEmpty());
    trusted = false;
    model->pushToStack(clip(QStringLiteral("x")));
    EXPECT_EQ(view->hintLabels().at(1), QStringLiteral("panoya al"));
    EXPECT_TRUE(view->shownStackSummary().startsWith(QStringLiteral("Yığında 1 öğe")));
}

TEST_F(ClipboardFocusedViewTest, SearchFieldTakesTheFocusWhenShown) {
    auto view = makeView();
    view->show();
    QApplication::setActiveWindow(view.get());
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
        model->setSelectedPinboard(work.id);
        auto view = makeView();
        view->show();
        settle();
        cliptest::renderForReview(*view, QStringLiteral("focused-pinboard"));
        model->setSelectedPinboard(std::nullopt);
    }
    {
        auto view = makeView();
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

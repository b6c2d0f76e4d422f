/*
 * Checks how one ForceDeleteItem is turned into a row: first the free functions that choose its
 * symbol, colour and texts, then the widgets that ForceDeleteRow builds from them. Most tests make
 * an item by hand, hand it over with an expanded flag and a termination policy, and look for child
 * widgets or sections that are null when absent. The row keeps no list of its own and reports taps
 * through the callbacks in Actions. The last test puts many states into one column and renders it.
 * Expected texts are the Turkish strings the user sees, so a change of wording must be made here
 * too.
 */
#include "ForceDeleteTestSupport.h"
#include "ForceDeleteUI/ForceDeleteRow.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvel::testing {
namespace {

// Its file name, rapor.pdf, turns up in the expected lines below, which name paths starting from
// the item.
const QUrl document = fileAt(QStringLiteral("/home/ada/Belgeler/rapor.pdf"));

// Leaves the CPU share unknown unless given, in which case the card shows no label for it.
HoldingProcess process(std::int32_t pid, const char* name, UnsavedWork work,
                       std::optional<double> cpu = std::nullopt) {
    return HoldingProcess{pid, QString::fromUtf8(name), std::nullopt, cpu, work};
}

RelatedFile relatedFile(const char* path, RelatedFileKind kind, std::optional<std::int64_t> size) {
    return RelatedFile{fileAt(QString::fromUtf8(path)), kind, size, true};
}

// Searches the whole tree below root at any depth, without root itself. Counts therefore include
// widgets nested in sections, and an empty list means that the kind of widget was not built at
// all.
template <typename Widget> QList<Widget*> all(const QWidget& root) {
    return root.findChildren<Widget*>();
}

// Names the buttons by their symbols, which lets a test tell the chevron from the removal button
// without depending on the layout.
QStringList iconButtons(const QWidget& root) {
    QStringList names;
    for (const OvIconButton* button : all<OvIconButton>(root)) {
        names.append(button->systemImage());
    }
    return names;
}

// Counts what a row asks for. The callbacks hold a pointer to this object, so it must be declared
// before the row and must not be moved.
struct RecordedActions {
    int toggles = 0;
    int removals = 0;
    QList<QUrl> toggledRelated;
    QList<bool> setAll;

    // The order follows the fields of Actions: header toggle, removal, one related file, all
    // related files. Tests that pass {} instead must not tap or click, and none of them does.
    ForceDeleteRow::Actions actions() {
        return {[this] { ++toggles; }, [this] { ++removals; },
                [this](const RelatedFile& file) { toggledRelated.append(file.url); },
                [this](bool selected) { setAll.append(selected); }};
    }
};

// The outcome is looked at before the blocker, and a refusal before an ordinary blocker. So the
// first case, still carrying a lock while it is being worked on, shows the working arrows and no
// detail.
TEST(ForceDeleteRowStatus, FollowsTheOutcomeAndTheBlocker) {
    struct Case {
        const char* name;
        ForceDeleteItem item;
        const char* symbol;
        QColor color;
        std::optional<QString> detail;
        OvPill::Tone tone;
    };
    const auto failure = DeletionFailure::fileSystem(QStringLiteral("Aygıt meşgul"));
    // A blocked item keeps the plain document symbol and grey colour; only its detail tells it
    // from a free one. The free item's warning tone has no detail to colour.
    const Case cases[] = {
        {"working",
         {document, DeletionBlocker::locked({}), ForceDeleteOutcome::working(0.4)},
         "arrow.triangle.2.circlepath",
         Ov::Cobalt::c600(),
         std::nullopt,
         OvPill::Tone::neutral},
        {"failed",
         {document, std::nullopt, ForceDeleteOutcome::failed(failure)},
         "exclamationmark.triangle.fill",
         Ov::Crimson::c600(),
         failure.message(),
         OvPill::Tone::danger},
        {"refused",
         {document, DeletionBlocker::sipProtected(), ForceDeleteOutcome::pending()},
         "hand.raised.fill",
         Ov::Crimson::c600(),
         DeletionBlocker::sipProtected().shortDescription(),
         OvPill::Tone::danger},
        {"blocked",
         {document, DeletionBlocker::locked({}), ForceDeleteOutcome::pending()},
         "doc",
         Ov::Ink::c400(),
         DeletionBlocker::locked({}).shortDescription(),
         OvPill::Tone::warning},
        {"free",
         {document, std::nullopt, ForceDeleteOutcome::pending()},
         "doc",
         Ov::Ink::c400(),
         std::nullopt,
         OvPill::Tone::warning},
        {"done",
         {document, std::nullopt, ForceDeleteOutcome::done()},
         "checkmark.circle.fill",
         Ov::Moss::c600(),
         QStringLiteral("Silindi"),
         OvPill::Tone::success},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(statusSymbol(test.item), QString::fromUtf8(test.symbol));
        EXPECT_EQ(statusColor(test.item), test.color);
        EXPECT_EQ(statusDetail(test.item), test.detail);
        EXPECT_EQ(statusTone(test.item), test.tone);
    }
}

// A deleted item says what it took, not only "Silindi".
TEST(ForceDeleteRowStatus, ADeletedItemSaysWhatWasDoneToGetThere) {
    const HoldingProcess writer{4211, QStringLiteral("LibreOffice Writer"), std::nullopt,
                                std::nullopt, UnsavedWork::none};
    const HoldingProcess viewer{77, QStringLiteral("evince"), std::nullopt, std::nullopt,
                                UnsavedWork::none};
    // Lies inside the item. Lines show such a path from the item's own name onwards, so
    // /home/ada/Belgeler/ is dropped and rapor.pdf/ek/şekil.png remains.
    const QUrl inside = fileAt(QStringLiteral("/home/ada/Belgeler/rapor.pdf/ek/şekil.png"));
    // The detail is one short text and the lines hold the particulars. One ended process is named
    // in the detail, while two are only counted; the parts follow in the order they were cleared,
    // joined by a middle dot. Removal by the helper replaces the word Silindi instead of adding to
    // it. A file that was not overwritten also gets a line, although nothing was cleared for it.
    const struct {
        const char* name;
        QList<ClearedBlocker> cleared;
        QStringList notOverwritten;
        QString detail;
        QStringList lines;
    } cases[] = {
        {"nothing stood in the way", {}, {}, QStringLiteral("Silindi"), {}},
        {"two processes ended",
         {{DeletionBlocker::inUse({writer, viewer}), Remedy::endedProcesses}},
         {},
         QStringLiteral("Silindi · 2 süreç kapatıldı"),
         {QStringLiteral("LibreOffice Writer (PID 4211) kapatıldı"),
          QStringLiteral("evince (PID 77) kapatıldı")}},
        {"one process ended, then a lock inside cleared",
         {{DeletionBlocker::inUse({viewer}), Remedy::endedProcesses},
          {DeletionBlocker::locked({false, true}, inside), Remedy::clearedFlags}},
         {},
         QStringLiteral("Silindi · evince kapatıldı · kilit açıldı"),
         {QStringLiteral("evince (PID 77) kapatıldı"),
          QStringLiteral("Kilidi açıldı: rapor.pdf/ek/şekil.png")}},
        {"removed by the helper",
         {{DeletionBlocker::needsPrivilege({0, false}), Remedy::removedWithPrivilege}},
         {},
         QStringLiteral("Yönetici izniyle silindi"),
         {QStringLiteral("Yardımcı servis yönetici izniyle sildi.")}},
        {"a hard-linked file only unlinked",
         {},
         {inside.toLocalFile()},
         QStringLiteral("Silindi · 1 dosyanın üzerine yazılmadı"),
         {QStringLiteral("rapor.pdf/ek/şekil.png başka bir adla da bağlı: verisi o adda da "
                         "durduğu için üzerine yazılmadı, yalnızca bu ad silindi.")}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ForceDeleteItem item(document, std::nullopt, ForceDeleteOutcome::done());
        item.cleared = test.cleared;
        item.removalNotes.notOverwritten = test.notOverwritten;
        EXPECT_EQ(statusDetail(item), test.detail);
        EXPECT_EQ(actionLines(item), test.lines);
        ForceDeleteRow row(item, true, TerminationPolicy::askThenForce, {});
        // Having lines is what makes a finished item expandable. The row given no remedy and no
        // notes has nothing to open and builds no section.
        EXPECT_EQ(row.isExpandable(), !test.lines.isEmpty());
        EXPECT_EQ(row.actionsSection() != nullptr, !test.lines.isEmpty());
    }
}

// The first line says what the blocker is about, and further lines give its particulars.
TEST(ForceDeleteRowStatus, AnExpandedBlockedItemSaysWhatTheBlockerIsAbout) {
    const QUrl inside = fileAt(QStringLiteral("/home/ada/Belgeler/rapor.pdf/ek/şekil.png"));
    // In locked({a, b}) the second flag yields this line and the first one the append-only line.
    // With both set, the immutable line comes first.
    const QString immutable = QStringLiteral(
        "Değiştirilemez bayrağı (chattr +i): silinemez, değiştirilemez, adı değiştirilemez.");
    const QString appendOnly = QStringLiteral(
        "Yalnızca ekleme bayrağı (chattr +a): yalnızca sonuna yazılabilir, silinemez.");
    const struct {
        const char* name;
        DeletionBlocker blocker;
        QStringList lines;
    } cases[] = {
        {"the item itself, immutable",
         DeletionBlocker::locked({false, true}),
         {QStringLiteral("Kilitli: rapor.pdf"), immutable}},
        {"an entry inside, both flags",
         DeletionBlocker::locked({true, true}, inside),
         {QStringLiteral("Kilitli: rapor.pdf/ek/şekil.png"), immutable, appendOnly}},
        {"a disk image",
         DeletionBlocker::mountedImage({fileAt(QStringLiteral("/media/ada/Kurulum")), true}),
         {QStringLiteral("Bağlı disk imajı: /media/ada/Kurulum")}},
        {"a lost share",
         DeletionBlocker::unreachableNetworkVolume({fileAt(QStringLiteral("/mnt/paylasim")), false,
                                                    true, false, QStringLiteral("//nas/ortak"),
                                                    QStringLiteral("cifs")}),
         {QStringLiteral("Ulaşılamayan ağ diski: /mnt/paylasim"),
          QStringLiteral("Kaynak: //nas/ortak")}},
        {"owned by root",
         DeletionBlocker::needsPrivilege({0, false}),
         {QStringLiteral("Sahibi: root. Bulunduğu klasörde silme iznin yok.")}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const ForceDeleteItem item(document, test.blocker, ForceDeleteOutcome::pending());
        EXPECT_EQ(blockerLines(item), test.lines);
        ForceDeleteRow row(item, true, TerminationPolicy::askThenForce, {});
        ASSERT_NE(row.blockerSection(), nullptr);
        QStringList shown;
        // Collects every label in the section, so an extra or reordered label fails as well as a
        // missing one.
        for (const QLabel* label : row.blockerSection()->findChildren<QLabel*>()) {
            shown.append(label->text());
        }
        EXPECT_EQ(shown, test.lines);
        // The same item collapsed builds no blocker section; expanding is what creates it.
        EXPECT_EQ(ForceDeleteRow(item, false, TerminationPolicy::askThenForce, {}).blockerSection(),
                  nullptr);
    }
}

// The number of children is only a notice, without lines, processes or a refusal to show, so there
// is nothing to open.
TEST(ForceDeleteRowLayout, ALargeFolderAloneHasNothingToExpand) {
    const ForceDeleteRow row(
        {document, DeletionBlocker::manyChildren(60000), ForceDeleteOutcome::pending()}, false,
        TerminationPolicy::askThenForce, {});
    EXPECT_FALSE(row.isExpandable());
}

// present() returns whether anything changed. The header's address serves as its identity: the
// same pointer means the widgets were left alone, a new one means they were built again.
TEST(ForceDeleteRowLayout, PresentingRebuildsOnlyWhatChanged) {
    ForceDeleteItem item(document, std::nullopt, ForceDeleteOutcome::pending());
    ForceDeleteRow row(item, false, TerminationPolicy::askThenForce, {});
    // Only compared after the rebuild and never dereferenced, since the old header may be gone by
    // then.
    QWidget* header = row.header();
    EXPECT_FALSE(row.present(item, false, TerminationPolicy::askThenForce));
    EXPECT_EQ(row.header(), header);
    // Even a fraction of 0 is a change, because the outcome went from pending to working.
    item.outcome = ForceDeleteOutcome::working(0);
    EXPECT_TRUE(row.present(item, false, TerminationPolicy::askThenForce));
    EXPECT_NE(row.header(), header);
    EXPECT_EQ(row.item(), item);
}

// A partial selection reads as chosen out of all, a full one as the bare count. The size covers
// only selected files whose size is known.
TEST(ForceDeleteRowStatus, RelatedSummaryCountsTheSelectionAndItsSize) {
    ForceDeleteItem item(document, std::nullopt, ForceDeleteOutcome::pending());
    item.related = {relatedFile("/tmp/a", RelatedFileKind::sidecar, 1500),
                    relatedFile("/tmp/b", RelatedFileKind::sidecar, 700),
                    relatedFile("/tmp/c", RelatedFileKind::sidecar, std::nullopt)};
    item.selectedRelated = {item.related.at(0).url};
    EXPECT_EQ(relatedSummary(item), QStringLiteral("1 / 3 ilgili · ") + fileByteCount(1500));
    item.selectedRelated = {item.related.at(2).url};
    // The one selected file has no known size, so the size is left out instead of shown as zero.
    EXPECT_EQ(relatedSummary(item), QStringLiteral("1 / 3 ilgili"));
    item.selectedRelated = {item.related.at(0).url, item.related.at(1).url, item.related.at(2).url};
    // 1500 and 700 make 2200; the third file counts among the three but adds nothing to the size.
    EXPECT_EQ(relatedSummary(item), QStringLiteral("3 ilgili · ") + fileByteCount(2200));
}

// Force is used at once only if the policy says so and the process is known to have no unsaved
// work. Unknown work is treated like unsaved work: the process is asked first and its risk is
// shown in amber, even under forceImmediately.
TEST(ForceDeleteRowStatus, ProcessCardNamesTheRiskAndTheStepTheEngineWillTake) {
    struct Case {
        UnsavedWork work;
        TerminationPolicy policy;
        const char* step;
        bool isAmber;
    };
    const Case cases[] = {
        {UnsavedWork::none, TerminationPolicy::forceImmediately, "Zorla kapat", false},
        {UnsavedWork::none, TerminationPolicy::askThenForce, "Kapatması istenecek", false},
        {UnsavedWork::present, TerminationPolicy::forceImmediately, "Kapatması istenecek", true},
        {UnsavedWork::unknown, TerminationPolicy::forceImmediately, "Kapatması istenecek", true},
    };
    for (const Case& test : cases) {
        const HoldingProcess holder = process(7, "editor", test.work);
        EXPECT_EQ(stepText(holder, test.policy), QString::fromUtf8(test.step));
        EXPECT_EQ(riskColor(holder) == Ov::Amber::c600(), test.isAmber);
    }
    // The risk text itself promises the asking step, so it has to agree with what stepText gives
    // for unsaved work.
    EXPECT_EQ(riskText(process(7, "editor", UnsavedWork::present)),
              QStringLiteral("Kaydedilmemiş belgesi var — önce kapatması istenecek."));
}

TEST(ForceDeleteRowStatus, ProcessCardShowsTheCPUShareOnlyWhenKnown) {
    const auto labels = [](const ProcessCard& card) {
        QStringList texts;
        for (const OvMonoLabel* label : all<OvMonoLabel>(card)) {
            texts.append(label->text());
        }
        return texts;
    };
    const ProcessCard busy(process(81, "render", UnsavedWork::none, 12.4),
                           TerminationPolicy::askThenForce);
    EXPECT_EQ(labels(busy), (QStringList{QStringLiteral("PID 81"), QStringLiteral("%12 CPU"),
                                         QStringLiteral("Kapatması istenecek")}));
    const ProcessCard idle(process(82, "render", UnsavedWork::none),
                           TerminationPolicy::askThenForce);
    EXPECT_EQ(labels(idle).size(), 2);
}

// There is no chevron, and a tap on the header is swallowed instead of being passed on, so the
// owner never gets to expand an empty row. Removal stays available.
TEST(ForceDeleteRowLayout, AnItemWithNothingToShowCannotBeExpanded) {
    RecordedActions recorded;
    ForceDeleteRow row({document, std::nullopt, ForceDeleteOutcome::pending()}, false,
                       TerminationPolicy::askThenForce, recorded.actions());
    EXPECT_EQ(iconButtons(row), QStringList{QStringLiteral("xmark")});
    row.tapHeader();
    EXPECT_EQ(recorded.toggles, 0);
    // The removal button is the only icon button in this row, as checked above, so the first one
    // found is the right one.
    all<OvIconButton>(row).front()->click();
    EXPECT_EQ(recorded.removals, 1);
}

// Whether the row is expanded is passed in by its owner. A tap only reports the wish, so the test
// builds a second row for the expanded state, where the chevron points up.
TEST(ForceDeleteRowLayout, ARefusedItemExplainsItselfOnlyWhenExpanded) {
    RecordedActions recorded;
    const ForceDeleteItem refused(document, DeletionBlocker::sipProtected(),
                                  ForceDeleteOutcome::pending());
    ForceDeleteRow collapsed(refused, false, TerminationPolicy::askThenForce, recorded.actions());
    EXPECT_EQ(collapsed.refusal(), nullptr);
    EXPECT_TRUE(iconButtons(collapsed).contains(QStringLiteral("chevron.down")));
    collapsed.tapHeader();
    EXPECT_EQ(recorded.toggles, 1);

    ForceDeleteRow expanded(refused, true, TerminationPolicy::askThenForce, recorded.actions());
    ASSERT_NE(expanded.refusal(), nullptr);
    EXPECT_TRUE(iconButtons(expanded).contains(QStringLiteral("chevron.up")));
    // The refusal stands alone: a protected item has no processes to end, and no related files
    // were found for it.
    EXPECT_EQ(expanded.processes(), nullptr);
    EXPECT_EQ(expanded.relatedSection(), nullptr);
}

// Cards follow the order of the processes in the blocker, so the second card belongs to PID 2.
TEST(ForceDeleteRowLayout, ExpandedInUseItemShowsOneCardPerProcess) {
    const ForceDeleteItem item(document,
                               DeletionBlocker::inUse({process(1, "a", UnsavedWork::none),
                                                       process(2, "b", UnsavedWork::unknown)}),
                               ForceDeleteOutcome::pending());
    ForceDeleteRow row(item, true, TerminationPolicy::askThenForce, {});
    ASSERT_NE(row.processes(), nullptr);
    const auto cards = all<ProcessCard>(row);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards.at(1)->process().pid, 2);
    // A blocker with nothing further to show adds no section.
    ForceDeleteRow locked({document, DeletionBlocker::locked({}), ForceDeleteOutcome::pending()},
                          true, TerminationPolicy::askThenForce, {});
    EXPECT_EQ(locked.processes(), nullptr);
    EXPECT_EQ(locked.refusal(), nullptr);
    EXPECT_EQ(locked.relatedSection(), nullptr);
}

// While the search runs, its label takes the place of the pill that would count related files.
// When it ends with none found, both are absent, so an item without leftovers shows no empty
// count.
TEST(ForceDeleteRowLayout, TheScanningLabelStandsInForTheRelatedPill) {
    ForceDeleteItem item(document, std::nullopt, ForceDeleteOutcome::pending());
    item.isScanningRelated = true;
    // Reads only the mono labels; the item's other texts are not part of the comparison.
    const auto monoTexts = [](const QWidget& row) {
        QStringList texts;
        for (const OvMonoLabel* label : all<OvMonoLabel>(row)) {
            texts.append(label->text());
        }
        return texts;
    };
    ForceDeleteRow scanning(item, false, TerminationPolicy::askThenForce, {});
    EXPECT_TRUE(monoTexts(scanning).contains(QStringLiteral("ilgili aranıyor…")));
    EXPECT_TRUE(all<OvPill>(scanning).isEmpty());
    item.isScanningRelated = false;
    ForceDeleteRow empty(item, false, TerminationPolicy::askThenForce, {});
    EXPECT_TRUE(monoTexts(empty).isEmpty());
    EXPECT_TRUE(all<OvPill>(empty).isEmpty());
}

// The bar is for work still ahead: at 0.5 there is one, at 1.0 none, although the outcome is still
// working.
TEST(ForceDeleteRowLayout, ProgressShowsOnlyBelowTheWholeFraction) {
    for (const auto& [fraction, bars] : {std::pair{0.5, 1}, std::pair{1.0, 0}}) {
        ForceDeleteRow row({document, std::nullopt, ForceDeleteOutcome::working(fraction)}, false,
                           TerminationPolicy::askThenForce, {});
        EXPECT_EQ(all<OvProgressBar>(row).size(), bars) << fraction;
    }
}

// The button clears the selection only if everything is selected. With one of two files chosen it
// still offers to select all, so a partial choice is completed and not thrown away.
TEST(ForceDeleteRowLayout, SelectAllAsksForTheOppositeOfTheCurrentSelection) {
    ForceDeleteItem item(document, std::nullopt, ForceDeleteOutcome::pending());
    item.related = {relatedFile("/tmp/a", RelatedFileKind::caches, 10),
                    relatedFile("/tmp/b", RelatedFileKind::preferences, 10)};
    struct Case {
        QSet<QUrl> selected;
        const char* title;
        bool asks;
    };
    const Case cases[] = {
        {{}, "Hepsini seç", true},
        {{item.related.at(0).url}, "Hepsini seç", true},
        {{item.related.at(0).url, item.related.at(1).url}, "Hiçbirini seçme", false},
    };
    for (const Case& test : cases) {
        // Fresh for each case and declared before the row, so setAll holds this case's click alone
        // and the callbacks never outlive it.
        RecordedActions recorded;
        item.selectedRelated = test.selected;
        ForceDeleteRow row(item, true, TerminationPolicy::askThenForce, recorded.actions());
        ASSERT_NE(row.selectAllButton(), nullptr);
        EXPECT_EQ(row.selectAllButton()->text(), QString::fromUtf8(test.title));
        row.selectAllButton()->click();
        EXPECT_EQ(recorded.setAll, QList<bool>{test.asks});
    }
}

// Once removed, a file cannot be toggled: its tap count stays at 0 and the round mark replaces the
// square, whatever the selection says.
TEST(ForceDeleteRowLayout, RelatedFileRowsShowTheirStateAndIgnoreTapsOnceRemoved) {
    const RelatedFile file =
        relatedFile("/tmp/cache/org.sample.Notes", RelatedFileKind::caches, 4096);
    const auto failure = DeletionFailure::fileSystem(QStringLiteral("Erişim engellendi"));
    struct Case {
        bool selected;
        bool done;
        std::optional<DeletionFailure> failure;
        const char* symbol;
        QString trailing;
        int togglesAfterTap;
    };
    // Selection decides between the filled and the empty square only while the file is not yet
    // removed. The trailing text is the size until then, afterwards Silindi, or the failure's
    // message if there is one.
    const Case cases[] = {
        {true, false, std::nullopt, "checkmark.square.fill", fileByteCount(4096), 1},
        {false, false, std::nullopt, "square", fileByteCount(4096), 1},
        {true, true, std::nullopt, "checkmark.circle.fill", QStringLiteral("Silindi"), 0},
        // The failure wins over the removed mark.
        {true, true, failure, "checkmark.circle.fill", failure.message(), 0},
    };
    for (const Case& test : cases) {
        int toggles = 0;
        RelatedFileRow row(file, test.selected, test.done, test.failure, [&] { ++toggles; });
        EXPECT_EQ(row.checkSymbol(), QString::fromUtf8(test.symbol));
        EXPECT_EQ(row.trailingText(), test.trailing);
        row.click();
        EXPECT_EQ(toggles, test.togglesAfterTap);
        // The spoken name is made from the kind and the last part of the path. It is the same in
        // all four cases, so it carries neither the selection nor the outcome.
        EXPECT_EQ(row.accessibleName(), QStringLiteral("İlgili dosya: Önbellek, org.sample.Notes"));
    }
}

// Builds the states a row can be in side by side for one picture. The check in this test covers
// only that each entry got its row; how the rows look is left to the rendered image.
TEST(ForceDeleteRowRender, EveryStatusAndBlocker) {
    const auto failure = DeletionFailure::fileSystem(QStringLiteral("Aygıt meşgul"));
    const MountInfo image{fileAt(QStringLiteral("/media/ada/Kurulum")), true, false, true};
    const MountInfo share{fileAt(QStringLiteral("/mnt/paylasim")), false, true, false};
    // Both searches are still under way, which is how a row looks just after it was added.
    ForceDeleteItem diagnosing(fileAt(QStringLiteral("/home/ada/İndirilenler/arşiv.zip")),
                               std::nullopt, ForceDeleteOutcome::pending());
    diagnosing.isDiagnosing = true;
    diagnosing.isScanningRelated = true;
    // Mixes three states of related files in one running item: the first is removed, the second
    // failed, and the third was never selected.
    ForceDeleteItem application(fileAt(QStringLiteral("/home/ada/.local/share/applications/"
                                                      "org.sample.Notes.desktop")),
                                std::nullopt, ForceDeleteOutcome::working(0.35));
    application.related = {
        relatedFile("/home/ada/.config/org.sample.Notes", RelatedFileKind::preferences, 8192),
        relatedFile("/home/ada/.cache/org.sample.Notes", RelatedFileKind::caches, 7340032),
        relatedFile("/home/ada/.local/share/notes", RelatedFileKind::applicationSupport, 512)};
    application.selectedRelated = {application.related.at(0).url, application.related.at(1).url};
    application.relatedDone = {application.related.at(0).url};
    application.relatedFailures = {
        {application.related.at(1).url,
         DeletionFailure::fileSystem(QStringLiteral("Erişim engellendi"))}};

    // Combines both remedies and a file that was not overwritten, so the expanded row has to show
    // all three kinds of line together.
    ForceDeleteItem freed(fileAt(QStringLiteral("/home/ada/Belgeler/sunum")), std::nullopt,
                          ForceDeleteOutcome::done());
    freed.cleared = {
        {DeletionBlocker::inUse({process(4211, "LibreOffice Impress", UnsavedWork::none, 1.0),
                                 process(4302, "rsync", UnsavedWork::none)}),
         Remedy::endedProcesses},
        {DeletionBlocker::locked({false, true},
                                 fileAt(QStringLiteral("/home/ada/Belgeler/sunum/ek/logo.png"))),
         Remedy::clearedFlags}};
    freed.removalNotes.notOverwritten = {QStringLiteral("/home/ada/Belgeler/sunum/ortak.pdf")};

    // Expanded entries are those with something to open; the rest are shown collapsed.
    struct Entry {
        ForceDeleteItem item;
        bool expanded;
    };
    const QList<Entry> entries = {
        {diagnosing, false},
        {{fileAt(QStringLiteral("/usr/lib/libc.so.6")), DeletionBlocker::sipProtected(),
          ForceDeleteOutcome::pending()},
         true},
        {{fileAt(QStringLiteral("/home/ada/Belgeler/tez-son-hali.docx")),
          DeletionBlocker::inUse({process(4211, "LibreOffice Writer", UnsavedWork::present, 3.2),
                                  process(4302, "rsync", UnsavedWork::none)}),
          ForceDeleteOutcome::pending()},
         true},
        {{fileAt(QStringLiteral("/home/ada/kilitli-klasör")),
          DeletionBlocker::locked(
              {true, true}, fileAt(QStringLiteral("/home/ada/kilitli-klasör/alt/günlük.log"))),
          ForceDeleteOutcome::pending()},
         true},
        {{fileAt(QStringLiteral("/media/ada/Kurulum/setup.bin")),
          DeletionBlocker::mountedImage(image), ForceDeleteOutcome::pending()},
         false},
        {{fileAt(QStringLiteral("/mnt/paylasim/rapor.xlsx")),
          DeletionBlocker::unreachableNetworkVolume(share), ForceDeleteOutcome::pending()},
         false},
        {{fileAt(QStringLiteral("/srv/yedek/eski")), DeletionBlocker::needsPrivilege({0, false}),
          ForceDeleteOutcome::pending()},
         false},
        {{fileAt(QStringLiteral("/home/ada/node_modules")), DeletionBlocker::manyChildren(128400),
          ForceDeleteOutcome::pending()},
         false},
        {application, true},
        {freed, true},
        {{fileAt(QStringLiteral("/home/ada/eski.iso")), std::nullopt, ForceDeleteOutcome::done()},
         false},
        {{fileAt(QStringLiteral("/home/ada/inatçı.tmp")), std::nullopt,
          ForceDeleteOutcome::failed(failure)},
         false},
    };
    QWidget gallery;
    // QWidget paints its background from the Window role, and only when autoFillBackground is on.
    // Both are needed for the rows to stand on the paper colour in the picture.
    QPalette palette = gallery.palette();
    palette.setColor(QPalette::Window, Ov::Paper::c100());
    gallery.setPalette(palette);
    gallery.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&gallery);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    for (const Entry& entry : entries) {
        // The layout is already installed on gallery, so adding a row makes gallery its parent and
        // owner, and no delete is needed.
        column->addWidget(
            new ForceDeleteRow(entry.item, entry.expanded, TerminationPolicy::askThenForce, {}));
    }
    // The height is asked for only after all rows are in, since it grows with them. The width of
    // 848 leaves 816 for the rows between the two margins of 16.
    gallery.resize(848, gallery.sizeHint().height());
    render(gallery, QStringLiteral("force-delete-rows"));
    EXPECT_EQ(all<ForceDeleteRow>(gallery).size(), entries.size());
}

} // namespace
} // namespace orvel::testing

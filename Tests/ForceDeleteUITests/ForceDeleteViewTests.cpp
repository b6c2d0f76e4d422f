/*
 * Drives the force-delete view, its file chooser and its window controller through real widgets,
 * with fakes answering for the files, the deletions and the helper. A test typically adds URLs to
 * the model, lets the scheduler settle, refreshes the view and then reads its rows, labels and
 * buttons. The view also refreshes itself from the event loop, so some tests wait for that
 * instead. Holding the fake operations stops a run midway so that its state can be checked;
 * releasing them lets the run finish.
 */
#include "ForceDeleteTestSupport.h"
#include "ForceDeleteUI/ForceDeleteRow.h"
#include "ForceDeleteUI/ForceDeleteView.h"
#include "ForceDeleteUI/ForceDeleteWindow.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelDesign/Components/Segment.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/WidgetCensus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace orvel::testing {
namespace {

// SetUp gives these URLs their state in the fakes, so a test picks a situation by picking a URL.
// Nothing is set for plain, which makes it the ordinary file that can be deleted.
const QUrl locked = fileAt(QStringLiteral("/tmp/belgeler/kilitli"));
const QUrl plain = fileAt(QStringLiteral("/tmp/belgeler/not.txt"));
const QUrl system = fileAt(QStringLiteral("/usr/lib/libc.so.6"));
const QUrl owned = fileAt(QStringLiteral("/tmp/belgeler/kök"));
const QUrl held = fileAt(QStringLiteral("/tmp/belgeler/tez.docx"));
const QUrl document = fileAt(QStringLiteral("/tmp/belgeler/rapor.pdf"));

// Each test gets fresh fakes, one model built on them and one view of that model. The model and
// the view are not tied to a window here; the window tests build their own through the controller.
class ForceDeleteViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment->setLocked(locked, true);
        environment->setProtected(system);
        environment->setNeedsPrivilege(owned);
        environment->setHolders(held, {HoldingProcess{4211, QStringLiteral("LibreOffice Writer"),
                                                      std::nullopt, 2.6, UnsavedWork::present}});
        // These three share a folder and the stem "rapor". For document, which is rapor.pdf
        // itself, the other two are the related files, so the tests expect 2 and not 3.
        related->addEntry(QStringLiteral("/tmp/belgeler"), QStringLiteral("rapor.pdf"), 4096);
        related->addEntry(QStringLiteral("/tmp/belgeler"), QStringLiteral("rapor.bak"), 1200);
        related->addEntry(QStringLiteral("/tmp/belgeler"), QStringLiteral("rapor.aux"), 300);
    }

    // Adding starts work that goes on after the call: the diagnosis of the items and a scan for
    // related files for each. Both must end before a test reads outcomes or related files. A
    // failed ASSERT here leaves only this helper, so the test itself carries on.
    void addAndSettle(const QList<QUrl>& urls) {
        model->add(urls);
        ASSERT_TRUE(settleUntil(scheduler, [&] {
            return !model->isDiagnosing() &&
                   std::none_of(model->items().begin(), model->items().end(),
                                [](const ForceDeleteItem& item) { return item.isScanningRelated; });
        }));
        // The view's own refresh waits for the event loop; calling it here brings the rows up to
        // date before the helper returns.
        view.refresh();
    }

    void runAndSettle() {
        model->run();
        // A run that no longer counts as running can still be finishing its last item, so both
        // flags have to clear before the results are final.
        ASSERT_TRUE(
            settleUntil(scheduler, [&] { return !model->isRunning() && !model->isFinishing(); }));
        view.refresh();
    }

    // Finds a row by its item's URL and gives null when the view has none. Callers use the result
    // unchecked, so the view must have been refreshed since the item was added.
    ForceDeleteRow* row(const QUrl& url) const {
        for (ForceDeleteRow* candidate : view.rows()) {
            if (candidate->item().url == url) {
                return candidate;
            }
        }
        return nullptr;
    }

    // The order of these members matters. Operations needs the environment, the model needs
    // everything above it, and the view keeps to the model. Destruction runs the other way, so the
    // view is gone before the model it shows.
    ManualScheduler scheduler;
    std::shared_ptr<FakeFileEnvironment> environment = std::make_shared<FakeFileEnvironment>();
    std::shared_ptr<FakeRelatedEnvironment> related = std::make_shared<FakeRelatedEnvironment>();
    std::shared_ptr<FakeOperations> operations = std::make_shared<FakeOperations>(environment);
    RecordedUsage usage;
    TestHelper helper;
    std::unique_ptr<ForceDeleteModel> model = std::make_unique<ForceDeleteModel>(
        scheduler, environment, related, operations, helper.client);
    int closes = 0;
    ForceDeleteView view{*model, [this] { ++closes; }};
};

// Parts with a zero count are left out, and with all counts at zero the line turns into the hint
// to drag files in.
TEST(ForceDeleteSummaryLine, JoinsTheCountsAboveZero) {
    EXPECT_EQ(ForceDeleteView::summaryLine({}),
              QStringLiteral("Silinemeyen dosyaları buraya sürükle."));
    // The 2 files still to delete fit 4 items less 1 deleted and 1 refused; the blocked and the
    // failed item stay in that number because they can be tried again.
    EXPECT_EQ(ForceDeleteView::summaryLine({4, 1, 1, 1, 1, 3}),
              QStringLiteral("2 dosya silinecek · 3 ilgili dosya · 1 silindi · 1 reddedildi · "
                             "1 engelli · 1 başarısız"));
    // Here 2 less 1 deleted and 1 refused leaves 0, so the part about files to delete disappears.
    EXPECT_EQ(ForceDeleteView::summaryLine({2, 1, 0, 1, 0, 0}),
              QStringLiteral("1 silindi · 1 reddedildi"));
}

TEST_F(ForceDeleteViewTest, StartsWithTheDropZone) {
    // isVisibleTo asks whether a widget would show if the view were shown. The view is never shown
    // in this fixture, so isVisible would be false for every widget.
    EXPECT_TRUE(view.dropZone()->isVisibleTo(&view));
    EXPECT_FALSE(view.clearButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.runButton()->isEnabled());
    EXPECT_FALSE(view.banner()->isVisibleTo(&view));
    EXPECT_FALSE(view.workingLayer()->isVisibleTo(&view));
    render(view, QStringLiteral("force-delete-window-empty"));
}

TEST_F(ForceDeleteViewTest, DropsAddTheirLocalFilesInOneCallInOrder) {
    QMimeData data;
    // The web address sits between the two files, so the checks below show both that it is skipped
    // and that the files keep their order.
    data.setUrls({plain, QUrl(QStringLiteral("https://example.org/a.txt")), locked});
    EXPECT_TRUE(view.acceptDrop(data));
    ASSERT_EQ(model->items().size(), 2);
    EXPECT_EQ(model->items().at(0).url, plain);
    EXPECT_EQ(model->items().at(1).url, locked);
    // The view follows the model by itself once the event loop runs.
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.rows().size() == 2; }));
    EXPECT_FALSE(view.dropZone()->isVisibleTo(&view));
    QMimeData text;
    // A path given as plain text is no list of URLs, so the drop is turned down even though it
    // names a file.
    text.setText(QStringLiteral("/tmp/belgeler/not.txt"));
    EXPECT_FALSE(view.acceptDrop(text));
}

TEST_F(ForceDeleteViewTest, TheFileChooserAddsWhatWasChosen) {
    // This chooser calls done before it returns, so the items are in the model as soon as
    // chooseFiles comes back and no waiting is needed.
    view.setFileChooser([](QWidget*, std::function<void(QList<QUrl>)> done) {
        done({document, plain});
    });
    view.chooseFiles();
    EXPECT_EQ(model->items().size(), 2);
}

// The real chooser as a user drives it: "Dosya seç…", then the dialog's list, its name field and
// its Open button, with the picks landing as rows.
class ForceDeleteChooserTest : public ForceDeleteViewTest {
protected:
    // The folder has to exist before the files are created, since inner lies inside it. The view
    // is shown because the mouse clicks and the dialog need widgets that are really on screen.
    void SetUp() override {
        ForceDeleteViewTest::SetUp();
        ASSERT_TRUE(QDir(disk.path()).mkpath(QStringLiteral("Eski proje")));
        for (const QString& path : {file, inner}) {
            QFile created(path);
            ASSERT_TRUE(created.open(QIODevice::WriteOnly));
        }
        view.show();
    }

    // Clicks the drop zone's button, points the dialog at the test's folder and returns once
    // rapor.pdf is listed, so callers can click entries at once. It uses EXPECT because ASSERT
    // works only in functions that return void; callers check the result for null.
    ItemChooserDialog* openChooser() {
        auto* choose = view.dropZone()->findChild<QPushButton*>();
        EXPECT_NE(choose, nullptr);
        if (!choose) {
            return nullptr;
        }
        QTest::mouseClick(choose, Qt::LeftButton);
        auto* dialog = view.findChild<ItemChooserDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            dialog->setDirectory(disk.path());
            EXPECT_TRUE(testsupport::waitUntil([&] { return list(dialog)->isVisible(); }));
            EXPECT_TRUE(showsEntry(dialog, QStringLiteral("rapor.pdf")));
        }
        return dialog;
    }

    // The dialog's list or its detail view, whichever the desktop's settings show.
    static QAbstractItemView* list(ItemChooserDialog* dialog) {
        // These are the object names Qt's own file dialog gives its two views. While neither is
        // visible yet, the list view is returned, which lets openChooser poll it until it appears.
        for (const char* name : {"listView", "treeView"}) {
            auto* view = dialog->findChild<QAbstractItemView*>(QLatin1String(name));
            if (view && view->isVisible()) {
                return view;
            }
        }
        return dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    }

    // Waits for the dialog's list to show the entry (it reads the folder on a thread of its own).
    static bool showsEntry(ItemChooserDialog* dialog, const QString& name) {
        return testsupport::waitUntil([&] { return entry(dialog, name).isValid(); });
    }

    // Looks only at the direct children of the folder on display and compares the shown text. An
    // entry that has not been read yet gives an invalid index, which is what showsEntry polls for.
    static QModelIndex entry(ItemChooserDialog* dialog, const QString& name) {
        QAbstractItemView* view = list(dialog);
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString() == name) {
                return index;
            }
        }
        return {};
    }

    // The entry must already be listed, since an invalid index has no rectangle to aim at.
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    static void click(ItemChooserDialog* dialog, const QString& name,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QAbstractItemView* view = list(dialog);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(entry(dialog, name)).center());
    }

    static void doubleClick(ItemChooserDialog* dialog, const QString& name) {
        QAbstractItemView* view = list(dialog);
        // The point is taken once, before the first press, so both presses land on the same spot.
        const QPoint point = view->visualRect(entry(dialog, name)).center();
        // A double click reaches a widget as a click, then the second press as a double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    // Returns the URLs in the order the rows are shown. It waits for the view's own refresh rather
    // than forcing one, so it also proves that the view follows the model. Only the counts are
    // compared while waiting, so an empty model and an empty list match at once.
    QList<QUrl> listedRows() {
        EXPECT_TRUE(
            testsupport::waitUntil([&] { return view.rows().size() == model->items().size(); }));
        QList<QUrl> urls;
        for (ForceDeleteRow* listed : view.rows()) {
            urls.append(listed->item().url);
        }
        return urls;
    }

    QTemporaryDir disk;
    // Each path is built from the members above it, so disk must stay first and folder must stay
    // before inner.
    QString folder = disk.path() + QStringLiteral("/Eski proje");
    QString file = disk.path() + QStringLiteral("/rapor.pdf");
    QString inner = folder + QStringLiteral("/içerik.txt");
};

// Several items are chosen by clicking each, with or without Ctrl held; a second click on an
// entry takes it out again.
TEST_F(ForceDeleteChooserTest, ItemsClickedTogetherBecomeRows) {
    const struct {
        const char* name;
        QStringList clicked;
        Qt::KeyboardModifiers held;
        QList<QUrl> expected;
    } cases[] = {
        {"a folder and a file, clicked",
         {QStringLiteral("Eski proje"), QStringLiteral("rapor.pdf")},
         Qt::NoModifier,
         {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(file)}},
        {"a folder and a file, clicked with Ctrl held",
         {QStringLiteral("Eski proje"), QStringLiteral("rapor.pdf")},
         Qt::ControlModifier,
         {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(file)}},
        {"the folder clicked again",
         {QStringLiteral("Eski proje"), QStringLiteral("rapor.pdf"), QStringLiteral("Eski proje")},
         Qt::NoModifier,
         {QUrl::fromLocalFile(file)}},
    };
    // All cases share one view and one model, so each starts by emptying the list that the case
    // before it filled.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        model->removeAll();
        ItemChooserDialog* dialog = openChooser();
        ASSERT_NE(dialog, nullptr);
        for (const QString& name : testCase.clicked) {
            // In the last case the clicks are folder, file, folder: the third takes the folder out
            // again and only the file is left when Open is pressed.
            click(dialog, name, testCase.held);
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
        EXPECT_EQ(listedRows(), testCase.expected);
        if (testCase.expected.size() == 2) {
            render(view, QStringLiteral("force-delete-window-chosen"));
        }
        // openChooser finds the dialog by its type, so the old one must be gone before the next
        // case or it could be picked up instead.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !view.findChild<ItemChooserDialog*>(); }));
    }
}

// In the Turkish interface Qt's own texts of the chooser are Turkish too.
TEST_F(ForceDeleteChooserTest, TheChooserSpeaksTheInterfacesLanguage) {
    QTranslator qtTexts;
    ASSERT_TRUE(Locale::loadQtTranslation(qtTexts, QStringLiteral("tr")))
        << "Qt's translations (qt6-translations-l10n) are installed";
    // The translator has to be in place before the dialog is built, because its texts are looked
    // up as its widgets are made.
    QCoreApplication::installTranslator(&qtTexts);
    // The translator is global to the application. The guard takes it out even when an ASSERT
    // returns early, and since it is declared after qtTexts it runs before that object is
    // destroyed.
    const auto removeTranslation =
        qScopeGuard([&] { QCoreApplication::removeTranslator(&qtTexts); });
    ItemChooserDialog* dialog = openChooser();
    ASSERT_NE(dialog, nullptr);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("İptal"));
    QStringList labels;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels.append(label->text());
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("Arama konumu:")))
        << labels.join(u'|').toStdString();
    dialog->reject();
}

// The three cases use different ways to accept the dialog, none of which presses Open. A folder is
// added when it is typed by name, but a double click only goes into it.
TEST_F(ForceDeleteChooserTest, TypedNamesAndDoubleClickedFilesAreAddedAndFoldersOpen) {
    const struct {
        const char* name;
        std::function<void(const ForceDeleteModel&, ItemChooserDialog*)> pick;
        QList<QUrl> expected;
    } cases[] = {
        {"typed names, then Enter",
         [](const ForceDeleteModel&, ItemChooserDialog* dialog) {
             auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             ASSERT_NE(name, nullptr);
             name->clear();
             // Quotes keep the space in "Eski proje" from splitting the name, and let one field
             // hold several names.
             QTest::keyClicks(name, QStringLiteral("\"Eski proje\" \"rapor.pdf\""));
             QTest::keyClick(name, Qt::Key_Return);
         },
         {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(file)}},
        {"a double-clicked file",
         [](const ForceDeleteModel&, ItemChooserDialog* dialog) {
             doubleClick(dialog, QStringLiteral("rapor.pdf"));
         },
         {QUrl::fromLocalFile(file)}},
        {"a double-clicked folder opens, then a file inside it",
         [](const ForceDeleteModel& listed, ItemChooserDialog* dialog) {
             doubleClick(dialog, QStringLiteral("Eski proje"));
             // Entering the folder must not add it: the list is still empty before the file inside
             // is picked.
             EXPECT_TRUE(listed.items().isEmpty());
             ASSERT_TRUE(showsEntry(dialog, QStringLiteral("içerik.txt")));
             doubleClick(dialog, QStringLiteral("içerik.txt"));
         },
         {QUrl::fromLocalFile(inner)}},
    };
    for (const auto& testCase : cases) {
        model->removeAll();
        ItemChooserDialog* dialog = openChooser();
        ASSERT_NE(dialog, nullptr) << testCase.name;
        testCase.pick(*model, dialog);
        // This wait has to come before listedRows, which would accept zero rows for zero items and
        // return an empty list too early.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !model->items().isEmpty(); }))
            << testCase.name;
        EXPECT_EQ(listedRows(), testCase.expected) << testCase.name;
        EXPECT_TRUE(testsupport::waitUntil([&] { return !view.findChild<ItemChooserDialog*>(); }))
            << testCase.name << ": the dialog closes";
    }
}

// Rows are kept per item: an engine event rebuilds the row of its item, never the others.
TEST_F(ForceDeleteViewTest, ARunKeepsEveryRowAndRebuildsOnlyTheChangedOnes) {
    addAndSettle({plain, locked, held});
    const QList<ForceDeleteRow*> rows = view.rows();
    // The header widget is the mark of a rebuild: a row that is built anew gets another header,
    // while the row object around it stays the same.
    QHash<QUrl, QWidget*> headers;
    for (ForceDeleteRow* listed : rows) {
        headers.insert(listed->item().url, listed->header());
    }
    // With the operations held, the first removal begins but cannot end, so plain stays in the
    // Working state while the rows are compared.
    operations->hold();
    model->run();
    ASSERT_TRUE(settleUntil(scheduler, [&] {
        return operations->removalsBegun() == 1 &&
               model->items().front().outcome.is<ForceDeleteOutcome::Working>();
    }));
    view.refresh();
    EXPECT_EQ(view.rows(), rows);
    EXPECT_NE(row(plain)->header(), headers.value(plain)) << "the working item is shown anew";
    EXPECT_EQ(row(locked)->header(), headers.value(locked));
    EXPECT_EQ(row(held)->header(), headers.value(held));
    operations->release();
    ASSERT_TRUE(
        settleUntil(scheduler, [&] { return !model->isRunning() && !model->isFinishing(); }));
    view.refresh();
    EXPECT_EQ(view.rows(), rows);
    // Item 1 is locked, so the rows of plain and held must remain as the very same objects, at 0
    // and 2 in the earlier list.
    model->remove(model->items().at(1));
    view.refresh();
    EXPECT_EQ(view.rows(), (QList<ForceDeleteRow*>{rows.at(0), rows.at(2)}));
}

// The list follows the model with the rows it has: an update that leaves an item as it was
// makes and deletes no widget in its row, and one that leaves every item makes none in the list.
TEST_F(ForceDeleteViewTest, AnUpdateMakesNoWidgetForAnItemThatStayedAsItWas) {
    using testsupport::WidgetCensus;
    addAndSettle({plain, locked, held});
    // The census covers the widget that holds the rows. Refreshing without any change to the model
    // must leave everything below it alone.
    const WidgetCensus list(*view.rows().front()->parentWidget());
    view.refresh();
    EXPECT_TRUE(list.unchanged()) << "no widget made or deleted";

    // One census is taken for each row before the removal. The one at index 1 belongs to the row
    // that goes away, so only 0 and 2 are checked afterwards.
    const std::vector<std::unique_ptr<WidgetCensus>> rows = [&] {
        std::vector<std::unique_ptr<WidgetCensus>> made;
        for (ForceDeleteRow* listed : view.rows()) {
            made.push_back(std::make_unique<WidgetCensus>(*listed));
        }
        return made;
    }();
    model->remove(model->items().at(1));
    view.refresh();
    EXPECT_TRUE(rows.at(0)->unchanged()) << "no widget made or deleted";
    EXPECT_TRUE(rows.at(2)->unchanged()) << "no widget made or deleted";
}

TEST_F(ForceDeleteViewTest, OneRowIsExpandedAtATime) {
    addAndSettle({locked, held, plain});
    row(locked)->tapHeader();
    view.refresh();
    EXPECT_TRUE(row(locked)->isExpanded());
    // Only held is tapped here; locked closes because the view keeps a single selection. Tapping
    // held once more clears that selection and leaves no row open.
    row(held)->tapHeader();
    view.refresh();
    EXPECT_FALSE(row(locked)->isExpanded());
    EXPECT_TRUE(row(held)->isExpanded());
    render(view, QStringLiteral("force-delete-window-blocked"));
    row(held)->tapHeader();
    view.refresh();
    EXPECT_FALSE(view.selection().has_value());
}

TEST_F(ForceDeleteViewTest, RowActionsReachTheModel) {
    addAndSettle({document, plain});
    ASSERT_EQ(row(document)->item().related.size(), 2);
    row(document)->tapHeader();
    view.refresh();
    ASSERT_NE(row(document)->selectAllButton(), nullptr);
    row(document)->selectAllButton()->click();
    EXPECT_EQ(model->items().at(0).selectedRelated.size(), 2);
    view.refresh();
    render(view, QStringLiteral("force-delete-window-related"));
    // The last icon button in the row is the one that removes its item, so only document is left
    // in the model.
    row(plain)->findChildren<OvIconButton*>().back()->click();
    EXPECT_EQ(model->items().size(), 1);
}

TEST_F(ForceDeleteViewTest, TheRunButtonFadesWhenNothingIsLeftToDelete) {
    // A protected file is refused during diagnosis, before any run, so it never counts as
    // something to delete.
    addAndSettle({system});
    EXPECT_FALSE(view.runButton()->isEnabled());
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("1 reddedildi"));
    // The refused item stays in the list: 2 items less 1 refused give the 1 file to delete that
    // enables the button again.
    addAndSettle({plain});
    EXPECT_TRUE(view.runButton()->isEnabled());
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("1 dosya silinecek · 1 reddedildi"));
    runAndSettle();
    EXPECT_FALSE(view.runButton()->isEnabled());
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("1 silindi · 1 reddedildi"));
    render(view, QStringLiteral("force-delete-window-finished"));
}

TEST_F(ForceDeleteViewTest, ThePickersSetTheModelAndStopWhileRunning) {
    addAndSettle({plain});
    auto* modes = view.modePicker();
    ASSERT_EQ(modes->optionCount(), 3);
    modes->option(0)->click();
    EXPECT_EQ(model->mode(), DeletionMode::trash);
    view.refresh();
    EXPECT_EQ(view.runButton()->text(), title(DeletionMode::trash));
    auto* policies = static_cast<QComboBox*>(view.policyPicker());
    // Qt sends activated only when a user picks an entry, not when code changes the index, so the
    // test sends the signal itself.
    emit policies->activated(1);
    EXPECT_EQ(model->policy(), TerminationPolicy::forceImmediately);

    // Without the hold the run could be over before the pickers are checked.
    operations->hold();
    model->run();
    view.refresh();
    EXPECT_FALSE(view.modePicker()->isEnabled());
    EXPECT_FALSE(view.policyPicker()->isEnabled());
    EXPECT_FALSE(view.clearButton()->isEnabled());
    operations->release();
    ASSERT_TRUE(settleUntil(scheduler, [&] { return !model->isRunning(); }));
}

TEST_F(ForceDeleteViewTest, TheWorkingLayerShowsTheActivityAndCancels) {
    addAndSettle({locked, plain});
    operations->hold();
    model->run();
    ASSERT_TRUE(settleUntil(scheduler, [&] { return operations->removalsBegun() == 1; }));
    view.refresh();
    EXPECT_TRUE(view.workingLayer()->isVisibleTo(&view));
    // The items run in list order, so locked comes first, and the text shows only the last part of
    // its path.
    EXPECT_EQ(view.activityLabel()->text(), QStringLiteral("kilitli siliniyor…"));
    render(view, QStringLiteral("force-delete-window-working"));
    view.cancelButton()->click();
    view.refresh();
    // Cancelling ends the running state at once, although the held removal has not returned. That
    // removal is why isFinishing is waited for below.
    EXPECT_FALSE(model->isRunning());
    EXPECT_FALSE(view.workingLayer()->isVisibleTo(&view));
    // The cancelled run still ends its item: no new run until it has.
    EXPECT_FALSE(view.runButton()->isEnabled());
    operations->release();
    ASSERT_TRUE(settleUntil(scheduler, [&] { return !model->isFinishing(); }));
    view.refresh();
    // The run was cancelled while its first removal was held, so plain was never begun and there
    // is still something to delete.
    EXPECT_TRUE(view.runButton()->isEnabled());
}

TEST_F(ForceDeleteViewTest, TheBannerShowsWhileTheHelperCannotServeAnItemThatNeedsIt) {
    addAndSettle({plain});
    // Denying the helper alone is not enough for the banner: plain can be deleted without it. The
    // banner appears once owned, which needs privilege, is in the list.
    helper.deny();
    view.refresh();
    EXPECT_FALSE(view.banner()->isVisibleTo(&view));
    addAndSettle({owned});
    EXPECT_TRUE(view.banner()->isVisibleTo(&view));
    EXPECT_EQ(view.bannerText()->text(), helper.client.status().failure->message());
    EXPECT_FALSE(view.approvalButton()->isVisibleTo(&view));
    render(view, QStringLiteral("force-delete-window-helper-unavailable"));
}

TEST_F(ForceDeleteViewTest, WhileTheHelperAwaitsApprovalTheBannerOffersTheSettings) {
    // The unit stays disabled even after it has been enabled, and the client reports that as
    // awaiting approval.
    helper.registration->setStateAfterEnabling(ipc::HelperUnitState::disabled);
    addAndSettle({owned});
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return helper.client.status().state == PrivilegedHelperStatus::State::awaitingApproval;
    }));
    view.refresh();
    EXPECT_TRUE(view.banner()->isVisibleTo(&view));
    ASSERT_TRUE(view.approvalButton()->isVisibleTo(&view));
    render(view, QStringLiteral("force-delete-window-helper-awaiting"));
    // Adding the item may already have led to enable calls, so the test compares with the count
    // before the click instead of a fixed number.
    const int before = helper.registration->enableCalls();
    view.approvalButton()->click();
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return helper.registration->enableCalls() == before + 1; }));
}

class ForceDeleteWindowTest : public ForceDeleteViewTest {};

TEST_F(ForceDeleteWindowTest, PresentingOpensOneWindowAndClosingCancelsTheRun) {
    // The controller owns a second model on the same fakes, so shown is valid only as long as the
    // controller lives. The fixture's own model and view stay empty.
    ForceDeleteWindowController controller(std::make_unique<ForceDeleteModel>(
        scheduler, environment, related, operations, helper.client));
    ForceDeleteModel& shown = controller.model();
    controller.present({});
    ASSERT_TRUE(controller.isOpen());
    EXPECT_TRUE(shown.items().isEmpty());
    EXPECT_EQ(usage.count(UsageEvent::forceDeleteOpened), 1);
    EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("Zorla Sil"));
    EXPECT_EQ(controller.window()->size(), QSize(880, 560));

    ForceDeleteWindow* first = controller.window();
    // A second call while the window is open adds to it instead of opening another; the web
    // address is dropped, which leaves 2 items.
    controller.present({plain, QUrl(QStringLiteral("https://example.org/x")), locked});
    EXPECT_EQ(controller.window(), first);
    EXPECT_EQ(shown.items().size(), 2);
    EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);

    ASSERT_TRUE(settleUntil(scheduler, [&] { return !shown.isDiagnosing(); }));
    operations->hold();
    shown.run();
    ASSERT_TRUE(shown.isRunning());
    // Closing the window is enough to cancel the run, but the held removal ends only after the
    // release.
    first->close();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_FALSE(shown.isRunning());
    operations->release();
    ASSERT_TRUE(settleUntil(scheduler, [&] { return !shown.isFinishing(); }));

    // The list survives; the next opening builds a new window around it.
    controller.present({});
    ASSERT_TRUE(controller.isOpen());
    EXPECT_EQ(controller.window()->view()->rows().size(), 2);
    // The header's close button.
    controller.window()->view()->findChildren<OvIconButton*>().front()->click();
    EXPECT_FALSE(controller.isOpen());
}

// A closed window deletes itself only at the event loop's next turn, and the refresh its view
// queued on closing would run before that: no window may outlive the model, which goes with the
// controller.
TEST_F(ForceDeleteWindowTest, NoClosedWindowOutlivesTheController) {
    // QPointer turns null when its object is destroyed, so it can be asked about the window after
    // the controller is gone.
    QPointer<ForceDeleteWindow> window;
    {
        ForceDeleteWindowController controller(std::make_unique<ForceDeleteModel>(
            scheduler, environment, related, operations, helper.client));
        controller.present({plain});
        window = controller.window();
        ASSERT_FALSE(window.isNull());
        controller.close();
    }
    EXPECT_TRUE(window.isNull());
    // Runs whatever is still queued, so a refresh that outlived the model would show up in this
    // test and not in a later one.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace orvel::testing

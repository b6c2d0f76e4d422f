// The automation tab and its rule editor: the summary and action texts as tables, the list rules
// through the tab, the editor through its controls.

#include "SettingsUITestSupport.h"

#include "Platform/Workspace/DesktopEntries.h"
#include "SettingsUI/AutomationEditorRules.h"
#include "SettingsUI/AutomationSettingsView.h"
#include "SettingsUI/SettingsComponents.h"
#include "TestSupport/TestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;
using testsupport::labelTexts;

namespace {

using Kind = AutomationActionData::Kind;

// Deletions asked for with deleteLater are not run by processEvents when no event loop is running,
// so they are sent explicitly first. Without this, replaced rows and lines would still be found as
// children of the view.
void flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Fields not set here keep the defaults of the data type. The tests below rely on such a rule
// being enabled and having no conditions.
AutomationRuleData rule(const QUuid& id, const QString& name,
                        QList<AutomationActionData> actions = {}) {
    AutomationRuleData made;
    made.id = id;
    made.name = name;
    made.actions = std::move(actions);
    return made;
}

// The ids are fixed so that a test can give two rules the same one on purpose.
const QUuid idA = QUuid::fromString(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
const QUuid idB = QUuid::fromString(QStringLiteral("{22222222-2222-2222-2222-222222222222}"));

TEST(AutomationRules, Summary) {
    // Conditions are joined by commas, and a rule without any reads as all meetings. A minimum of
    // 0 or less adds no condition, while a title of two spaces is not empty and is therefore
    // shown.
    const struct {
        QString title;
        std::int64_t attendees;
        bool link;
        int actions;
        QString summary;
    } cases[] = {
        {QString(), 0, false, 2, QStringLiteral("tüm toplantılar → 2 eylem")},
        {QStringLiteral("Sprint"), 3, true, 1,
         QStringLiteral("başlıkta “Sprint”, 3+ katılımcı, görüntülü → 1 eylem")},
        {QString(), 0, true, 0, QStringLiteral("görüntülü → 0 eylem")},
        {QStringLiteral("  "), -4, false, 0, QStringLiteral("başlıkta “  ” → 0 eylem")},
    };
    for (const auto& c : cases) {
        AutomationRuleData made = rule(idA, QStringLiteral("x"));
        made.titleContains = c.title;
        made.minimumAttendees = c.attendees;
        made.requiresMeetingLink = c.link;
        // Only the number of actions matters to the summary, so default ones are enough.
        made.actions.resize(c.actions);
        // The calendars never appear.
        made.calendarIDs = {QStringLiteral("work")};
        EXPECT_EQ(ruleSummary(made), c.summary);
    }
}

TEST(AutomationRules, ActionTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    // The percentage is cut, not rounded: 0.299 gives 29.9 and shows as 29. Applications take the
    // name of their installed entry, or else the last non-empty piece of the identifier. An
    // identifier made only of dots has no such piece and is shown whole.
    const struct {
        AutomationActionData action;
        QString text;
    } cases[] = {
        {{Kind::setSystemVolume, {}, 0}, QStringLiteral("Sesi kapat")},
        {{Kind::setSystemVolume, {}, 0.3}, QStringLiteral("Sesi %30 yap")},
        {{Kind::setSystemVolume, {}, 0.5}, QStringLiteral("Sesi %50 yap")},
        {{Kind::setSystemVolume, {}, 0.299}, QStringLiteral("Sesi %29 yap")},
        // Values only another writer could store: kept within the range.
        {{Kind::setSystemVolume, {}, 1e300}, QStringLiteral("Sesi %100 yap")},
        {{Kind::setSystemVolume, {}, -inf}, QStringLiteral("Sesi %0 yap")},
        {{Kind::setSystemVolume, {}, std::nan("")}, QStringLiteral("Sesi %0 yap")},
        {{Kind::launchApp, QStringLiteral("org.gnome.Rhythmbox3"), 0},
         QStringLiteral("Rhythmbox uygulamasını aç")},
        {{Kind::launchApp, QStringLiteral("a.b.player"), 0},
         QStringLiteral("player uygulamasını aç")},
        {{Kind::launchApp, QString(), 0}, QStringLiteral(" uygulamasını aç")},
        {{Kind::quitApp, QStringLiteral("us.zoom.Zoom"), 0},
         QStringLiteral("Zoom uygulamasını kapat")},
        // A stored identifier of another platform names its last piece.
        {{Kind::quitApp, QStringLiteral("com.apple.mail"), 0},
         QStringLiteral("mail uygulamasını kapat")},
        {{Kind::quitApp, QStringLiteral(".."), 0}, QStringLiteral(".. uygulamasını kapat")},
        {{Kind::runShortcut, QStringLiteral("Standup"), 0},
         QStringLiteral("“Standup” kısayolunu çalıştır")},
        {{Kind::preventSleep, {}, 0}, QStringLiteral("Ekranın uyumasını engelle")},
    };
    // Installed applications are named as their entries name them.
    const QList<ApplicationEntry> installed{
        {QStringLiteral("Rhythmbox"), QStringLiteral("org.gnome.Rhythmbox3"), {}},
        {QStringLiteral("Zoom"), QStringLiteral("us.zoom.Zoom"), {}}};
    for (const auto& c : cases) {
        // The list is passed for every kind of action; those that name no application give the
        // same text with or without it.
        EXPECT_EQ(describeAction(c.action, installed), c.text);
    }
    EXPECT_EQ(describeAction({Kind::launchApp, QStringLiteral("org.gnome.Rhythmbox3"), 0}),
              QStringLiteral("Rhythmbox3 uygulamasını aç"))
        << "without the installed list, the identifier's last piece";
}

TEST(AutomationRules, NewRuleAndMenu) {
    const AutomationRuleData made = newAutomationRule();
    // Each new rule needs an id of its own, since saving, switching and deleting all match by id.
    EXPECT_FALSE(made.id.isNull());
    EXPECT_EQ(made.name, QStringLiteral("Yeni kural"));
    EXPECT_TRUE(made.isEnabled);
    EXPECT_TRUE(made.revertsAfterMeeting);
    EXPECT_TRUE(made.calendarIDs.isEmpty() && made.titleContains.isEmpty() &&
                made.actions.isEmpty());
    EXPECT_EQ(made.minimumAttendees, 0);
    const QList<ApplicationEntry> installed{{QStringLiteral("Evolution"),
                                             QStringLiteral("org.gnome.Evolution"),
                                             QStringLiteral("evolution")},
                                            {QStringLiteral("Zoom"), QStringLiteral("us.zoom.Zoom"),
                                             QStringLiteral("/opt/zoom/zoom.png")}};
    const auto items = actionMenuItems(installed);
    // The positions checked below are fixed: 1 sets the volume to 0.3, 3 is the divider, 4 holds
    // the applications to quit and 5 those to open. The editor's menu is used by the same
    // positions further down.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(*items[1].action, (AutomationActionData{Kind::setSystemVolume, {}, 0.3}));
    EXPECT_EQ(items[3].kind, ActionMenuItem::Kind::divider);
    // The installed applications, by name and desktop id, with their icons.
    ASSERT_EQ(items[4].items.size(), 2);
    EXPECT_EQ(items[4].items[0].title, QStringLiteral("Evolution"));
    EXPECT_EQ(*items[4].items[0].action,
              (AutomationActionData{Kind::quitApp, QStringLiteral("org.gnome.Evolution"), 0}));
    EXPECT_EQ(items[4].items[0].icon, QStringLiteral("evolution"));
    ASSERT_EQ(items[5].items.size(), 2);
    EXPECT_EQ(*items[5].items[1].action,
              (AutomationActionData{Kind::launchApp, QStringLiteral("us.zoom.Zoom"), 0}));
    EXPECT_EQ(items[5].items[1].icon, QStringLiteral("/opt/zoom/zoom.png"));
    // The entry itself stays in the menu with an empty submenu, so the positions do not shift once
    // the applications arrive.
    EXPECT_TRUE(actionMenuItems()[5].items.isEmpty()) << "nothing read yet: nothing offered";
}

class AutomationTabTest : public testsupport::SettingsUITest {
protected:
    // The store belongs to the base class and is therefore built before this view and destroyed
    // after it.
    AutomationSettingsView view{store, {{QStringLiteral("work"), QStringLiteral("İş")}}};
    // Reads the store anew on each call, so a test sees the list as it is after the last click.
    QList<AutomationRuleData> stored() const { return store.value(&Settings::automationRules); }
};

TEST_F(AutomationTabTest, EmptyStateAddAndCancel) {
    ASSERT_NE(view.emptyState(), nullptr);
    EXPECT_TRUE(labelTexts(view.emptyState()).contains(QStringLiteral("Henüz kural yok")));
    view.resize(760, 440);
    render(&view, QStringLiteral("automation-empty"));
    // Each round opens a draft that is not in the store and leaves it another way: cancel, delete,
    // then Escape. Deleting such a draft has nothing to remove and must not write.
    view.addButton()->click();
    ASSERT_NE(view.editor(), nullptr);
    view.editor()->cancelButton()->click();
    view.addButton()->click();
    view.editor()->deleteButton()->click();
    view.addButton()->click();
    QTest::keyClick(view.editor(), Qt::Key_Escape);
    EXPECT_FALSE(view.editing());
    // The count was never cleared, so this also shows that building the view writes nothing.
    EXPECT_EQ(writes.count(), 0);
}

TEST_F(AutomationTabTest, AddSaveAppendsAndEditKeepsPosition) {
    store.set(&Settings::automationRules, {rule(idA, QStringLiteral("bir"))});
    // The rows are rebuilt when the list changes; the old ones have to be gone before the tab is
    // used.
    flush();
    view.addButton()->click();
    view.editor()->saveButton()->click();
    // The new rule's id matches none in the list, so saving appends it.
    ASSERT_EQ(stored().size(), 2);
    EXPECT_EQ(stored()[1].name, QStringLiteral("Yeni kural"));
    EXPECT_TRUE(stored()[1].isEnabled);
    EXPECT_TRUE(stored()[1].revertsAfterMeeting);
    flush();
    ASSERT_EQ(view.ruleRows().size(), 2);
    // The row's first push button opens the editor on that row's rule.
    view.ruleRows()[0]->findChild<QPushButton*>()->click();
    view.editor()->titleField()->setText(QStringLiteral("Sprint"));
    view.editor()->saveButton()->click();
    EXPECT_EQ(stored()[0].titleContains, QStringLiteral("Sprint"));
    // The same id in the same position shows that the rule was replaced and not removed and
    // appended.
    EXPECT_EQ(stored()[0].id, idA);
}

TEST_F(AutomationTabTest, DuplicateIdsAndSwitches) {
    AutomationRuleData first = rule(idA, QStringLiteral("bir"));
    AutomationRuleData twin = rule(idA, QStringLiteral("ikiz"));
    store.set(&Settings::automationRules, {first, rule(idB, QStringLiteral("iki")), twin});
    flush();
    writes.clear();
    // The switch sits on the third row, but the change is applied by id and so reaches the first
    // rule with that id.
    view.ruleRows()[2]->findChild<QCheckBox*>()->click();
    EXPECT_EQ(writes.count(), 1);
    EXPECT_FALSE(stored()[0].isEnabled);
    EXPECT_TRUE(stored()[2].isEnabled);
    // The first rule with this id is already off, and the next call names an id that is not
    // stored. Neither changes the list, so the write count stays at 1.
    view.setRuleEnabled(idA, false);
    view.setRuleEnabled(QUuid::createUuid(), false);
    EXPECT_EQ(writes.count(), 1);
    flush();
    view.ruleRows()[2]->findChild<QPushButton*>()->click();
    view.editor()->saveButton()->click();
    // The editor opened on the twin; saving replaces the first rule with that id.
    EXPECT_EQ(stored()[0].name, QStringLiteral("ikiz"));
    EXPECT_EQ(stored()[2].name, QStringLiteral("ikiz"));
    flush();
    view.ruleRows()[0]->findChild<QPushButton*>()->click();
    view.editor()->deleteButton()->click();
    // Deleting goes by id as well, but removes every match: the list held idA, idB, idA and only
    // idB is left.
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].id, idB);
}

TEST_F(AutomationTabTest, RowsAndRender) {
    // Two actions, so that the summary below ends in "2 eylem".
    AutomationRuleData sprint =
        rule(idA, QStringLiteral("Büyük toplantılar"),
             {{Kind::setSystemVolume, {}, 0.3}, {Kind::preventSleep, {}, 0}});
    sprint.titleContains = QStringLiteral("Sprint");
    sprint.minimumAttendees = 3;
    sprint.requiresMeetingLink = true;
    AutomationRuleData off = rule(idB, QStringLiteral("Odaklanma"));
    off.isEnabled = false;
    store.set(&Settings::automationRules, {sprint, off});
    flush();
    ASSERT_EQ(view.ruleRows().size(), 2);
    // The label is found by its object name because the row holds other labels too.
    EXPECT_EQ(view.ruleRows()[0]->findChild<QLabel*>(QStringLiteral("summary"))->text(),
              QStringLiteral("başlıkta “Sprint”, 3+ katılımcı, görüntülü → 2 eylem"));
    EXPECT_FALSE(view.ruleRows()[1]->findChild<QCheckBox*>()->isChecked());
    view.resize(760, 440);
    render(&view, QStringLiteral("automation-rules"));
}

class RuleEditorTest : public testsupport::SettingsUITest {
protected:
    // Stays empty until the editor reports a save, so a test can also show that none happened.
    std::optional<AutomationRuleData> saved;
    // The save callback writes into this fixture, so the editor must not outlive it; the tests
    // keep it in a local variable. Cancel and delete do nothing here.
    std::unique_ptr<AutomationRuleEditor> open(AutomationRuleData edited) {
        return std::make_unique<AutomationRuleEditor>(
            std::move(edited), QList<CalendarChoice>{},
            [this](AutomationRuleData r) { saved = std::move(r); }, [] {}, [] {});
    }
};

TEST_F(RuleEditorTest, NameStepperActionsAndUntouchedFields) {
    AutomationRuleData original = rule(idA, QStringLiteral("x"));
    original.isEnabled = false;
    // The editor is given no calendars at all, so this id matches nothing it could show. It must
    // still come back unchanged in the saved rule.
    original.calendarIDs = {QStringLiteral("gone")};
    original.actions = {{Kind::runShortcut, QStringLiteral("Standup"), 0}};
    auto editor = open(original);
    // The Return key works the default button only while the editor is shown.
    editor->show();
    EXPECT_EQ(labelTexts(editor->actionLines()[0]),
              QStringList{QStringLiteral("“Standup” kısayolunu çalıştır")});
    editor->nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Return takes the same path as the save button, so it must do nothing while the name is
    // blank.
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    EXPECT_FALSE(saved);
    editor->nameField()->setText(QStringLiteral(" Ad"));
    Stepper* stepper = editor->attendeesControl()->stepper();
    // The minimum starts at 0, the lower end of the range, so this click changes nothing.
    stepper->decrementButton()->click();
    EXPECT_EQ(editor->rule().minimumAttendees, 0);
    EXPECT_FALSE(stepper->decrementButton()->isEnabled());
    // Ten clicks more than the upper limit of 50, to show that the value stops there.
    for (int i = 0; i < 60; ++i) {
        stepper->incrementButton()->click();
    }
    EXPECT_EQ(editor->rule().minimumAttendees, 50);
    EXPECT_EQ(editor->attendeesControl()->text(), QStringLiteral("50"));
    // Three actions from the menu, the middle one removed.
    QList<QAction*> entries = editor->actionMenu()->actions();
    // Entry 1 is added twice, so equal actions may stand side by side in one rule.
    entries[1]->trigger();
    entries[1]->trigger();
    entries[2]->trigger();
    flush();
    // One action was there from the start and three were added.
    ASSERT_EQ(editor->actionLines().size(), 4);
    editor->actionLines()[2]->findChild<QToolButton*>(QStringLiteral("removeAction"))->click();
    flush();
    ASSERT_EQ(editor->rule().actions.size(), 3);
    EXPECT_EQ(editor->rule().actions[1], (AutomationActionData{Kind::setSystemVolume, {}, 0.3}));
    EXPECT_EQ(editor->rule().actions[2].kind, Kind::preventSleep);
    // Both switches leave their starting state here: undoing goes from on to off, the meeting link
    // from off to on.
    editor->revertToggle()->click();
    editor->linkToggle()->click();
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    ASSERT_TRUE(saved);
    // The name is stored as typed, leading space included; blanks count only when deciding whether
    // it may be saved.
    EXPECT_EQ(saved->name, QStringLiteral(" Ad"));
    EXPECT_EQ(saved->id, idA);
    // The editor has no switch for this, so a disabled rule must stay disabled through an edit.
    EXPECT_FALSE(saved->isEnabled);
    EXPECT_EQ(saved->calendarIDs, QSet<QString>{QStringLiteral("gone")});
    EXPECT_FALSE(saved->revertsAfterMeeting);
    EXPECT_TRUE(saved->requiresMeetingLink);
}

TEST_F(RuleEditorTest, TheUndoSwitchPromisesOnlyWhatIsUndone) {
    // The volume and the display's sleep hold are given back at the meeting's end; applications
    // quit or opened and shortcuts run are not, and the switch must not promise they are.
    auto editor = open(rule(idA, QStringLiteral("x")));
    SettingRow* row = nullptr;
    // Climbs from the switch to the row that contains it, since the editor gives no direct access
    // to the row. The loop ends with null when no parent is a row.
    for (QWidget* up = editor->revertToggle()->parentWidget(); up != nullptr && row == nullptr;
         up = up->parentWidget()) {
        row = qobject_cast<SettingRow*>(up);
    }
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->detailLabel(), nullptr);
    const QString detail = row->detailLabel()->text();
    EXPECT_TRUE(detail.contains(QStringLiteral("Ses düzeyi"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("uygulamalar ve kısayollar geri alınmaz")))
        << detail.toStdString();
}

TEST_F(RuleEditorTest, Renders) {
    // One action each of four kinds, so the picture shows how their lines differ.
    AutomationRuleData shown = rule(idA, QStringLiteral("Büyük toplantılar"),
                                    {{Kind::setSystemVolume, {}, 0.3},
                                     {Kind::quitApp, QStringLiteral("com.spotify.client"), 0},
                                     {Kind::launchApp, QStringLiteral("org.example.notes"), 0},
                                     {Kind::preventSleep, {}, 0}});
    shown.minimumAttendees = 3;
    auto editor = open(shown);
    render(editor.get(), QStringLiteral("automation-rule-editor"));
}

} // namespace

namespace {

// The assertions end this helper alone, not the test that called it, so a failed write shows up
// there as a missing entry. The file is flushed and closed when the function returns, before the
// entries are read.
void writeEntry(const QString& folder, const QString& relative, const QByteArray& text) {
    const QString path = folder + u'/' + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(InstalledApplications, TheMenusEntriesByNameWithTheirIcons) {
    QTemporaryDir home;
    QTemporaryDir system;
    ASSERT_TRUE(home.isValid() && system.isValid());
    // Entries are looked up in an "applications" folder below each data directory, so the
    // directories set further down are the parents of these folders.
    const QString user = home.path() + QStringLiteral("/applications");
    const QString shared = system.path() + QStringLiteral("/applications");
    writeEntry(shared, QStringLiteral("org.gnome.Evolution.desktop"),
               "[Desktop Entry]\nType=Application\nName=Evolution\nIcon=evolution\nExec=sh %U\n");
    // A vendor folder makes the id "vendor-zoom".
    writeEntry(shared, QStringLiteral("vendor/zoom.desktop"),
               "[Desktop Entry]\nName=Zoom\nIcon=/opt/zoom/zoom.png\nExec=sh\n");
    // Hidden from menus in its main group, so it is expected to be left out.
    writeEntry(shared, QStringLiteral("handler.desktop"),
               "[Desktop Entry]\nName=Handler\nExec=sh\nNoDisplay=true\n");
    // NoDisplay of another group does not hide the application.
    writeEntry(shared, QStringLiteral("actions.desktop"),
               "[Desktop Entry]\nName=akregator\nExec=sh\n[Desktop Action new]\nNoDisplay=true\n");
    // The program is not found along the search path, so there is nothing to start and the entry
    // is dropped.
    writeEntry(shared, QStringLiteral("gone.desktop"),
               "[Desktop Entry]\nName=Gone\nExec=no-such-program-here\n");
    // Only applications are listed; an entry of type Link is not one. An entry without any type,
    // such as the vendor's above, is accepted.
    writeEntry(shared, QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=Site\n");
    // The user's own entry of the same id wins over the system's.
    writeEntry(shared, QStringLiteral("editor.desktop"),
               "[Desktop Entry]\nName=System Editor\nExec=sh\n");
    // Hidden is read by its value: false keeps the entry, and true on the next one removes it.
    writeEntry(user, QStringLiteral("editor.desktop"),
               "[Desktop Entry]\nName=My Editor\nExec=sh\nHidden=false\n");
    writeEntry(user, QStringLiteral("hidden.desktop"),
               "[Desktop Entry]\nName=Removed\nExec=sh\nHidden=true\n");

    desktopentries::XdgDirectories directories;
    directories.dataHome = home.path();
    directories.dataDirs = {system.path()};
    // The search path has to contain sh, or every entry here would count as not installed.
    directories.path = QStringLiteral("/usr/bin:/bin");
    const QList<ApplicationEntry> found = installedDesktopApplications(directories);
    // The order is by name without regard to case: by character code "akregator" would come after
    // "Zoom". Ids are the file names without their suffix, with folders joined by a hyphen.
    const QList<ApplicationEntry> expected{
        {QStringLiteral("akregator"), QStringLiteral("actions"), {}},
        {QStringLiteral("Evolution"), QStringLiteral("org.gnome.Evolution"),
         QStringLiteral("evolution")},
        {QStringLiteral("My Editor"), QStringLiteral("editor"), {}},
        {QStringLiteral("Zoom"), QStringLiteral("vendor-zoom"),
         QStringLiteral("/opt/zoom/zoom.png")},
    };
    EXPECT_EQ(found, expected);
}

TEST(AutomationRuleEditorApplications, TheMenusOfferTheInstalledApplicationsOnceRead) {
    const QList<ApplicationEntry> installed{{QStringLiteral("Evolution"),
                                             QStringLiteral("org.gnome.Evolution"),
                                             QStringLiteral("evolution")}};
    AutomationRuleData rule = newAutomationRule();
    // The stored action uses the identifier, so its line can only show the proper name after the
    // applications are read.
    rule.actions = {{Kind::quitApp, QStringLiteral("org.gnome.Evolution"), 0}};
    AutomationRuleEditor editor(
        rule, {}, [](AutomationRuleData) {}, [] {}, [] {}, nullptr,
        [installed] { return installed; });
    // The spy is attached after the constructor has returned, so the wait below passes only if the
    // reading is reported later, from the event loop.
    QSignalSpy read(&editor, &AutomationRuleEditor::applicationsRead);
    ASSERT_TRUE(testsupport::waitUntil([&] { return read.count() == 1; }));
    EXPECT_EQ(editor.applications(), installed);
    // The line of a stored action names the application as its entry does.
    ASSERT_EQ(editor.actionLines().size(), 1);
    EXPECT_EQ(editor.actionLines()[0]->findChild<QLabel*>(QStringLiteral("actionText"))->text(),
              QStringLiteral("Evolution uygulamasını kapat"));

    QMenu* open = nullptr;
    // Found by its text, because the position depends on the entries before it. Only a submenu
    // entry yields a menu here.
    for (QAction* entry : editor.actionMenu()->actions()) {
        if (entry->text() == QStringLiteral("Uygulama aç")) {
            open = entry->menu();
        }
    }
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->actions().size(), 1);
    EXPECT_EQ(open->actions()[0]->text(), QStringLiteral("Evolution"));
    open->actions()[0]->trigger();
    flush();
    // The stored action stays first and the one from the menu is appended.
    ASSERT_EQ(editor.rule().actions.size(), 2);
    EXPECT_EQ(editor.rule().actions[1],
              (AutomationActionData{Kind::launchApp, QStringLiteral("org.gnome.Evolution"), 0}));
}

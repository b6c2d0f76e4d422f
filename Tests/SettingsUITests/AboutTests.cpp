/*
 * Tests the settings' About view: version text, export and import, reset, the statistics switch
 * and the update button. The tests click the view's real buttons and then compare three things:
 * the settings store, the usage events recorded by the fixture, and the message the view shows.
 * File panels and the reset question are replaced by callbacks that answer from fixture fields,
 * except in the test that opens the real message box. Several tests also check order, by copying
 * the recorded events at the moment the store announces a change.
 */
#include "SettingsUITestSupport.h"

#include "SettingsUI/AboutView.h"
#include "SettingsUI/SoftwareUpdating.h"
#include "TestSupport/TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Stands in for the updater: a test decides whether checking is possible and counts the checks
// asked for. It starts out unable to check, and setCan emits the change signal on every call,
// which is what lets a view already built update its button.
class ScriptedUpdater final : public SoftwareUpdating {
public:
    [[nodiscard]] bool canCheckForUpdates() const override { return m_can; }
    void checkForUpdates() override { ++checks; }
    void setCan(bool can) {
        m_can = can;
        emit canCheckForUpdatesChanged();
    }
    int checks = 0;

private:
    bool m_can = false;
};

class AboutTest : public testsupport::SettingsUITest {
protected:
    // The callbacks capture the fixture and read its fields when they run, not when the view is
    // built, so a test can change exportPath, importPath or confirms between clicks on the same
    // view. The reset callback answers inside the click itself; declining simply means never
    // calling the function it was given.
    AboutDialogs dialogs() {
        AboutDialogs made;
        made.chooseExportFile = [this](QWidget*) { return exportPath; };
        made.chooseImportFile = [this](QWidget*) { return importPath; };
        made.confirmReset = [this](QWidget*, std::function<void()> reset) {
            // What the user sees when the dialog asks: nothing has changed yet.
            eventsWhenAsked = usage->events();
            if (confirms) {
                reset();
            }
        };
        return made;
    }
    QString file(const QString& name) const { return folder.filePath(name); }
    void write(const QString& name, const QByteArray& data) const {
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
    }

    // Holds the files a test writes or exports, and is removed together with the fixture.
    QTemporaryDir folder;
    // An empty optional stands for a cancelled panel, which is also how every test starts.
    std::optional<QString> exportPath;
    std::optional<QString> importPath;
    bool confirms = true;
    QStringList eventsWhenAsked;
};

} // namespace

// A missing version or build number is replaced by a dash on its own, leaving the other part in
// place. For the built program only the beginning is compared, up to the opening bracket, so the
// test does not depend on the build number.
TEST(AboutVersion, ThePartsAndTheirStandIns) {
    EXPECT_EQ(aboutVersionText(QStringLiteral("0.1.0"), QStringLiteral("42")),
              QStringLiteral("0.1.0 (42)"));
    EXPECT_EQ(aboutVersionText(std::nullopt, QStringLiteral("42")), QStringLiteral("— (42)"));
    EXPECT_EQ(aboutVersionText(std::nullopt, std::nullopt), QStringLiteral("— (—)"));
    EXPECT_TRUE(buildVersionText().startsWith(QStringLiteral(ORVEL_PROJECT_VERSION " (")));
}

TEST_F(AboutTest, AnExportedFileImportsBackEverySetting) {
    store.set(&Settings::upcomingLimit, 3);
    // A nested value beside the plain number, so the round trip also covers the shortcut map.
    store.set(&Settings::shortcuts, {{QStringLiteral("joinNext"), ShortcutBinding{38, 0x1800}}});
    AboutView view(store, nullptr, dialogs());
    EXPECT_EQ(view.message(), std::nullopt);

    exportPath = file(QStringLiteral("orvel-ayarlar.json"));
    view.exportButton()->click();
    EXPECT_EQ(view.message(), QStringLiteral("Kaydedildi: orvel-ayarlar.json"));
    EXPECT_EQ(usage->events(), QStringList{"settings_exported"});
    // Taken before the reset, as the reference the imported settings must equal.
    const Settings exported = store.snapshot();

    // Without the reset the import would have nothing to restore and the last comparison would
    // pass even if it did nothing. Clearing the events leaves only the import's own to be
    // compared.
    store.resetToDefaults();
    usage->clear();
    importPath = exportPath;
    view.importButton()->click();
    EXPECT_EQ(view.message(), QStringLiteral("Ayarlar içe aktarıldı."));
    EXPECT_EQ(usage->events(), QStringList{"settings_imported"});
    EXPECT_EQ(store.snapshot(), exported);
}

TEST_F(AboutTest, AFailedExportOrImportSaysSoAndChangesNothing) {
    AboutView view(store, nullptr, dialogs());
    store.set(&Settings::upcomingLimit, 3);

    // The folder is never created, so the file cannot be opened for writing.
    exportPath = file(QStringLiteral("missing-folder/orvel-ayarlar.json"));
    view.exportButton()->click();
    ASSERT_TRUE(view.message());
    EXPECT_TRUE(view.message()->startsWith(QStringLiteral("Kaydedilemedi: ")));
    // Longer than the prefix alone, so a reason must follow it; the wording of the reason is left
    // open.
    EXPECT_GT(view.message()->size(), QStringLiteral("Kaydedilemedi: ").size());

    // One message covers three different failures: valid JSON that holds only one setting, text
    // that is not JSON, and a file that does not exist. The partial file carries 5 while the store
    // holds 3, so a partly applied import would show in the limit checked after the loop.
    const QString failure =
        QStringLiteral("Okunamadı: dosya geçerli bir Orvel ayar dosyası değil.");
    write(QStringLiteral("partial.json"), R"({"upcomingLimit": 5})");
    write(QStringLiteral("text.json"), "not json");
    const QString files[] = {QStringLiteral("partial.json"), QStringLiteral("text.json"),
                             QStringLiteral("absent.json")};
    for (const QString& name : files) {
        importPath = file(name);
        view.importButton()->click();
        EXPECT_EQ(view.message(), failure) << name.toStdString();
    }
    EXPECT_EQ(store.snapshot().upcomingLimit, 3);
    EXPECT_TRUE(usage->events().isEmpty());

    // A cancelled panel leaves the last message and sends nothing.
    exportPath.reset();
    importPath.reset();
    view.exportButton()->click();
    view.importButton()->click();
    EXPECT_EQ(view.message(), failure);
    EXPECT_TRUE(usage->events().isEmpty());
}

TEST_F(AboutTest, ResetIsConfirmedFirstAndToldBeforeTheSettingsChange) {
    AboutView view(store, nullptr, dialogs());
    store.set(&Settings::upcomingLimit, 3);
    QStringList eventsAtChange;
    // Runs while the store is announcing the change, so the copy shows what had been recorded by
    // then. An event recorded only after the change would be missing from it.
    QObject::connect(&store, &SettingsStore::changed, &view,
                     [&] { eventsAtChange = usage->events(); });

    confirms = false;
    view.resetButton()->click();
    EXPECT_EQ(store.snapshot().upcomingLimit, 3);
    EXPECT_TRUE(usage->events().isEmpty());
    EXPECT_EQ(view.message(), std::nullopt);

    confirms = true;
    view.resetButton()->click();
    // Copied when the question was asked: the event belongs to the confirmed reset, not to the
    // click that opens the question.
    EXPECT_TRUE(eventsWhenAsked.isEmpty());
    EXPECT_EQ(eventsAtChange, QStringList{"settings_reset"});
    EXPECT_EQ(store.snapshot(), Settings());
    EXPECT_EQ(view.message(), QStringLiteral("Ayarlar varsayılana döndürüldü."));
}

// The desktop's confirmation opens and the click returns at once: the application's loop, not
// one nested inside the click, runs it, so timers, the bus and the other windows go on while the
// user decides. Only its destructive button resets; declining or closing it leaves everything.
TEST_F(AboutTest, TheConfirmationOpensWithoutANestedLoopAndOnlyItsResetButtonResets) {
    // No dialogs are passed here, so the view uses its own confirmation box.
    AboutView view(store, nullptr);
    view.show();
    // All cases share one view, and its message is not cleared between them. The confirmed case
    // has to come last, because the first two expect that no message has been set yet.
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool resets;
    } cases[] = {
        {"declined", [](QMessageBox& box) { box.escapeButton()->click(); }, false},
        {"closed", [](QMessageBox& box) { box.close(); }, false},
        {"confirmed",
         [](QMessageBox& box) {
             // Found by its label, so a changed label leaves the box unanswered and the wait for
             // it to go fails.
             for (QAbstractButton* button : box.buttons()) {
                 if (button->text() == QStringLiteral("Varsayılana döndür")) {
                     button->click();
                 }
             }
         },
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        store.set(&Settings::upcomingLimit, 3);
        usage->clear();
        // An event that comes due at once: a loop nested inside the click would run it, and it
        // then closes what that loop waits for, so that the click comes back at all.
        bool clicking = true;
        bool ranInsideTheClick = false;
        // If the timer fires only after the click has returned, clicking is already false and it
        // does nothing, so the box stays open for the answer below.
        QTimer::singleShot(0, &view, [&] {
            if (clicking) {
                ranInsideTheClick = true;
                for (QMessageBox* box : view.findChildren<QMessageBox*>()) {
                    box->reject();
                }
            }
        });
        view.resetButton()->click();
        clicking = false;
        EXPECT_FALSE(ranInsideTheClick) << "the click ran a loop of its own";

        // A QPointer becomes null when the box is deleted, which is what the wait after the answer
        // looks for; a plain pointer would be left dangling.
        QPointer<QMessageBox> box = view.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), QStringLiteral("Tüm ayarlar varsayılana dönecek"));
        EXPECT_EQ(store.snapshot().upcomingLimit, 3) << "nothing changes while the user decides";

        testCase.answer(*box);
        EXPECT_TRUE(testsupport::waitUntil([&] { return box.isNull(); }))
            << "the box goes once answered";
        EXPECT_EQ(store.snapshot().upcomingLimit, testCase.resets ? Settings().upcomingLimit : 3);
        EXPECT_EQ(usage->events(), testCase.resets ? QStringList{"settings_reset"} : QStringList{});
        EXPECT_EQ(view.message(),
                  testCase.resets ? std::optional(QStringLiteral("Ayarlar varsayılana döndürüldü."))
                                  : std::nullopt);
    }
}

// The answer comes after the click has returned; one that comes after the view has gone (its
// window closed with the question still open) resets nothing.
TEST_F(AboutTest, AnAnswerThatComesLaterResetsOnlyWhileTheViewLives) {
    // Declared outside the view's scope, so the reset function can be kept and called after the
    // view is destroyed.
    std::function<void()> answer;
    AboutDialogs later = dialogs();
    later.confirmReset = [&](QWidget*, std::function<void()> reset) { answer = std::move(reset); };
    store.set(&Settings::upcomingLimit, 3);
    {
        AboutView view(store, nullptr, later);
        view.resetButton()->click();
        ASSERT_TRUE(answer);
        EXPECT_EQ(store.snapshot().upcomingLimit, 3);
        // Empties answer before calling it, so the second check that answer is set proves the
        // second click handed over a new function.
        std::exchange(answer, nullptr)();
        EXPECT_EQ(store.snapshot(), Settings());
        EXPECT_EQ(view.message(), QStringLiteral("Ayarlar varsayılana döndürüldü."));

        store.set(&Settings::upcomingLimit, 3);
        usage->clear();
        view.resetButton()->click();
        ASSERT_TRUE(answer);
    }
    // The view was destroyed at the end of the block, yet the function it handed out is still
    // callable. Calling it must neither touch the store nor record an event, so the limit stays at
    // 3.
    answer();
    EXPECT_EQ(store.snapshot().upcomingLimit, 3);
    EXPECT_TRUE(usage->events().isEmpty());
}

// The event has to be recorded while statistics are still on, so it must already be there when the
// store announces the change. Switching back on stores the setting but records nothing.
TEST_F(AboutTest, TurningStatisticsOffIsToldBeforeItIsStored) {
    AboutView view(store, nullptr, dialogs());
    QStringList eventsAtChange;
    QObject::connect(&store, &SettingsStore::changed, &view,
                     [&] { eventsAtChange = usage->events(); });
    ASSERT_TRUE(view.usageSwitch()->isChecked());
    view.usageSwitch()->click();
    EXPECT_EQ(eventsAtChange, QStringList{"usage_statistics_disabled"});
    EXPECT_FALSE(store.snapshot().sendsUsageStatistics);
    usage->clear();
    view.usageSwitch()->click();
    EXPECT_TRUE(store.snapshot().sendsUsageStatistics);
    EXPECT_TRUE(usage->events().isEmpty());
}

TEST_F(AboutTest, TheUpdateButtonFollowsTheUpdater) {
    // With no updater the button is not created at all, rather than shown disabled.
    AboutView without(store, nullptr, dialogs());
    EXPECT_EQ(without.updateButton(), nullptr);

    // Declared before the view that is given its address, so it is destroyed after it.
    ScriptedUpdater updater;
    AboutView view(store, &updater, dialogs());
    ASSERT_NE(view.updateButton(), nullptr);
    EXPECT_FALSE(view.updateButton()->isEnabled());
    // The view is already built, so the button can only become enabled by reacting to the signal.
    updater.setCan(true);
    EXPECT_TRUE(view.updateButton()->isEnabled());
    view.updateButton()->click();
    EXPECT_EQ(updater.checks, 1);
    render(&view, QStringLiteral("tab-about-with-updater"));
}

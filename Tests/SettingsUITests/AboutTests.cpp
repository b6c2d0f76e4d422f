#include "SettingsUITestSupport.h"

#include "SettingsUI/AboutView.h"
#include "SettingsUI/SoftwareUpdating.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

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
    AboutDialogs dialogs() {
        AboutDialogs made;
        made.chooseExportFile = [this](QWidget*) { return exportPath; };
        made.chooseImportFile = [this](QWidget*) { return importPath; };
        made.confirmReset = [this](QWidget*) {
            // What the user sees when the dialog asks: nothing has changed yet.
            eventsWhenAsked = usage->events();
            return confirms;
        };
        return made;
    }
    QString file(const QString& name) const { return folder.filePath(name); }
    void write(const QString& name, const QByteArray& data) const {
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
    }

    QTemporaryDir folder;
    std::optional<QString> exportPath;
    std::optional<QString> importPath;
    bool confirms = true;
    QStringList eventsWhenAsked;
};

} // namespace

TEST(AboutVersion, ThePartsAndTheirStandIns) {
    EXPECT_EQ(aboutVersionText(QStringLiteral("0.1.0"), QStringLiteral("42")),
              QStringLiteral("0.1.0 (42)"));
    EXPECT_EQ(aboutVersionText(std::nullopt, QStringLiteral("42")), QStringLiteral("— (42)"));
    EXPECT_EQ(aboutVersionText(std::nullopt, std::nullopt), QStringLiteral("— (—)"));
    EXPECT_TRUE(buildVersionText().startsWith(QStringLiteral(ORVEL_PROJECT_VERSION " (")));
}

TEST_F(AboutTest, AnExportedFileImportsBackEverySetting) {
    store.set(&Settings::upcomingLimit, 3);
    store.set(&Settings::shortcuts, {{QStringLiteral("joinNext"), ShortcutBinding{38, 0x1800}}});
    AboutView view(store, nullptr, dialogs());
    EXPECT_EQ(view.message(), std::nullopt);

    exportPath = file(QStringLiteral("orvel-ayarlar.json"));
    view.exportButton()->click();
    EXPECT_EQ(view.message(), QStringLiteral("Kaydedildi: orvel-ayarlar.json"));
    EXPECT_EQ(usage->events(), QStringList{"settings_exported"});
    const Settings exported = store.snapshot();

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

    exportPath = file(QStringLiteral("missing-folder/orvel-ayarlar.json"));
    view.exportButton()->click();
    ASSERT_TRUE(view.message());
    EXPECT_TRUE(view.message()->startsWith(QStringLiteral("Kaydedilemedi: ")));
    EXPECT_GT(view.message()->size(), QStringLiteral("Kaydedilemedi: ").size());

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
    QObject::connect(&store, &SettingsStore::changed, &view,
                     [&] { eventsAtChange = usage->events(); });

    confirms = false;
    view.resetButton()->click();
    EXPECT_EQ(store.snapshot().upcomingLimit, 3);
    EXPECT_TRUE(usage->events().isEmpty());
    EXPECT_EQ(view.message(), std::nullopt);

    confirms = true;
    view.resetButton()->click();
    EXPECT_TRUE(eventsWhenAsked.isEmpty());
    EXPECT_EQ(eventsAtChange, QStringList{"settings_reset"});
    EXPECT_EQ(store.snapshot(), Settings());
    EXPECT_EQ(view.message(), QStringLiteral("Ayarlar varsayılana döndürüldü."));
}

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
    AboutView without(store, nullptr, dialogs());
    EXPECT_EQ(without.updateButton(), nullptr);

    ScriptedUpdater updater;
    AboutView view(store, &updater, dialogs());
    ASSERT_NE(view.updateButton(), nullptr);
    EXPECT_FALSE(view.updateButton()->isEnabled());
    updater.setCan(true);
    EXPECT_TRUE(view.updateButton()->isEnabled());
    view.updateButton()->click();
    EXPECT_EQ(updater.checks, 1);
    render(&view, QStringLiteral("tab-about-with-updater"));
}

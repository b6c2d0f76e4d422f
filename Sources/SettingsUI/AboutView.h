#pragma once

#include "SettingsUI/SettingsComponents.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvel {

class SettingsStore;
class SoftwareUpdating;

// "<short version> (<build>)", with "—" for a part the build does not tell.
[[nodiscard]] QString aboutVersionText(const std::optional<QString>& shortVersion,
                                       const std::optional<QString>& build);
// The version of this build.
[[nodiscard]] QString buildVersionText();

// The dialogs of the About tab: the file to export to, the file to import from (none when the
// user cancels) and the reset confirmation. The confirmation opens and returns at once; it calls
// `reset` once the user confirms, and never when the user declines or closes it.
struct AboutDialogs {
    std::function<std::optional<QString>(QWidget* parent)> chooseExportFile;
    std::function<std::optional<QString>(QWidget* parent)> chooseImportFile;
    std::function<void(QWidget* parent, std::function<void()> reset)> confirmReset;
};
// The desktop's file dialogs (JSON files, "orvel-ayarlar.json" proposed) and a message box,
// window-modal over `parent` and run by the application's own event loop.
[[nodiscard]] AboutDialogs standardAboutDialogs();

// The last tab: product name, version and promise, the update check, exporting, importing and
// resetting the settings, and the privacy statement with the usage statistics switch. It sends
// its own usage events (export, import, reset, statistics turned off).
class AboutView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view; `updater` may be null (no update check offered).
    AboutView(SettingsStore& store, SoftwareUpdating* updater,
              AboutDialogs dialogs = standardAboutDialogs(), QWidget* parent = nullptr);

    void exportSettings();
    void importSettings();
    void resetSettings();

    // Null without an updater.
    [[nodiscard]] QPushButton* updateButton() const { return m_updateButton; }
    [[nodiscard]] QPushButton* exportButton() const { return m_exportButton; }
    [[nodiscard]] QPushButton* importButton() const { return m_importButton; }
    [[nodiscard]] QPushButton* resetButton() const { return m_resetButton; }
    [[nodiscard]] QCheckBox* usageSwitch() const { return m_usageSwitch; }
    // The result of the last export, import or reset; none before the first.
    [[nodiscard]] std::optional<QString> message() const;

private:
    QWidget* header();
    void addSettingsSection();
    void addPrivacySection();
    void showMessage(const QString& text);

    SettingsStore& m_store;
    QPointer<SoftwareUpdating> m_updater;
    AboutDialogs m_dialogs;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QLabel* m_message = nullptr;
    QCheckBox* m_usageSwitch = nullptr;
};

} // namespace orvel

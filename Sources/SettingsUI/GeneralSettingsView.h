#pragma once

#include "OrvelCore/InterfaceLanguage.h"
#include "SettingsUI/SettingsComponents.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>

class QComboBox;

namespace orvel {

class SettingsStore;
class UserDefaults;

// The first tab: the tray text, the interface language, start-up and how meetings open. A new
// interface language is stored at once (in the settings and as the language override of
// `standardDefaults`) and the tab offers to restart, since the language is loaded only at start.
class GeneralSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `relaunch` restarts the application (the application passes AppRelaunch::now). `store` and
    // `standardDefaults` outlive the view.
    GeneralSettingsView(SettingsStore& store, UserDefaults& standardDefaults,
                        std::function<void()> relaunch, QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* languagePicker() const { return m_languagePicker; }
    // The language the picker shows.
    [[nodiscard]] InterfaceLanguage shownLanguage() const;
    // Chooses a language as the user would.
    void chooseLanguage(InterfaceLanguage language);
    // True while the relaunch question is shown.
    [[nodiscard]] bool languageNeedsRelaunch() const { return m_relaunchAlert != nullptr; }
    // The relaunch question while it is shown, else null.
    [[nodiscard]] QMessageBox* relaunchAlert() const { return m_relaunchAlert; }

private:
    void addMenuBarSection();
    void addLanguageSection();
    void addStartUpSection();
    void addJoinSection();
    void languageChosen(InterfaceLanguage language);
    void askToRelaunch();

    SettingsStore& m_store;
    UserDefaults& m_standardDefaults;
    std::function<void()> m_relaunch;
    QComboBox* m_languagePicker = nullptr;
    QPointer<QMessageBox> m_relaunchAlert;
};

} // namespace orvel

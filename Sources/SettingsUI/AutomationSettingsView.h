#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/AutomationDefinitions.h"
#include "SettingsUI/ListEditorSheet.h"
#include "SettingsUI/SettingsComponents.h"
#include "SettingsUI/TriggerSystemLists.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvel {

// A calendar as the automation editors are handed it: its id and title.
using CalendarChoice = std::pair<QString, QString>;

// Reads the applications installed here; it runs on a worker thread.
using ApplicationsReader = std::function<QList<ApplicationEntry>()>;

// The sheet in which one automation rule is changed: name, which meetings, the actions and the
// revert switch. It edits its own copy; id, the on switch and the calendars go back untouched.
// The quit and open menus offer the installed applications, read off the interface thread as the
// sheet opens (by `readApplications`, the desktop entries by default).
class AutomationRuleEditor final : public QDialog {
    Q_OBJECT
public:
    AutomationRuleEditor(AutomationRuleData rule, QList<CalendarChoice> calendars,
                         std::function<void(AutomationRuleData)> onSave,
                         std::function<void()> onCancel, std::function<void()> onDelete,
                         QWidget* parent = nullptr, ApplicationsReader readApplications = {});

    [[nodiscard]] const AutomationRuleData& rule() const { return m_rule; }
    [[nodiscard]] bool isValid() const;
    void addAction(const AutomationActionData& action);
    void removeAction(qsizetype index);

    [[nodiscard]] QLineEdit* nameField() const { return m_name; }
    [[nodiscard]] QLineEdit* titleField() const { return m_title; }
    [[nodiscard]] StepperValue* attendeesControl() const { return m_attendees; }
    [[nodiscard]] QCheckBox* linkToggle() const { return m_link; }
    [[nodiscard]] QCheckBox* revertToggle() const { return m_revert; }
    // One line per action.
    [[nodiscard]] const QList<QWidget*>& actionLines() const { return m_lines; }
    [[nodiscard]] QMenu* actionMenu() const { return m_menu; }
    // The applications offered; empty until they are read.
    [[nodiscard]] const QList<ApplicationEntry>& applications() const { return m_applications; }
    [[nodiscard]] QPushButton* saveButton() const { return m_save; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton* deleteButton() const { return m_delete; }

signals:
    // The installed applications were read and the menus now offer them.
    void applicationsRead();

private:
    void rebuildActions();
    void updateValidity();
    void fillMenu();
    void startReadingApplications(ApplicationsReader reader);

    AutomationRuleData m_rule;
    QList<ApplicationEntry> m_applications;
    QList<CalendarChoice> m_calendars;
    std::function<void(AutomationRuleData)> m_onSave;
    std::function<void()> m_onCancel;
    std::function<void()> m_onDelete;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_title = nullptr;
    StepperValue* m_attendees = nullptr;
    QCheckBox* m_link = nullptr;
    QCheckBox* m_revert = nullptr;
    QVBoxLayout* m_actionsLayout = nullptr;
    QList<QWidget*> m_lines;
    QMenu* m_menu = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_delete = nullptr;
    // Reads the applications on the pool and hands them to the application's event loop while
    // the sheet lives.
    QtScheduler m_interfaceThread;
    BackgroundRunner m_background{m_interfaceThread};
};

// The automation tab: the meeting automation rules, each switchable in place and edited in a
// sheet. The list lives only in the store: every change reads it, changes it and writes it back.
class AutomationSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view; `calendars` are passed on to the editor.
    AutomationSettingsView(SettingsStore& store, QList<CalendarChoice> calendars,
                           QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<AutomationRuleData>& editing() const {
        return m_sheet.editing();
    }
    [[nodiscard]] AutomationRuleEditor* editor() const { return m_sheet.editor(); }

    // "Kural ekle".
    void addRule();
    // "Düzenle" of a row.
    void edit(const AutomationRuleData& rule);
    // A row's switch: the first stored rule with that id; nothing when none is stored.
    void setRuleEnabled(const QUuid& id, bool isEnabled);

    [[nodiscard]] QPushButton* addButton() const { return m_list->addButton(); }
    [[nodiscard]] const QList<QWidget*>& ruleRows() const { return m_list->rows(); }
    [[nodiscard]] QWidget* emptyState() const { return m_list->emptyState(); }

private:
    void showRules(const QList<AutomationRuleData>& rules);
    QWidget* ruleRow(const AutomationRuleData& rule);

    SettingsStore& m_store;
    QList<CalendarChoice> m_calendars;
    ListEditorSheet<AutomationRuleData, AutomationRuleEditor> m_sheet{
        m_store, &Settings::automationRules, this};
    std::optional<SettingsElementList> m_list;
    std::optional<QList<AutomationRuleData>> m_shown;
};

} // namespace orvel

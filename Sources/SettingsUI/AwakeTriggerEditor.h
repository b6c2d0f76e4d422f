#pragma once

#include "OrvelCore/AwakeTrigger.h"
#include "SettingsUI/TriggerSystemLists.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvel {

class SettingsSection;

// The sheet in which one keep-awake trigger is made or changed: its name, how its conditions
// combine, the conditions (each with the editor of its kind and a remove button), and the
// options of the sessions it starts. It edits its own copy; only "Kaydet" hands the copy on.
// "Vazgeç", "Sil" and any other way of closing the sheet leave the stored trigger alone.
class AwakeTriggerEditor final : public QDialog {
    Q_OBJECT
public:
    AwakeTriggerEditor(AwakeTrigger trigger, std::shared_ptr<TriggerSystemLists> lists,
                       std::function<void(AwakeTrigger)> onSave, std::function<void()> onCancel,
                       std::function<void()> onDelete, QWidget* parent = nullptr);

    [[nodiscard]] const AwakeTrigger& trigger() const { return m_trigger; }
    [[nodiscard]] bool isValid() const;

    // Appends a condition (also one equal to a listed one).
    void add(AwakeCondition condition);
    // What the remove button of line `index` does.
    void removeCondition(qsizetype index);

    [[nodiscard]] QLineEdit* nameField() const { return m_name; }
    [[nodiscard]] QComboBox* matchModePicker() const { return m_matchMode; }
    // Null while there are conditions.
    [[nodiscard]] QLabel* emptyHint() const { return m_hint; }
    // One line per condition: the kind's editor, then the remove button.
    [[nodiscard]] const QList<QWidget*>& conditionLines() const { return m_lines; }
    // The add menu, built from the lists read last.
    [[nodiscard]] QMenu* conditionMenu();
    [[nodiscard]] QToolButton* addConditionButton() const { return m_addButton; }
    [[nodiscard]] QCheckBox* optionToggle(bool AwakeOptions::*field) const;
    [[nodiscard]] QPushButton* saveButton() const { return m_save; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton* deleteButton() const { return m_delete; }

private:
    void rebuildConditions();
    QWidget* conditionLine(qsizetype index);
    QWidget* conditionEditor(qsizetype index);
    // Writes one edited condition back; dropped when its line is gone. `redraw` rebuilds the
    // lines (after a pick from a menu or a step), not after typing.
    bool writeBack(qsizetype index, AwakeCondition condition, bool redraw);
    void fillConditionMenu();
    void updateValidity();

    AwakeTrigger m_trigger;
    std::shared_ptr<TriggerSystemLists> m_lists;
    std::function<void(AwakeTrigger)> m_onSave;
    std::function<void()> m_onCancel;
    std::function<void()> m_onDelete;

    QLineEdit* m_name = nullptr;
    QComboBox* m_matchMode = nullptr;
    SettingsSection* m_conditionsSection = nullptr;
    QVBoxLayout* m_conditionsLayout = nullptr;
    QWidget* m_conditionsBox = nullptr;
    QLabel* m_hint = nullptr;
    QList<QWidget*> m_lines;
    QToolButton* m_addButton = nullptr;
    QMenu* m_menu = nullptr;
    QList<std::pair<bool AwakeOptions::*, QCheckBox*>> m_optionToggles;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace orvel

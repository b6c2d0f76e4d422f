#pragma once

#include "OrvelCore/AwakeTrigger.h"
#include "SettingsUI/ListEditorSheet.h"
#include "SettingsUI/SettingsComponents.h"
#include "SettingsUI/TriggerSystemLists.h"

#include <QList>

#include <memory>
#include <optional>

class QCheckBox;
class QPushButton;

namespace orvel {

class AwakeTriggerEditor;

// The keep-awake tab: the default options of sessions started from the notch or a shortcut, and
// the list of triggers, each switchable in place and edited in a sheet. The list lives only in
// the store: every change reads it, changes it and writes it back whole.
class AwakeSettingsView final : public SettingsPage {
    Q_OBJECT
public:
    // `store` outlives the view; `lists` feeds the trigger editor's menus.
    AwakeSettingsView(SettingsStore& store, std::shared_ptr<TriggerSystemLists> lists,
                      QWidget* parent = nullptr);

    // The trigger the sheet is open on; none while no sheet is shown.
    [[nodiscard]] const std::optional<AwakeTrigger>& editing() const { return m_sheet.editing(); }
    [[nodiscard]] AwakeTriggerEditor* editor() const;

    // "Tetikleyici ekle": opens the sheet on a new trigger that is stored only when saved.
    void addTrigger();
    // "Düzenle" of a row.
    void edit(const AwakeTrigger& trigger);
    // A row's switch: the first stored trigger with that id; nothing when none is stored.
    void setTriggerEnabled(const QString& id, bool isEnabled);

    [[nodiscard]] QCheckBox* optionToggle(bool AwakeOptions::*field) const;
    [[nodiscard]] QPushButton* addButton() const { return m_list->addButton(); }
    // One row per stored trigger, in stored order.
    [[nodiscard]] const QList<QWidget*>& triggerRows() const { return m_list->rows(); }
    // Null while there are triggers.
    [[nodiscard]] QWidget* emptyState() const { return m_list->emptyState(); }

private:
    void showTriggers(const QList<AwakeTrigger>& triggers);
    // Writes the rows' summaries again with the applications' names as read last.
    void renameApplications();
    QWidget* triggerRow(const AwakeTrigger& trigger);

    SettingsStore& m_store;
    std::shared_ptr<TriggerSystemLists> m_lists;
    ListEditorSheet<AwakeTrigger, AwakeTriggerEditor> m_sheet{m_store, &Settings::awakeTriggers,
                                                              this};
    QList<std::pair<bool AwakeOptions::*, QCheckBox*>> m_optionToggles;
    std::optional<SettingsElementList> m_list;
    std::optional<QList<AwakeTrigger>> m_shown;
};

} // namespace orvel

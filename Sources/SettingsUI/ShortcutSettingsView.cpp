/*
 * Builds the settings page that binds key combinations to actions and keeps its rows in step with
 * the stored shortcut map. A recorded or cleared combination goes from the recorder's callback
 * through shortcutsWith into the settings store, and followField brings the stored map back to the
 * recorder, the result line and the desktop button. The rows fill hashes keyed by action id, and
 * setFailures, setSuspendShortcuts and the lookup methods work on those hashes, so they reach only
 * actions given to the constructor. Callbacks that write to the store or call the desktop adder
 * hold their targets through QPointer and do nothing once these are gone.
 */
#include "SettingsUI/ShortcutSettingsView.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/ShortcutRecorder.h"
#include "SettingsUI/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

// Works on its own copy of the map and returns it, so the caller decides when to store the result.
// With {a: X}, recording Y for a gives {a: Y}, recording Y for b gives {a: X, b: Y}, and clearing
// a gives an empty map.
QMap<QString, ShortcutBinding> shortcutsWith(QMap<QString, ShortcutBinding> shortcuts,
                                             const QString& actionID,
                                             std::optional<ShortcutBinding> binding) {
    if (binding) {
        shortcuts.insert(actionID, *binding);
    } else {
        // Absence is how an unbound action is represented: the desktop button and the row's
        // follower both test for the key, so an entry left behind would count as a combination.
        // Removing an id that is not there changes nothing.
        shortcuts.remove(actionID);
    }
    return shortcuts;
}

ShortcutSettingsView::ShortcutSettingsView(SettingsStore& store, QHash<QString, QString> failures,
                                           QList<std::pair<QString, QString>> actions,
                                           QWidget* parent)
    : SettingsPage(parent)
    , m_store(store) {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Klavye kısayolları")),
        localized(kModule, QStringLiteral("Kısayollar sistem genelinde çalışır ve hiçbir izin "
                                          "gerektirmez. Kaydedilemeyen bir kısayol varsa "
                                          "nedeni burada yazar.")));
    m_reachNote = settingsLabel(QString(), 11, true, true);
    m_reachNote->setObjectName(QStringLiteral("reachNote"));
    m_reachNote->setVisible(false);
    section->addRow(m_reachNote);
    if (actions.isEmpty()) {
        section->addRow(settingsLabel(
            localized(kModule, QStringLiteral("Kısayol atanabilen eylem yok")), 11, true));
    }
    // The names get a pass of their own before any row is built, because each row's conflict check
    // looks up the names of the other rows' actions.
    for (const auto& [id, name] : std::as_const(actions)) {
        m_actionNames.insert(id, name);
    }
    for (const auto& [id, name] : std::as_const(actions)) {
        section->addRow(actionRow(id, name));
    }
    addContent(section);
    // Has to follow the row loop: setFailures walks the labels the rows registered and would find
    // none before it.
    setFailures(failures);
}

ShortcutRecorder* ShortcutSettingsView::recorder(const QString& actionID) const {
    return m_recorders.value(actionID, nullptr);
}

// Each listed action owns a label even without a failure, so an empty text, not a missing label,
// is what usually means "no failure" here.
QLabel* ShortcutSettingsView::failureLabel(const QString& actionID) const {
    QLabel* label = m_failureLabels.value(actionID, nullptr);
    return label != nullptr && !label->text().isEmpty() ? label : nullptr;
}

// Hands the same function to each recorder that exists now. The rows are created in the
// constructor and not rebuilt, so one call covers the page.
void ShortcutSettingsView::setSuspendShortcuts(const std::function<void(bool)>& suspend) {
    for (ShortcutRecorder* recorder : std::as_const(m_recorders)) {
        recorder->setSuspendShortcuts(suspend);
    }
}

void ShortcutSettingsView::setReachNote(const QString& note) {
    m_reachNote->setText(note);
    m_reachNote->setVisible(!note.isEmpty());
}

void ShortcutSettingsView::setDesktopShortcutAdder(DesktopShortcutAdder add) {
    m_addDesktopShortcut = std::move(add);
    updateDesktopShortcutButtons();
}

QPushButton* ShortcutSettingsView::desktopShortcutButton(const QString& actionID) const {
    QPushButton* button = m_desktopButtons.value(actionID, nullptr);
    // isHidden() reports only an explicit hide, unlike isVisible(), so an offered button is
    // returned even while the page itself is not on screen.
    return button != nullptr && !button->isHidden() ? button : nullptr;
}

QLabel* ShortcutSettingsView::desktopShortcutResult(const QString& actionID) const {
    QLabel* label = m_desktopResults.value(actionID, nullptr);
    return label != nullptr && !label->text().isEmpty() ? label : nullptr;
}

void ShortcutSettingsView::updateDesktopShortcutButtons() {
    const QMap<QString, ShortcutBinding> shortcuts = m_store.value(&Settings::shortcuts);
    for (auto button = m_desktopButtons.cbegin(); button != m_desktopButtons.cend(); ++button) {
        // Both conditions are needed: an adder to call and a stored combination to add. Clearing
        // the combination or passing an empty adder therefore withdraws the button.
        button.value()->setVisible(m_addDesktopShortcut && shortcuts.contains(button.key()));
    }
}

void ShortcutSettingsView::setFailures(const QHash<QString, QString>& failures) {
    for (auto label = m_failureLabels.cbegin(); label != m_failureLabels.cend(); ++label) {
        // An id missing from the new failures yields an empty string, which clears and hides the
        // line left by an earlier failure. Failures for ids without a row are ignored.
        const QString reason = failures.value(label.key());
        label.value()->setText(reason);
        label.value()->setVisible(!reason.isEmpty());
    }
}

QWidget* ShortcutSettingsView::actionRow(const QString& id, const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(id);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);

    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(settingsLabel(name, 12, false));
    line->addStretch(1);
    line->addSpacing(12);
    QPointer<SettingsStore> weakStore(&m_store);
    auto* recorder =
        new ShortcutRecorder(std::nullopt, [weakStore, id](std::optional<ShortcutBinding> binding) {
            if (weakStore) {
                // Reads the map at the moment of the change instead of capturing it, so
                // combinations recorded in other rows since this one was built are kept.
                weakStore->set(&Settings::shortcuts,
                               shortcutsWith(weakStore->value(&Settings::shortcuts), id, binding));
            }
        });
    // Written only when the user asks: adding a row's combination to GNOME's own shortcuts.
    auto* addButton =
        new QPushButton(localized(kModule, QStringLiteral("GNOME kısayolu olarak ekle")));
    addButton->setObjectName(QStringLiteral("addDesktopShortcut"));
    addButton->setVisible(false);
    QLabel* addResult = settingsLabel(QString(), 10, true, true);
    addResult->setVisible(false);
    m_desktopButtons.insert(id, addButton);
    m_desktopResults.insert(id, addResult);
    QPointer<ShortcutSettingsView> self(this);
    connect(addButton, &QPushButton::clicked, this, [self, id, addButton, addResult] {
        if (!self || !self->m_addDesktopShortcut) {
            return;
        }
        // Disabled before the call, not after, so that an adder which reports back at once still
        // ends with the button enabled. Until the report comes, a second click cannot start
        // another addition.
        addButton->setEnabled(false);
        // The check of the view also covers the raw button and label pointers, since both belong
        // to a row of this view. Success and failure are shown alike, through the message; an
        // empty one hides the line.
        self->m_addDesktopShortcut(id, [self, addButton, addResult](bool, const QString& message) {
            if (!self) {
                return;
            }
            addButton->setEnabled(true);
            addResult->setText(message);
            addResult->setVisible(!message.isEmpty());
        });
    });
    // The last combination seen sits behind a shared_ptr so that copies of this callback share it
    // and can change it although the lambda is not mutable. Comparing with it matters because the
    // whole map is delivered: when another action's entry changes, this row's result line must
    // stay.
    followField<QMap<QString, ShortcutBinding>>(
        m_store, &Settings::shortcuts, recorder,
        [recorder, id, self, addResult, shown = std::make_shared<std::optional<ShortcutBinding>>()](
            const QMap<QString, ShortcutBinding>& shortcuts) {
            const auto entry = shortcuts.constFind(id);
            const std::optional<ShortcutBinding> binding =
                entry != shortcuts.constEnd() ? std::optional<ShortcutBinding>(*entry)
                                              : std::nullopt;
            recorder->setBinding(binding);
            if (self && binding != *shown) {
                // What was added was the earlier combination: its line no longer holds.
                *shown = binding;
                addResult->clear();
                addResult->setVisible(false);
                self->updateDesktopShortcutButtons();
            }
        });
    // A combination another action already has is refused with its name, not recorded twice.
    recorder->setConflictCheck([weakStore, id, names = &m_actionNames](
                                   const ShortcutBinding& binding) -> std::optional<QString> {
        // Compares key and modifiers with each stored entry except the action's own, so recording
        // the same combination again is no conflict. If b holds Super+J, recording Super+J for a
        // returns b's display name, while Shift+Super+J passes because the modifiers differ.
        if (!weakStore) {
            return std::nullopt;
        }
        const QMap<QString, ShortcutBinding> shortcuts = weakStore->value(&Settings::shortcuts);
        for (auto entry = shortcuts.cbegin(); entry != shortcuts.cend(); ++entry) {
            if (entry.key() != id && entry->keyCode == binding.keyCode &&
                entry->modifiers == binding.modifiers) {
                // A stored action that has no row here still blocks the combination; its id then
                // stands in for the name.
                return names->value(entry.key(), entry.key());
            }
        }
        return std::nullopt;
    });
    m_recorders.insert(id, recorder);
    line->addWidget(recorder);
    lines->addLayout(line);
    auto* desktopLine = new QHBoxLayout;
    desktopLine->addWidget(addResult, 1);
    desktopLine->addWidget(addButton, 0, Qt::AlignRight);
    addButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lines->addLayout(desktopLine);

    QLabel* label = settingsLabel(QString(), 10, false, true);
    QPalette orange = label->palette();
    // WindowText is the palette role a QLabel draws its text with; only this label's copy of the
    // palette changes.
    orange.setColor(QPalette::WindowText, QColor(0xff, 0x95, 0x00));
    label->setPalette(orange);
    label->setVisible(false);
    lines->addWidget(label);
    m_failureLabels.insert(id, label);
    return row;
}

} // namespace orvel

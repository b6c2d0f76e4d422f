#pragma once

// The sheet of the keep-awake and automation tabs: one element of a list the store keeps whole
// is edited in a modal sheet over the tab; saving, switching and deleting change the stored list
// by id (EditorListRules.h). One sheet at a time: editing while a sheet is shown does nothing.

#include "OrvelCore/SettingsStore.h"
#include "SettingsUI/EditorListRules.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace orvel {

template <typename Element, typename Editor> class ListEditorSheet final {
public:
    using Field = QList<Element> Settings::*;
    using Id = decltype(Element::id);
    // Makes the sheet for `element` with what its buttons do: save the edited element, cancel,
    // delete the element the sheet was opened with.
    using MakeEditor =
        std::function<Editor*(const Element& element, std::function<void(Element)> save,
                              std::function<void()> cancel, std::function<void()> remove)>;

    // `store` and `tab` outlive the sheet.
    ListEditorSheet(SettingsStore& store, Field field, QWidget* tab)
        : m_store(store)
        , m_field(field)
        , m_tab(tab) {}

    // The element the sheet is open on; none while no sheet is shown.
    [[nodiscard]] const std::optional<Element>& editing() const { return m_editing; }
    [[nodiscard]] Editor* editor() const { return m_editor; }

    void edit(const Element& element, const MakeEditor& make) {
        if (m_editor) {
            return;
        }
        m_editing = element;
        // Delete acts on the element the sheet was opened with.
        const Id openedID = element.id;
        m_editor = make(
            element, [this](Element edited) { save(edited); }, [this] { close(); },
            [this, openedID] { remove(openedID); });
        m_editor->setWindowModality(Qt::WindowModal);
        // Escape or the window's close button: nothing is written.
        QObject::connect(m_editor, &QDialog::rejected, m_tab, [this] { close(); });
        m_editor->open();
    }

    // A row's switch: the first stored element with that id; nothing when none is stored.
    void setEnabled(const Id& id, bool isEnabled) {
        if (auto changed = switchingElement(m_store.value(m_field), id, isEnabled)) {
            m_store.set(m_field, std::move(*changed));
        }
    }

private:
    void save(const Element& element) {
        m_store.set(m_field, savingElement(m_store.value(m_field), element));
        close();
    }

    void remove(const Id& id) {
        m_store.set(m_field, deletingElements(m_store.value(m_field), id));
        close();
    }

    void close() {
        m_editing.reset();
        if (Editor* editor = m_editor) {
            m_editor = nullptr;
            editor->disconnect(m_tab);
            editor->hide();
            editor->deleteLater();
        }
    }

    SettingsStore& m_store;
    Field m_field;
    QWidget* m_tab;
    std::optional<Element> m_editing;
    QPointer<Editor> m_editor;
};

} // namespace orvel

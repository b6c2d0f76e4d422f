#pragma once

#include "OrvelCore/AutomationDefinitions.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace orvel {

// How shortcuts are named and recorded. Stored bindings keep the key numbers of the settings
// file (Platform/HotKeys/KeyCodes.h is the one table between them and X11), and a key the table
// lacks (ş, ğ, ı…) is stored by its key sym; a key press is read as the key sym of its key
// without modifiers, in the current layout, and its X11 modifier state. A key is named by what
// it types (the key that types ş shows as Ş), else by its key sym's name.
namespace shortcutkeys {

// The names of the keys whose character says nothing (space, arrows, F keys…); none for a key
// named by its character.
[[nodiscard]] std::optional<QString> namedKey(std::uint32_t keyCode);
// The character a key sym types, upper-cased with the default (not a language's) case mapping;
// none for a key sym that types nothing.
[[nodiscard]] std::optional<QString> keySymCharacter(std::uint32_t keySym);
// The shown name of a stored key: its fixed name, else the character of its key, else "?".
[[nodiscard]] QString keyName(std::uint32_t keyCode);
// The text of a combination as the desktop writes it: the modifiers held and the key's name,
// e.g. "Shift+Super+J".
[[nodiscard]] QString displayString(const ShortcutBinding& binding);

// What the recorder does with one key press.
struct KeyOutcome {
    enum class Kind {
        cancel, // Escape: stop recording, assign nothing
        ignore, // no modifier held, or a key the settings cannot store: keep recording
        accept, // store `binding` and stop recording
    };
    Kind kind = Kind::ignore;
    ShortcutBinding binding;
};
// `keySym`: the key sym of the pressed key without modifiers; `x11State`: the modifier state of
// the press.
[[nodiscard]] KeyOutcome outcome(std::uint32_t keySym, std::uint16_t x11State);

} // namespace shortcutkeys

// The small control of one action's shortcut: a button showing the combination (or "Atanmadı")
// that, pressed, waits for the next key press anywhere in the application, and a clear button.
// While it records, every key press of the application goes to it and no further; on X11 it also
// holds the keyboard, so that combinations the desktop or this application grab reach it too.
// Only one recorder waits at a time: starting one stops any other. Under the buttons a line says
// why a combination was not taken (another action has it, or the desktop holds the keyboard).
class ShortcutRecorder final : public QWidget {
    Q_OBJECT
public:
    // `onChange` gets a newly recorded combination, or none when the user clears it.
    ShortcutRecorder(std::optional<ShortcutBinding> binding,
                     std::function<void(std::optional<ShortcutBinding>)> onChange,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // The combination shown when not recording.
    void setBinding(std::optional<ShortcutBinding> binding);
    [[nodiscard]] bool isRecording() const { return m_recording; }
    void startRecording();
    // Harmless when not recording.
    void stopRecording();

    // Called with true when recording starts and false when it stops, to suspend the global
    // shortcuts meanwhile.
    void setSuspendShortcuts(std::function<void(bool suspended)> suspend);
    // The name of the other action that already uses a combination; none when it is free.
    void setConflictCheck(std::function<std::optional<QString>(const ShortcutBinding&)> check);
    // Why the last attempt was not taken; empty when there is nothing to say.
    [[nodiscard]] QString notice() const;

    [[nodiscard]] QPushButton* recordButton() const { return m_recordButton; }
    [[nodiscard]] QToolButton* clearButton() const { return m_clearButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void setNotice(const QString& text);
    // Takes the whole keyboard on X11; false when another client holds it.
    bool grabKeyboard();
    void releaseKeyboard();

    std::optional<ShortcutBinding> m_binding;
    std::function<void(std::optional<ShortcutBinding>)> m_onChange;
    std::function<void(bool)> m_suspendShortcuts;
    std::function<std::optional<QString>(const ShortcutBinding&)> m_conflictCheck;
    bool m_recording = false;
    bool m_holdsKeyboard = false;
    // The modifier keys held down, and whether another key came since the first went down.
    QSet<int> m_modifiersHeld;
    bool m_keySinceModifiers = false;
    QLabel* m_notice = nullptr;
    QPushButton* m_recordButton = nullptr;
    QToolButton* m_clearButton = nullptr;
};

} // namespace orvel

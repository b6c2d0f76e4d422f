/*
 * Records a keyboard shortcut: a button starts listening, the next acceptable combination is
 * reported to the owner, and a notice explains combinations that were refused or did not arrive.
 * While recording, a filter on the whole application swallows key presses, the global shortcuts
 * are suspended and on X11 the keyboard is grabbed; stopping undoes all of this, whichever way the
 * recording ends. A key press is reduced to its key sym without modifiers, then judged as cancel,
 * ignore or accept. The recorder does not change its own binding: it tells the owner, who answers
 * with setBinding or rebuilds the row. The naming functions turn a stored binding back into text
 * for the button.
 */
#include "SettingsUI/ShortcutRecorder.h"

#include "OrvelBase/Localization.h"
#include "Platform/HotKeys/KeyCodes.h"
#include "SettingsUI/SettingsComponents.h"
#include "SettingsUI/Texts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace orvel {

namespace {
// The same code that the name table lists as Escape.
constexpr std::uint32_t escapeKeyCode = 53;

// The recorder waiting for keys, if any: at most one at a time in the application.
QPointer<ShortcutRecorder>& activeRecorder() {
    // A guarded pointer, so it turns null when the recorder is destroyed. It is returned by
    // reference because starting and stopping assign to it.
    static QPointer<ShortcutRecorder> recorder;
    return recorder;
}

// Lock keys are not listed, so pressing one counts as an ordinary key in the event filter.
bool isModifierKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Null when the application does not run on Qt's X11 platform, for instance on Wayland; callers
// take that as "no grab possible".
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}
} // namespace

namespace shortcutkeys {

// Fixed names for keys that would otherwise show as a blank or not at all: code 49 gives "Space"
// rather than a space character. The array size has to match the number of rows, since a spare
// entry would be code 0 with a null name and would match key code 0.
std::optional<QString> namedKey(std::uint32_t keyCode) {
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 26> names{{
        {49, "Space"},  {36, "Return"}, {48, "Tab"},      {51, "BackSpace"},  {117, "Delete"},
        {53, "Escape"}, {123, "Left"},  {124, "Right"},   {125, "Down"},      {126, "Up"},
        {115, "Home"},  {119, "End"},   {116, "Page Up"}, {121, "Page Down"}, {122, "F1"},
        {120, "F2"},    {99, "F3"},     {118, "F4"},      {96, "F5"},         {97, "F6"},
        {98, "F7"},     {100, "F8"},    {101, "F9"},      {109, "F10"},       {103, "F11"},
        {111, "F12"},
    }};
    for (const auto& [code, name] : names) {
        if (code == keyCode) {
            return QString::fromUtf8(name);
        }
    }
    return std::nullopt;
}

std::optional<QString> keySymCharacter(std::uint32_t keySym) {
    char buffer[16] = {};
    // The result counts the closing zero byte: "a" gives 2, "ş" gives 3. Zero means the key sym
    // has no character and a negative value that the buffer is too small, so 1 or less leaves
    // nothing to show.
    if (xkb_keysym_to_utf8(keySym, buffer, sizeof buffer) <= 1) {
        return std::nullopt;
    }
    const QString character = QString::fromUtf8(buffer);
    // Keys that type a control character (Return, Tab…) have no character to show.
    if (character.isEmpty() || character.front().unicode() < 0x20 ||
        character.front().unicode() == 0x7f) {
        return std::nullopt;
    }
    // QString's upper case does not depend on the locale: "i" becomes "I", also under Turkish.
    return character.toUpper();
}

// Tries the fixed names first, then the character the key types, then the key sym's own name, and
// ends with "?", so the result is not empty for a code that nothing recognizes.
QString keyName(std::uint32_t keyCode) {
    if (std::optional<QString> name = namedKey(keyCode)) {
        return *name;
    }
    // Otherwise a code beyond 16 bits comes only from a foreign file and names no key.
    if (keyCode <= 0xffff || (keyCode & ~keycodes::keySymMask) == keycodes::keySymKeyCodeFlag) {
        if (const std::optional<std::uint32_t> keySym = keycodes::keySym(keyCode)) {
            if (std::optional<QString> character = keySymCharacter(*keySym)) {
                return *character;
            }
            // A key that types nothing, by the name xkbcommon gives its key sym (Home, F13).
            char name[64] = {};
            if (xkb_keysym_get_name(*keySym, name, sizeof name) > 0) {
                return QString::fromLatin1(name);
            }
        }
    }
    return QStringLiteral("?");
}

// Joins label and key name directly; any separator has to come from the modifier label.
QString displayString(const ShortcutBinding& binding) {
    return keycodes::modifierLabel(binding.modifiers) + keyName(binding.keyCode);
}

// Judges one key press without touching the recorder's state, modifier presses included.
KeyOutcome outcome(std::uint32_t keySym, std::uint16_t x11State) {
    // The key as it is without Shift: the ş key is stored as ş whatever the recorder read.
    const std::optional<std::uint32_t> keyCode =
        keycodes::storedKeyCode(xkb_keysym_to_lower(keySym));
    // Tested before the modifiers, so Escape cancels with or without them and cannot be recorded
    // as a shortcut. An empty key code compares unequal here and is dealt with below.
    if (keyCode == escapeKeyCode) {
        return {KeyOutcome::Kind::cancel, {}};
    }
    const std::uint32_t modifiers =
        keycodes::storedModifiers(x11State) & keycodes::shortcutModifiers;
    // A shortcut needs at least one modifier that counts and a key that can be stored. A bare
    // letter fails the first condition, and recording goes on.
    if (modifiers == 0 || !keyCode) {
        return {KeyOutcome::Kind::ignore, {}};
    }
    return {KeyOutcome::Kind::accept, {*keyCode, modifiers}};
}

} // namespace shortcutkeys

namespace {
// The key sym of the pressed key as typed without modifiers: on X11 read from the key's first
// column (Shift-1 is the "1" key, not "!"); elsewhere the event's own key sym.
std::uint32_t unmodifiedKeySym(const QKeyEvent& event) {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11 != nullptr && x11->connection() != nullptr) {
        // Allocated anew for each press, so a changed keyboard mapping is picked up. Column 0 is
        // the unshifted symbol of the first layout group, whichever layout is active. The table is
        // freed before either way out.
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x11->connection());
        if (symbols != nullptr) {
            const xcb_keysym_t keySym = xcb_key_symbols_get_keysym(
                symbols, static_cast<xcb_keycode_t>(event.nativeScanCode()), 0);
            xcb_key_symbols_free(symbols);
            if (keySym != XCB_NO_SYMBOL) {
                return keySym;
            }
        }
    }
    return event.nativeVirtualKey();
}

} // namespace

ShortcutRecorder::ShortcutRecorder(std::optional<ShortcutBinding> binding,
                                   std::function<void(std::optional<ShortcutBinding>)> onChange,
                                   QWidget* parent)
    : QWidget(parent)
    , m_binding(binding)
    , m_onChange(std::move(onChange)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    outer->addLayout(layout);

    m_recordButton = new QPushButton;
    m_recordButton->setFlat(true);
    m_recordButton->setCursor(Qt::PointingHandCursor);
    m_recordButton->setMinimumWidth(76);
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospaced.setPixelSize(11);
    m_recordButton->setFont(monospaced);
    // The same button starts and cancels a recording.
    connect(m_recordButton, &QPushButton::clicked, this, [this] {
        if (m_recording) {
            stopRecording();
        } else {
            startRecording();
        }
    });
    layout->addWidget(m_recordButton);

    m_clearButton = new QToolButton;
    m_clearButton->setAutoRaise(true);
    m_clearButton->setIcon(systemSymbolIcon(QStringLiteral("xmark.circle.fill")));
    m_clearButton->setIconSize(QSize(11, 11));
    m_clearButton->setToolTip(localized(kModule, QStringLiteral("Kısayolu kaldır")));
    // Reports the removal and leaves the shown binding alone until the owner sets a new one.
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        if (m_onChange) {
            m_onChange(std::nullopt);
        }
    });
    layout->addWidget(m_clearButton);
    m_notice = new QLabel;
    m_notice->setWordWrap(true);
    m_notice->setMaximumWidth(260);
    QFont small = m_notice->font();
    small.setPixelSize(10);
    m_notice->setFont(small);
    QPalette orange = m_notice->palette();
    orange.setColor(QPalette::WindowText, QColor(0xff, 0x95, 0x00));
    m_notice->setPalette(orange);
    m_notice->setVisible(false);
    outer->addWidget(m_notice, 0, Qt::AlignRight);
    // Needs both buttons to exist, so it comes last.
    refresh();
}

// Destroying a recorder in mid-recording must still give back the keyboard and resume the global
// shortcuts. The child widgets that refresh() touches are alive at this point, as the base class
// deletes them later.
ShortcutRecorder::~ShortcutRecorder() {
    stopRecording();
}

// Does not call the change callback, so the owner can use it from within that callback. During a
// recording the label keeps asking for a key and the new binding shows afterwards.
void ShortcutRecorder::setBinding(std::optional<ShortcutBinding> binding) {
    m_binding = binding;
    refresh();
}

// Called with true when a recording starts and with false when it stops. Set it while not
// recording, so that one function hears both calls.
void ShortcutRecorder::setSuspendShortcuts(std::function<void(bool)> suspend) {
    m_suspendShortcuts = std::move(suspend);
}

// The check returns the name of whatever already uses the combination, or nothing when it is free.
// Without a check every acceptable combination is taken.
void ShortcutRecorder::setConflictCheck(
    std::function<std::optional<QString>(const ShortcutBinding&)> check) {
    m_conflictCheck = std::move(check);
}

QString ShortcutRecorder::notice() const {
    return m_notice->text();
}

void ShortcutRecorder::setNotice(const QString& text) {
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void ShortcutRecorder::startRecording() {
    if (m_recording) {
        return;
    }
    // The other recorder stops first, because stopping resumes the global shortcuts and releases
    // the keyboard. Done after this one had started, it would undo the suspension and the grab
    // made below.
    if (ShortcutRecorder* other = activeRecorder(); other != nullptr && other != this) {
        other->stopRecording();
    }
    activeRecorder() = this;
    m_recording = true;
    m_modifiersHeld.clear();
    m_keySinceModifiers = false;
    setNotice(QString());
    // Our own global shortcuts would take their combinations before this recorder sees them.
    if (m_suspendShortcuts) {
        m_suspendShortcuts(true);
    }
    // Installed on the application, so keys are seen whichever of its widgets has the focus.
    qApp->installEventFilter(this);
    // Without X11 no grab is tried and no notice appears. A failed grab does not end the
    // recording: combinations that still reach the application can be recorded.
    if (x11Connection() != nullptr && !grabKeyboard()) {
        setNotice(localized(kModule, QStringLiteral("Klavyeyi masaüstü tutuyor: masaüstünün "
                                                    "kullandığı bir tuş bileşimi buraya "
                                                    "ulaşmaz.")));
    }
    refresh();
}

// May be called at any time: the flag is cleared first, so a later call, such as the destructor's
// after a hide, does nothing and the suspend function gets a single false for its true.
void ShortcutRecorder::stopRecording() {
    if (!m_recording) {
        return;
    }
    m_recording = false;
    if (activeRecorder() == this) {
        activeRecorder() = nullptr;
    }
    releaseKeyboard();
    qApp->removeEventFilter(this);
    if (m_suspendShortcuts) {
        m_suspendShortcuts(false);
    }
    refresh();
}

bool ShortcutRecorder::grabKeyboard() {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return false;
    }
    // An active grab outranks every passive one (the window manager's key bindings, the global
    // shortcuts): whatever the user presses comes here. Events keep going to this application's
    // windows as usual (owner events).
    const auto window = static_cast<xcb_window_t>(this->window()->winId());
    xcb_grab_keyboard_reply_t* reply =
        xcb_grab_keyboard_reply(connection,
                                xcb_grab_keyboard(connection, 1, window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    // The reply is null when the request fails, and its status tells when another client holds the
    // keyboard or the window cannot be seen. The reply comes from malloc and is freed here.
    m_holdsKeyboard = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return m_holdsKeyboard;
}

void ShortcutRecorder::releaseKeyboard() {
    if (!m_holdsKeyboard) {
        return;
    }
    m_holdsKeyboard = false;
    if (xcb_connection_t* connection = x11Connection()) {
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        // The request only sits in the connection's buffer until it is flushed; without this the
        // keyboard could stay grabbed after the recording has ended.
        xcb_flush(connection);
    }
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (!m_recording) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no shortcut of the application takes the key first.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto& release = static_cast<const QKeyEvent&>(*event);
        // The order of the conditions matters, because remove() also updates the set. With Ctrl
        // and Shift held, releasing Ctrl leaves Shift in it and nothing is said; releasing Shift
        // empties it and the notice appears if no other key arrived. A release that passes the
        // filter a second time no longer finds its key, so it does not count twice.
        if (!release.isAutoRepeat() && isModifierKey(release.key()) &&
            m_modifiersHeld.remove(release.key()) && m_modifiersHeld.isEmpty() &&
            !m_keySinceModifiers) {
            // Modifiers went down and up and no key came between: the desktop kept it.
            setNotice(localized(kModule, QStringLiteral("Tuş buraya ulaşmadı: bu bileşimi "
                                                        "masaüstü kullanıyor olabilir.")));
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto& press = static_cast<const QKeyEvent&>(*event);
    if (isModifierKey(press.key())) {
        // The first modifier of a new combination resets the flag. One added later does not: after
        // Ctrl, K, Shift the K still counts, and releasing both raises no notice.
        if (m_modifiersHeld.isEmpty()) {
            m_keySinceModifiers = false;
        }
        m_modifiersHeld.insert(press.key());
    } else {
        m_keySinceModifiers = true;
    }
    const shortcutkeys::KeyOutcome result = shortcutkeys::outcome(
        unmodifiedKeySym(press), static_cast<std::uint16_t>(press.nativeModifiers()));
    switch (result.kind) {
    case shortcutkeys::KeyOutcome::Kind::cancel:
        stopRecording();
        break;
    case shortcutkeys::KeyOutcome::Kind::ignore:
        break;
    case shortcutkeys::KeyOutcome::Kind::accept: {
        // A taken combination is not reported to the owner, and the switch is left with the
        // recording, the grab and the suspension still in place.
        if (m_conflictCheck) {
            if (const std::optional<QString> owner = m_conflictCheck(result.binding)) {
                // Kept recording: the user picks another combination.
                setNotice(localizedFormat(
                    kModule, QStringLiteral("Bu kısayol zaten “%@” için kullanılıyor."), {*owner}));
                break;
            }
        }
        // The callback may rebuild this row; keep what is needed first. A notice about an
        // earlier attempt is no longer true beside the new combination.
        const auto onChange = m_onChange;
        setNotice(QString());
        // Stopped before the callback runs, so the owner finds the global shortcuts resumed, and a
        // recorder destroyed by the callback has nothing left to undo.
        stopRecording();
        // Uses the local copy and the local result; after this call no member may be touched,
        // since the recorder may be gone.
        if (onChange) {
            onChange(result.binding);
        }
        break;
    }
    }
    // Every key press is consumed while recording.
    return true;
}

// A recorder that goes out of sight, with its tab or its window, must not go on swallowing the
// application's keys.
void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stopRecording();
    QWidget::hideEvent(event);
}

// Derives the whole look from the recording flag and the binding, so it has to run after either
// one changes. Recording comes first: a recorder with a binding still shows the prompt.
void ShortcutRecorder::refresh() {
    QString label;
    if (m_recording) {
        label = localized(kModule, QStringLiteral("Tuşa bas…"));
    } else if (!m_binding) {
        label = localized(kModule, QStringLiteral("Atanmadı"));
    } else {
        label = shortcutkeys::displayString(*m_binding);
    }
    m_recordButton->setText(label);
    const QColor fill =
        m_recording ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText);
    m_recordButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgba(%1, %2, %3, %4); border: none; "
                       "border-radius: 5px; padding: 4px 8px; }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(m_recording ? 0.25 : 0.08));
    // There is something to clear only when a binding exists, and during a recording the button is
    // hidden as well.
    m_clearButton->setVisible(m_binding.has_value() && !m_recording);
}

} // namespace orvel

#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace orvel::testsupport {

// A keyboard folder for an X server (its -xkbdir) whose default layout is the Turkish Q one: the
// system's keyboard data, with the US layout (which the server loads by default) replaced by the
// Turkish Q layout. A server started with it has the Turkish keyboard from its first client on.
// The folder lives as long as the object.
class TurkishQKeyboardFolder final {
public:
    TurkishQKeyboardFolder() {
        const QString system = QStringLiteral("/usr/share/X11/xkb");
        if (!m_folder.isValid() || !QFileInfo::exists(system + QStringLiteral("/symbols/tr"))) {
            return;
        }
        const QDir source(system);
        for (const QString& entry : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry != QStringLiteral("symbols")) {
                QFile::link(source.filePath(entry), m_folder.filePath(entry));
            }
        }
        const QDir symbols(source.filePath(QStringLiteral("symbols")));
        QDir(m_folder.path()).mkdir(QStringLiteral("symbols"));
        for (const QString& entry : symbols.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != QStringLiteral("us")) {
                QFile::link(symbols.filePath(entry),
                            m_folder.filePath(QStringLiteral("symbols/") + entry));
            }
        }
        m_ready = QFile::copy(symbols.filePath(QStringLiteral("tr")),
                              m_folder.filePath(QStringLiteral("symbols/us")));
    }
    [[nodiscard]] bool isReady() const { return m_ready; }
    // The server's arguments that load it.
    [[nodiscard]] QStringList serverArguments() const {
        return {QStringLiteral("-xkbdir"), m_folder.path()};
    }

private:
    QTemporaryDir m_folder;
    bool m_ready = false;
};

// Another X client that types through XTEST, as a user at the keyboard would.
class XTestKeyboard final {
public:
    explicit XTestKeyboard(const QByteArray& displayName)
        : m_connection(xcb_connect(displayName.constData(), nullptr)) {
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
            m_symbols = xcb_key_symbols_alloc(m_connection);
        }
    }
    ~XTestKeyboard() {
        if (m_symbols != nullptr) {
            xcb_key_symbols_free(m_symbols);
        }
        xcb_disconnect(m_connection);
    }
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    [[nodiscard]] xcb_connection_t* connection() const { return m_connection; }
    [[nodiscard]] xcb_window_t root() const { return m_root; }

    [[nodiscard]] xcb_keycode_t keyCode(std::uint32_t keySym) const {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keySym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : XCB_NO_SYMBOL;
        std::free(codes);
        return code;
    }

    // Holds the modifier keys down, presses and releases the key, lets the modifiers go; waits
    // until the server has taken every event.
    void type(std::initializer_list<std::uint32_t> modifierKeySyms, std::uint32_t keySym) {
        for (const std::uint32_t modifier : modifierKeySyms) {
            send(XCB_KEY_PRESS, keyCode(modifier));
        }
        send(XCB_KEY_PRESS, keyCode(keySym));
        send(XCB_KEY_RELEASE, keyCode(keySym));
        for (const std::uint32_t modifier : modifierKeySyms) {
            send(XCB_KEY_RELEASE, keyCode(modifier));
        }
        sync();
    }

    // Grabs the combination on the root window, as another application holding it would.
    void grab(xcb_keycode_t code, std::uint16_t modifiers) {
        xcb_grab_key(m_connection, 1, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC,
                     XCB_GRAB_MODE_ASYNC);
        sync();
    }

    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    void send(std::uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_key_symbols_t* m_symbols = nullptr;
};

} // namespace orvel::testsupport

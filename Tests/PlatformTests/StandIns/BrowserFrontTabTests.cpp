/*
 * Covers three layers of working out which meeting a browser shows: parsing a window title into a
 * URL, recognising a browser by its desktop id, and the full lookup on an X display. The first two
 * are checked through tables of inputs. The last test plays both browser and window manager: it
 * creates windows that carry a class and a title, names one of them in the root window's
 * _NET_ACTIVE_WINDOW, and then asks for the URL by browser name.
 */
#include "Platform/StandIns/BrowserFrontTab.h"

#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orvel {
namespace {

TEST(BrowserFrontTab, TheMeetingIsReadFromTheWindowTitle) {
    const struct {
        // Kept as UTF-8 bytes and decoded with fromUtf8 below, because several titles hold dashes
        // or a zero-width space outside Latin-1.
        const char* title;
        std::optional<QUrl> expected;
    } cases[] = {
        {"Meet – abc-defg-hij - Google Chrome", QUrl("https://meet.google.com/abc-defg-hij")},
        {"Meet - abc-defg-hij — Mozilla Firefox", QUrl("https://meet.google.com/abc-defg-hij")},
        {"abc-defg-hij - Chromium", QUrl("https://meet.google.com/abc-defg-hij")},
        // Meet's home page is no meeting.
        {"Google Meet - Google Chrome", std::nullopt},
        {"Meeting in \"General\" | Microsoft Teams - Microsoft\u200b Edge",
         QUrl("https://teams.microsoft.com/")},
        {"Microsoft Teams - Brave", QUrl("https://teams.microsoft.com/")},
        {"https://zoom.us/j/123 - Chromium", QUrl("https://zoom.us/j/123")},
        {"Inbox (3) - Mozilla Firefox", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(browserfronttab::urlFromTitle(QString::fromUtf8(testCase.title)),
                  testCase.expected)
            << testCase.title;
    }
}

TEST(BrowserFrontTab, TheBrowsersInstalledHereCanBeRead) {
    // The last id has no .desktop suffix and names a release channel, so neither may stop a
    // browser from being recognised.
    for (const char* browser :
         {"firefox-esr.desktop", "firefox.desktop", "chromium.desktop", "google-chrome.desktop",
          "microsoft-edge.desktop", "brave-browser.desktop", "google-chrome-beta"}) {
        EXPECT_TRUE(browserfronttab::canRead(QString::fromLatin1(browser))) << browser;
    }
    for (const char* other : {"epiphany.desktop", "com.apple.Safari", ""}) {
        EXPECT_FALSE(browserfronttab::canRead(QString::fromLatin1(other))) << other;
    }
}

// The browser's window on a display of the test's own; the test keeps the root's hints.
TEST(BrowserFrontTab, OnlyTheBrowsersActiveWindowTellsItsTab) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    testsupport::XTestKeyboard client(display.name());
    xcb_connection_t* connection = client.connection();
    // The 0 for only_if_exists makes the server create a missing atom, which a fresh display
    // needs. The reply is allocated by xcb and has to be freed here; a failed request gives
    // XCB_NONE.
    const auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
    };
    // The window is not mapped: the lookup is expected to work from its properties, not from what
    // is on screen.
    const auto createWindow = [&](const QByteArray& windowClass, const QByteArray& title) {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, client.root(), 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, uint32_t(windowClass.size()),
                            windowClass.constData());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, uint32_t(title.size()), title.constData());
        return window;
    };
    // Takes the window manager's part. The sync comes before the lookup because frontmostURL gets
    // the display's name, not this connection, so the property must already be on the server.
    const auto activate = [&](xcb_window_t window) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, client.root(),
                            atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
        client.sync();
    };
    const QByteArray meeting("Meet \xe2\x80\x93 abc-defg-hij - Google Chrome");
    // WM_CLASS is two null-terminated strings, instance then class. The length is explicit because
    // the constructor would otherwise stop at the first null: 13 + 1 + 13 + 1 = 28.
    const xcb_window_t chrome =
        createWindow(QByteArray("google-chrome\0Google-chrome\0", 28), meeting);
    // The title holds the same meeting code, so a lookup that ignored the window's class would
    // report a meeting here.
    const xcb_window_t editor =
        createWindow(QByteArray("gedit\0Gedit\0", 12), "notes on abc-defg-hij - gedit");
    const auto url = [&](const char* browser) {
        return browserfronttab::frontmostURL(QString::fromLatin1(browser), display.name());
    };

    activate(chrome);
    EXPECT_EQ(url("google-chrome"), QUrl("https://meet.google.com/abc-defg-hij"));
    EXPECT_EQ(url("google-chrome.desktop"), QUrl("https://meet.google.com/abc-defg-hij"));
    // The active window is not that browser's.
    EXPECT_EQ(url("firefox-esr"), std::nullopt);
    // The Chrome window still exists with its meeting title, so the empty answer shows that being
    // active is what counts.
    activate(editor);
    EXPECT_EQ(url("google-chrome"), std::nullopt);
    // No display at all.
    EXPECT_EQ(browserfronttab::frontmostURL(QStringLiteral("google-chrome"), ":65000"),
              std::nullopt);
}

} // namespace
} // namespace orvel

/*
 * Derives a web address from the title of the active X11 window, provided that window belongs to
 * the browser asked about. frontmostURL filters the identifier through canRead, opens a display
 * connection, finds the active window and compares its class and application id with the browser's
 * identity, then hands the title to urlFromTitle. An unlisted browser, an unusable display, no
 * active window or a foreign window ends the call with nullopt. Apart from the compiled patterns,
 * nothing is kept between calls.
 */
#include "Platform/StandIns/BrowserFrontTab.h"

#include "Platform/Accessibility/X11Windows.h"
#include "Platform/Workspace/ApplicationIdentity.h"
#include "Platform/Workspace/RunningApplications.h"

#include <QRegularExpression>

#include <xcb/xcb.h>

namespace orvel::browserfronttab {

namespace {

// Desktop entry ids, by the prefix of the lower-cased id.
constexpr const char* browsers[] = {"firefox", "chromium", "google-chrome", "microsoft-edge",
                                    "brave-browser"};

// A window's text property `name`, read in full.
QString property(xcb_connection_t* connection, xcb_window_t window, const char* name) {
    return x11windows::textProperty(connection, window,
                                    x11windows::internAtom(connection, name, true), 4096);
}

} // namespace

bool canRead(const QString& bundleIdentifier) {
    // The listed prefixes are lower case, so the id is lowered before the comparison.
    // "Google-Chrome-beta" becomes "google-chrome-beta", which starts with "google-chrome" and is
    // accepted.
    const QString lowered = bareDesktopIdentifier(bundleIdentifier).toLower();
    for (const char* browser : browsers) {
        if (lowered.startsWith(QLatin1StringView(browser))) {
            return true;
        }
    }
    return false;
}

std::optional<QUrl> urlFromTitle(const QString& title) {
    // The code must open the title or follow "Meet" and a dash, so a word of the same shape
    // elsewhere is not taken. "Meet – abc-defg-hij - Google Chrome" captures "abc-defg-hij"; the
    // closing word boundary rejects "abc-defg-hijk".
    static const QRegularExpression meetCode(
        QStringLiteral(R"((?:^|\bMeet\s*[–—-]\s*)([a-z]{3}-[a-z]{4}-[a-z]{3})\b)"));
    if (const QRegularExpressionMatch match = meetCode.match(title); match.hasMatch()) {
        return QUrl(QStringLiteral("https://meet.google.com/") + match.captured(1));
    }
    // A Teams title yields the general Teams address, not that of a particular meeting.
    static const QRegularExpression teams(QStringLiteral(R"(\|\s*Microsoft Teams\b)"));
    if (teams.match(title).hasMatch() || title.startsWith(QLatin1StringView("Microsoft Teams"))) {
        return QUrl(QStringLiteral("https://teams.microsoft.com/"));
    }
    // Tried last, so a Meet or Teams title wins over an address written in it. The match runs to
    // the next white space and counts only if QUrl accepts it.
    static const QRegularExpression address(QStringLiteral(R"(\bhttps?://[^\s]+)"));
    if (const QRegularExpressionMatch match = address.match(title); match.hasMatch()) {
        const QUrl url(match.captured(0));
        if (url.isValid()) {
            return url;
        }
    }
    return std::nullopt;
}

std::optional<QUrl> frontmostURL(const QString& bundleIdentifier, const QByteArray& displayName) {
    if (!canRead(bundleIdentifier)) {
        return std::nullopt;
    }
    const x11windows::DisplayConnection display(displayName);
    if (!display.isUsable()) {
        return std::nullopt;
    }
    const std::optional<xcb_window_t> active =
        x11windows::activeWindow(display.connection, display.root, *display.atoms);
    if (!active || *active == XCB_NONE) {
        return std::nullopt;
    }
    // Only the browser's own window tells its tab: another window's title might name a meeting.
    applicationidentity::Window window;
    // A window without a class leaves both fields empty. The className test below checks for that,
    // because startsWith with an empty string would let such a window pass as the browser's.
    if (const auto windowClass = x11windows::windowClass(display.connection, *active)) {
        window.instance = windowClass->instance;
        window.className = windowClass->className;
    }
    window.applicationID = property(display.connection, *active, "_GTK_APPLICATION_ID");
    applicationidentity::Application browser;
    // Without an installed desktop entry the comparison rests on the bare id alone; a found entry
    // replaces the whole record.
    browser.id = bareDesktopIdentifier(bundleIdentifier);
    if (const auto installed = applicationidentity::application(
            bundleIdentifier, desktopentries::XdgDirectories::fromEnvironment())) {
        browser = *installed;
    }
    // Channel builds class their windows as their browser does ("google-chrome-beta" shows as
    // "Google-chrome-beta"), Firefox as "firefox" or "firefox-esr".
    const bool belongs = applicationidentity::windowBelongs(window, browser) ||
                         (!window.className.isEmpty() &&
                          browser.id.startsWith(window.className, Qt::CaseInsensitive));
    if (!belongs) {
        return std::nullopt;
    }
    // _NET_WM_NAME holds the UTF-8 title; WM_NAME is the older property, read for windows that set
    // only that.
    QString title = property(display.connection, *active, "_NET_WM_NAME");
    if (title.isEmpty()) {
        title = property(display.connection, *active, "WM_NAME");
    }
    return urlFromTitle(title);
}

} // namespace orvel::browserfronttab

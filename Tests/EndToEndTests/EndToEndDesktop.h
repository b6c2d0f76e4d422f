#pragma once

#include "TestSupport/ApplicationRun.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace orvel::testsupport {

// The options of an end-to-end run: the built application on the demo day, in Turkish, on a
// 1600 × 900 screen of its own with openbox and no compositing manager.
[[nodiscard]] ApplicationRun::Options endToEndOptions();

// One text the application draws, as its "visibleTexts" action reports it: the nearest named
// widget, where it is on the screen (device pixels) and the text (empty for a named widget
// without one).
struct ShownText {
    QString name;
    QRect frame;
    QString text;
};

// What the application's shown windows draw now; empty when the action did not answer.
[[nodiscard]] QList<ShownText> shownTexts(const ApplicationRun& run);
// The first shown entry with this exact text, or named so.
[[nodiscard]] std::optional<ShownText> shownText(const QList<ShownText>& texts,
                                                 const QString& text);
[[nodiscard]] std::optional<ShownText> shownNamed(const QList<ShownText>& texts,
                                                  const QString& name);

// The test's own connection to the run's X server: what a user sees and does there. It reads
// windows as the window manager has them (its client list, frames), takes screenshots, moves
// the pointer and clicks through XTEST, and opens windows of "another application" (this test
// process) for the user to work in. The connection stays open as long as the object lives, so
// that the server never finds itself without clients and resets.
class EndToEndDesktop final {
public:
    explicit EndToEndDesktop(const QByteArray& display);
    ~EndToEndDesktop();
    EndToEndDesktop(const EndToEndDesktop&) = delete;
    EndToEndDesktop& operator=(const EndToEndDesktop&) = delete;

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] QSize screenSize() const;

    // Paints the desktop's background (the root window) white.
    void lightBackground();
    // What the screen shows, as the X server has it: the root window read in one piece. (A
    // tool that reads every window of another depth on its own and pastes them together, as
    // xwd does on such a screen, draws a 32-bit window's cut-away pixels black: the notch's
    // whole window then looks like a black slab that the screen does not show.)
    [[nodiscard]] QImage screenshot() const;

    // The managed windows (_NET_CLIENT_LIST) of process `pid` (_NET_WM_PID), oldest first.
    [[nodiscard]] QList<uint32_t> windowsOf(qint64 pid) const;
    // The notch's window: the application's window at the top of the work area, centred.
    [[nodiscard]] std::optional<uint32_t> notchWindow(qint64 pid) const;
    // Whether the window manager keeps the window out of sight: iconic (WM_STATE) or hidden
    // (_NET_WM_STATE_HIDDEN), as a minimised window is.
    [[nodiscard]] bool isHidden(uint32_t window) const;
    // The names of the atoms in one of the window's atom-list properties (_NET_WM_WINDOW_TYPE).
    [[nodiscard]] QStringList atomNames(uint32_t window, const char* property) const;
    // The window's frame as the window manager placed it (its decorations included), on the
    // screen; empty when it is gone.
    [[nodiscard]] QRect frame(uint32_t window) const;
    // The window itself on the screen, without decorations.
    [[nodiscard]] QRect geometry(uint32_t window) const;
    // The part of the screen the window's pixels may take: its bounding shape on the screen
    // when it is cut (X Shape), else its whole rectangle.
    [[nodiscard]] QRegion drawnRegion(uint32_t window) const;
    // Whether the screen shows `window` at `point`: the point lies within what the window and
    // each window it is framed in draw (drawnRegion). A window manager copies a client's cut onto
    // its frame when it gets to it: until then the frame's older cut hides what the window draws
    // beyond it.
    [[nodiscard]] bool showsAt(uint32_t window, QPoint point) const;
    // Where windows are placed (_NET_WORKAREA of the first desktop); the screen when unset.
    [[nodiscard]] QRect workArea() const;

    // The active window (_NET_ACTIVE_WINDOW); 0 when none.
    [[nodiscard]] uint32_t activeWindow() const;
    // Asks the window manager to activate the window, as a pager or task bar does.
    void activate(uint32_t window);

    // Takes the compositing manager's selection of the screen (_NET_WM_CM_S0) as one would
    // that starts (true), or gives it up as one that quits (false). Nothing composites: this
    // only tells the windows that something claims to.
    void claimCompositing(bool claim);

    // Moves the pointer, and clicks the first button, through XTEST.
    void moveTo(QPoint point);
    void click(QPoint point);
    // Presses and releases the key that types `keySym` unshifted (an X keysym, e.g. 0xff0d for
    // Return) through XTEST, into whatever window has the keyboard.
    void pressKey(uint32_t keySym);

    // Opens a top-level window of this process titled `title` at `frame` (a size the user can
    // change) and waits until the window manager manages and shows it; 0 when it did not.
    uint32_t openWindow(const QString& title, const QRect& frame);
    // How many presses of a mouse button have reached `window` (one that openWindow opened).
    [[nodiscard]] int pressesOn(uint32_t window);
    // Opens a desktop's top bar: a panel `height` high across the top of the screen that
    // reserves those rows (_NET_WM_STRUT), as GNOME's top bar does; 0 when it did not show.
    uint32_t openTopBar(int height);

private:
    void sync() const;
    [[nodiscard]] uint32_t atom(const char* name) const;
    [[nodiscard]] uint32_t topLevelOf(uint32_t window) const;

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    // The window that owns the compositing selection while it is claimed.
    uint32_t m_compositingOwner = 0;
    // The presses seen so far on the windows this connection opened.
    QHash<uint32_t, int> m_presses;
};

// Dark pixels (grey below 128) in the top `rows` rows of `image`: how many, and how many of
// them lie outside `allowed`.
struct DarkPixels {
    int count = 0;
    int outside = 0;
    QRect bounds;
};
[[nodiscard]] DarkPixels darkPixels(const QImage& image, int rows, const QRegion& allowed);

// Writes `image` as "<name>.png" into the end-to-end output folder (build/Testing/EndToEnd);
// returns the path, empty when it could not be written.
QString savePicture(const QImage& image, const QString& name);

} // namespace orvel::testsupport

#pragma once

#include "NotchKit/NotchShape.h"

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QScreen;

namespace orvel {

class NotchRootView;

// The window of the notch: frameless, above every other window, never activating the
// application, at the top centre of its screen. On X11 it asks the window manager to keep it
// above, on every workspace and out of the task bar and pager, and takes the pointer only inside
// the notch's outline (an X Shape input region), so clicks on its transparent rest reach the
// windows below. Without a compositing manager the transparent rest would be drawn black: the
// window is then cut to what the notch view draws of the moment (an X Shape bounding region),
// following every frame of its animations, and drawn whole again while a compositing manager
// runs (watched through XFixes selection events, and asked again at every change). It takes the
// keyboard only while a module's pane asks for it. It is a panel of the desktop to the window
// manager (a dock), which keeps it shown whichever application is in front. A compositor that
// puts it elsewhere than asked (some place every new window where they choose) is logged once.
// The window manager moves and sizes the window when it gets to the request, late on a busy
// machine, while what the panel draws is laid out for the new place at once. A window that moves
// and shrinks (the panel coming back to rest around the collapsed notch) keeps its cut and input
// region until the window manager has done so: the notch stays shown where it stood, at the top
// centre, rather than drawn anew at the corner of the larger window where it still is.
class NotchPanel final : public QWidget {
    Q_OBJECT
public:
    // The panel at `geometry` (the windowing system's coordinates) on `screen`.
    NotchPanel(const QRect& geometry, QScreen* screen);
    ~NotchPanel() override;

    // Moves and sizes the panel to `geometry` (the windowing system's coordinates): where it
    // belongs from now on.
    void place(const QRect& geometry);

    // Hosts `view` as the whole content (the panel takes ownership); replacing or clearing it
    // releases the previous view.
    void setContentView(QWidget* view);
    [[nodiscard]] QWidget* contentView() const { return m_content; }

    [[nodiscard]] bool acceptsKeyboard() const { return m_acceptsKeyboard; }
    // On a change: the panel takes the input focus (true: it asks to become the active window)
    // or no longer may (false), handing it back at once to the window that was active before
    // when it holds it.
    void setAcceptsKeyboard(bool accepts);

    // The size of the notch the panel takes the pointer around (at the top centre of the panel,
    // with the flare of its upper corners); the rest lets it through.
    void setInteractionSize(QSizeF notchSize);
    // Where the panel takes the pointer, in its own coordinates, for the size it is laid out for
    // now: a panel that grows or shrinks keeps the notch's place under the pointer in each of its
    // sizes.
    [[nodiscard]] QPainterPath interactionPath() const;

    // Where the panel's pixels are shown when no compositing manager runs (its own
    // coordinates): what the notch view draws at this moment; empty while it draws nothing known.
    [[nodiscard]] const QRegion& drawnRegion() const { return m_drawn; }
    // Whether the window is cut to the drawn region now (no compositing manager runs): it then
    // takes the pointer only where the notch is drawn at this moment.
    [[nodiscard]] bool isCutToDrawnRegion() const {
        return m_sentBounding.has_value() && m_sentBounding->has_value();
    }
    // Whether the panel was moved and shrunk and the window system has yet to report the window
    // so: the window is still the larger one where it was, and keeps its cut and input region
    // till then. A move alone takes the content along, a window that grows shows the notch
    // (which has not moved yet) within its old part, and a window the window manager puts
    // elsewhere at the size asked for is shown there. Also while the window system reports the
    // size of an earlier placement after a later one was asked for: the window is on its way to
    // the size asked for, and keeps the cut sent for that.
    [[nodiscard]] bool isAwaitingWindowManager() const;

    // Brings the panel to the front without activating the application.
    void present();
    // Takes the panel off the screen.
    void orderOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareNativeWindow();
    // Whether the panel's size is one it was placed at before the latest placement: the window
    // system's word on an earlier placement, come after a later one was asked for. A window
    // manager that keeps the window at that size for a second is followed.
    [[nodiscard]] bool isReportingEarlierPlacement() const;
    // The size the content is laid out and the window cut for: the latest placement's while the
    // window system reports an earlier one, the panel's own otherwise (a size the window manager
    // chose is followed).
    [[nodiscard]] QSize layoutSize() const;
    // Lays the content out for the layout size and cuts the window to it.
    void fitToLayoutSize();
    // Takes the window system's word on where the window is (the move and resize events of its
    // native window).
    void windowReported(QEvent* event);
    void applyInputRegion();
    // Takes the drawn outline from the notch view and cuts the window to it (or lets the
    // whole window be drawn while a compositing manager runs). `resend`: sends it even when it
    // did not change.
    void updateDrawnRegion(bool resend = false);
    bool isCompositing(QWindow* window);

    QPointer<QScreen> m_screen;
    // Where the panel was placed lately, the latest last: a window manager's word on an earlier
    // placement may come after a later one was asked for.
    QList<QPoint> m_placedAt;
    // The sizes it was placed at lately, the latest last.
    QList<QSize> m_placedSizes;
    // How long the window system may report an earlier placement's size before the panel takes
    // it as the window manager's choice and follows it; the next placement waits anew.
    QTimer m_earlierSizeBound;
    bool m_followsEarlierSize = false;
    // The window as the window system last reported it (screen coordinates), behind the panel's
    // geometry until the window manager has answered a move; none before the native window.
    std::optional<QRect> m_reported;
    QPointer<QWidget> m_content;
    // The view that draws the notch: the content or one of its descendants.
    QPointer<NotchRootView> m_notchView;
    QSizeF m_interactionSize;
    // What the drawn region was made of: the notch's outline and rectangle, where the notch
    // view sits in the panel and the handle's rectangle (null while it is not shown).
    struct DrawnOutline {
        NotchShape shape;
        QRectF notch;
        QPoint offset;
        QRect handle;
        friend bool operator==(const DrawnOutline&, const DrawnOutline&) = default;
    };
    std::optional<DrawnOutline> m_drawnOutline;
    QRegion m_drawn;
    // What the server was last told: a bounding region, none (the whole window) or nothing yet.
    std::optional<std::optional<QRegion>> m_sentBounding;
    // Sent again at the first expose after a map, once the window manager has taken the window.
    bool m_awaitingFirstExpose = false;
    // Cuts the window or draws it whole again as soon as a compositing manager comes or goes.
    std::unique_ptr<QObject> m_compositingWatch;
    // Whether a compositing manager runs, as last asked; forgotten when the watch says one came
    // or went, and never kept without a watch.
    std::optional<bool> m_compositing;
    bool m_acceptsKeyboard = false;
    // The window that was active when the panel took the keyboard (its X11 id); 0 when none.
    quint64 m_keyboardReturnsTo = 0;
};

} // namespace orvel

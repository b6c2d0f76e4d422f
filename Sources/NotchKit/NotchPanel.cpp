#include "NotchKit/NotchPanel.h"

#include "NotchKit/NotchRootView.h"
#include "OrvelBase/Logging.h"

#include "Platform/Screens/X11WindowHints.h"

#include <QEvent>
#include <QMoveEvent>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <utility>

namespace orvel {

NotchPanel::NotchPanel(const QRect& geometry, QScreen* screen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_screen(screen) {
    // Only the notch is drawn; the rest of the canvas shows what lies beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    setMouseTracking(true);
    m_earlierSizeBound.setSingleShot(true);
    m_earlierSizeBound.setInterval(std::chrono::seconds(1));
    connect(&m_earlierSizeBound, &QTimer::timeout, this, [this] {
        if (!isReportingEarlierPlacement()) {
            return;
        }
        m_followsEarlierSize = true;
        fitToLayoutSize();
    });
    if (screen != nullptr) {
        setScreen(screen);
    }
    place(geometry);
}

void NotchPanel::place(const QRect& geometry) {
    constexpr qsizetype remembered = 8;
    const auto remember = [](auto& placed, const auto& value) {
        placed.removeAll(value);
        placed.append(value);
        if (placed.size() > remembered) {
            placed.removeFirst();
        }
    };
    remember(m_placedAt, geometry.topLeft());
    remember(m_placedSizes, geometry.size());
    m_followsEarlierSize = false;
    m_earlierSizeBound.stop();
    // The cut as the notch stands now, before the content is laid out for the new place (the
    // notch's last frame may not be painted yet): a window about to move and shrink keeps this
    // cut until the window manager has done so. Around the notch at the centre of the expanded
    // canvas, it lies beyond the collapsed notch's window, which shows nothing until it is cut
    // anew.
    updateDrawnRegion();
    setGeometry(geometry);
}

NotchPanel::~NotchPanel() = default;

void NotchPanel::setContentView(QWidget* view) {
    if (m_content != nullptr && m_content != view) {
        m_content->hide();
        m_content->deleteLater();
    }
    if (m_notchView != nullptr) {
        m_notchView->removeEventFilter(this);
    }
    m_content = view;
    m_notchView = nullptr;
    if (view != nullptr) {
        view->setParent(this);
        view->setGeometry(QRect(QPoint(0, 0), layoutSize()));
        // The notch view may be the content itself or sit inside it; every frame it draws is
        // seen here, so the window's shape follows it.
        m_notchView = qobject_cast<NotchRootView*>(view);
        if (m_notchView == nullptr) {
            m_notchView = view->findChild<NotchRootView*>();
        }
        if (m_notchView != nullptr) {
            m_notchView->installEventFilter(this);
        }
        view->show();
    }
    updateDrawnRegion();
}

void NotchPanel::setAcceptsKeyboard(bool accepts) {
    if (accepts == m_acceptsKeyboard) {
        return;
    }
    m_acceptsKeyboard = accepts;
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    // Tells the window system without hiding and re-creating the window, as
    // QWidget::setWindowFlags would.
    overrideWindowFlags(flags);
    QWindow* window = windowHandle();
    if (window == nullptr) {
        return;
    }
    window->setFlags(flags);
    if (accepts) {
        // A pane that asks for the keyboard gets it as it opens: its keys (and the typing into
        // its search field) work without a click into it first. The window the user was in is
        // remembered, to be given the keyboard back.
        if (isVisible()) {
            const quint64 active = activeWindowID();
            m_keyboardReturnsTo = active != static_cast<quint64>(winId()) ? active : 0;
            activateWindow();
        }
    } else {
        // The keys go back to the window the user came from, before anything (a paste) is typed
        // there.
        returnInputFocus(window, std::exchange(m_keyboardReturnsTo, 0));
    }
}

void NotchPanel::setInteractionSize(QSizeF notchSize) {
    if (notchSize == m_interactionSize) {
        return;
    }
    m_interactionSize = notchSize;
    applyInputRegion();
}

QPainterPath NotchPanel::interactionPath() const {
    // Made for the panel's layout size at each use: a path kept from the size before would stand
    // where the notch stood in the old window, not where it stands in the new one, as the window
    // grew to the canvas (the notch's input beside the notch, the tab under the pointer out of it).
    return notchInteractionPath(QRectF(QPointF(0, 0), layoutSize()), m_interactionSize);
}

bool NotchPanel::isReportingEarlierPlacement() const {
    return !m_followsEarlierSize && !m_placedSizes.isEmpty() &&
           size() != m_placedSizes.constLast() && m_placedSizes.contains(size());
}

QSize NotchPanel::layoutSize() const {
    return isReportingEarlierPlacement() ? m_placedSizes.constLast() : size();
}

void NotchPanel::applyInputRegion() {
    if (QWindow* window = windowHandle();
        window != nullptr && testAttribute(Qt::WA_WState_Created) && !isAwaitingWindowManager()) {
        setWindowInputRegion(window, QRegion(interactionPath().toFillPolygon().toPolygon()));
    }
}

bool NotchPanel::isAwaitingWindowManager() const {
    return isReportingEarlierPlacement() ||
           (m_reported && m_reported->topLeft() != pos() &&
            (width() < m_reported->width() || height() < m_reported->height()));
}

void NotchPanel::windowReported(QEvent* event) {
    if (!m_reported) {
        return;
    }
    const bool awaiting = isAwaitingWindowManager();
    if (event->type() == QEvent::Move) {
        m_reported->moveTopLeft(static_cast<QMoveEvent*>(event)->pos());
    } else {
        m_reported->setSize(static_cast<QResizeEvent*>(event)->size());
    }
    if (isAwaitingWindowManager() != awaiting) {
        applyInputRegion();
        updateDrawnRegion(true);
    }
}

void NotchPanel::updateDrawnRegion(bool resend) {
    // Most paints inside the notch (the countdown's tick) leave its outline as it was: the
    // region is made again only when what it is made of changed.
    std::optional<DrawnOutline> outline;
    if (const NotchRootView* root = m_notchView) {
        outline = DrawnOutline{root->drawnShape(), root->notchRect(),
                               root->mapTo(this, QPoint(0, 0)), QRect()};
        if (const NotchHandle* handle = root->handle();
            handle != nullptr && handle->isVisible() && root->handleOpacity() > 0) {
            outline->handle = handle->geometry();
        }
    }
    QRegion drawn = m_drawn;
    if (outline != m_drawnOutline) {
        drawn = QRegion();
        if (outline) {
            drawn = QRegion(outline->shape.path(outline->notch)
                                .toFillPolygon()
                                .toPolygon()
                                .translated(outline->offset));
            if (!outline->handle.isNull()) {
                drawn += outline->handle.translated(outline->offset);
            }
        }
        m_drawnOutline = outline;
    }
    // Unchanged frames (a child repainting inside the notch) cost no trip to the server; a
    // compositing manager that came or went is noticed at the next change.
    if (!resend && drawn == m_drawn && m_sentBounding) {
        return;
    }
    m_drawn = drawn;
    QWindow* window = windowHandle();
    if (window == nullptr || !testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    // The window keeps the cut it has while the window manager has yet to move and shrink it:
    // the new outline, laid out for the smaller window, would cut the larger one where it still
    // is away from the notch, and show the new drawing at its corner.
    if (isAwaitingWindowManager()) {
        return;
    }
    // With a compositing manager the transparent pixels show what lies beneath, and the
    // notch's antialiased edges stay soft. Without one, a notch that draws nothing right now (a
    // calm notch with nothing to show on a screen without a notch) leaves no pixel at all: the
    // whole window would be an opaque black slab. Only a panel without a notch view is whole.
    std::optional<QRegion> bounding;
    if (m_notchView != nullptr && !isCompositing(window)) {
        bounding = m_drawn;
    }
    if (!resend && m_sentBounding && *m_sentBounding == bounding) {
        return;
    }
    if (setWindowBoundingRegion(window, bounding)) {
        m_sentBounding = bounding;
    }
}

bool NotchPanel::isCompositing(QWindow* window) {
    if (m_compositing) {
        return *m_compositing;
    }
    // Asking is a round trip to the server, and the outline changes with every frame of an
    // animation: the answer is kept while the watch can say when it no longer holds.
    const bool compositing = hasCompositingManager(window);
    if (m_compositingWatch != nullptr) {
        m_compositing = compositing;
    }
    return compositing;
}

void NotchPanel::present() {
    prepareNativeWindow();
    show();
    raise();
}

void NotchPanel::orderOut() {
    hide();
}

void NotchPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A window manager that is behind reports the size of an earlier placement after a later one
    // was asked for (the notch hovered, then opened at once): the content stays laid out for the
    // size asked for, and the window keeps the cut sent for it, rather than centre the notch in
    // the passing size for as long as the window manager takes (the open notch drawn and taking
    // the pointer at the left of the canvas, the tab under the pointer out of it).
    if (isReportingEarlierPlacement() && !m_earlierSizeBound.isActive()) {
        m_earlierSizeBound.start();
    }
    fitToLayoutSize();
}

void NotchPanel::fitToLayoutSize() {
    if (m_content != nullptr) {
        m_content->setGeometry(QRect(QPoint(0, 0), layoutSize()));
    }
    // The notch keeps its place on the screen while the window grows or shrinks around it: what
    // it draws moves within the window, and the window is cut to it again at once rather than at
    // the next paint (once the window manager has moved the window, when it moves and shrinks).
    applyInputRegion();
    updateDrawnRegion(true);
}

void NotchPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    applyInputRegion();
    updateDrawnRegion(true);
    // Told once per run: every panel of a session meets the same compositor. Only the window
    // manager's answer counts, the window at the size last asked for: before it, the window may
    // be reported where the window manager takes it in first (0,0 with openbox).
    static bool told = false;
    if (told || !isVisible() || m_placedAt.isEmpty() || size() != m_placedSizes.constLast() ||
        m_placedAt.contains(pos())) {
        return;
    }
    told = true;
    qCWarning(lcNotch).noquote()
        << QStringLiteral("oturum: notch — bu masaüstü pencerenin yerini kendisi seçiyor "
                          "(istenen %1,%2; verilen %3,%4): notch ekranın üst ortasında durmuyor")
               .arg(m_placedAt.constLast().x())
               .arg(m_placedAt.constLast().y())
               .arg(pos().x())
               .arg(pos().y());
}

bool NotchPanel::eventFilter(QObject* watched, QEvent* event) {
    // A window manager that frames the panel copies its input region onto the frame only when
    // told of a change after it took the window in, which happens between the map and the first
    // expose: the region is sent again then.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        watched == windowHandle()) {
        windowReported(event);
    } else if (event->type() == QEvent::Expose && watched == windowHandle() &&
               windowHandle()->isExposed()) {
        applyInputRegion();
        updateDrawnRegion(m_awaitingFirstExpose);
        m_awaitingFirstExpose = false;
    } else if (event->type() == QEvent::Paint && watched == m_notchView) {
        updateDrawnRegion();
    }
    return QWidget::eventFilter(watched, event);
}

void NotchPanel::prepareNativeWindow() {
    if (isVisible()) {
        return;
    }
    // The native window exists from here on, still unmapped, so its hints reach the window
    // manager with the first map. It is made where the panel is.
    winId();
    if (!m_reported) {
        m_reported = geometry();
    }
    if (QWindow* window = windowHandle()) {
        if (m_screen != nullptr) {
            window->setScreen(m_screen);
        }
        window->removeEventFilter(this);
        window->installEventFilter(this);
        // A panel of the desktop: a utility window would be hidden by window managers that
        // hide the tool windows of inactive applications (KWin does by default), and the notch
        // is there whichever application is in front.
        requestWindowManagerHints(window,
                                  {{WindowStateHint::above, WindowStateHint::sticky,
                                    WindowStateHint::skipTaskbar, WindowStateHint::skipPager},
                                   true,
                                   WindowTypeHint::dock});
        m_compositing.reset();
        if (m_compositingWatch == nullptr) {
            m_compositingWatch = watchCompositingManager(window, [this] {
                m_compositing.reset();
                updateDrawnRegion(true);
            });
        }
    }
    applyInputRegion();
    updateDrawnRegion(true);
    m_awaitingFirstExpose = true;
}

} // namespace orvel

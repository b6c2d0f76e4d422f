#include "OverlayKit/OverlayPanel.h"

#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/Screens/X11WindowHints.h"

#include <QScreen>
#include <QWindow>

namespace orvel {

OverlayPanel::OverlayPanel(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint)
    , m_screen(screen) {
    // The backdrop is drawn by the view at its own opacity; what it leaves uncovered shows the
    // desktop beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    if (screen != nullptr) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
}

OverlayPanel::~OverlayPanel() = default;

QScreen* OverlayPanel::targetScreen() const {
    return m_screen;
}

void OverlayPanel::setContentView(QWidget* view) {
    if (m_content != nullptr && m_content != view) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = view;
    if (view != nullptr) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void OverlayPanel::present(bool takesKeyboard) {
    // Panels that do not read the keyboard come to the front without taking the focus from the
    // window the user types in (or, on the other screens, from the first panel); the window
    // manager is told before the first map that they never want it.
    setAttribute(Qt::WA_ShowWithoutActivating, !takesKeyboard);
    if (!isVisible()) {
        // In a Wayland session XWayland's grab sees no key while a Wayland window has the
        // keyboard: the takeover can answer keys only once it has the keyboard, so it must be
        // able to take it when clicked. A compositor gives a click's window the keyboard only
        // when the window says from the start that it takes input (KWin reads that hint once,
        // as it manages the window); shown without activation (a user time of 0) it still
        // takes nothing by itself.
        const bool takesItWhenClicked = DesktopSession::current().isWayland();
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !takesKeyboard && !takesItWhenClicked);
    }
    prepareNativeWindow();
    if (m_screen != nullptr) {
        setGeometry(m_screen->geometry());
    }
    setWindowState(Qt::WindowFullScreen);
    show();
    raise();
    if (takesKeyboard) {
        activateWindow();
        if (m_content != nullptr) {
            m_content->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
}

void OverlayPanel::orderOut() {
    hide();
}

void OverlayPanel::takeKeyboard() {
    m_givenKeyboard = true;
    if (QWindow* window = windowHandle()) {
        // Changed on the native window, not the widget: the widget would hide and remake it.
        window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    activateWindow();
    if (m_content != nullptr) {
        m_content->setFocus(Qt::MouseFocusReason);
    }
    emit keyboardAsked();
}

void OverlayPanel::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (isVisible()) {
        takeKeyboard();
    }
}

void OverlayPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_content != nullptr) {
        m_content->setGeometry(rect());
    }
}

void OverlayPanel::prepareNativeWindow() {
    if (isVisible()) {
        return;
    }
    // The native window exists from here on, still unmapped, so its hints reach the window
    // manager with the first map.
    winId();
    if (QWindow* window = windowHandle()) {
        if (m_screen != nullptr) {
            window->setScreen(m_screen);
        }
        // Above all others, full screen, on every workspace and out of the task bar and pager;
        // never the input focus unless it reads the keys itself.
        requestWindowManagerHints(
            window, {{WindowStateHint::above, WindowStateHint::fullScreen, WindowStateHint::sticky,
                      WindowStateHint::skipTaskbar, WindowStateHint::skipPager},
                     true});
    }
}

} // namespace orvel

#include "CaptureKit/CaptureOverlay.h"

#include "CaptureKit/CaptureSelectionView.h"
#include "OrvelBase/InterfaceThread.h"
#include "Platform/ScreenCapture/ScreenPixels.h"
#include "Platform/Screens/X11WindowHints.h"

#include <QScreen>
#include <QWindow>

namespace orvel {

CaptureOverlayWindow::CaptureOverlayWindow(const ScreenDescription& screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint)
    , m_screen(screen.screen)
    , m_geometry(screen.screen != nullptr ? screen.screen->geometry()
                                          : QRect(QPoint(0, 0), screen.frame.size().toSize())) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    if (m_screen != nullptr) {
        setScreen(m_screen);
    }
    setGeometry(m_geometry);
    m_view = new CaptureSelectionView(screen.frame, this);
    m_view->setGeometry(rect());
    // Without a compositing manager an X server shows a translucent window's colours as they
    // are, so the desktop would vanish behind black: the overlay then shows what the screen
    // showed a moment before instead.
    if (m_screen != nullptr && x11CompositingManagerRuns() == false) {
        m_view->setBackdrop(grabScreenPixels(m_screen));
    }
    QPointer<CaptureOverlayWindow> self(this);
    m_view->setOnFinish([self](std::optional<QRectF> rect) {
        if (self && self->m_onFinish) {
            const Finish finish = self->m_onFinish;
            finish(rect);
        }
    });
}

CaptureOverlayWindow::~CaptureOverlayWindow() = default;

QScreen* CaptureOverlayWindow::targetScreen() const {
    return m_screen;
}

void CaptureOverlayWindow::present(bool takesKeyboard) {
    if (!isVisible()) {
        // The hints reach the window manager with the first map, so the native window is made
        // (unmapped) first.
        winId();
        if (QWindow* window = windowHandle()) {
            if (m_screen != nullptr) {
                window->setScreen(m_screen);
            }
            requestWindowManagerHints(
                window,
                {{WindowStateHint::above, WindowStateHint::fullScreen, WindowStateHint::sticky,
                  WindowStateHint::skipTaskbar, WindowStateHint::skipPager},
                 true});
        }
    }
    setGeometry(m_geometry);
    show();
    raise();
    if (takesKeyboard) {
        activateWindow();
        m_view->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void CaptureOverlayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

CaptureOverlayController::CaptureOverlayController(const ScreenList& screens, QObject* parent)
    : QObject(parent)
    , m_screens(screens) {
    assertInterfaceThread();
}

CaptureOverlayController::~CaptureOverlayController() {
    assertInterfaceThread();
    dismiss();
}

void CaptureOverlayController::beginSelection(Completion completion) {
    assertInterfaceThread();
    dismiss();
    m_completion = std::move(completion);
    QPointer<CaptureOverlayController> self(this);
    for (const ScreenDescription& screen : m_screens.screens()) {
        auto window = std::make_unique<CaptureOverlayWindow>(screen);
        window->setOnFinish([self](std::optional<QRectF> rect) {
            if (self) {
                self->finish(rect);
            }
        });
        m_windows.push_back(std::move(window));
    }
    // Every window in front; the last one reads the keys, as the last one made key would.
    for (std::size_t index = 0; index < m_windows.size(); ++index) {
        m_windows[index]->present(index + 1 == m_windows.size());
    }
}

void CaptureOverlayController::dismiss() {
    assertInterfaceThread();
    // Dropped later: a view may be inside its own event handler when the selection ends.
    for (std::unique_ptr<CaptureOverlayWindow>& window : m_windows) {
        window->hide();
        window.release()->deleteLater();
    }
    m_windows.clear();
}

void CaptureOverlayController::finish(std::optional<QRectF> rect) {
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    dismiss();
    if (completion) {
        completion(rect);
    }
}

} // namespace orvel

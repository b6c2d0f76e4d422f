/*
 * Places and runs the popup window that carries the menu panel. showBeside stores the anchor,
 * sizes the window to its content, places it and then shows it; the event filter repeats the
 * sizing and placing when the content resizes while open. The closing paths here all go through
 * close(), and hideEvent turns the resulting hide into a single `closed` signal.
 */
#include "OrvelUI/MenuPanelPopup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {
constexpr int gap = 6;
constexpr int margin = 8;

// When the panel is larger than its room, high falls below low, which std::clamp does not allow.
// Returning low keeps the top or left edge of the panel in view.
int clampInto(int value, int low, int high) {
    return high < low ? low : std::clamp(value, low, high);
}
} // namespace

// QRect::bottom() and right() are inclusive, hence the + 1. With an anchor at (100, 0) sized
// 20x24, a free area starting at (0, 24) and a panel 320 wide, y is 23 + 1 + 6 = 30 and x is 109 -
// 160 = -51, which is raised to the margin, 8.
QPoint menuPanelPosition(QSize panel, QRect anchor, QRect available) {
    const QPoint centre = anchor.center();
    int x = centre.x() - panel.width() / 2;
    int y = 0;
    bool vertical = true;
    if (anchor.bottom() < available.top()) {
        y = anchor.bottom() + 1 + gap;
    } else if (anchor.top() > available.bottom()) {
        y = anchor.top() - gap - panel.height();
    } else if (anchor.right() < available.left()) {
        vertical = false;
        x = anchor.right() + 1 + gap;
    } else if (anchor.left() > available.right()) {
        vertical = false;
        x = anchor.left() - gap - panel.width();
    } else if (centre.y() < available.center().y()) {
        y = anchor.bottom() + 1 + gap;
    } else {
        y = anchor.top() - gap - panel.height();
    }
    // Along the tray's edge the panel keeps a margin from the screen's sides; across it, it
    // stays as close to the item as the free area allows.
    if (vertical) {
        x = clampInto(x, available.left() + margin, available.right() + 1 - margin - panel.width());
        y = clampInto(y, available.top(), available.bottom() + 1 - panel.height());
    } else {
        y = centre.y() - panel.height() / 2;
        y = clampInto(y, available.top() + margin,
                      available.bottom() + 1 - margin - panel.height());
        x = clampInto(x, available.left(), available.right() + 1 - panel.width());
    }
    return {x, y};
}

MenuPanelPopup::MenuPanelPopup(QWidget* content)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_content(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
    content->installEventFilter(this);
}

void MenuPanelPopup::showBeside(const QRect& anchor) {
    m_anchor = anchor;
    // Must be reset before show(), so that the next hide is reported for this showing.
    m_reportedClosed = false;
    adjustSize();
    place();
    show();
    raise();
    activateWindow();
}

void MenuPanelPopup::place() {
    const QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    // screenAt finds nothing when the anchor's centre lies on no screen.
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    move(menuPanelPosition(size(), m_anchor, screen->availableGeometry()));
}

void MenuPanelPopup::performClose() {
    close();
}

bool MenuPanelPopup::eventFilter(QObject* watched, QEvent* event) {
    // The panel grows and shrinks with its content while open; the popup follows.
    if (watched == m_content && event->type() == QEvent::Resize && isVisible()) {
        adjustSize();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

bool MenuPanelPopup::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        // Where the desktop refuses the popup's pointer grab, losing the focus still closes it.
        close();
    }
    return QWidget::event(event);
}

void MenuPanelPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_reportedClosed) {
        // Set before the signal, so that a slot which hides the popup again cannot cause a second
        // report.
        m_reportedClosed = true;
        emit closed();
    }
}

void MenuPanelPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvel

#include "NotchKit/NotchController.h"

#include "NotchKit/NotchMeasurement.h"
#include "NotchKit/NotchPanel.h"
#include "NotchKit/NotchShape.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Usage.h"
#include "Platform/Screens/ScreenList.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Width and height the panel leaves around the largest notch.
constexpr double canvasMarginWidth = 80;
constexpr double canvasMarginHeight = 40;
double clampedDimension(double value, double limit) {
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, std::max(limit, 0.0));
}

// How far below the screen's top edge the panel hangs. A housing sits at the very top, and the
// panel covers it. A drawn notch hangs from the top of the part of the screen that windows may
// take: a desktop's top bar that reserves its rows (GNOME's, with the clock at its centre) stays
// in sight, and window managers that keep panels out of it need not move the notch.
double topInset(const ScreenDescription& screen, bool hasNotch) {
    const QRectF& visible = screen.visibleFrame;
    if (hasNotch || !visible.isValid()) {
        return 0;
    }
    // In the screen space a rectangle's top edge is y + height.
    const double inset =
        (screen.frame.y() + screen.frame.height()) - (visible.y() + visible.height());
    return std::isnan(inset) ? 0 : std::clamp(inset, 0.0, std::max(screen.frame.height(), 0.0));
}

} // namespace

NotchController::NotchController(Scheduler& scheduler, const ScreenList& screens, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_screens(screens) {
    assertInterfaceThread();
}

NotchController::~NotchController() {
    assertInterfaceThread();
    m_eventCloseTask.cancel();
    delete m_panel.data();
}

void NotchController::setShowsOnScreensWithoutNotch(bool shows) {
    assertInterfaceThread();
    if (shows != m_showsOnScreensWithoutNotch) {
        m_showsOnScreensWithoutNotch = shows;
        emit showsOnScreensWithoutNotchChanged(shows);
    }
}

void NotchController::setShowsHoverHandleWhenHovering(bool shows) {
    assertInterfaceThread();
    if (shows != m_showsHoverHandleWhenHovering) {
        m_showsHoverHandleWhenHovering = shows;
        updatePanelFrame();
        emit showsHoverHandleWhenHoveringChanged(shows);
    }
}

bool NotchController::showsHoverHandle() const {
    return m_showsHoverHandleWhenHovering && m_isHovering &&
           m_presentation.state == NotchState::calm;
}

QSizeF NotchController::currentSize() const {
    if (!m_geometry) {
        return {0, 0};
    }
    return notchSize(m_presentation, *m_geometry, m_focusedSize, bandRowAllowance());
}

QSizeF NotchController::expandedNotchSize() const {
    if (!m_geometry) {
        return {0, 0};
    }
    NotchPresentation expanded = m_presentation;
    expanded.state = NotchState::expanded;
    expanded.focusedModuleID.reset();
    return notchSize(expanded, *m_geometry, std::nullopt, bandRowAllowance());
}

double NotchController::bandRowAllowance() const {
    if (!m_geometry) {
        return 0;
    }
    return NotchMeasurement::bandRowAllowance(m_bandRowHeight,
                                              m_geometry->screenFrame.height() - m_topInset);
}

QSizeF NotchController::canvas() const {
    const double focusedWidth = m_focusedSize ? m_focusedSize->width() : 0;
    const double focusedHeight = m_focusedSize ? m_focusedSize->height() : 0;
    return {std::max(m_expandedSize.width(), focusedWidth) + canvasMarginWidth,
            std::max(m_expandedSize.height() + bandRowAllowance(), focusedHeight) +
                canvasMarginHeight};
}

QSizeF NotchController::panelSize() const {
    const QSizeF full = canvas();
    if (!m_restingSize) {
        return full;
    }
    // Only the collapsed notch, and below it the margin where the hover handle hangs while it
    // shows, centred as the canvas is: the notch stays where it is on the screen. KWin and GNOME
    // Shell give a click anywhere in an XWayland window's rectangle to that window, whatever its
    // input region: beside and below the collapsed notch there must be no window at all for a
    // click there to reach the window below. So the window is the notch's own width, and the
    // outward flare of its upper corners, a few pixels in its top rows, is left undrawn at rest.
    const double below = showsHoverHandle() ? canvasMarginHeight : 0;
    return {std::min(full.width(), m_restingSize->width()),
            std::min(full.height(), m_restingSize->height() + below)};
}

QRectF NotchController::panelFrame() const {
    // The panel hangs from the screen's top edge (or below its top bar), centred on the housing.
    const QSizeF size = panelSize();
    const QRectF& screen = m_geometry->screenFrame;
    return {m_geometry->notchCenterX - size.width() * 0.5,
            screen.y() + screen.height() - m_topInset - size.height(), size.width(), size.height()};
}

void NotchController::updatePanelFrame() {
    if (m_panel == nullptr || !m_geometry) {
        return;
    }
    const QRect frame = m_screens.space().toPlatform(panelFrame());
    if (frame != m_panel->geometry()) {
        m_panel->place(frame);
    }
}

NotchPanel* NotchController::panel() const {
    return m_panel.data();
}

bool NotchController::isPanelOnScreen() const {
    return m_panel != nullptr && m_panel->isVisible();
}

void NotchController::install(const Content& content) {
    assertInterfaceThread();
    remove();
    const std::optional<ScreenDescription> screen = NotchMeasurement::hostScreen(true, m_screens);
    if (!screen) {
        return;
    }
    const NotchGeometry measured = NotchMeasurement::measure(*screen);
    m_topInset = topInset(*screen, measured.hasNotch);
    setGeometry(measured);
    setExpandedSize({NotchMeasurement::expandedWidth(screen->frame.width()),
                     NotchMeasurement::tallestExpandedHeight});
    if (!measured.hasNotch && !m_showsOnScreensWithoutNotch) {
        qCInfo(lcNotch, "notch yok ve notch'suz ekranlarda gösterim kapalı");
        return;
    }
    m_restingSize.reset();
    if (m_presentation.state != NotchState::expanded) {
        m_restingSize = currentSize();
    }
    auto* panel = new NotchPanel(m_screens.space().toPlatform(panelFrame()), screen->screen.data());
    panel->setContentView(content ? content(*this) : nullptr);
    m_panel = panel;
    // The content may have asked for a band row while it was built.
    updatePanelFrame();
    panel->setAcceptsKeyboard(m_presentation.isFocused());
    updateInteractionShape();
    if (!m_isSuppressed) {
        panel->present();
    }
    qCInfo(lcNotch, "notch kuruldu: notch=%d", measured.hasNotch ? 1 : 0);
}

void NotchController::remove() {
    assertInterfaceThread();
    m_eventCloseTask.cancel();
    if (NotchPanel* panel = m_panel.data()) {
        m_panel = nullptr;
        panel->orderOut();
        panel->setContentView(nullptr);
        // Later, not now: remove() may run inside a handler of one of the panel's widgets.
        panel->deleteLater();
    }
}

void NotchController::setSuppressed(bool suppressed) {
    assertInterfaceThread();
    if (suppressed == m_isSuppressed) {
        return;
    }
    m_isSuppressed = suppressed;
    if (m_panel != nullptr) {
        if (suppressed) {
            m_panel->orderOut();
        } else {
            m_panel->present();
        }
    }
    emit suppressedChanged(suppressed);
}

void NotchController::setState(NotchState state) {
    assertInterfaceThread();
    if (state == m_presentation.state) {
        return;
    }
    NotchPresentation next = m_presentation;
    next.state = state;
    if (state == NotchState::expanded) {
        Usage::send(UsageEvent::notchOpened);
    } else {
        setFocusedSize(std::nullopt);
        next.focusedModuleID.reset();
    }
    storePresentation(next);
}

void NotchController::setTab(NotchTab tab) {
    assertInterfaceThread();
    const NotchPresentation next{m_presentation.state, tab, std::nullopt,
                                 m_presentation.hasCalmContent};
    if (next == m_presentation) {
        return;
    }
    setFocusedSize(std::nullopt);
    storePresentation(next);
    switch (tab) {
    case NotchTab::meeting:
        Usage::send(UsageEvent::notchTabMeeting);
        break;
    case NotchTab::today:
        Usage::send(UsageEvent::notchTabToday);
        break;
    case NotchTab::tools:
        Usage::send(UsageEvent::notchTabTools);
        break;
    }
}

void NotchController::focus(const QString& moduleID, std::optional<QSizeF> size) {
    assertInterfaceThread();
    if (size) {
        size = QSizeF(clampedDimension(size->width(), m_expandedSize.width()),
                      clampedDimension(size->height(), m_expandedSize.height()));
    }
    setFocusedSize(size);
    NotchPresentation next = m_presentation;
    next.state = NotchState::expanded;
    next.focusedModuleID = moduleID;
    if (next != m_presentation) {
        storePresentation(next);
        Usage::send(UsageEvent::notchModuleFocused);
    }
}

void NotchController::clearFocus() {
    assertInterfaceThread();
    if (!m_presentation.focusedModuleID) {
        return;
    }
    setFocusedSize(std::nullopt);
    NotchPresentation next = m_presentation;
    next.focusedModuleID.reset();
    storePresentation(next);
}

void NotchController::setAmbientState(NotchState state) {
    assertInterfaceThread();
    if (state == NotchState::expanded || m_presentation.state == NotchState::expanded) {
        return;
    }
    setState(state);
}

void NotchController::setCalmContent(bool hasCalmContent) {
    assertInterfaceThread();
    if (hasCalmContent == m_presentation.hasCalmContent) {
        return;
    }
    NotchPresentation next = m_presentation;
    next.hasCalmContent = hasCalmContent;
    storePresentation(next);
}

void NotchController::setScene(const NotchScene& scene) {
    if (scene != m_scene) {
        m_scene = scene;
        emit sceneChanged();
    }
    // The calm notch is drawn wider while it has content.
    setCalmContent(scene.hasCalmContent);
}

void NotchController::setBandRowHeight(int height) {
    assertInterfaceThread();
    height = std::max(height, 0);
    if (height == m_bandRowHeight) {
        return;
    }
    m_bandRowHeight = height;
    // The panel first: the interaction shape is laid out in the panel's new size.
    updatePanelFrame();
    updateInteractionShape();
    emit bandRowHeightChanged();
}

void NotchController::toggleExpanded() {
    assertInterfaceThread();
    setState(m_presentation.state == NotchState::expanded ? NotchState::calm
                                                          : NotchState::expanded);
}

void NotchController::present(const NotchEvent& event) {
    assertInterfaceThread();
    m_eventCloseTask.cancel();
    setState(NotchState::hint);
    if (!event.duration) {
        return;
    }
    m_eventCloseTask = m_scheduler.after(*event.duration, [this] {
        if (m_presentation.state == NotchState::hint) {
            setState(NotchState::calm);
        }
    });
}

void NotchController::dismissEvent() {
    m_eventCloseTask.cancel();
    if (m_presentation.state == NotchState::hint) {
        setState(NotchState::calm);
    }
}

void NotchController::hoverChanged(bool hovering) {
    assertInterfaceThread();
    if (hovering != m_isHovering) {
        m_isHovering = hovering;
        // Room for the handle before it shows; none once it is gone.
        updatePanelFrame();
        emit hoveringChanged(hovering);
    }
}

void NotchController::surfaceSettled() {
    assertInterfaceThread();
    if (m_presentation.state == NotchState::expanded || m_restingSize == currentSize()) {
        return;
    }
    m_restingSize = currentSize();
    updatePanelFrame();
    updateInteractionShape();
}

void NotchController::storePresentation(const NotchPresentation& presentation) {
    if (presentation == m_presentation) {
        return;
    }
    const bool wasFocused = m_presentation.isFocused();
    m_presentation = presentation;
    // The pointer is taken around the new notch from the panel's next size on.
    updateInteractionShape();
    // The panel grows before the notch view starts moving towards the new presentation: to the
    // canvas for the expanded notch; for a collapsed notch that widens or narrows (a calm notch
    // with a countdown, a hint), only as far as the larger of the two, which the notch stays
    // within as it moves. It shrinks to the notch again once the notch has come to rest.
    if (m_restingSize) {
        if (presentation.state == NotchState::expanded) {
            m_restingSize.reset();
            updatePanelFrame();
        } else if (const QSizeF both = m_restingSize->expandedTo(currentSize());
                   both != *m_restingSize) {
            m_restingSize = both;
            updatePanelFrame();
        }
    }
    // A module's pane takes the keyboard only while the notch is focused on it.
    if (presentation.isFocused() != wasFocused && m_panel != nullptr) {
        m_panel->setAcceptsKeyboard(presentation.isFocused());
    }
    emit presentationChanged();
}

void NotchController::setFocusedSize(std::optional<QSizeF> size) {
    if (size != m_focusedSize) {
        m_focusedSize = size;
        updateInteractionShape();
        emit focusedSizeChanged();
    }
}

void NotchController::setGeometry(const NotchGeometry& geometry) {
    if (geometry != m_geometry) {
        m_geometry = geometry;
        emit geometryChanged();
    }
}

void NotchController::setExpandedSize(QSizeF size) {
    if (size != m_expandedSize) {
        m_expandedSize = size;
        emit expandedSizeChanged();
    }
}

void NotchController::updateInteractionShape() {
    if (m_panel != nullptr) {
        m_panel->setInteractionSize(currentSize());
    }
}

} // namespace orvel

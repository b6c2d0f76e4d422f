/*
 * Keeps the tray item in step with the meeting model and opens, closes and replaces the one menu
 * panel hung from it. Model changes, a change in what the tray can do and finished icon drawings
 * all end in updateButton(), which sets the whole appearance anew. Clicks and shortcuts end in
 * openPanelInternal() or closePanel(), and a popup that closes by itself comes back through
 * popoverDidClose(). Both ways of closing share m_popover, m_closingOnRequest and
 * m_isPanelVisible, so that the visibility callback hears each change once. Nothing is shown until
 * install() has run.
 */
#include "OrvelUI/StatusItemController.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/MenuPanelView.h"
#include "OrvelUI/StatusItemAppearance.h"
#include "Platform/StatusItem/TrayStatusItem.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

namespace orvel {

namespace {
// A click on the item that closes the popup reaches the popup first (as a click outside it)
// and the item a moment later; within this time the two are one click.
constexpr TimeInterval sameClickWindow = 0.4;
} // namespace

StatusItemController::StatusItemController(MeetingModel& model,
                                           std::function<void(bool)> onPanelVisibilityChanged,
                                           std::function<void()> onQuit, QObject* parent)
    : StatusItemController(model, std::move(onPanelVisibilityChanged), std::move(onQuit),
                           Environment{}, parent) {
    assertInterfaceThread();
}

// m_scheduler is picked from m_environment and then handed to m_icons, so the members have to be
// declared in that order. When a drawing arrives, updateButton() asks m_icons again and gets the
// new images, without starting another drawing if the symbol and countdown are still the same.
StatusItemController::StatusItemController(MeetingModel& model,
                                           std::function<void(bool)> onPanelVisibilityChanged,
                                           std::function<void()> onQuit, Environment environment,
                                           QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_onPanelVisibilityChanged(std::move(onPanelVisibilityChanged))
    , m_calendar(Calendar::current())
    , m_onQuit(std::move(onQuit))
    , m_environment(std::move(environment))
    , m_scheduler(m_environment.scheduler != nullptr ? *m_environment.scheduler
                                                     : QtScheduler::shared())
    , m_icons(
          m_scheduler, [this] { updateButton(); }, {}, StatusItemIcons::Layout::nextTurn) {
    assertInterfaceThread();
}

// A panel still open is closed here too, so the visibility callback can run during destruction.
StatusItemController::~StatusItemController() {
    assertInterfaceThread();
    remove();
}

void StatusItemController::install() {
    assertInterfaceThread();
    std::unique_ptr<StatusItem> item =
        m_environment.makeStatusItem
            ? m_environment.makeStatusItem(QString::fromLatin1(itemID))
            : std::make_unique<TrayStatusItem>(QString::fromLatin1(itemID));
    if (!item) {
        return;
    }
    m_statusItem = std::move(item);
    connect(m_statusItem.get(), &StatusItem::activated, this, &StatusItemController::togglePanel);
    connect(m_statusItem.get(), &StatusItem::capabilitiesChanged, this,
            &StatusItemController::updateButton);
    // The appearance is set before the item is installed, so the item has its label from the
    // start; the icon images may follow in a later turn.
    updateButton();
    m_statusItem->install();
    observePresentation();
    m_offscreenCheck = m_scheduler.after(3, [this] { warnIfOffscreen(); });
}

// The model's signal and the pending placement check are dropped before the item goes. A second
// call finds nothing left to undo.
void StatusItemController::remove() {
    assertInterfaceThread();
    disconnect(m_observation);
    m_observation = {};
    m_offscreenCheck.cancel();
    closePanel();
    if (m_statusItem) {
        m_statusItem->remove();
        m_statusItem.reset();
    }
}

// Also runs when drawsLabel() may have changed: a tray that draws the label gets the icon without
// the countdown.
void StatusItemController::updateButton() {
    if (!m_statusItem) {
        return;
    }
    m_statusItem->setAppearance(statusItemAppearance(
        m_model.presentation(), statusItemIconCountdown(m_model.state(), m_model.statusBarStyle()),
        m_statusItem->drawsLabel(), &m_icons));
}

// The old connection is dropped first, so a repeated install() does not update the button twice
// for each change.
void StatusItemController::observePresentation() {
    disconnect(m_observation);
    m_observation = connect(&m_model, &MeetingModel::presentationChanged, this,
                            &StatusItemController::updateButton);
}

void StatusItemController::warnIfOffscreen() {
    if (!m_statusItem) {
        return;
    }
    const StatusItemPlacement placement = m_statusItem->placement();
    if (placement.isPlaced) {
        return;
    }
    qCWarning(lcStatusItem,
              "tepsi öğesi yerleşemedi: %s                 — hiçbir ekranın içinde değil",
              qUtf8Printable(placement.description));
}

bool StatusItemController::isPanelShown() const {
    return m_popover && m_popover->isShown();
}

bool StatusItemController::pointerIsOverStatusItem(QPoint clickedAt) const {
    if (!m_statusItem) {
        return false;
    }
    const auto geometry = m_statusItem->geometry();
    if (!geometry) {
        // Trays that do not tell where the item is only ever report clicks on it.
        return true;
    }
    return geometry->contains(clickedAt.isNull() ? QCursor::pos() : clickedAt);
}

void StatusItemController::togglePanel(QPoint clickedAt) {
    Usage::send(UsageEvent::menuBarItemClicked);
    if (!clickedAt.isNull()) {
        m_lastClick = clickedAt;
    }
    if (isPanelShown()) {
        closePanel();
        return;
    }
    // With the popup closed at 10.0, an activation at 10.3 over the item is swallowed, and one at
    // 10.5 opens the panel. Swallowing clears the time, so a second quick click opens it again.
    if (m_closedByOutsideClickAt &&
        m_scheduler.monotonicNow() - *m_closedByOutsideClickAt <= sameClickWindow &&
        pointerIsOverStatusItem(clickedAt)) {
        // The click on the item already closed the popup on its way here.
        m_closedByOutsideClickAt.reset();
        return;
    }
    openPanelInternal();
}

// No click is involved, so the time of the last outside close is not consulted and the panel opens
// at once.
void StatusItemController::togglePanelFromShortcut() {
    assertInterfaceThread();
    Usage::send(UsageEvent::menuBarItemClicked);
    if (isPanelShown()) {
        closePanel();
    } else {
        openPanelInternal();
    }
}

void StatusItemController::openPanel() {
    assertInterfaceThread();
    if (!isPanelShown()) {
        openPanelInternal();
    }
}

// The last known click wins, even when the panel is opened later by a shortcut; then comes the
// item's own rectangle, then the pointer.
QRect StatusItemController::panelAnchor() const {
    if (m_lastClick) {
        return QRect(*m_lastClick, QSize(1, 1));
    }
    if (m_statusItem) {
        if (const auto geometry = m_statusItem->geometry()) {
            return *geometry;
        }
    }
    return QRect(QCursor::pos(), QSize(1, 1));
}

void StatusItemController::openPanelInternal() {
    assertInterfaceThread();
    Usage::send(UsageEvent::menuPanelOpened);
    if (!m_statusItem) {
        return;
    }
    if (m_popover) {
        // A popup still on screen is replaced, never stacked.
        closePanel();
    }
    const Date now = m_environment.now ? m_environment.now()
                                       : Date::fromQDateTime(QDateTime::currentDateTimeUtc());
    // The panel is deleted later and may outlive the controller, so its callbacks check a guarded
    // pointer instead of capturing this.
    QPointer<StatusItemController> weak(this);
    std::function<void()> onForceDelete;
    if (m_onForceDelete) {
        onForceDelete = [weak] {
            if (weak) {
                weak->closePanel();
                if (weak->m_onForceDelete) {
                    weak->m_onForceDelete();
                }
            }
        };
    }
    auto* panel = new MenuPanelView(
        m_model, now, m_calendar,
        [weak] {
            if (weak) {
                weak->closePanel();
            }
        },
        std::move(onForceDelete),
        [weak] {
            if (weak) {
                weak->closePanel();
                if (weak->m_onQuit) {
                    weak->m_onQuit();
                }
            }
        });
    auto* popup = new MenuPanelPopup(panel);
    connect(popup, &MenuPanelPopup::closed, this, &StatusItemController::popoverDidClose);
    // Set before the popup is shown, because popoverDidClose() ignores a close while m_popover is
    // null.
    m_popover = popup;
    m_closedByOutsideClickAt.reset();
    popup->showBeside(panelAnchor());
    if (!m_isPanelVisible) {
        m_isPanelVisible = true;
        if (m_onPanelVisibilityChanged) {
            m_onPanelVisibilityChanged(true);
        }
    }
}

void StatusItemController::closePanel() {
    assertInterfaceThread();
    if (MenuPanelPopup* popup = m_popover) {
        // While this is set, popoverDidClose() neither records an outside click nor deletes the
        // popup. Without it, a click on the item soon after a requested close would be swallowed.
        m_closingOnRequest = true;
        popup->performClose();
        m_closingOnRequest = false;
        m_popover = nullptr;
        // Deleted later: the request may come from a button inside the panel.
        popup->deleteLater();
    }
    reportPanelHidden();
}

void StatusItemController::popoverDidClose() {
    MenuPanelPopup* popup = m_popover;
    if (popup == nullptr) {
        return;
    }
    if (!m_closingOnRequest) {
        m_closedByOutsideClickAt = m_scheduler.monotonicNow();
        m_popover = nullptr;
        // The popup is still emitting its closed signal here, so it must not be deleted directly.
        popup->deleteLater();
    }
    reportPanelHidden();
}

void StatusItemController::reportPanelHidden() {
    if (m_isPanelVisible) {
        // Cleared before the callback runs, so a closePanel() made from within it does not report
        // a second time.
        m_isPanelVisible = false;
        if (m_onPanelVisibilityChanged) {
            m_onPanelVisibilityChanged(false);
        }
    }
}

} // namespace orvel

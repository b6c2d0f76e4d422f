#include "NotchModules/Window/WindowModule.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "NotchModules/Window/WindowFocusedView.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace orvel {

namespace {
const QString windowModuleID = QStringLiteral("window");
} // namespace

WindowModule::WindowModule(Scheduler& scheduler, WindowMover mover, std::function<bool()> isTrusted,
                           std::function<void()> openAccessibilitySettings, QObject* parent)
    : NotchModule(true, parent)
    , m_scheduler(scheduler)
    , m_mover(mover)
    , m_isTrusted(isTrusted ? std::move(isTrusted)
                            : std::function<bool()>([mover] { return mover.isTrusted(); }))
    , m_openAccessibilitySettings(std::move(openAccessibilitySettings))
    , m_displayName(localized(module, QStringLiteral("Pencere yerleşimi"))) {}

WindowModule::~WindowModule() = default;

QString WindowModule::id() const {
    return windowModuleID;
}

bool WindowModule::place(WindowZone zone) {
    // While the notch is calm the user may have moved on since the pointer last crossed it: the
    // shortcuts then move the window in front.
    return placeWindow(zone, m_notchOpen ? m_remembered : std::nullopt);
}

void WindowModule::placeFromPane(WindowZone zone) {
    // Taken before the pane closes: closing lets the remembered window go.
    const std::optional<WindowMover::WindowID> window = m_remembered;
    QPointer<WindowModule> self(this);
    if (m_onClose) {
        m_onClose();
    }
    if (self) {
        placeWindow(zone, window);
    }
}

void WindowModule::followNotch(NotchController& controller) {
    m_notchOpen = controller.state() == NotchState::expanded;
    if (m_notchOpen) {
        rememberActiveWindow();
    }
    NotchController* notch = &controller;
    connect(notch, &NotchController::presentationChanged, this, [this, notch] {
        const bool open = notch->state() == NotchState::expanded;
        if (open == m_notchOpen) {
            return;
        }
        m_notchOpen = open;
        if (open) {
            rememberActiveWindow();
        } else {
            forgetRememberedWindow();
        }
    });
    // The pointer reaches the notch before a click opens it, and a click may already hand the
    // notch the keyboard on some window managers: the window in front then is the user's.
    connect(notch, &NotchController::hoveringChanged, this, [this](bool hovering) {
        if (hovering && !m_notchOpen) {
            rememberActiveWindow();
        }
    });
}

void WindowModule::rememberActiveWindow() {
    const std::optional<WindowMover::WindowID> front = m_mover.frontWindow();
    // With one of ours in front the notch itself (or a window of ours) had the keyboard: the
    // window remembered earlier is still the one the user was in. Nothing in front (the
    // desktop) leaves nothing to move.
    if (front && m_mover.isOwnWindow(*front)) {
        return;
    }
    m_remembered = front;
}

bool WindowModule::placeWindow(WindowZone zone, std::optional<WindowMover::WindowID> window) {
    // The outcome arrives once the window manager has moved the window; until then the request
    // counts as made.
    auto outcome = std::make_shared<std::optional<bool>>();
    QPointer<WindowModule> self(this);
    m_mover.place(zone, window, [self, outcome](const WindowMover::Placed& placed) {
        *outcome = placed.has_value();
        if (!self) {
            return;
        }
        if (placed) {
            Usage::send(UsageEvent::windowTiled);
            self->setLastFailure(std::nullopt);
            return;
        }
        self->setLastFailure(placed.error());
        self->emitFailureEvent();
    });
    return outcome->value_or(true);
}

void WindowModule::setLastFailure(std::optional<WindowPlacementFailure> failure) {
    if (failure == m_lastFailure) {
        return;
    }
    m_lastFailure = failure;
    notifyChanged();
}

void WindowModule::emitFailureEvent() {
    const NotchEvent event{QStringLiteral("window.failed"), NotchPriority::userInitiated,
                           eventDuration};
    const bool unchanged = pendingEvent() == event;
    setPendingEvent(event);
    if (unchanged) {
        // The band shows a repeated failure anew.
        notifyChanged();
    }
    std::erase_if(m_clears, [](const TaskHandle& handle) { return !handle.isPending(); });
    QPointer<WindowModule> self(this);
    m_clears.push_back(m_scheduler.after(eventDuration, [self] {
        if (self) {
            self->setPendingEvent(std::nullopt);
        }
    }));
}

void WindowModule::openAccessibilitySettings() const {
    if (m_openAccessibilitySettings) {
        m_openAccessibilitySettings();
    }
}

void WindowModule::setSnapsOnDrag(bool snaps) {
    if (snaps == m_snapsOnDrag) {
        return;
    }
    m_snapsOnDrag = snaps;
    notifyChanged();
}

QWidget* WindowModule::eventView(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignVCenter);
    layout->addWidget(new NotchSymbol(QStringLiteral("exclamationmark.triangle.fill"), 13,
                                      OvOn::amber(), OvSymbolWeight::regular, row));
    const QString text = m_lastFailure ? message(*m_lastFailure) : QString();
    layout->addWidget(new NotchText(text, Ov::UI::control(), Ov::Ink::c100(), 2, 1.0, row), 1);
    return row;
}

QWidget* WindowModule::focusedView(QWidget* parent) {
    // The pane closes first, whatever comes of a placement: the notch lets go of the keyboard
    // and covers nothing, and a failure shows in the band instead.
    QPointer<WindowModule> self(this);
    return new WindowFocusedView({isTrusted(), waylandWindowsStay()},
                                 {[self](WindowZone zone) {
                                      if (self) {
                                          self->placeFromPane(zone);
                                      }
                                  },
                                  [self] {
                                      if (self) {
                                          self->openAccessibilitySettings();
                                      }
                                  }},
                                 parent);
}

std::optional<QSizeF> WindowModule::focusedSize() const {
    return QSizeF(paneWidth,
                  isTrusted() && !waylandWindowsStay() ? trustedPaneHeight : untrustedPaneHeight);
}

std::optional<NotchToolDescriptor> WindowModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("rectangle.split.2x1");
    descriptor.tint = NotchToolTint::neutral;
    descriptor.order = 70;
    return descriptor;
}

QString WindowModule::toolMeta() const {
    return isTrusted() ? localized(module, QStringLiteral("Altı bölge · kısayolla"))
                       : localized(module, QStringLiteral("X11 oturumu gerekiyor"));
}

void WindowModule::activateTool(NotchController& controller) {
    controller.focus(id(), focusedSize());
}

} // namespace orvel

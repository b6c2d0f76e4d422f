#include "OrvelUI/Notch/NotchSurfaceView.h"

#include "CalendarKit/CalendarStore.h"
#include "MeetingControl/MeetingController.h"
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "NotchKit/NotchModuleRegistry.h"
#include "NotchKit/NotchRootView.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/DayAgenda.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/CalendarColor.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/Notch/MeetingTabView.h"
#include "OrvelUI/Notch/NotchActivityView.h"
#include "OrvelUI/Notch/NotchBandRow.h"
#include "OrvelUI/Notch/NotchCalmView.h"
#include "OrvelUI/Notch/NotchChromeRow.h"
#include "OrvelUI/Notch/NotchCountdownText.h"
#include "OrvelUI/Notch/NotchHintView.h"
#include "OrvelUI/Notch/NotchLiveView.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"
#include "OrvelUI/Notch/TodayTabView.h"
#include "OrvelUI/Notch/ToolsTabView.h"
#include "Presence/PresenceMonitor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QMimeData>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace orvel {

namespace {

const char* const module = "OrvelUI";
// The expanded content's padding on the left and the right.
constexpr int expandedHorizontalInset = 20;
// The content key of a module's own pane.
constexpr const char* focusedKeyPrefix = "module:";

// The module whose pane a tab key names; empty for the notch's own tabs.
QString paneModuleID(const QString& tabKey) {
    const QLatin1String prefix(focusedKeyPrefix);
    return tabKey.startsWith(prefix) ? tabKey.mid(prefix.size()) : QString();
}

// The content's host: the root view places it; the surface swaps what it holds.
QWidget* makeHost(QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return host;
}

// A state's name as a test outside the process reads it.
QString stateName(NotchState state) {
    switch (state) {
    case NotchState::calm:
        return QStringLiteral("calm");
    case NotchState::hint:
        return QStringLiteral("hint");
    case NotchState::live:
        return QStringLiteral("live");
    case NotchState::activity:
        return QStringLiteral("activity");
    case NotchState::expanded:
        return QStringLiteral("expanded");
    }
    return {};
}

// The countdown to `meeting` at `now`: the kind stands until the next decision (the meeting may
// start between two); only the seconds left are read from the clock, never below zero.
CountdownState clockCountdown(const std::optional<MeetingEvent>& meeting, CountdownState state,
                              Date now) {
    if (!meeting) {
        return state;
    }
    switch (state.kind) {
    case CountdownState::Kind::upcoming:
    case CountdownState::Kind::imminent:
        state.remaining = std::max<TimeInterval>(0, meeting->start - now);
        break;
    case CountdownState::Kind::inProgress:
        state.remaining = std::max<TimeInterval>(0, meeting->end - now);
        break;
    case CountdownState::Kind::idle:
        break;
    }
    return state;
}

// The Today tab's day: the calendar's events as the store holds them now, seen at `now`.
DayAgenda todayAgenda(const MeetingModel& model, Date now, const Calendar& calendar) {
    return dayAgenda(model.store().snapshot().events, now, calendar, now, model.filter());
}

} // namespace

NotchSurfaceView::NotchSurfaceView(Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_now(m_parts.now()) {
    setAcceptDrops(true);
    m_root = new NotchRootView(
        m_parts.controller, m_parts.scheduler,
        [this](const NotchPresentation& presentation) { return content(presentation); }, this);
    const auto refreshNow = [this] { refresh(); };
    connect(&m_parts.controller, &NotchController::presentationChanged, this, refreshNow);
    connect(&m_parts.controller, &NotchController::sceneChanged, this, refreshNow);
    // A change of what is shown may need the clock by the second again.
    const auto clockMayQuicken = [this] { scheduleTickIfSooner(); };
    connect(&m_parts.controller, &NotchController::presentationChanged, this, clockMayQuicken);
    connect(&m_parts.controller, &NotchController::sceneChanged, this, clockMayQuicken);
    // A notch put out of sight (while the tray's panel is open) shows no clock, which
    // sleeps meanwhile; the notch that comes back is brought up to date at once.
    connect(&m_parts.controller, &NotchController::suppressedChanged, this,
            [this](bool suppressed) {
                followMeetingDemand();
                if (!suppressed) {
                    tick();
                }
                scheduleTickIfSooner();
            });
    connect(&m_parts.registry, &NotchModuleRegistry::modulesChanged, this, refreshNow);
    connect(&m_parts.registry, &NotchModuleRegistry::moduleChanged, this, refreshNow);
    // The expanded notch's tabs show the model's meetings and the camera as they are.
    if (m_parts.model != nullptr) {
        connect(m_parts.model, &MeetingModel::stateChanged, this, refreshNow);
        connect(m_parts.model, &MeetingModel::nextMeetingChanged, this, refreshNow);
        connect(m_parts.model, &MeetingModel::upcomingChanged, this, refreshNow);
        connect(&m_parts.model->store(), &CalendarStore::snapshotChanged, this, refreshNow);
    }
    if (m_parts.presence != nullptr) {
        connect(m_parts.presence, &PresenceMonitor::isCameraInUseChanged, this, refreshNow);
        connect(m_parts.presence, &PresenceMonitor::isMicrophoneInUseChanged, this, refreshNow);
    }
    if (m_parts.meetingController != nullptr) {
        // Redrawn after the change, never inside it: a click on a control changes the state,
        // and the redraw replaces the control that was clicked.
        connect(m_parts.meetingController, &MeetingController::stateChanged, this, [this] {
            if (m_controlsRedrawPending) {
                return;
            }
            m_controlsRedrawPending = true;
            m_parts.scheduler.post([self = QPointer(this)] {
                if (self) {
                    self->m_controlsRedrawPending = false;
                    self->refresh();
                }
            });
        });
    }
    scheduleTick();
}

NotchSurfaceView::~NotchSurfaceView() {
    m_tickTask.cancel();
    m_prepareTurn.cancel();
}

CountdownState NotchSurfaceView::clockState() const {
    const NotchScene& scene = m_parts.controller.scene();
    return clockCountdown(scene.meeting, scene.countdown, m_parts.now());
}

CountdownState NotchSurfaceView::modelClockState() const {
    if (m_parts.model == nullptr) {
        return CountdownState::idle();
    }
    return clockCountdown(m_parts.model->nextMeeting(), m_parts.model->state(), m_parts.now());
}

std::optional<QString> NotchSurfaceView::calmCountdown() const {
    if (!m_parts.controller.scene().showsCalmCountdown) {
        return std::nullopt;
    }
    return notchCountdownText(clockState());
}

void NotchSurfaceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_root->setGeometry(rect());
}

// MARK: content

QWidget* NotchSurfaceView::content(const NotchPresentation& presentation) {
    // The open notch stays one content while its tabs and panes change inside it.
    if (presentation.state == NotchState::expanded && m_shown == Shown::expanded &&
        m_host != nullptr) {
        refresh();
        return m_host;
    }
    auto* host = makeHost(nullptr);
    m_host = host;
    forgetViews();
    m_key = {};
    m_shown = Shown::none;
    refresh();
    return host;
}

void NotchSurfaceView::forgetViews() {
    m_view = nullptr;
    m_calm = nullptr;
    m_hint = nullptr;
    m_live = nullptr;
    m_activity = nullptr;
    m_expanded = nullptr;
    m_tabs.clear();
    m_tabKey.clear();
    m_tabView = nullptr;
    m_meetingTab = nullptr;
    m_todayTab = nullptr;
    m_toolsTab = nullptr;
    m_bandRow = nullptr;
}

NotchSurfaceView::Key NotchSurfaceView::wanted() const {
    const NotchPresentation& presentation = m_parts.controller.presentation();
    switch (presentation.state) {
    case NotchState::calm:
        return {Shown::calm, {}};
    case NotchState::expanded:
        // One view for as long as the notch stays open: its tabs come and go inside it.
        return {Shown::expanded, {}};
    case NotchState::hint:
    case NotchState::live:
    case NotchState::activity:
        break;
    }
    // The band the scene decided.
    const NotchScene& scene = m_parts.controller.scene();
    switch (scene.band) {
    // The hint and live views take another meeting in place, so each is kept across a change of
    // meeting.
    case NotchScene::Band::hint:
        return {Shown::hint, {}};
    case NotchScene::Band::live:
        return {Shown::live, {}};
    case NotchScene::Band::event:
        return {Shown::event, scene.event->moduleID + QLatin1Char('/') + scene.event->event.id};
    case NotchScene::Band::activity:
        return {Shown::activity, {}};
    case NotchScene::Band::calm:
        break;
    }
    return {Shown::calm, {}};
}

QString NotchSurfaceView::wantedTab() const {
    const NotchPresentation& presentation = m_parts.controller.presentation();
    if (presentation.focusedModuleID &&
        m_parts.registry.module(*presentation.focusedModuleID) != nullptr) {
        return QLatin1String(focusedKeyPrefix) + *presentation.focusedModuleID;
    }
    return QString::fromLatin1(EnumCases<NotchTab>::raw(presentation.tab).data());
}

void NotchSurfaceView::refresh() {
    if (m_host == nullptr) {
        return;
    }
    const Key key = wanted();
    if (key == m_key && m_view != nullptr) {
        update(key);
        followMeetingDemand();
        return;
    }
    if (m_view != nullptr) {
        m_view->hide();
        m_view->deleteLater();
    }
    forgetViews();
    m_key = key;
    m_shown = key.shown;
    m_view = build(key, m_host);
    if (m_view != nullptr) {
        m_host->layout()->addWidget(m_view);
        m_view->show();
    }
    followMeetingDemand();
    // What is shown now may move by the second.
    scheduleTickIfSooner();
}

void NotchSurfaceView::followMeetingDemand() {
    std::optional<MeetingControlNeed> need;
    if (m_parts.meetingController != nullptr && !m_parts.controller.isSuppressed()) {
        if (m_live != nullptr) {
            need = MeetingControlNeed::controls;
        } else if (m_meetingTab != nullptr && m_tabView == m_meetingTab) {
            // Only while the meeting tab shows: kept out of sight, it reads nothing.
            need = MeetingControlNeed::devices;
        }
    }
    if (need == m_meetingNeed && (m_meetingDemand != nullptr) == need.has_value()) {
        return;
    }
    m_meetingNeed = need;
    if (!need) {
        m_meetingDemand.reset();
        return;
    }
    // The new demand is taken before the old one goes: the controller's loop runs on.
    m_meetingDemand = m_parts.meetingController->demand(*need);
}

QWidget* NotchSurfaceView::build(const Key& key, QWidget* parent) {
    NotchController& controller = m_parts.controller;
    const NotchScene& scene = controller.scene();
    switch (key.shown) {
    case Shown::none:
        return nullptr;
    case Shown::calm:
        m_calm = new NotchCalmView(controller, m_parts.registry, calmCountdown(), parent);
        return m_calm;
    case Shown::hint: {
        const MeetingEvent& event = *scene.meeting;
        m_hint = new NotchHintView(
            controller, event, firstLink(event), notchCountdownText(clockState()),
            event.attendeeCount(), [this](const DetectedLink& link) { join(link); }, parent);
        return m_hint;
    }
    case Shown::live: {
        // The controls act on the controller's meeting, which is the model's next meeting.
        QPointer<MeetingController> controls(m_parts.meetingController);
        m_live = new NotchLiveView(
            controller, notchLiveModel(*scene.meeting, meetingControls(), m_now),
            [controls] {
                if (controls) {
                    controls->toggleMute();
                }
            },
            [controls] {
                if (controls) {
                    controls->toggleCamera({});
                }
            },
            [controls] {
                if (controls) {
                    controls->exit();
                }
            },
            parent);
        return m_live;
    }
    case Shown::event:
        return buildEvent(parent);
    case Shown::activity:
        m_activity = new NotchActivityView(controller, *scene.activity, parent);
        return m_activity;
    case Shown::expanded:
        return buildExpanded(parent);
    }
    return nullptr;
}

QWidget* NotchSurfaceView::buildEvent(QWidget* parent) {
    auto* padded = new QWidget(parent);
    auto* layout = new QHBoxLayout(padded);
    layout->setContentsMargins(14, 0, 14, 0);
    // The scene may name a module the registry has just let go; the scene that follows drops it.
    if (NotchModule* module = m_parts.registry.module(m_parts.controller.scene().event->moduleID)) {
        layout->addWidget(module->eventView(padded));
    }
    return padded;
}

QWidget* NotchSurfaceView::buildExpanded(QWidget* parent) {
    // The parts made ahead, as far as they got; the rest is made now.
    QWidget* stack = m_preparedStack.data();
    NotchBandRow* bandRow = m_preparedBandRow.data();
    const QString preparedKey = std::exchange(m_preparedTabKey, QString());
    const Tab preparedTab = std::exchange(m_preparedTab, Tab{});
    m_preparedRenders = 0;
    m_prepareTurn.cancel();
    m_preparedStack = nullptr;
    m_preparedBandRow = nullptr;
    if (stack == nullptr) {
        stack = makeExpandedStack(parent);
    } else {
        stack->setParent(parent);
    }
    m_bandRow = bandRow != nullptr ? bandRow : addBandRow(stack);
    m_expanded = stack;
    QWidget* const prepared = preparedTab.view.data();
    if (prepared != nullptr && preparedKey == wantedTab()) {
        m_tabs.insert(preparedKey, preparedTab);
        // What the tab was made with may have moved on since (the countdown, the readiness, the
        // day's agenda); showing it feeds it as a kept tab is fed.
        if (auto* meeting = qobject_cast<MeetingTabView*>(prepared)) {
            m_meetingTab = meeting;
            meeting->setJoinShortcut(m_joinShortcut);
        } else if (auto* today = qobject_cast<TodayTabView*>(prepared)) {
            m_todayTab = today;
        } else if (auto* tools = qobject_cast<ToolsTabView*>(prepared)) {
            m_toolsTab = tools;
        }
        update(Key{Shown::expanded, {}});
        return stack;
    }
    if (prepared != nullptr) {
        // Made for another tab than the one opening: it would show beside it with the stack.
        prepared->hide();
        prepared->deleteLater();
    }
    showTab(wantedTab());
    return stack;
}

QWidget* NotchSurfaceView::makeExpandedStack(QWidget* parent) {
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(expandedHorizontalInset, 0, expandedHorizontalInset, 16);
    layout->setSpacing(0);
    layout->addWidget(
        new NotchChromeRow(m_parts.controller, m_parts.registry, m_parts.openSettings, stack));
    return stack;
}

NotchBandRow* NotchSurfaceView::addBandRow(QWidget* stack) {
    auto* layout = static_cast<QVBoxLayout*>(stack->layout());
    // The band modules' row stands over every tab; a module's own pane fills the notch alone.
    auto* bandRow =
        new NotchBandRow(m_parts.controller, m_parts.registry, 2 * expandedHorizontalInset, stack);
    layout->addWidget(bandRow);
    // The tabs go between the rows and this stretch, which takes the room a tab leaves.
    layout->addStretch(1);
    return bandRow;
}

// Each part of the expanded notch takes a few milliseconds to make (its modules' views, their
// text laid out), and made in the turn that opens the notch they held up, with the window's
// growth and first paint that follow in the same turn, the interface's longest wait. The band row
// also learnt its height only there, and the notch grew a second time.
void NotchSurfaceView::prepareExpanded() {
    if (m_shown == Shown::expanded || m_prepareTurn.isPending() ||
        (preparedParts() == 3 && m_preparedRenders == 3)) {
        return;
    }
    m_prepareTurn = m_parts.scheduler.after(0, [self = QPointer(this)] {
        if (self) {
            self->prepareNextPart();
        }
    });
}

void NotchSurfaceView::prepareNextPart() {
    if (m_shown == Shown::expanded) {
        return;
    }
    // Children of this view that are never shown: out of sight, yet not hidden on purpose, so
    // that the band row speaks for the notch.
    if (m_preparedStack == nullptr) {
        m_preparedStack = makeExpandedStack(this);
    } else if (m_preparedBandRow == nullptr) {
        m_preparedBandRow = addBandRow(m_preparedStack);
    } else if (m_preparedTab.view == nullptr) {
        // The collapsed notch names the tab it last showed, which it opens on.
        m_preparedTabKey = wantedTab();
        m_preparedTab = makeTab(m_preparedTabKey, m_preparedStack);
    } else if (m_preparedRenders < 3) {
        renderPreparedPart(m_preparedRenders++);
    }
    if (preparedParts() < 3 || m_preparedRenders < 3) {
        prepareExpanded();
    }
}

void NotchSurfaceView::renderPreparedPart(int part) {
    // Drawn once, where nobody sees it: the first drawing of the parts rasterizes their glyphs
    // and symbols at each size and weight, which Qt then keeps; left to the fade's first frame,
    // it made that frame the opening's longest turn. Laid out first at the open notch's size,
    // so that what is drawn is what the opening shows.
    if (part == 0) {
        if (const QSizeF open = m_parts.controller.expandedNotchSize(); !open.isEmpty()) {
            m_preparedStack->resize(open.toSize());
        }
        m_preparedStack->layout()->activate();
    }
    auto* layout = static_cast<QVBoxLayout*>(m_preparedStack->layout());
    QWidget* const parts[] = {layout->itemAt(0)->widget(), m_preparedBandRow.data(),
                              m_preparedTab.view.data()};
    QWidget* const drawn = parts[part];
    if (drawn == nullptr || drawn->size().isEmpty()) {
        return;
    }
    QImage image(drawn->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    drawn->render(&image);
}

void NotchSurfaceView::dropPreparedExpanded() {
    m_prepareTurn.cancel();
    if (QWidget* stack = m_preparedStack.data()) {
        stack->deleteLater();
    }
    m_preparedStack = nullptr;
    m_preparedBandRow = nullptr;
    m_preparedTabKey.clear();
    m_preparedTab = Tab{};
    m_preparedRenders = 0;
}

int NotchSurfaceView::preparedParts() const {
    if (m_preparedStack == nullptr) {
        return 0;
    }
    if (m_preparedBandRow == nullptr) {
        return 1;
    }
    return m_preparedTab.view != nullptr ? 3 : 2;
}

void NotchSurfaceView::showTab(const QString& key) {
    dropStalePanes();
    if (m_expanded == nullptr || m_buildingTab || (key == m_tabKey && m_tabView != nullptr)) {
        return;
    }
    auto* layout = static_cast<QVBoxLayout*>(m_expanded->layout());
    if (m_tabs.value(key).view == nullptr) {
        m_tabs.insert(key, makeTab(key, m_expanded));
    }
    const Tab tab = m_tabs.value(key);
    if (m_tabView != nullptr && m_tabView != tab.view) {
        m_tabView->hide();
    }
    // The tab takes the full width from the top; the calendar notice fills the space, centred.
    layout->setStretchFactor(tab.view, tab.fills ? 1 : 0);
    layout->setStretch(layout->count() - 1, tab.fills ? 0 : 1);
    m_bandRow->setVisible(paneModuleID(key).isEmpty());
    tab.view->show();
    m_tabView = tab.view;
    m_tabKey = key;
}

NotchSurfaceView::Tab NotchSurfaceView::makeTab(const QString& key, QWidget* stack) {
    // A view being made may already signal a change; it is not made twice meanwhile.
    m_buildingTab = true;
    bool fills = false;
    QWidget* view = buildTab(stack, fills);
    m_buildingTab = false;
    if (view == nullptr) {
        // A module that offers no pane of its own shows an empty one.
        view = new QWidget(stack);
    }
    auto* layout = static_cast<QVBoxLayout*>(stack->layout());
    layout->insertWidget(layout->count() - 1, view, 0);
    const QString moduleID = paneModuleID(key);
    return Tab{view, fills, moduleID.isEmpty() ? nullptr : m_parts.registry.module(moduleID)};
}

void NotchSurfaceView::dropStalePanes() {
    for (auto each = m_tabs.begin(); each != m_tabs.end();) {
        const QString moduleID = paneModuleID(each.key());
        const bool stale =
            each->view == nullptr ||
            (!moduleID.isEmpty() &&
             (each->module == nullptr || m_parts.registry.module(moduleID) != each->module));
        if (!stale) {
            ++each;
            continue;
        }
        if (QWidget* view = each->view) {
            view->hide();
            view->deleteLater();
            if (m_tabView == view) {
                m_tabView = nullptr;
                m_tabKey.clear();
            }
        }
        each = m_tabs.erase(each);
    }
}

void NotchSurfaceView::setJoinShortcut(std::optional<ShortcutBinding> binding) {
    m_joinShortcut = binding;
    if (m_meetingTab != nullptr) {
        m_meetingTab->setJoinShortcut(binding);
    }
}

QWidget* NotchSurfaceView::buildTab(QWidget* parent, bool& fills) {
    NotchController& controller = m_parts.controller;
    // Without a model neither meeting tab has anything to show.
    const auto unavailable = [&] {
        fills = true;
        return calendarUnavailable(parent);
    };
    if (controller.focusedModuleID()) {
        if (NotchModule* focused = m_parts.registry.module(*controller.focusedModuleID())) {
            return focused->focusedView(parent);
        }
    }
    switch (controller.tab()) {
    case NotchTab::tools:
        m_toolsTab = new ToolsTabView(controller, m_parts.registry, NotchGridColumns{}, parent);
        return m_toolsTab;
    case NotchTab::meeting: {
        if (m_parts.model == nullptr) {
            return unavailable();
        }
        QPointer<NotchSurfaceView> self(this);
        auto* tab = new MeetingTabView(
            *m_parts.model, readiness(),
            [self](const DetectedLink& link) {
                if (self) {
                    self->join(link);
                }
            },
            m_parts.onRunningLate,
            m_parts.openCameraSettings ? std::function<void()>([self] {
                if (self && self->m_parts.openCameraSettings) {
                    self->m_parts.openCameraSettings();
                }
            })
                                       : std::function<void()>(),
            [controls = QPointer(m_parts.meetingController)] {
                if (controls) {
                    controls->setMuted(false);
                }
            },
            parent);
        tab->setJoinShortcut(m_joinShortcut);
        tab->setCountdownSource([self, model = QPointer(m_parts.model)] {
            if (self) {
                return self->modelClockState();
            }
            return model ? model->state() : CountdownState::idle();
        });
        m_meetingTab = tab;
        return tab;
    }
    case NotchTab::today: {
        if (m_parts.model == nullptr) {
            return unavailable();
        }
        MeetingModel* model = m_parts.model;
        QPointer<MeetingModel> weakModel(model);
        m_todayTab = new TodayTabView(
            todayAgenda(*model, m_now, m_parts.calendar), m_parts.calendar,
            [weakModel](const QString& calendarID) {
                if (weakModel) {
                    for (const CalendarInfo& info : weakModel->store().snapshot().calendars) {
                        if (info.id == calendarID) {
                            return calendarColor(info.colorRGBA);
                        }
                    }
                }
                return calendarColor(std::nullopt);
            },
            [weakModel](const QString& eventID) {
                if (weakModel) {
                    weakModel->preferMeeting(eventID);
                }
            },
            [weakModel](const DayAgenda::FreeBlock& block, std::function<void(bool)> done) {
                if (weakModel) {
                    weakModel->reserveFocusBlock(block.start, block.end, std::move(done));
                } else if (done) {
                    done(false);
                }
            },
            m_parts.locale, parent);
        return m_todayTab;
    }
    }
    return unavailable();
}

QWidget* NotchSurfaceView::calendarUnavailable(QWidget* parent) const {
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* title = new NotchLabel(localized(module, QStringLiteral("Takvim okunamıyor")),
                                 Ov::UI::heading(), Ov::Paper::c100(), false, view);
    auto* detail = new NotchLabel(
        localized(module, QStringLiteral("Ayarlar'dan takvim erişimi verildiğinde toplantıların "
                                         "burada görünür.")),
        Ov::UI::control(), Ov::Ink::c400(), false, view);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(detail, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    view->setObjectName(QStringLiteral("calendarUnavailable"));
    return view;
}

void NotchSurfaceView::update(const Key& key) {
    const NotchScene& scene = m_parts.controller.scene();
    switch (key.shown) {
    case Shown::calm:
        if (m_calm != nullptr) {
            m_calm->setCountdown(calmCountdown());
        }
        break;
    case Shown::hint:
        if (m_hint == nullptr) {
            break;
        }
        // The links are looked for only when the meeting (or what it says) changed, not on
        // every tick of the countdown.
        if (m_hint->event() != *scene.meeting) {
            m_hint->setMeeting(*scene.meeting, firstLink(*scene.meeting),
                               scene.meeting->attendeeCount(), notchCountdownText(clockState()));
        } else {
            m_hint->setCountdown(notchCountdownText(clockState()));
        }
        break;
    case Shown::live:
        if (m_live != nullptr) {
            m_live->setModel(notchLiveModel(*scene.meeting, meetingControls(), m_now));
        }
        break;
    case Shown::activity:
        if (m_activity != nullptr) {
            m_activity->setActivity(*scene.activity);
        }
        break;
    case Shown::expanded:
        showTab(wantedTab());
        // Only the tab that shows is fed; one kept out of sight gets its value as it comes back.
        if (m_meetingTab != nullptr && m_tabView == m_meetingTab) {
            m_meetingTab->setReadiness(readiness());
            m_meetingTab->updateCountdown();
        } else if (m_todayTab != nullptr && m_tabView == m_todayTab && m_parts.model != nullptr) {
            m_todayTab->setAgenda(todayAgenda(*m_parts.model, m_now, m_parts.calendar));
        }
        break;
    case Shown::none:
    case Shown::event:
        break;
    }
}

NotchBandRow* NotchSurfaceView::bandRow() const {
    return paneModuleID(m_tabKey).isEmpty() ? m_bandRow.data() : nullptr;
}

QStringList NotchSurfaceView::describe() const {
    const NotchPresentation& presentation = m_parts.controller.presentation();
    QStringList lines;
    lines.append(QStringLiteral("state:") + stateName(presentation.state));
    if (presentation.state == NotchState::expanded) {
        lines.append(QStringLiteral("tab:") +
                     QString::fromLatin1(EnumCases<NotchTab>::raw(presentation.tab).data()));
        if (presentation.focusedModuleID) {
            lines.append(QStringLiteral("focus:") + *presentation.focusedModuleID);
        }
    }
    const QSizeF size = m_parts.controller.currentSize();
    lines.append(QStringLiteral("size:%1x%2").arg(qRound(size.width())).arg(qRound(size.height())));
    if (const NotchBandRow* row = bandRow()) {
        lines.append(QStringLiteral("bandRow:%1").arg(row->reportedHeight()));
        for (const QString& id : row->shownModuleIDs()) {
            lines.append(QStringLiteral("band:") + id);
        }
    }
    if (m_toolsTab != nullptr && m_tabView == m_toolsTab) {
        for (const NotchToolTile* tile : m_toolsTab->tiles()) {
            lines.append(QStringLiteral("tool:") + tile->objectName().mid(5) +
                         QStringLiteral(" · ") + tile->meta());
        }
    }
    return lines;
}

// MARK: clock

void NotchSurfaceView::scheduleTick() {
    if (!m_parts.runsClock) {
        return;
    }
    const TimeInterval delay = tickInterval();
    m_tickDue = m_parts.scheduler.monotonicNow() + delay;
    QPointer<NotchSurfaceView> self(this);
    m_tickTask = m_parts.scheduler.after(delay, [self] {
        if (self) {
            self->tick();
            self->scheduleTick();
        }
    });
}

void NotchSurfaceView::scheduleTickIfSooner() {
    if (!m_parts.runsClock) {
        return;
    }
    // Only ever brought forward: changes that come often never hold the next tick back.
    if (m_parts.scheduler.monotonicNow() + tickInterval() < m_tickDue - 0.001) {
        m_tickTask.cancel();
        scheduleTick();
    }
}

TimeInterval NotchSurfaceView::tickInterval() const {
    constexpr TimeInterval minute = 60;
    if (followsClock()) {
        const NotchState state = m_parts.controller.state();
        // The live band's elapsed time and the open notch's tabs move by the second.
        const bool everySecond = state == NotchState::expanded || state == NotchState::live;
        if (const std::optional<TimeInterval> remaining = clockState().remainingSeconds()) {
            // The text moves where the rounded seconds cross a whole second (a whole minute for
            // hours and minutes), at remaining times of k − 0.5 s; woken just past that, from the
            // time shown rather than from the last tick, so that a tick that runs late does not
            // make every later one late and a second is never skipped.
            const TimeInterval step =
                everySecond || *remaining < notchCountdownSecondsBelow + 1 ? 1 : minute;
            TimeInterval toChange = std::fmod(*remaining + 0.5, step);
            if (toChange < 0.01) {
                toChange += step;
            }
            return toChange + 0.01;
        }
        if (everySecond) {
            return 1;
        }
    }
    // Nothing shown moves with the clock: the view's date is kept to the minute.
    return minute;
}

bool NotchSurfaceView::followsClock() const {
    if (m_parts.controller.isSuppressed()) {
        return false;
    }
    switch (m_parts.controller.state()) {
    case NotchState::expanded:
    case NotchState::live:
        return true;
    case NotchState::hint:
        return m_shown == Shown::hint;
    case NotchState::calm:
        return m_shown == Shown::calm && calmCountdown().has_value();
    case NotchState::activity:
        break;
    }
    return false;
}

void NotchSurfaceView::tick() {
    m_now = m_parts.now();
    // Only content that shows a moving time is brought up to date; the rest does no work per
    // second.
    if (!followsClock()) {
        return;
    }
    refresh();
}

// MARK: actions

MeetingControlState NotchSurfaceView::meetingControls() const {
    return m_parts.meetingController != nullptr ? m_parts.meetingController->state()
                                                : MeetingControlState{};
}

OverlayReadiness NotchSurfaceView::readiness() const {
    return meetingReadiness(meetingControls(),
                            m_parts.meetingController != nullptr &&
                                m_parts.meetingController->isReading(),
                            m_parts.presence != nullptr && m_parts.presence->isCameraInUse());
}

std::optional<DetectedLink> NotchSurfaceView::firstLink(const MeetingEvent& event) const {
    if (m_parts.model == nullptr) {
        return std::nullopt;
    }
    const QList<DetectedLink> links = m_parts.model->links(event);
    return links.isEmpty() ? std::nullopt : std::optional(links.first());
}

void NotchSurfaceView::join(const DetectedLink& link) {
    if (m_parts.model != nullptr) {
        m_parts.model->join(link);
    }
}

// MARK: drops

bool NotchSurfaceView::handleDrop(const QList<QUrl>& urls) {
    if (!m_parts.onDropFiles) {
        return false;
    }
    // Only files of this machine go on the shelf; other URLs are skipped.
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            files.append(url);
        }
    }
    return m_parts.onDropFiles(files);
}

void NotchSurfaceView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && m_parts.onDropFiles) {
        m_parts.controller.setState(NotchState::expanded);
        event->acceptProposedAction();
    }
}

void NotchSurfaceView::dragLeaveEvent(QDragLeaveEvent* event) {
    m_parts.controller.setState(NotchState::calm);
    QWidget::dragLeaveEvent(event);
}

void NotchSurfaceView::dropEvent(QDropEvent* event) {
    m_parts.controller.setState(NotchState::calm);
    if (handleDrop(event->mimeData()->urls())) {
        event->acceptProposedAction();
    }
}

} // namespace orvel

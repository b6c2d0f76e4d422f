// The application's named actions: each subsystem's list registered with the action dispatcher,
// the global shortcuts that run them, the quick meeting and the debug takeover's sample.

#include "OrvelUI/AppCoordinator.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/ActionDispatcher.h"
#include "OrvelUI/Actions/AwakeActions.h"
#include "OrvelUI/Actions/ForceDeleteActions.h"
#include "OrvelUI/Actions/MeetingActions.h"
#include "OrvelUI/Actions/MenuBarActions.h"
#include "OrvelUI/Actions/NotchActions.h"
#include "OrvelUI/Actions/PanelActions.h"
#include "OrvelUI/Actions/SettingsActions.h"
#include "OrvelUI/Actions/TakeoverActions.h"
#include "OrvelUI/Actions/VisibleTextActions.h"
#include "OrvelUI/Actions/WindowPlacementActions.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/Notch/DebugSampleMeeting.h"
#include "OrvelUI/SettingsFanOut.h"

namespace orvel {

// Builds the dispatcher that runs the named actions, and supplies the work behind some of them.
// The subsystem lists are given references to the coordinator's own parts, so the model, meeting
// controls, alerts, settings and force-delete part must exist before this runs. Shortcuts enter
// through perform() and reach the same dispatcher. Callbacks that may run later hold a QPointer,
// which turns null once the coordinator is destroyed, and check it before use. A quick meeting is
// written through the calendar's provider, then the store is refreshed and the model recomputed
// before its caller hears of success.
void AppCoordinator::createActionDispatcher(Environment& environment) {
    QPointer<AppCoordinator> self(this);
    m_actions = std::make_unique<ActionDispatcher>(
        m_scheduler,
        ActionDispatcher::Environment{m_now, std::move(environment.environmentVariable),
                                      std::move(environment.writeDebugLine), [self] {
                                          // m_fanOut is looked up when the callback runs, not when
                                          // it is built, so the fan-out need not exist yet at this
                                          // point.
                                          if (self) {
                                              self->m_fanOut->applyDeferredModuleSettings();
                                          }
                                      }});
    // Each subsystem's actions, in the order they are listed.
    ActionContext& context = m_actions->context();
    m_actions->addSource(meetingActions(context, *m_model, *m_meetingControls));
    m_actions->addSource(panelActions(context));
    m_actions->addSource(takeoverActions(context, *m_alerts, *m_model, [self] {
        return self ? self->sampleReadiness() : OverlayReadiness::unknown();
    }));
    m_actions->addSource(notchActions(*m_settings, m_notch));
    m_actions->addSource(awakeActions(m_notch, m_keepAwakeController));
    m_actions->addSource(windowPlacementActions(m_notch));
    m_actions->addSource(menuBarActions(context, m_notch));
    m_actions->addSource(forceDeleteActions(*m_forceDelete));
    m_actions->addSource(settingsActions([self] {
        if (self) {
            self->openSettings();
        }
    }));
    m_actions->addSource(visibleTextActions(context));
}

OverlayReadiness AppCoordinator::sampleReadiness() const {
    // Read first: the caller gets the state as it was before takeoverClosed() below, whatever that
    // call changes.
    const OverlayReadiness shown = readiness();
    // The sample takeover's end is not heard of here: it keeps the fresh reading it asked for
    // (which reaches it as a real takeover's would) and no demand beyond it.
    if (!m_alerts->visibleEventID()) {
        // Reached only while the alerts show no event, so a real takeover on screen keeps its
        // demand.
        m_meetingControls->takeoverClosed();
    }
    return shown;
}

void AppCoordinator::perform(ShortcutAction action) {
    assertInterfaceThread();
    m_actions->perform(action);
}

void AppCoordinator::createQuickMeeting(
    const QString& title, int minutes,
    std::function<void(std::expected<QString, CalendarWriteError>)> completion) {
    assertInterfaceThread();
    const std::shared_ptr<CalendarWriting> writer = m_calendarStore->writingProvider();
    if (!writer) {
        completion(std::unexpected(CalendarWriteError::provider(
            localized("OrvelUI", QStringLiteral("Bu takvim kaynağı yazmayı desteklemiyor.")))));
        return;
    }
    const Date start = m_now();
    // Dates count in seconds: 30 minutes add 1800. The cast comes before the multiplication, so a
    // large minute count cannot overflow an int.
    const Date end = start + double(minutes) * 60;
    QPointer<AppCoordinator> self(this);
    writer->createEvent(title, start, end, std::nullopt, std::nullopt, std::nullopt,
                        [self, completion](std::expected<QString, CalendarWriteError> created) {
                            // A failure is passed on as it came. A success is too when the
                            // coordinator is gone: the event exists by then, and only the refresh
                            // is left out.
                            if (!created || !self) {
                                completion(std::move(created));
                                return;
                            }
                            // The model is recomputed only after the refresh, since before it the
                            // store may not hold the new event. The identifier is copied into the
                            // callback because the result does not outlive this call.
                            self->m_calendarStore->refresh([self, completion, id = *created] {
                                if (self) {
                                    self->m_model->recompute();
                                }
                                completion(id);
                            });
                        });
}

MeetingEvent AppCoordinator::debugSampleEvent(Date now) {
    return debugSampleMeeting(now);
}

} // namespace orvel

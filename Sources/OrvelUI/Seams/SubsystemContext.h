#pragma once

// How the app coordinator builds the subsystems it wires (force delete, global shortcuts, the
// notch with its modules, meeting automation, keep-awake triggers, the metrics tray item, the
// settings and onboarding windows). Each comes from a factory in SubsystemFactories that the
// coordinator calls at the subsystem's step of the start-up order, after the settings store,
// the calendar store, the meeting model and the alert coordinator (with the presence monitor)
// exist, so that a factory receives what its subsystem needs.
//
// An empty factory stands for a subsystem that is not built yet: the coordinator uses the
// subsystem's default (NoForceDelete, NoShortcuts, NoNotch and the other notch faces'
// defaults, NoAutomation, NoKeepAwake, NoSystemStatusItem, NoSettingsWindow). A factory answers
// null when its subsystem cannot start (no clipboard store, no hot-key grab): the coordinator
// leaves that subsystem out with one log line, puts the default in its place, and everything
// else runs.

#include "OrvelBase/Date.h"
#include "SubsystemSeams/AutomationSeam.h"
#include "SubsystemSeams/ForceDeleteSeam.h"
#include "SubsystemSeams/KeepAwakeSeam.h"
#include "SubsystemSeams/NotchSeams.h"
#include "SubsystemSeams/SettingsWindowSeam.h"
#include "SubsystemSeams/ShortcutSeam.h"
#include "SubsystemSeams/SystemStatusItemSeam.h"

#include <functional>
#include <memory>

namespace orvel {

class CalendarStore;
class AwakeController;
class MeetingController;
class MeetingModel;
class SystemMetricsStore;
class PresenceMonitor;
class Scheduler;
class SettingsStore;
class UserDefaults;

// What a subsystem factory receives. The references are to the coordinator's own services and
// outlive every subsystem; the context itself is valid only during the factory call, so a
// factory keeps the references (or the shared objects) it needs, not the context.
struct SubsystemContext {
    SettingsStore& settings;
    CalendarStore& calendarStore;
    MeetingModel& model;
    // The one presence monitor (the alert coordinator's), shared with the notch.
    PresenceMonitor& presence;
    Scheduler& scheduler;
    std::function<Date()> now;
    // The domain the Focus filter and the language override live in.
    UserDefaults& standardDefaults;

    // Objects that several subsystems share. The coordinator creates each once, before the
    // first subsystem that needs it, and keeps it as long as it lives; each is null until it is
    // built, and a factory that needs one must cope with null (answer null itself, or build
    // without it).
    //
    // The keep-awake controller: the notch's keep-awake module and the keep-awake triggers
    // start and end the same sessions through it.
    std::shared_ptr<AwakeController> keepAwake;
    // The metrics store: the notch's system monitor and the metrics tray item read the same
    // samples from it.
    std::shared_ptr<SystemMetricsStore> metrics;
    // The meeting controller: the notch's live band and meeting tab draw its state and act
    // through it; the takeover reads the same state. It follows the model's next meeting.
    std::shared_ptr<MeetingController> meetingController;
};

// Builds one subsystem from the context; null when it cannot start.
template <typename Subsystem>
using SubsystemFactory = std::function<std::unique_ptr<Subsystem>(SubsystemContext& context)>;

// One factory per subsystem, in the order the coordinator calls them.
struct SubsystemFactories {
    SubsystemFactory<ForceDeleteSeam> forceDelete;
    SubsystemFactory<ShortcutSeam> shortcuts;
    // The notch: its faces (an empty face takes its default) and the module hooks the
    // application calls (an empty hook is a module it does not have).
    SubsystemFactory<NotchModules> notch;
    SubsystemFactory<AutomationSeam> automation;
    // The keep-awake triggers.
    SubsystemFactory<KeepAwakeSeam> keepAwake;
    // The metrics tray item.
    SubsystemFactory<SystemStatusItemSeam> systemStatusItem;
    SubsystemFactory<SettingsWindowSeam> settingsWindow;
};

} // namespace orvel

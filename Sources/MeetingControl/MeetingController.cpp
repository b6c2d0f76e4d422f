/*
 * Runs the mute, camera and exit controls of the current meeting from one published state and one
 * kept reading of the desktop. While a Demand lives, timed passes apply the strategy rules to the
 * kept reading and start a background reading when it is missing or, if devices are demanded,
 * aged. receive stores the result and publishes what follows from it. The user's actions call
 * decide first, so they act on a strategy worked out at that moment. Background work is given the
 * effects and plain values, not the controller.
 */
#include "MeetingControl/MeetingController.h"

#include "MeetingControl/MeetingKeystrokes.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"

#include <utility>

namespace orvel {

namespace {

// Output at or below this volume counts as silent.
constexpr double silentOutputLevel = 0.02;

// The camera shortcut is addressed with this constant; mute and leave use the identifier carried
// by their strategy.
const QString zoomBundleIdentifier = QStringLiteral("us.zoom.xos");

std::optional<DetectedLink> firstLink(const QList<DetectedLink>& links) {
    return links.isEmpty() ? std::nullopt : std::optional(links.first());
}

MuteState muteStateOf(std::optional<bool> muted) {
    return !muted ? MuteState::unknown : (*muted ? MuteState::muted : MuteState::unmuted);
}

// One reading of the desktop for a meeting of `service`; blocks on the process list, the
// handler lists and the sound server, so it runs away from the interface thread. `trusted` was
// asked on the interface thread.
MeetingDesktopReading readDesktop(MeetingEffects& effects, MeetingProvider service, bool trusted) {
    MeetingDesktopReading reading;
    reading.nativeApp = nativeAppBundleIdentifier(service);
    if (reading.nativeApp) {
        reading.isNativeAppRunning = effects.isAppRunning(*reading.nativeApp);
    }
    reading.defaultBrowser = effects.defaultBrowserBundleIdentifier();
    // The browser plays no part in muting.
    reading.mutesByApp =
        muteStrategy(service, {trusted, reading.isNativeAppRunning, std::nullopt}).kind ==
        MuteStrategy::Kind::appKeystroke;
    // When the application does the muting, systemMute stays empty, and apply must not take that
    // for an unknown microphone.
    if (!reading.mutesByApp) {
        reading.systemMute = effects.readSystemMute();
    }
    reading.outputLevel = effects.readOutputLevel();
    return reading;
}

} // namespace

// The first link decides the service for all the controls, and exit opens that same link.
MeetingProvider meetingService(const QList<DetectedLink>& links) {
    return links.isEmpty() ? MeetingProvider::unknown : links.first().provider;
}

MeetingController::MeetingController(std::shared_ptr<MeetingEffects> effects, Scheduler& scheduler,
                                     BackgroundExecutor executor, QObject* parent)
    : QObject(parent)
    , m_effects(std::move(effects))
    , m_scheduler(scheduler)
    , m_readings(scheduler, executor)
    , m_tabQueries(scheduler, std::move(executor)) {
    assertInterfaceThread();
    Q_ASSERT(m_effects);
}

MeetingController::~MeetingController() = default;

MeetingController::Demand::Demand(MeetingController& controller, MeetingControlNeed need)
    : m_controller(&controller)
    , m_need(need) {
    controller.take(need);
}

MeetingController::Demand::~Demand() {
    if (m_controller) {
        m_controller->release(m_need);
    }
}

std::unique_ptr<MeetingController::Demand> MeetingController::demand(MeetingControlNeed need) {
    assertInterfaceThread();
    return std::unique_ptr<Demand>(new Demand(*this, need));
}

// Each need must be counted here exactly as release counts it down: devices on its own, controls
// and devicesFromNow together. The earlier values are noted before counting because only the first
// demand of its kind triggers an immediate pass.
void MeetingController::take(MeetingControlNeed need) {
    const bool wasPolling = m_isPolling;
    const bool hadDevices = m_deviceDemands > 0;
    if (need == MeetingControlNeed::devices) {
        ++m_deviceDemands;
    } else {
        ++m_controlsDemands;
    }
    // Set before the switch, since scheduleNextPass does nothing while polling is off.
    m_isPolling = true;
    switch (need) {
    case MeetingControlNeed::controls:
        // The band that just came shows the microphone and the sound as they are now.
        if (!wasPolling) {
            pass(true);
        }
        return;
    case MeetingControlNeed::devices:
        // Runs even if controls are already polling, because their passes do not renew an aged
        // reading.
        if (!hadDevices) {
            pass(true);
        }
        return;
    case MeetingControlNeed::devicesFromNow:
        // Not applied now: the state stays as published until the new reading arrives.
        renewReading();
        if (!wasPolling) {
            scheduleNextPass();
        }
        return;
    }
}

// When the last demand goes, the timer stops, but a reading under way is left to finish and is
// still received.
void MeetingController::release(MeetingControlNeed need) {
    if (need == MeetingControlNeed::devices) {
        --m_deviceDemands;
    } else {
        --m_controlsDemands;
    }
    if (m_deviceDemands + m_controlsDemands == 0) {
        m_isPolling = false;
        m_passTask.cancel();
    }
}

// A devices demand or renewAged makes the pass replace an aged reading; otherwise the rules are
// just applied again to the reading at hand, however old.
void MeetingController::pass(bool renewAged) {
    if (renewAged || m_deviceDemands > 0) {
        refresh();
    } else {
        reassess();
    }
    scheduleNextPass();
}

void MeetingController::scheduleNextPass() {
    // A listener of the pass's state may have let the last demand go.
    if (!m_isPolling) {
        return;
    }
    m_passTask = m_scheduler.after(passInterval, [this] { pass(false); });
}

// Keeps the function, not its result: the links are asked for again at each decision. Call
// meetingChanged when its answer changes, or the state waits for the next pass.
void MeetingController::setMeetingLinks(MeetingLinks links) {
    assertInterfaceThread();
    m_meetingLinks = std::move(links);
    reassess();
}

void MeetingController::meetingChanged() {
    assertInterfaceThread();
    reassess();
}

void MeetingController::setBrowserBundleIdentifier(std::optional<QString> browserBundleIdentifier) {
    assertInterfaceThread();
    if (m_browserBundleIdentifier == browserBundleIdentifier) {
        return;
    }
    m_browserBundleIdentifier = std::move(browserBundleIdentifier);
    // Sent before reassess, so a listener that looks at the state now still sees the camera and
    // exit chosen for the previous browser.
    emit browserBundleIdentifierChanged();
    // The browser decides the camera and the exit of the web clients.
    reassess();
}

QList<DetectedLink> MeetingController::meetingLinks() const {
    return m_meetingLinks ? m_meetingLinks() : QList<DetectedLink>();
}

// Asks the desktop directly and may block, unlike readEnvironment, which takes the application and
// default browser from the kept reading. decide uses it when no recent reading can answer.
MeetingControlEnvironment MeetingController::environment(MeetingProvider service) const {
    MeetingControlEnvironment environment;
    environment.isAccessibilityTrusted = m_effects->isAccessibilityTrusted();
    if (const std::optional<QString> native = nativeAppBundleIdentifier(service)) {
        environment.isNativeAppRunning = m_effects->isAppRunning(*native);
    }
    environment.browserBundleIdentifier = m_browserBundleIdentifier
                                              ? m_browserBundleIdentifier
                                              : m_effects->defaultBrowserBundleIdentifier();
    return environment;
}

// Readings are matched by native application, not by service, so two services without one share a
// reading.
bool MeetingController::hasReadingFor(MeetingProvider service) const {
    return m_reading && m_reading->nativeApp == nativeAppBundleIdentifier(service);
}

bool MeetingController::hasStandingReadingFor(MeetingProvider service) const {
    // Age counts from the start of the reading, not its arrival: what it saw may be as old as
    // that.
    return hasReadingFor(service) &&
           m_scheduler.monotonicNow() - m_readingStartedAt < readingLifetime;
}

MeetingControlEnvironment MeetingController::readEnvironment(MeetingProvider service) const {
    MeetingControlEnvironment environment;
    environment.isAccessibilityTrusted = m_effects->isAccessibilityTrusted();
    // A reading for another service says nothing about this application, so it counts as not
    // running. The default browser below does not depend on the service and is taken from any
    // reading.
    environment.isNativeAppRunning = hasReadingFor(service) && m_reading->isNativeAppRunning;
    environment.browserBundleIdentifier = m_browserBundleIdentifier ? m_browserBundleIdentifier
                                          : m_reading               ? m_reading->defaultBrowser
                                                                    : std::nullopt;
    return environment;
}

MeetingControlEnvironment MeetingController::apply(const QList<DetectedLink>& links,
                                                   const MeetingControlEnvironment& environment,
                                                   bool sounds) {
    // Starts from a copy of the current state, so the mute state, audibility and devicesRead carry
    // over when sounds is false or there is no reading.
    MeetingControlState state = m_state;
    state.service = meetingService(links);
    state.mute = muteStrategy(state.service, environment);
    state.camera = cameraStrategy(state.service, environment);
    state.exit = exitStrategy(state.service, environment);
    if (sounds && m_reading) {
        // The application's own mute state cannot be read: the last one set stays.
        if (state.mute.kind != MuteStrategy::Kind::appKeystroke && !m_reading->mutesByApp) {
            state.muteState = muteStateOf(m_reading->systemMute);
        }
        // An unreadable level counts as audible. A level of 0.02 is silent and 0.03 is audible.
        state.isOutputAudible =
            !m_reading->outputLevel || *m_reading->outputLevel > silentOutputLevel;
        state.devicesRead = true;
    }
    publish(std::move(state));
    return environment;
}

// A reading within its lifetime saves the action from blocking on the desktop. Sounds are left
// out, so deciding does not overwrite the mute state that toggleMute has already based its choice
// on.
MeetingControlEnvironment MeetingController::decide(const QList<DetectedLink>& links) {
    const MeetingProvider service = meetingService(links);
    return apply(links,
                 hasStandingReadingFor(service) ? readEnvironment(service) : environment(service),
                 false);
}

// Publishes at once from what is known, then starts a reading only if none fits the service; age
// does not matter here, unlike in refresh.
void MeetingController::reassess() {
    const QList<DetectedLink> links = meetingLinks();
    const MeetingProvider service = meetingService(links);
    apply(links, readEnvironment(service), hasReadingFor(service));
    if (!hasReadingFor(service)) {
        startReading(service, false);
    }
}

void MeetingController::refresh() {
    const QList<DetectedLink> links = meetingLinks();
    const MeetingProvider service = meetingService(links);
    apply(links, readEnvironment(service), hasReadingFor(service));
    if (!hasStandingReadingFor(service)) {
        startReading(service, false);
    }
}

void MeetingController::renewReading() {
    // The new reading is newer than any under way: theirs are dropped, and nothing waits on them.
    m_readings.supersede();
    // Cleared so that startReading begins a new reading instead of folding this request into the
    // superseded one.
    m_readingInFlight = false;
    m_readingInFlightFor.reset();
    m_readAgain = false;
    // The state stays as last published until the new reading arrives: applied again now, a
    // reading taken before the meeting's application started would drop the mute that
    // application's shortcut set.
    startReading(meetingService(meetingLinks()), false);
}

void MeetingController::startReading(MeetingProvider service, bool fresh) {
    const std::optional<QString> native = nativeAppBundleIdentifier(service);
    // At most one reading is under way. If a Zoom reading is running when the meeting becomes a
    // Teams one, the applications differ, m_readAgain is set, and receive starts the next reading.
    if (m_readingInFlight) {
        // The reading under way answers this request unless it looks for another application
        // or began before something the caller needs to see.
        m_readAgain = m_readAgain || fresh || m_readingInFlightFor != native;
        return;
    }
    m_readingInFlight = true;
    m_readingInFlightFor = native;
    // Both values are taken before the work starts, so keep can date the reading and tell whether
    // a mute was written while it ran.
    const TimeInterval startedAt = m_scheduler.monotonicNow();
    const std::uint64_t muteWrites = m_muteWrites;
    m_readings.run(
        [effects = m_effects, service, trusted = m_effects->isAccessibilityTrusted()] {
            return readDesktop(*effects, service, trusted);
        },
        [this, startedAt, muteWrites](MeetingDesktopReading reading) {
            receive(std::move(reading), startedAt, muteWrites);
        });
}

void MeetingController::receive(MeetingDesktopReading reading, TimeInterval startedAt,
                                std::uint64_t muteWrites) {
    // Cleared before apply publishes, so a listener that asks for a reading can start one.
    m_readingInFlight = false;
    m_readingInFlightFor.reset();
    keep(std::move(reading), startedAt, muteWrites);
    const QList<DetectedLink> links = meetingLinks();
    const MeetingProvider service = meetingService(links);
    apply(links, readEnvironment(service), hasReadingFor(service));
    // The exchange resets the flag before the new reading starts, so one request leads to one
    // repeat. The meeting may also have changed meanwhile, which the second test catches.
    if (std::exchange(m_readAgain, false) || !hasReadingFor(service)) {
        startReading(service, false);
    }
}

void MeetingController::keep(MeetingDesktopReading reading, TimeInterval startedAt,
                             std::uint64_t muteWrites) {
    // A changed count means the microphone was written after this reading began, so its value may
    // predate the write. If the count goes from 4 to 5 by muting while the reading still says
    // unmuted, the written mute is kept; otherwise the button would flip back.
    if (muteWrites != m_muteWrites && !reading.mutesByApp) {
        reading.systemMute = m_writtenMute;
    }
    m_reading = std::move(reading);
    m_readingStartedAt = startedAt;
}

bool MeetingController::toggleMute() {
    assertInterfaceThread();
    // An unknown state counts as not muted, so the first toggle mutes.
    return setMuted(m_state.muteState != MuteState::muted);
}

bool MeetingController::setMuted(bool muted) {
    assertInterfaceThread();
    // Refreshes m_state.mute before it is used, because the application may have started or quit
    // since the last pass.
    decide(meetingLinks());
    const MuteStrategy& strategy = m_state.mute;
    if (strategy.kind == MuteStrategy::Kind::appKeystroke) {
        // The application's shortcut toggles, so it is sent whatever the wanted state.
        if (!m_effects->sendKeystroke(zoomKeystroke(MeetingKeyAction::toggleMute),
                                      strategy.bundleIdentifier)) {
            qCInfo(lcMeetingControl).noquote() << QStringLiteral("susturma kısayolu gönderilemedi");
            return false;
        }
    } else if (!m_effects->writeSystemMute(muted)) {
        qCInfo(lcMeetingControl).noquote()
            << QStringLiteral("giriş aygıtı susturma yazmayı kabul etmedi");
        return false;
    } else {
        // What was written is what the microphone now says, until the next reading.
        ++m_muteWrites;
        m_writtenMute = muted;
        // A reading taken while the application did the muting holds no microphone state to
        // correct.
        if (m_reading && !m_reading->mutesByApp) {
            m_reading->systemMute = muted;
        }
    }
    // Reached only after the shortcut or the write was accepted. For an application this is the
    // sole record of its mute, which apply then carries forward.
    MeetingControlState state = m_state;
    state.muteState = muted ? MuteState::muted : MuteState::unmuted;
    publish(std::move(state));
    return true;
}

void MeetingController::toggleCamera(std::function<void(bool)> completion) {
    assertInterfaceThread();
    // Holds completion by reference, so it may be called only on paths where completion has not
    // been moved away.
    const auto finish = [&completion](bool sent) {
        if (completion) {
            completion(sent);
        }
    };
    const MeetingControlEnvironment environment = decide(meetingLinks());
    const MeetingProvider service = m_state.service;
    if (!environment.isAccessibilityTrusted) {
        finish(false);
        return;
    }
    if (const std::optional<Keystroke> keystroke = browserCameraKeystroke(service)) {
        const std::optional<QString>& browser = environment.browserBundleIdentifier;
        // Repeats the test in cameraStrategy, so a browser whose tab cannot be read is refused
        // before any query.
        if (!browser || !browserScriptFamily(*browser)) {
            finish(false);
            return;
        }
        // The keystroke is sent only once the front tab shows a meeting of this service.
        readFrontTab(*browser, [this, service, browser = *browser, keystroke = *keystroke,
                                completion =
                                    std::move(completion)](std::optional<QUrl> url) mutable {
            if (url && meetingProviderFor(*url) == service) {
                sendUntilTyped(keystroke, browser, std::move(completion));
                return;
            }
            qCInfo(lcMeetingControl).noquote()
                << QStringLiteral("öndeki sekme toplantının sekmesi değil; kısayol gönderilmedi");
            if (completion) {
                completion(false);
            }
        });
        return;
    }
    if (service == MeetingProvider::zoom && environment.isNativeAppRunning) {
        sendUntilTyped(zoomKeystroke(MeetingKeyAction::toggleVideo), zoomBundleIdentifier,
                       std::move(completion));
        return;
    }
    finish(false);
}

void MeetingController::sendUntilTyped(const Keystroke& keystroke, const QString& bundleIdentifier,
                                       std::function<void(bool)> completion) {
    // The effects call their callback without testing it, so an empty completion is replaced by
    // one that does nothing.
    if (!completion) {
        completion = [](bool) {};
    }
    m_effects->sendKeystrokeUntilTyped(keystroke, bundleIdentifier, std::move(completion));
}

void MeetingController::readFrontTab(const QString& bundleIdentifier,
                                     std::function<void(std::optional<QUrl>)> answer) {
    assertInterfaceThread();
    // The query blocks on the browser; it holds the effects, never the controller.
    m_tabQueries.run([effects = m_effects,
                      bundleIdentifier] { return effects->frontmostTabURL(bundleIdentifier); },
                     [answer = std::move(answer)](std::optional<QUrl> url) mutable {
                         if (answer) {
                             answer(std::move(url));
                         }
                     });
}

bool MeetingController::exit() {
    assertInterfaceThread();
    const QList<DetectedLink> links = meetingLinks();
    // Taken from the same list that decide uses, so the fallback opens the link of the meeting the
    // strategy was chosen for.
    const std::optional<DetectedLink> link = firstLink(links);
    decide(links);
    const ExitStrategy& strategy = m_state.exit;
    switch (strategy.kind) {
    case ExitStrategy::Kind::leaveWithKeystroke:
        // No fallback: reopening the link would rejoin the meeting being left.
        return m_effects->sendKeystroke(zoomKeystroke(MeetingKeyAction::leave),
                                        strategy.bundleIdentifier);
    case ExitStrategy::Kind::activateApp:
        // If the application or browser cannot be brought forward, the link is opened; with no
        // link the exit fails.
        if (m_effects->activateApp(strategy.bundleIdentifier)) {
            return true;
        }
        qCInfo(lcMeetingControl).noquote()
            << QStringLiteral("uygulama öne getirilemedi; bağlantıya düşülüyor");
        return openLinkInstead(link);
    case ExitStrategy::Kind::reopenLink:
        return openLinkInstead(link);
    }
    return false;
}

bool MeetingController::openLinkInstead(const std::optional<DetectedLink>& link) {
    if (!link) {
        return false;
    }
    m_effects->openLink(*link);
    return true;
}

void MeetingController::publish(MeetingControlState state) {
    // Passes often arrive at the same state, and listeners hear only of real changes. The new
    // state is stored before the signal, so they read it already updated.
    if (m_state == state) {
        return;
    }
    m_state = std::move(state);
    emit stateChanged();
}

} // namespace orvel

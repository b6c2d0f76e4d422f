#include "MeetingControl/MeetingController.h"

#include "MeetingControl/MeetingKeystrokes.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"

#include <QPointer>
#include <QThreadPool>

namespace orvel {

namespace {

// Output at or below this volume counts as silent.
constexpr double silentOutputLevel = 0.02;

const QString zoomBundleIdentifier = QStringLiteral("us.zoom.xos");

std::optional<DetectedLink> firstLink(const QList<DetectedLink>& links) {
    return links.isEmpty() ? std::nullopt : std::optional(links.first());
}

} // namespace

MeetingProvider meetingService(const QList<DetectedLink>& links) {
    return links.isEmpty() ? MeetingProvider::unknown : links.first().provider;
}

MeetingController::MeetingController(std::shared_ptr<MeetingEffects> effects, Scheduler& scheduler,
                                     QObject* parent)
    : QObject(parent)
    , m_effects(std::move(effects))
    , m_scheduler(scheduler) {
    Q_ASSERT(m_effects);
}

void MeetingController::setMeetingLinks(MeetingLinks links) {
    m_meetingLinks = std::move(links);
    reassess();
}

void MeetingController::setBrowserBundleIdentifier(std::optional<QString> browserBundleIdentifier) {
    if (m_browserBundleIdentifier == browserBundleIdentifier) {
        return;
    }
    m_browserBundleIdentifier = std::move(browserBundleIdentifier);
    emit browserBundleIdentifierChanged();
    // The browser decides the camera and the exit of the web clients.
    reassess();
}

QList<DetectedLink> MeetingController::meetingLinks() const {
    return m_meetingLinks ? m_meetingLinks() : QList<DetectedLink>();
}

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

MeetingControlEnvironment MeetingController::reassess(const QList<DetectedLink>& links) {
    MeetingControlState state = m_state;
    state.service = meetingService(links);
    const MeetingControlEnvironment environment = this->environment(state.service);
    state.mute = muteStrategy(state.service, environment);
    state.camera = cameraStrategy(state.service, environment);
    state.exit = exitStrategy(state.service, environment);
    publish(std::move(state));
    return environment;
}

void MeetingController::reassess() {
    reassess(meetingLinks());
}

void MeetingController::refresh() {
    reassess();
    MeetingControlState state = m_state;
    if (state.mute.kind != MuteStrategy::Kind::appKeystroke) {
        const std::optional<bool> muted = m_effects->readSystemMute();
        state.muteState =
            !muted ? MuteState::unknown : (*muted ? MuteState::muted : MuteState::unmuted);
    }
    const std::optional<double> level = m_effects->readOutputLevel();
    state.isOutputAudible = !level || *level > silentOutputLevel;
    publish(std::move(state));
}

bool MeetingController::toggleMute() {
    return setMuted(m_state.muteState != MuteState::muted);
}

bool MeetingController::setMuted(bool muted) {
    reassess();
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
    }
    MeetingControlState state = m_state;
    state.muteState = muted ? MuteState::muted : MuteState::unmuted;
    publish(std::move(state));
    return true;
}

void MeetingController::toggleCamera(std::function<void(bool)> completion) {
    const auto finish = [&completion](bool sent) {
        if (completion) {
            completion(sent);
        }
    };
    const MeetingControlEnvironment environment = reassess(meetingLinks());
    const MeetingProvider service = m_state.service;
    if (!environment.isAccessibilityTrusted) {
        finish(false);
        return;
    }
    if (const std::optional<Keystroke> keystroke = browserCameraKeystroke(service)) {
        const std::optional<QString>& browser = environment.browserBundleIdentifier;
        if (!browser || !browserScriptFamily(*browser)) {
            finish(false);
            return;
        }
        // The tab query blocks on the browser: it runs on a worker, and the keystroke is sent
        // only once the answer shows a meeting of this service in front. The effects are kept
        // alive by the worker, the controller is not.
        QPointer<MeetingController> self(this);
        Scheduler* scheduler = &m_scheduler;
        QThreadPool::globalInstance()->start([self, scheduler, service, browser = *browser,
                                              keystroke = *keystroke, effects = m_effects,
                                              completion = std::move(completion)]() mutable {
            std::optional<QUrl> url = effects->frontmostTabURL(browser);
            scheduler->post([self, service, browser, keystroke, url = std::move(url),
                             completion = std::move(completion)]() mutable {
                if (self && url && meetingProviderFor(*url) == service) {
                    self->sendUntilTyped(keystroke, browser, std::move(completion));
                    return;
                }
                if (self) {
                    qCInfo(lcMeetingControl).noquote() << QStringLiteral(
                        "öndeki sekme toplantının sekmesi değil; kısayol gönderilmedi");
                }
                if (completion) {
                    completion(false);
                }
            });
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
    if (!completion) {
        completion = [](bool) {};
    }
    m_effects->sendKeystrokeUntilTyped(keystroke, bundleIdentifier, std::move(completion));
}

bool MeetingController::exit() {
    const QList<DetectedLink> links = meetingLinks();
    const std::optional<DetectedLink> link = firstLink(links);
    reassess(links);
    const ExitStrategy& strategy = m_state.exit;
    switch (strategy.kind) {
    case ExitStrategy::Kind::leaveWithKeystroke:
        // No fallback: reopening the link would rejoin the meeting being left.
        return m_effects->sendKeystroke(zoomKeystroke(MeetingKeyAction::leave),
                                        strategy.bundleIdentifier);
    case ExitStrategy::Kind::activateApp:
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
    if (m_state == state) {
        return;
    }
    m_state = std::move(state);
    emit stateChanged();
}

} // namespace orvel

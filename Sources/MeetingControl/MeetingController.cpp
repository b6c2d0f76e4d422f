#include "MeetingControl/MeetingController.h"

#include "MeetingControl/MeetingKeystrokes.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"

#include <QPointer>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcMeetingControl, "meetingcontrol")

namespace {

// Output at or below this volume counts as silent.
constexpr double silentOutputLevel = 0.02;

const QString zoomBundleIdentifier = QStringLiteral("us.zoom.xos");

} // namespace

MeetingController::MeetingController(Effects effects, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_effects(std::move(effects))
    , m_scheduler(scheduler) {}

MeetingController::~MeetingController() {
    for (const auto& owed : std::exchange(m_owedAnswers, {})) {
        if (auto completion = std::exchange(*owed, nullptr)) {
            completion(false);
        }
    }
}

void MeetingController::setBrowserBundleIdentifier(std::optional<QString> browserBundleIdentifier) {
    if (m_browserBundleIdentifier == browserBundleIdentifier) {
        return;
    }
    m_browserBundleIdentifier = std::move(browserBundleIdentifier);
    emit browserBundleIdentifierChanged();
}

MeetingControlEnvironment MeetingController::environment(MeetingProvider provider) const {
    MeetingControlEnvironment environment;
    environment.isAccessibilityTrusted = m_effects.isAccessibilityTrusted();
    if (const std::optional<QString> native = nativeAppBundleIdentifier(provider)) {
        environment.isNativeAppRunning = m_effects.isAppRunning(*native);
    }
    environment.browserBundleIdentifier = m_browserBundleIdentifier
                                              ? m_browserBundleIdentifier
                                              : m_effects.defaultBrowserBundleIdentifier();
    return environment;
}

MuteStrategy MeetingController::muteStrategy(MeetingProvider provider) const {
    return orvel::muteStrategy(provider, environment(provider));
}

ExitStrategy MeetingController::exitStrategy(MeetingProvider provider) const {
    return orvel::exitStrategy(provider, environment(provider));
}

CameraStrategy MeetingController::cameraStrategy(MeetingProvider provider) const {
    return orvel::cameraStrategy(provider, environment(provider));
}

void MeetingController::refresh(MeetingProvider provider) {
    if (muteStrategy(provider).kind != MuteStrategy::Kind::appKeystroke) {
        const std::optional<bool> muted = m_effects.readSystemMute();
        setMuteState(!muted ? MuteState::unknown
                            : (*muted ? MuteState::muted : MuteState::unmuted));
    }
    const std::optional<double> level = m_effects.readOutputLevel();
    setOutputAudible(!level || *level > silentOutputLevel);
}

bool MeetingController::toggleMute(MeetingProvider provider) {
    return setMuted(m_muteState != MuteState::muted, provider);
}

bool MeetingController::setMuted(bool muted, MeetingProvider provider) {
    const MuteStrategy strategy = muteStrategy(provider);
    if (strategy.kind == MuteStrategy::Kind::appKeystroke) {
        // The application's shortcut toggles, so it is sent whatever the wanted state.
        if (!m_effects.sendKeystroke(zoomKeystroke(MeetingKeyAction::toggleMute),
                                     strategy.bundleIdentifier)) {
            qCInfo(lcMeetingControl).noquote() << QStringLiteral("susturma kısayolu gönderilemedi");
            return false;
        }
    } else if (!m_effects.writeSystemMute(muted)) {
        qCInfo(lcMeetingControl).noquote()
            << QStringLiteral("giriş aygıtı susturma yazmayı kabul etmedi");
        return false;
    }
    setMuteState(muted ? MuteState::muted : MuteState::unmuted);
    return true;
}

void MeetingController::toggleCamera(MeetingProvider provider,
                                     std::function<void(bool)> completion) {
    const auto finish = [&completion](bool sent) {
        if (completion) {
            completion(sent);
        }
    };
    const MeetingControlEnvironment environment = this->environment(provider);
    if (!environment.isAccessibilityTrusted) {
        finish(false);
        return;
    }
    if (const std::optional<Keystroke> keystroke = browserCameraKeystroke(provider)) {
        const std::optional<QString>& browser = environment.browserBundleIdentifier;
        if (!browser || !browserScriptFamily(*browser)) {
            finish(false);
            return;
        }
        // The tab query blocks on the browser: it runs on the pool, and the keystroke is sent
        // only once the answer shows a meeting of this service in front. A controller that
        // goes meanwhile answers at once that nothing was sent.
        auto owed = std::make_shared<std::function<void(bool)>>(std::move(completion));
        m_owedAnswers.push_back(owed);
        m_background.run([reader = m_effects.frontmostTabURL,
                          browser = *browser] { return reader ? reader(browser) : std::nullopt; },
                         [this, owed, provider, browser = *browser,
                          keystroke = *keystroke](std::optional<QUrl> url) {
                             std::erase(m_owedAnswers, owed);
                             std::function<void(bool)> completion = std::exchange(*owed, nullptr);
                             if (url && meetingProviderFor(*url) == provider) {
                                 sendUntilTyped(keystroke, browser, std::move(completion));
                                 return;
                             }
                             qCInfo(lcMeetingControl).noquote() << QStringLiteral(
                                 "öndeki sekme toplantının sekmesi değil; kısayol gönderilmedi");
                             if (completion) {
                                 completion(false);
                             }
                         });
        return;
    }
    if (provider == MeetingProvider::zoom && environment.isNativeAppRunning) {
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
    if (m_effects.sendKeystrokeUntilTyped) {
        m_effects.sendKeystrokeUntilTyped(keystroke, bundleIdentifier, std::move(completion));
        return;
    }
    completion(m_effects.sendKeystroke(keystroke, bundleIdentifier));
}

bool MeetingController::exit(MeetingProvider provider, const std::optional<DetectedLink>& link) {
    const MeetingControlEnvironment environment = this->environment(provider);
    QString target;
    const std::optional<QString> native = nativeAppBundleIdentifier(provider);
    if (native && environment.isNativeAppRunning) {
        if (provider == MeetingProvider::zoom && environment.isAccessibilityTrusted) {
            // No fallback: reopening the link would rejoin the meeting being left.
            return m_effects.sendKeystroke(zoomKeystroke(MeetingKeyAction::leave), *native);
        }
        target = *native;
    } else if (environment.browserBundleIdentifier) {
        target = *environment.browserBundleIdentifier;
    } else {
        return openLinkInstead(link);
    }
    if (m_effects.activateApp(target)) {
        return true;
    }
    qCInfo(lcMeetingControl).noquote()
        << QStringLiteral("uygulama öne getirilemedi; bağlantıya düşülüyor");
    return openLinkInstead(link);
}

bool MeetingController::openLinkInstead(const std::optional<DetectedLink>& link) {
    if (!link) {
        return false;
    }
    m_effects.openLink(*link);
    return true;
}

void MeetingController::setMuteState(MuteState state) {
    if (m_muteState == state) {
        return;
    }
    m_muteState = state;
    emit muteStateChanged();
}

void MeetingController::setOutputAudible(bool audible) {
    if (m_isOutputAudible == audible) {
        return;
    }
    m_isOutputAudible = audible;
    emit outputAudibleChanged();
}

} // namespace orvel

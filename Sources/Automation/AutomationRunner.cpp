#include "Automation/AutomationRunner.h"

#include "MeetingControl/ApplicationIdentifier.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "SystemAudio/SystemAudio.h"

namespace orvel {

AutomationRunner::AutomationRunner(std::shared_ptr<AutomationEffects> effects)
    : m_effects(std::move(effects)) {}

AutomationRunner::~AutomationRunner() {
    if (m_sleepAssertion) {
        m_effects->releaseDisplayAwake(*m_sleepAssertion);
    }
}

void AutomationRunner::run(const QList<AutomationAction>& actions) {
    for (const AutomationAction& action : actions) {
        qCInfo(lcAutomation).noquote() << QStringLiteral("otomasyon: %1").arg(action.displayName());
        perform(action);
    }
}

void AutomationRunner::perform(const AutomationAction& action) {
    using Kind = AutomationAction::Kind;
    switch (action.kind()) {
    case Kind::setSystemVolume:
        if (!m_previousVolume) {
            m_previousVolume = readVolume();
        }
        if (!m_previousVolume) {
            // Undoing is promised for the volume: one that could not be read could not be
            // given back either, and the meeting's volume would outlast the meeting.
            qCCritical(lcAutomation).noquote()
                << QStringLiteral("ses ayarlanmadı: geçerli ses düzeyi okunamadı");
            return;
        }
        setVolume(action.volume());
        return;
    case Kind::quitApp:
    case Kind::launchApp:
        // Identifiers come from settings, which may have been imported: anything but an
        // identifier's own characters never reaches the process list or a command line.
        if (!applicationidentifier::isValid(action.text())) {
            qCInfo(lcAutomation).noquote()
                << QStringLiteral("otomasyon: geçersiz uygulama kimliği yok sayıldı");
            return;
        }
        if (action.kind() == Kind::quitApp) {
            m_effects->quitApplication(action.text());
        } else {
            m_launchedApps.insert(action.text());
            m_effects->launchApplication(action.text());
        }
        return;
    case Kind::runShortcut: {
        const QUrl address = shortcutURL(action.text());
        if (address.isValid()) {
            m_effects->runShortcut(address);
        }
        return;
    }
    case Kind::preventSleep:
        if (!m_sleepAssertion) {
            m_sleepAssertion = m_effects->holdDisplayAwake(
                localized("Automation", QStringLiteral("Orvel: toplantı sürüyor")));
        }
        return;
    }
}

std::optional<double> AutomationRunner::readVolume() {
    // The sound server may miss one short deadline (at a busy start-up, say); a second try
    // decides.
    for (int attempt = 0; attempt < volumeAttempts; ++attempt) {
        if (const std::optional<double> volume = m_effects->currentVolume()) {
            return volume;
        }
    }
    return std::nullopt;
}

void AutomationRunner::setVolume(double volume, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (m_effects->setVolume(SystemVolume::clamped(volume))) {
            return;
        }
    }
    qCCritical(lcAutomation).noquote()
        << QStringLiteral("ses ayarlanamadı: yazılabilir çıkış aygıtı yok");
}

void AutomationRunner::revert() {
    if (m_previousVolume) {
        const double volume = *m_previousVolume;
        m_previousVolume.reset();
        setVolume(volume, volumeAttempts);
    }
    if (m_sleepAssertion) {
        const PowerAssertionID assertion = *m_sleepAssertion;
        m_sleepAssertion.reset();
        m_effects->releaseDisplayAwake(assertion);
    }
    m_launchedApps.clear();
}

} // namespace orvel

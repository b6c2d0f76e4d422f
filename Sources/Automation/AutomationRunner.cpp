#include "Automation/AutomationRunner.h"

#include "MeetingControl/ApplicationIdentifier.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "SystemAudio/SystemAudio.h"

#include <utility>

namespace orvel {

AutomationRunner::AutomationRunner(std::shared_ptr<AutomationEffects> effects)
    : m_effects(std::move(effects)) {
    assertInterfaceThread();
}

AutomationRunner::~AutomationRunner() {
    assertInterfaceThread();
    for (const std::optional<PowerAssertionID>& assertion :
         {m_sleepAssertion, m_lastingSleepAssertion}) {
        if (assertion) {
            m_effects->releaseDisplayAwake(*assertion);
        }
    }
}

void AutomationRunner::run(const QList<AutomationAction>& actions, Changes changes) {
    assertInterfaceThread();
    for (const AutomationAction& action : actions) {
        qCInfo(lcAutomation).noquote()
            << QStringLiteral("otomasyon: %1")
                   .arg(action.displayName([this](const QString& bundle) {
                       return m_effects->applicationName(bundle);
                   }));
        perform(action, changes);
    }
}

void AutomationRunner::perform(const AutomationAction& action, Changes changes) {
    using Kind = AutomationAction::Kind;
    switch (action.kind()) {
    case Kind::setSystemVolume:
        if (changes == Changes::kept) {
            // The kept volume is the one the meeting's end leaves: nothing earlier is given back.
            m_previousVolume.reset();
            setVolume(action.volume());
            return;
        }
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
        if (changes == Changes::kept) {
            // One hold is enough: a hold taken for an undone change now lasts.
            if (!m_lastingSleepAssertion) {
                m_lastingSleepAssertion =
                    m_sleepAssertion ? std::exchange(m_sleepAssertion, {}) : holdDisplayAwake();
            }
        } else if (!m_sleepAssertion && !m_lastingSleepAssertion) {
            m_sleepAssertion = holdDisplayAwake();
        }
        return;
    }
}

std::optional<PowerAssertionID> AutomationRunner::holdDisplayAwake() {
    return m_effects->holdDisplayAwake(
        localized("Automation", QStringLiteral("Orvel: toplantı sürüyor")));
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

bool AutomationRunner::revert() {
    assertInterfaceThread();
    const bool undoes = m_previousVolume || m_sleepAssertion;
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
    return undoes;
}

} // namespace orvel

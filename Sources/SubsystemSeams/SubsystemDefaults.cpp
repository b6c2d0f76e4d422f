// The bodies of the defaults that stand in for subsystems that are not there. They log what the
// user would have seen, so that a run shows which subsystems are missing.

#include "OrvelBase/Logging.h"
#include "SubsystemSeams/ForceDeleteSeam.h"
#include "SubsystemSeams/NotchSeams.h"
#include "SubsystemSeams/SettingsWindowSeam.h"
#include "SubsystemSeams/ShortcutSeam.h"
#include "SubsystemSeams/SystemStatusItemSeam.h"
#include "SystemAudio/SystemAudio.h"

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcSeams, "app")

void NotchModules::fillAbsent() {
    if (!host) {
        host = std::make_shared<NoNotch>();
    }
    if (!meetingControls) {
        meetingControls = std::make_shared<NoMeetingControls>();
    }
    if (!menuBar) {
        menuBar = std::make_shared<NoMenuBarSeparator>();
    }
    if (!registry) {
        registry = std::make_shared<NoNotchModuleSwitches>();
    }
    if (!awake) {
        awake = std::make_shared<NoAwakeToggle>();
    }
    if (!windowPlacement) {
        windowPlacement = std::make_shared<NoWindowPlacement>();
    }
    if (!systemMonitor) {
        systemMonitor = std::make_shared<NoSystemMonitorDashboard>();
    }
}

std::optional<bool> NoMeetingControls::isMicrophoneMuted() const {
    return SystemMicrophone::isMuted(*m_sound);
}

std::optional<bool> NoMeetingControls::isOutputAudible() const {
    return SystemVolume::isAudible(*m_sound);
}

void NoNotch::connect(MeetingModel&, PresenceMonitor&, Callbacks, std::int64_t,
                      std::optional<Date>) {}

void NoNotch::start() {
    qCInfo(lcSeams) << "notch henüz yok: panel gösterilmiyor";
}

void NoNotch::present(const NotchNotification& notification) {
    m_presented.append(notification);
    qCInfo(lcSeams).noquote() << QStringLiteral(
                                     "notch yok; bastırılan uyarı yalnızca kaydedildi: %1")
                                     .arg(notification.id);
}

void NoMenuBarSeparator::dumpMenuBarDiagnostics() {
    qCInfo(lcSeams) << "menü çubuğu ayırıcısı henüz yok";
}

void NoAwakeToggle::toggleAwake() {
    qCInfo(lcSeams) << "uyanık tutma henüz yok";
}

bool NoWindowPlacement::placeWindow(WindowZone) {
    qCInfo(lcSeams) << "pencere yerleştirme henüz yok";
    return false;
}

void NoShortcuts::apply(const QMap<QString, ShortcutBinding>& bindings) {
    if (!bindings.isEmpty()) {
        qCInfo(lcSeams) << "genel kısayollar henüz yok: bağlar kaydedilmedi";
    }
}

void NoSystemStatusItem::install() {
    qCInfo(lcSeams) << "sistem durumu öğesi henüz yok";
}

void NoForceDelete::present(const QList<QUrl>& items) {
    qCInfo(lcSeams).noquote()
        << QStringLiteral("zorla silme henüz yok: %1 öğe açılmadı").arg(items.size());
}

void NoSettingsWindow::showSettings(SettingsWindowContent) {
    qCInfo(lcSeams) << "ayarlar penceresi henüz yok";
}

void NoSettingsWindow::showOnboarding(OnboardingContent content) {
    qCInfo(lcSeams) << "karşılama penceresi henüz yok";
    if (content.onRequestNotifications) {
        content.onRequestNotifications([](bool) {});
    }
}

} // namespace orvel

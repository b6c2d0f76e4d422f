// The bodies of the defaults that stand in for subsystems that are not there. They log what the
// user would have seen, so that a run shows which subsystems are missing.

#include "OrvelBase/Logging.h"
#include "SubsystemSeams/ForceDeleteSeam.h"
#include "SubsystemSeams/NotchSeams.h"
#include "SubsystemSeams/SettingsWindowSeam.h"
#include "SubsystemSeams/ShortcutSeam.h"
#include "SubsystemSeams/SystemStatusItemSeam.h"

namespace orvel {

// Replaces only the empty faces and leaves those already set, so calling it again changes nothing.
// Afterwards all three pointers can be used without a null check; `hooks` is not touched and its
// entries may still be empty.
void NotchModules::fillAbsent() {
    if (!host) {
        host = std::make_shared<NoNotch>();
    }
    if (!registry) {
        registry = std::make_shared<NoNotchModuleSwitches>();
    }
    if (!debugHooks) {
        debugHooks = std::make_shared<NoNotchDebugHooks>();
    }
}

void NoNotch::connect(MeetingModel&, PresenceMonitor&, Callbacks, std::int64_t,
                      std::optional<Date>) {}

void NoNotch::start() {
    qCInfo(lcApp) << "notch henüz yok: panel gösterilmiyor";
}

void NoNotch::present(const NotchNotification& notification) {
    // Appending keeps the newest last; the class never trims the list, so it grows for as long as
    // the object lives.
    m_presented.append(notification);
    qCInfo(lcApp).noquote() << QStringLiteral("notch yok; bastırılan uyarı yalnızca kaydedildi: %1")
                                   .arg(notification.id);
}

void NoShortcuts::apply(const QMap<QString, ShortcutBinding>& bindings) {
    // An empty set of bindings loses nothing, so it is not logged.
    if (!bindings.isEmpty()) {
        qCInfo(lcApp) << "genel kısayollar henüz yok: bağlar kaydedilmedi";
    }
}

void NoSystemStatusItem::install() {
    qCInfo(lcApp) << "sistem durumu öğesi henüz yok";
}

void NoForceDelete::present(const QList<QUrl>& items) {
    qCInfo(lcApp).noquote()
        << QStringLiteral("zorla silme henüz yok: %1 öğe açılmadı").arg(items.size());
}

void NoSettingsWindow::showSettings(SettingsWindowContent) {
    qCInfo(lcApp) << "ayarlar penceresi henüz yok";
}

void NoSettingsWindow::showOnboarding(OnboardingContent content) {
    qCInfo(lcApp) << "karşılama penceresi henüz yok";
    // The callback may be empty, and calling an empty std::function throws. The answer is
    // discarded because no window is there to show it, and `onFinish` is not called.
    if (content.onRequestNotifications) {
        content.onRequestNotifications([](bool) {});
    }
}

} // namespace orvel

/*
 * Names the shortcut actions in the interface language and supplies placeholder implementations of
 * the subsystem interfaces. fillUnbuilt() puts one into each member that is still empty, so its
 * callers can then use every member without a null check. Apart from the notch, the placeholders
 * are local to this code and are reached through their interfaces. Their calls mostly do nothing
 * or write an info line; the notch also records notifications, and the first run still passes on
 * the permission request.
 */
#include "OrvelUI/Seams/SubsystemSeams.h"

#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/MeetingEvent.h"

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcSeams, "app")

QString displayName(ShortcutAction action) {
    const char* const module = "Shortcuts";
    switch (action) {
    case ShortcutAction::joinNextMeeting:
        return localized(module, QStringLiteral("Sıradaki toplantıya katıl"));
    case ShortcutAction::togglePanel:
        return localized(module, QStringLiteral("Paneli aç/kapat"));
    case ShortcutAction::toggleNotch:
        return localized(module, QStringLiteral("Notch'u aç/kapat"));
    case ShortcutAction::snoozeCurrentAlert:
        return localized(module, QStringLiteral("Uyarıyı ertele"));
    case ShortcutAction::dismissCurrentAlert:
        return localized(module, QStringLiteral("Uyarıyı kapat"));
    case ShortcutAction::toggleAwake:
        return localized(module, QStringLiteral("Uyanık tutmayı aç/kapat"));
    case ShortcutAction::windowLeftHalf:
        return localized(module, QStringLiteral("Pencere: sol yarı"));
    case ShortcutAction::windowRightHalf:
        return localized(module, QStringLiteral("Pencere: sağ yarı"));
    case ShortcutAction::windowTopHalf:
        return localized(module, QStringLiteral("Pencere: üst yarı"));
    case ShortcutAction::windowBottomHalf:
        return localized(module, QStringLiteral("Pencere: alt yarı"));
    case ShortcutAction::windowFullScreen:
        return localized(module, QStringLiteral("Pencere: tam ekran"));
    case ShortcutAction::windowCenter:
        return localized(module, QStringLiteral("Pencere: ortala"));
    }
    // Reached only by a value that has no case above; the caller then gets a null string.
    return {};
}

// The callbacks arrive by value and are dropped on return, so this notch never calls back into the
// application.
void UnbuiltNotch::connect(MeetingModel&, PresenceMonitor&, Callbacks, std::int64_t,
                           std::optional<Date>) {}

void UnbuiltNotch::start() {
    qCInfo(lcSeams) << "notch henüz yok: panel gösterilmiyor";
}

void UnbuiltNotch::present(const NotchNotification& notification) {
    // Entries are appended as they come, without comparing ids: the same notification presented
    // twice is listed twice.
    m_presented.append(notification);
    qCInfo(lcSeams).noquote() << QStringLiteral(
                                     "notch yok; bastırılan uyarı yalnızca kaydedildi: %1")
                                     .arg(notification.id);
}

void UnbuiltNotch::dumpMenuBarDiagnostics() {
    qCInfo(lcSeams) << "menü çubuğu ayırıcısı henüz yok";
}

void UnbuiltNotch::toggleAwake() {
    qCInfo(lcSeams) << "uyanık tutma henüz yok";
}

bool UnbuiltNotch::placeWindow(WindowZone) {
    // The zone makes no difference here. The false result tells the caller that no window was
    // moved.
    qCInfo(lcSeams) << "pencere yerleştirme henüz yok";
    return false;
}

namespace {

// Keeps no state: triggers are discarded, no session is ever started, and stop() therefore has
// none to end.
class UnbuiltKeepAwake final : public KeepAwakeSeam {
public:
    void setTriggers(const QList<AwakeTrigger>&) override {}
    void start() override {}
    void stop() override {}
};

class UnbuiltShortcuts final : public ShortcutSeam {
public:
    // The handler is not stored, so no shortcut action is ever delivered to it.
    void start(std::function<void(ShortcutAction)>) override {}
    void apply(const QMap<QString, ShortcutBinding>& bindings) override {
        // An empty map asks for nothing, so only a call that carries bindings leaves a log line.
        if (!bindings.isEmpty()) {
            qCInfo(lcSeams) << "genel kısayollar henüz yok: bağlar kaydedilmedi";
        }
    }
    // Stays empty even after apply() was given bindings: none is registered, but none counts as
    // refused either.
    [[nodiscard]] QHash<ShortcutAction, QString> failures() const override { return {}; }
    void stop() override {}
};

// Rules are discarded and no watch is started, so stop() has no automation to revert.
class UnbuiltAutomation final : public AutomationSeam {
public:
    void setRules(const QList<AutomationRuleData>&) override {}
    void start() override {}
    void stop() override {}
};

class UnbuiltSystemStatusItem final : public SystemStatusItemSeam {
public:
    void setMetrics(const QList<MetricID>&) override {}
    void install() override { qCInfo(lcSeams) << "sistem durumu öğesi henüz yok"; }
    void remove() override {}
    // The callback is dropped, since there is no item to open a dashboard from.
    void setOnOpenDashboard(std::function<void()>) override {}
};

class UnbuiltForceDelete final : public ForceDeleteSeam {
public:
    // Leaves the items untouched and logs how many there were, not which ones.
    void present(const QList<QUrl>& items) override {
        qCInfo(lcSeams).noquote()
            << QStringLiteral("zorla silme henüz yok: %1 öğe açılmadı").arg(items.size());
    }
};

// Without windows of its own, the first run still registers the notification actions and asks
// for permission; onboarding stays unfinished, so the real one runs once it exists.
class UnbuiltSettingsWindow final : public SettingsWindowSeam {
public:
    void showSettings(SettingsWindowContent) override {
        qCInfo(lcSeams) << "ayarlar penceresi henüz yok";
    }
    void showOnboarding(OnboardingContent content) override {
        qCInfo(lcSeams) << "karşılama penceresi henüz yok";
        // The answer is ignored, as asking is all that is needed here. The request may be empty,
        // and calling an empty std::function throws. content.onFinish is left uncalled, which is
        // what keeps onboarding unfinished.
        if (content.onRequestNotifications) {
            content.onRequestNotifications([](bool) {});
        }
    }
};

} // namespace

// Members that are already set are kept, so subsystems that exist must be assigned before this
// call, and a second call changes nothing. With only notch set, for example, the other six are
// filled.
void SubsystemSeams::fillUnbuilt() {
    if (!notch) {
        notch = std::make_unique<UnbuiltNotch>();
    }
    if (!keepAwake) {
        keepAwake = std::make_unique<UnbuiltKeepAwake>();
    }
    if (!shortcuts) {
        shortcuts = std::make_unique<UnbuiltShortcuts>();
    }
    if (!automation) {
        automation = std::make_unique<UnbuiltAutomation>();
    }
    if (!systemStatusItem) {
        systemStatusItem = std::make_unique<UnbuiltSystemStatusItem>();
    }
    if (!forceDelete) {
        forceDelete = std::make_unique<UnbuiltForceDelete>();
    }
    if (!settingsWindow) {
        settingsWindow = std::make_unique<UnbuiltSettingsWindow>();
    }
}

} // namespace orvel

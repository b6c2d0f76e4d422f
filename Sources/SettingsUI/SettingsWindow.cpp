#include "SettingsUI/SettingsWindow.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/AlertSettingsView.h"
#include "SettingsUI/CalendarSettingsView.h"
#include "SettingsUI/GeneralSettingsView.h"
#include "SettingsUI/SettingsComponents.h"

namespace orvel {

namespace {
constexpr const char* kModule = "SettingsUI";
} // namespace

QList<SettingsTab> settingsTabs() {
    return {
        {localized(kModule, QStringLiteral("Genel")), QStringLiteral("gearshape"),
         [](const SettingsTabContext& context) -> QWidget* {
             return new GeneralSettingsView(*context.content.store, context.standardDefaults,
                                            context.relaunch);
         }},
        {localized(kModule, QStringLiteral("Takvimler")), QStringLiteral("calendar"),
         [](const SettingsTabContext& context) -> QWidget* {
             return new CalendarSettingsView(*context.content.store, *context.content.calendarStore,
                                             context.content.onRequestCalendarAccess);
         }},
        {localized(kModule, QStringLiteral("Uyarılar")), QStringLiteral("bell"),
         [](const SettingsTabContext& context) -> QWidget* {
             return new AlertSettingsView(*context.content.store);
         }},
    };
}

SettingsWindow::SettingsWindow(const SettingsWindowContent& content, UserDefaults& standardDefaults,
                               std::function<void()> relaunch, QWidget* parent)
    : QTabWidget(parent) {
    setWindowTitle(localized(kModule, QStringLiteral("Ayarlar")));
    setFixedSize(760, 500);
    setDocumentMode(true);
    const SettingsTabContext context{content, standardDefaults, std::move(relaunch)};
    for (const SettingsTab& tab : settingsTabs()) {
        addTab(tab.makePage(context), systemSymbolIcon(tab.symbolName), tab.title);
    }
}

QWidget* SettingsWindow::page(const QString& title) const {
    for (int index = 0; index < count(); ++index) {
        if (tabText(index) == title) {
            return widget(index);
        }
    }
    return nullptr;
}

} // namespace orvel

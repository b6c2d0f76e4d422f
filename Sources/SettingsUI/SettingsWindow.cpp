#include "SettingsUI/SettingsWindow.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/AboutView.h"
#include "SettingsUI/AlertSettingsView.h"
#include "SettingsUI/AutomationSettingsView.h"
#include "SettingsUI/AwakeSettingsView.h"
#include "SettingsUI/CalendarSettingsView.h"
#include "SettingsUI/GeneralSettingsView.h"
#include "SettingsUI/NotchSettingsView.h"
#include "SettingsUI/SettingsComponents.h"
#include "SettingsUI/ShortcutSettingsView.h"
#include "SettingsUI/SystemSettingsView.h"
#include "SettingsUI/ToolSettingsView.h"
#include "SettingsUI/TriggerSystemLists.h"

#include "CalendarKit/CalendarStore.h"

#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

namespace orvel {

namespace {
constexpr const char* kModule = "SettingsUI";

// Ten tabs side by side in 760 points: each tab shows its symbol above its title, as a
// preferences window's toolbar does, so that all of them stay in view.
class SettingsTabBar final : public QTabBar {
public:
    SettingsTabBar() {
        QFont small = font();
        small.setPixelSize(11);
        setFont(small);
        setIconSize(QSize(20, 20));
        setExpanding(false);
        setDrawBase(false);
        setUsesScrollButtons(false);
    }

protected:
    QSize tabSizeHint(int index) const override {
        const int textWidth = fontMetrics().horizontalAdvance(tabText(index));
        return {std::max(textWidth, iconSize().width()) + 2 * padding,
                iconSize().height() + gap + fontMetrics().height() + 2 * padding};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        for (int index = 0; index < count(); ++index) {
            QStyleOptionTab option;
            initStyleOption(&option, index);
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            const QRect area = option.rect.adjusted(padding, padding, -padding, -padding);
            const QIcon::Mode mode = isTabEnabled(index) ? QIcon::Normal : QIcon::Disabled;
            const QRect iconArea(area.left() + (area.width() - iconSize().width()) / 2, area.top(),
                                 iconSize().width(), iconSize().height());
            tabIcon(index).paint(&painter, iconArea, Qt::AlignCenter, mode);
            const QRect textArea(area.left(), iconArea.bottom() + 1 + gap, area.width(),
                                 fontMetrics().height());
            painter.drawItemText(textArea, Qt::AlignCenter, option.palette, isTabEnabled(index),
                                 tabText(index), QPalette::WindowText);
        }
    }

private:
    static constexpr int padding = 6;
    static constexpr int gap = 2;
};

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
        {localized(kModule, QStringLiteral("Notch")),
         QStringLiteral("rectangle.topthird.inset.filled"),
         [](const SettingsTabContext& context) -> QWidget* {
             return new NotchSettingsView(*context.content.store, context.content.modules);
         }},
        {localized(kModule, QStringLiteral("Araçlar")), QStringLiteral("square.grid.2x2"),
         [](const SettingsTabContext& context) -> QWidget* {
             return new ToolSettingsView(*context.content.store);
         }},
        {localized(kModule, QStringLiteral("Sistem")),
         QStringLiteral("gauge.with.dots.needle.bottom.50percent"),
         [](const SettingsTabContext& context) -> QWidget* {
             return new SystemSettingsView(*context.content.store);
         }},
        {localized(kModule, QStringLiteral("Uyanık tut")), QStringLiteral("cup.and.saucer"),
         [](const SettingsTabContext& context) -> QWidget* {
             return new AwakeSettingsView(
                 *context.content.store,
                 std::make_shared<ReadingTriggerSystemLists>(context.triggerReaders));
         }},
        {localized(kModule, QStringLiteral("Kısayollar")), QStringLiteral("command"),
         [](const SettingsTabContext& context) -> QWidget* {
             auto* view =
                 new ShortcutSettingsView(*context.content.store, context.content.shortcutFailures,
                                          context.content.shortcutActions);
             view->setSuspendShortcuts(context.content.suspendShortcuts);
             if (context.content.followShortcutFailures) {
                 context.content.followShortcutFailures(
                     view, [view](const QHash<QString, QString>& failures) {
                         view->setFailures(failures);
                     });
             }
             return view;
         }},
        {localized(kModule, QStringLiteral("Otomasyon")), QStringLiteral("wand.and.stars"),
         [](const SettingsTabContext& context) -> QWidget* {
             QList<CalendarChoice> calendars;
             if (context.content.calendarStore != nullptr) {
                 for (const CalendarInfo& calendar :
                      context.content.calendarStore->snapshot().calendars) {
                     calendars.append({calendar.id, calendar.title});
                 }
             }
             return new AutomationSettingsView(*context.content.store, std::move(calendars));
         }},
        {localized(kModule, QStringLiteral("Hakkında")), QStringLiteral("info.circle"),
         [](const SettingsTabContext& context) -> QWidget* {
             return new AboutView(*context.content.store, context.content.updater);
         }},
    };
}

SettingsWindow::SettingsWindow(const SettingsWindowContent& content, UserDefaults& standardDefaults,
                               std::function<void()> relaunch,
                               const TriggerSystemReaders& triggerReaders, QWidget* parent)
    : QTabWidget(parent) {
    setWindowTitle(localized(kModule, QStringLiteral("Ayarlar")));
    // Opens at its smallest size; the user may make it larger so that long pages need less
    // scrolling.
    setMinimumSize(minimumWindowSize);
    resize(minimumWindowSize);
    setDocumentMode(true);
    setTabBar(new SettingsTabBar);
    const SettingsTabContext context{content, standardDefaults, std::move(relaunch),
                                     triggerReaders};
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

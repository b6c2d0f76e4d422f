/*
 * Builds a tabbed preferences window whose pages are made on demand. The tab list pairs a title
 * and a symbol with a function that builds the page from one shared context, and the constructor
 * moves those functions into a list that runs parallel to the tabs, which start out as empty
 * boxes. Showing a tab and asking for its page both end in the same lookup by index: it runs the
 * function the first time, puts the result in the tab's box and afterwards returns the stored
 * pointer. The pages are handed references to the stores the content points to, so those stores
 * have to stay alive as long as the window.
 */
#include "SettingsUI/SettingsWindow.h"

#include "OrvelBase/Localization.h"
#include "Platform/DesktopSession/DesktopSession.h"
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
#include "SettingsUI/Texts.h"
#include "SettingsUI/ToolSettingsView.h"
#include "SettingsUI/TriggerSystemLists.h"

#include "CalendarKit/CalendarStore.h"

#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvel {

namespace {
// Ten tabs side by side in 760 points: each tab shows its symbol above its title, as a
// preferences window's toolbar does, so that all of them stay in view.
class SettingsTabBar final : public QTabBar {
public:
    SettingsTabBar() {
        QFont small = font();
        small.setPixelSize(11);
        setFont(small);
        setIconSize(QSize(20, 20));
        // Tabs keep the width of their hint instead of stretching to fill the bar.
        setExpanding(false);
        setDrawBase(false);
        setUsesScrollButtons(false);
    }

protected:
    // The hint has to leave room for exactly what paintEvent lays out, so the two change together.
    // With a title 50 pixels wide and a font 14 high, the tab is max(50, 20) + 12 = 62 wide and 20
    // + 2 + 14 + 12 = 48 high. A title narrower than the symbol still gets the symbol's 20 pixels.
    QSize tabSizeHint(int index) const override {
        const int textWidth = fontMetrics().horizontalAdvance(tabText(index));
        return {std::max(textWidth, iconSize().width()) + 2 * padding,
                iconSize().height() + gap + fontMetrics().height() + 2 * padding};
    }
    // The smallest size equals the preferred one, so a crowded bar does not squeeze a tab below
    // the width of its title.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    // The style draws the tab's shape alone; symbol and title are placed by hand, since the stock
    // label puts them side by side.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        for (int index = 0; index < count(); ++index) {
            QStyleOptionTab option;
            initStyleOption(&option, index);
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            const QRect area = option.rect.adjusted(padding, padding, -padding, -padding);
            const QIcon::Mode mode = isTabEnabled(index) ? QIcon::Normal : QIcon::Disabled;
            // Centred across the padded area: in one 50 pixels wide the 20 pixel symbol starts 15
            // from its left edge.
            const QRect iconArea(area.left() + (area.width() - iconSize().width()) / 2, area.top(),
                                 iconSize().width(), iconSize().height());
            tabIcon(index).paint(&painter, iconArea, Qt::AlignCenter, mode);
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. In a tab
            // starting at 0 the symbol covers rows 6 to 25 and the title begins at 25 + 1 + 2 =
            // 28; with a 14 pixel font it ends 6 pixels above the tab's height of 48.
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

// Each call builds a new list, so the caller may move the functions out of it. The functions
// capture nothing and take all they need from the context; they return a page without a parent,
// and whoever calls them has to give it one. The order here is the order of the tabs.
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
             return new NotchSettingsView(*context.content.store, context.content.modules,
                                          context.content.sessionTools);
         }},
        {localized(kModule, QStringLiteral("Araçlar")), QStringLiteral("square.grid.2x2"),
         [](const SettingsTabContext& context) -> QWidget* {
             const QList<ModuleDescriptor>& modules = context.content.modules;
             // The tool page is told whether a module with the id "menubar" is among the content's
             // modules; an empty list gives false.
             const bool hasSeparator =
                 std::ranges::any_of(modules, [](const ModuleDescriptor& module) {
                     return module.id == QLatin1StringView("menubar");
                 });
             const DesktopSession& session = DesktopSession::current();
             return new ToolSettingsView(
                 *context.content.store, hasSeparator,
                 exclusionReach(session.isWayland(),
                                session.desktop == DesktopSession::Desktop::kde,
                                session.desktop == DesktopSession::Desktop::gnome));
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
             view->setReachNote(context.content.shortcutReachNote);
             view->setDesktopShortcutAdder(context.content.addDesktopShortcut);
             // The follow function is optional. The callback given to it holds the bare view
             // pointer, so it may be called only while the view exists; the view is passed along
             // as the first argument for that reason to be visible to the follower.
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
             // The choices are copied from the store's snapshot when the page is made, so
             // calendars that appear later do not get into this list. Without a calendar store the
             // list is simply empty.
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

// The context holds references to the window's own copies of the content and the readers, not to
// the arguments. Those two members are therefore declared before the context and must stay so,
// because members are initialized in the order of declaration. The defaults are held by reference
// too and belong to the caller.
SettingsWindow::SettingsWindow(SettingsWindowContent content, UserDefaults& standardDefaults,
                               std::function<void()> relaunch, TriggerSystemReaders triggerReaders,
                               QWidget* parent)
    : QTabWidget(parent)
    , m_content(std::move(content))
    , m_triggerReaders(std::move(triggerReaders))
    , m_context{m_content, standardDefaults, std::move(relaunch), m_triggerReaders} {
    setWindowTitle(localized(kModule, QStringLiteral("Ayarlar")));
    // Opens at its smallest size; the user may make it larger so that long pages need less
    // scrolling.
    setMinimumSize(minimumWindowSize);
    resize(minimumWindowSize);
    setDocumentMode(true);
    // Qt requires the tab bar to be replaced before the first tab is added. The tab widget takes
    // ownership of it.
    setTabBar(new SettingsTabBar);
    // Each tab holds an empty, margin-free box until its page is made: the tab widget sizes
    // itself from every tab's page, and laying out all ten pages' texts made opening the window
    // stall.
    for (SettingsTab& tab : settingsTabs()) {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Both lists grow by one entry before the tab is added, so position n in them belongs to
        // tab n. Inserting or moving a tab elsewhere would break that match.
        m_makers.append(std::move(tab.makePage));
        m_pages.append(nullptr);
        addTab(holder, systemSymbolIcon(tab.symbolName), tab.title);
    }
    // Connected after the loop: adding the first tab already makes it current, and that change
    // goes unheard. The direct call that follows makes the first page instead.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { (void)page(index); });
    (void)page(currentIndex());
}

QWidget* SettingsWindow::page(int index) {
    // Also covers the -1 that Qt reports when no tab is current.
    if (index < 0 || index >= m_pages.size()) {
        return nullptr;
    }
    if (m_pages[index] == nullptr) {
        // The function is taken out of the list before it runs, so whatever it holds is released
        // once the page exists. A page being built must not ask for itself through page(): its
        // function is already gone and its pointer not yet stored.
        const auto make = std::exchange(m_makers[index], nullptr);
        m_pages[index] = make(m_context);
        // The layout gives the page its box as parent, and with that the box deletes it; the
        // pointer kept in the list does not own it.
        widget(index)->layout()->addWidget(m_pages[index]);
        // A child added to a shown box would be shown only at the next turn of the event loop,
        // after a frame with an empty page.
        if (widget(index)->isVisible()) {
            m_pages[index]->show();
        }
    }
    return m_pages[index];
}

// Compares with the titles as displayed, so the argument has to be in the language the tabs were
// made with. A match goes through the lookup by index and so may build the page.
QWidget* SettingsWindow::page(const QString& title) {
    for (int index = 0; index < count(); ++index) {
        if (tabText(index) == title) {
            return page(index);
        }
    }
    return nullptr;
}

} // namespace orvel

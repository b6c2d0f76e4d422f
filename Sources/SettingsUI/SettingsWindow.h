#pragma once

#include "SettingsUI/TriggerSystemLists.h"
#include "SubsystemSeams/SettingsWindowSeam.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QTabWidget>

#include <functional>

namespace orvel {

class UserDefaults;

// What every tab of the settings window may be built from.
struct SettingsTabContext {
    const SettingsWindowContent& content;
    // Where the interface language's override is written.
    UserDefaults& standardDefaults;
    // Restarts the application.
    std::function<void()> relaunch;
    // What the keep-awake editors offer to choose from: the displays, networks, devices,
    // volumes, applications and processes, read when the tab asks.
    const TriggerSystemReaders& triggerReaders;
};

// One tab: its localized title, its system symbol and how its page is made.
struct SettingsTab {
    QString title;
    QString symbolName;
    std::function<QWidget*(const SettingsTabContext& context)> makePage;
};

// The ten tabs in the window's order.
[[nodiscard]] QList<SettingsTab> settingsTabs();

// The settings window: one tab per page, each editing the settings through the one store; it
// keeps no settings itself. It opens at 760 by 500 and can be made larger, never smaller; a page
// taller than the window scrolls. A page is made when its tab is first shown (or asked for with
// page()), so that opening the window lays out one page, not ten.
class SettingsWindow final : public QTabWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{760, 500};

    SettingsWindow(SettingsWindowContent content, UserDefaults& standardDefaults,
                   std::function<void()> relaunch, TriggerSystemReaders triggerReaders,
                   QWidget* parent = nullptr);

    // The page of tab `index`, made now if its tab has not been shown yet; null when there is no
    // such tab.
    [[nodiscard]] QWidget* page(int index);
    // The page of the tab titled `title`, the same way; null when there is none.
    [[nodiscard]] QWidget* page(const QString& title);

private:
    // What the pages are made from, kept for the pages made later.
    SettingsWindowContent m_content;
    TriggerSystemReaders m_triggerReaders;
    SettingsTabContext m_context;
    // Per tab: how its page is made (emptied once it is), and the page once made; the tab's own
    // widget is the box the page goes in.
    QList<std::function<QWidget*(const SettingsTabContext& context)>> m_makers;
    QList<QWidget*> m_pages;
};

} // namespace orvel

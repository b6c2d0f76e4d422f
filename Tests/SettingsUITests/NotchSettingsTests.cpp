/*
 * Checks how the notch tab turns stored settings, a list of modules and a list of session tools
 * into rows, and what its switches write back. A module's state is its own default unless the
 * stored override map has an entry for its id, and a switch stores the map with that entry
 * changed. Session tools feed two places: rows of their own, and an extra line beside the modules
 * that drive them. Tests set the store before they build a view, then change it through a switch
 * or directly and read both sides.
 */
#include "SettingsUITestSupport.h"

#include "OrvelCore/InterfaceLanguage.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "SettingsUI/NotchSettingsView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::controlOf;
using testsupport::rowTitled;

namespace {

// The two modules are opposites on purpose: awake is on by default and has no requirement note,
// window is off by default and has one. Many expectations below rest on these defaults, so
// changing one here changes what an empty override map means.
const ModuleDescriptor awake{QStringLiteral("awake"), QStringLiteral("Uyanık tut"), true,
                             std::nullopt};
const ModuleDescriptor window{QStringLiteral("window"), QStringLiteral("Pencere"), false,
                              QStringLiteral("Erişilebilirlik izni gerekir")};

class NotchSettingsTest : public testsupport::SettingsUITest {};

} // namespace

TEST(NotchModuleOverrides, TheEffectiveStateAndTheWriteOfASwitch) {
    const QMap<QString, bool> none;
    const QMap<QString, bool> off{{QStringLiteral("awake"), false}};
    // With no entry the default decides, so awake is on and window is off. An entry wins over the
    // default, so awake with a stored false is off.
    EXPECT_TRUE(isModuleEnabled(awake, none));
    EXPECT_FALSE(isModuleEnabled(awake, off));
    EXPECT_FALSE(isModuleEnabled(window, none));

    struct Case {
        const char* name;
        QMap<QString, bool> before;
        QString id;
        bool on;
        QMap<QString, bool> after;
    };
    // An id that matches neither module above. Its entry has to come through a write for awake
    // untouched, so the function may not rebuild the map from known modules.
    const QString gone = QStringLiteral("retired");
    const Case cases[] = {
        {"a first switch writes an explicit entry", {}, "window", true, {{"window", true}}},
        {"switching back to the default keeps an entry",
         {{"window", true}},
         "window",
         false,
         {{"window", false}}},
        {"an entry equal to the default is still written", {}, "awake", true, {{"awake", true}}},
        {"an entry of a module that is gone survives",
         {{gone, false}},
         "awake",
         false,
         {{gone, false}, {"awake", false}}},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(overridesWith(item.before, item.id, item.on), item.after) << item.name;
    }
}

TEST_F(NotchSettingsTest, TheNotchSwitchDisablesEveryOtherControlAndKeepsTheirValues) {
    store.set(&Settings::notchShowsHoverHandle, false);
    // The override is the opposite of window's default, so a checked window switch further down
    // proves that the effective value is shown and not the default.
    store.set(&Settings::moduleOverrides, {{QStringLiteral("window"), true}});
    NotchSettingsView view(store, {awake, window});
    // Clearing here leaves two writes to be counted at the end: the switch-off made directly in
    // the store, and the click that turns the notch on again. Disabling and enabling the other
    // rows must add none.
    writes.clear();

    store.set(&Settings::notchEnabled, false);
    // These rows do not include the one that holds the notch switch itself. That row has to stay
    // enabled, or the user could not turn the notch on again.
    for (SettingRow* row : view.notchRows()) {
        EXPECT_FALSE(row->isEnabled());
    }
    ASSERT_NE(view.modulesSection(), nullptr);
    EXPECT_FALSE(view.modulesSection()->isEnabled());
    EXPECT_TRUE(rowTitled(&view, QStringLiteral("Notch arayüzünü kullan"))->isEnabled());
    // Still showing their stored or effective values.
    EXPECT_TRUE(
        controlOf<QCheckBox>(&view, QStringLiteral("Notch'suz ekranlarda da göster"))->isChecked());
    EXPECT_FALSE(controlOf<QCheckBox>(&view, QStringLiteral("Üzerine gelince tutamağı göster"))
                     ->isChecked());
    EXPECT_TRUE(view.moduleSwitch(QStringLiteral("awake"))->isChecked());
    EXPECT_TRUE(view.moduleSwitch(QStringLiteral("window"))->isChecked());

    controlOf<QCheckBox>(&view, QStringLiteral("Notch arayüzünü kullan"))->click();
    EXPECT_TRUE(store.snapshot().notchEnabled);
    EXPECT_TRUE(view.modulesSection()->isEnabled());
    // The one write was the notch switch.
    EXPECT_EQ(writes.count(), 2);
    EXPECT_FALSE(store.snapshot().notchShowsHoverHandle);
}

TEST_F(NotchSettingsTest, AModuleSwitchWritesTheWholeMapOnceAndFollowsImports) {
    // No module handed to the view has this id. The click below must still write it back beside
    // the new awake entry, since the whole map is replaced in one write.
    store.set(&Settings::moduleOverrides, {{QStringLiteral("forcedelete"), true}});
    NotchSettingsView view(store, {awake, window});
    QCheckBox* awakeSwitch = view.moduleSwitch(QStringLiteral("awake"));
    ASSERT_NE(awakeSwitch, nullptr);
    writes.clear();
    awakeSwitch->click();
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(store.snapshot().moduleOverrides,
              (QMap<QString, bool>{{QStringLiteral("forcedelete"), true},
                                   {QStringLiteral("awake"), false}}));

    // Another writer (an import, a reset) redraws every switch.
    store.resetToDefaults();
    // The pointer was taken before the reset, so this also relies on the view updating its
    // existing switches instead of building new ones. With the overrides gone, awake returns to on
    // and window to off.
    EXPECT_TRUE(awakeSwitch->isChecked());
    EXPECT_FALSE(view.moduleSwitch(QStringLiteral("window"))->isChecked());
}

TEST_F(NotchSettingsTest, ModuleRowsShowNameAndRequirementAndNoModulesNoSection) {
    NotchSettingsView view(store, {awake, window});
    EXPECT_EQ(rowTitled(&view, QStringLiteral("Uyanık tut"))->detailLabel(), nullptr);
    SettingRow* windowRow = rowTitled(&view, QStringLiteral("Pencere"));
    ASSERT_NE(windowRow->detailLabel(), nullptr);
    EXPECT_EQ(windowRow->detailLabel()->text(), QStringLiteral("Erişilebilirlik izni gerekir"));
    EXPECT_EQ(windowRow->objectName(), QStringLiteral("window"));
    EXPECT_EQ(view.modulesSection()->title(), QStringLiteral("Modüller"));

    NotchSettingsView empty(store, {});
    EXPECT_EQ(empty.modulesSection(), nullptr);
    // The one section left holds the notch's own settings; an empty module list adds no empty
    // heading.
    EXPECT_EQ(empty.findChildren<SettingsSection*>().size(), 1);
    EXPECT_TRUE(usage->events().isEmpty());
}

// What works in this session, from the same list the log at start writes: each tool's line in a
// section of its own, and beside the modules that drive a tool its reach here.
TEST_F(NotchSettingsTest, TheSessionsToolsAreSaidAndBesideTheModulesThatDriveThem) {
    const ModuleDescriptor shelf{QStringLiteral("shelf"), QStringLiteral("Raf"), true,
                                 QStringLiteral("Sürükle bırak")};
    // The names are the keys by which a module finds its tool: window takes the reach of the first
    // entry, awake that of the last. No module here drives the second, so it shows up in the
    // session's list alone.
    const QList<SessionToolReach> tools{
        {QStringLiteral("pencere yerleşimi"), QStringLiteral("yalnızca X11 pencereleri")},
        {QStringLiteral("ekran görüntüsü"), QStringLiteral("masaüstü portalı üzerinden")},
        {QStringLiteral("uyanık tutma"), QStringLiteral("çalışır")},
    };
    // A module's own note comes first; one without a note gets the session's line alone; a
    // module that drives no tool keeps its note as it was.
    const struct {
        ModuleDescriptor module;
        std::optional<QString> expected;
    } cases[] = {
        {window,
         QStringLiteral("Erişilebilirlik izni gerekir\nBu oturumda: yalnızca X11 pencereleri")},
        {awake, QStringLiteral("Bu oturumda: çalışır")},
        {shelf, QStringLiteral("Sürükle bırak")},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(moduleRequirement(each.module, tools), each.expected)
            << qPrintable(each.module.id);
    }
    // Without tools there is nothing to add, so the module's own note comes back unchanged, with
    // no line break or session line after it.
    EXPECT_EQ(moduleRequirement(window, {}), window.requirement);

    NotchSettingsView view(store, {awake, window, shelf}, tools);
    ASSERT_EQ(view.sessionRows().size(), tools.size());
    // The row's title is the tool's name with its first letter raised, while the reach under it is
    // shown as it stands.
    EXPECT_EQ(view.sessionRows().at(0)->titleLabel()->text(), QStringLiteral("Pencere yerleşimi"));
    EXPECT_EQ(view.sessionRows().at(1)->detailLabel()->text(),
              QStringLiteral("masaüstü portalı üzerinden"));
    ASSERT_NE(view.moduleRowOf(QStringLiteral("window"))->detailLabel(), nullptr);
    EXPECT_TRUE(view.moduleRowOf(QStringLiteral("window"))
                    ->detailLabel()
                    ->text()
                    .endsWith(QStringLiteral("Bu oturumda: yalnızca X11 pencereleri")));
    render(&view, QStringLiteral("notch-tab-session-tools"));

    NotchSettingsView withoutTools(store, {awake});
    EXPECT_TRUE(withoutTools.sessionRows().isEmpty());
}

// In the English interface the session's list and the modules' session lines are English, as
// every other text of the tab, in every kind of session; the log keeps them in Turkish.
TEST_F(NotchSettingsTest, TheSessionsToolsAreSaidInTheInterfacesLanguage) {
    // The translator is installed before a view is built, so texts made during construction come
    // out in English. The guard is declared after it and therefore runs first at the end of the
    // test, also when an ASSERT returns early, which keeps English out of later tests.
    QTranslator english;
    ASSERT_TRUE(Locale::loadInterfaceTranslation(english, QStringLiteral("en")));
    QCoreApplication::installTranslator(&english);
    const auto removeTranslator =
        qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });

    using Desktop = DesktopSession::Desktop;
    using Kind = DesktopSession::Kind;
    const struct {
        const char* name;
        DesktopSession session;
    } sessions[] = {
        {"X11", {Kind::x11, Desktop::other, true}},
        {"GNOME Shell", {Kind::wayland, Desktop::gnome, true}},
        {"another compositor", {Kind::wayland, Desktop::other, true}},
        {"Wayland without XWayland", {Kind::wayland, Desktop::other, false}},
        // Last: its picture is kept.
        {"KWin", {Kind::wayland, Desktop::kde, true}},
    };
    for (const auto& each : sessions) {
        SCOPED_TRACE(each.name);
        QList<SessionToolReach> tools;
        for (const SessionTool& tool : sessionTools(each.session)) {
            tools.append({tool.name, tool.reach});
        }
        NotchSettingsView view(store, {awake, window}, tools);
        ASSERT_EQ(view.sessionRows().size(), tools.size());
        for (qsizetype index = 0; index < tools.size(); ++index) {
            const SettingRow* row = view.sessionRows().at(index);
            // Both strings are the Turkish originals. The title is lower-cased before it is
            // compared with the name, because its raised first letter alone would make an
            // untranslated title look different.
            const auto& [name, reach] = tools.at(index);
            ASSERT_NE(row->detailLabel(), nullptr);
            // Translated, not the Turkish text (capitalised as a title).
            EXPECT_NE(row->titleLabel()->text().toLower(), name) << qPrintable(name);
            EXPECT_NE(row->detailLabel()->text(), reach) << qPrintable(reach);
            EXPECT_EQ(row->detailLabel()->text(), localizedSessionText(reach));
        }
        // awake has no note of its own, so its detail text is the session line alone and can be
        // checked from its first character.
        const QString awakeLine = view.moduleRowOf(QStringLiteral("awake"))->detailLabel()->text();
        EXPECT_TRUE(awakeLine.startsWith(QStringLiteral("In this session: ")))
            << qPrintable(awakeLine);
        for (const auto& [name, reach] : tools) {
            // The search uses the Turkish name because the list itself stays untranslated;
            // translation happens when the text is shown.
            if (name == QStringLiteral("uyanık tutma")) {
                EXPECT_EQ(awakeLine,
                          QStringLiteral("In this session: ") + localizedSessionText(reach));
            }
        }
        if (each.session.desktop == Desktop::kde) {
            EXPECT_EQ(view.sessionRows().at(0)->titleLabel()->text(),
                      QStringLiteral("Window placement"));
            EXPECT_EQ(view.sessionRows().at(1)->detailLabel()->text(),
                      QStringLiteral("through the desktop's screenshot portal; you choose the "
                                     "area in its window"));
            // Tall enough for the whole page, the session's list at its foot.
            view.resize(560, 1300);
            render(&view, QStringLiteral("notch-tab-session-tools-en"));
        }
    }
}

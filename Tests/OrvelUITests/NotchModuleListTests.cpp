// What every registration of the standard notch says of its module: the rules the settings
// window, the overrides and the registry rely on, over all of them at once.

#include "AwakeKit/AwakeController.h"
#include "ClipboardKit/ClipboardStore.h"
#include "NotchKit/NotchActivity.h"
#include "NotchKit/NotchController.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelUI/Notch/NotchModuleList.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"
#include "SettingsUI/NotchSettingsView.h"
#include "SystemMetrics/SystemMetricsStore.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Every standard registration built against in-process shared objects, never registered (so
// nothing is started).
class StandardRegistrations : public ::testing::Test {
protected:
    std::vector<NotchModuleRegistration> build(bool withClipboard = true, bool withShared = true) {
        NotchModuleContext context{controller,
                                   activities,
                                   scheduler,
                                   now,
                                   withShared ? keepAwake : nullptr,
                                   withShared ? metrics : nullptr};
        std::shared_ptr<ClipboardStore> store;
        if (withClipboard) {
            auto opened = ClipboardStore::open(folder.path(), true);
            EXPECT_TRUE(opened.has_value());
            store = opened ? std::move(*opened) : nullptr;
        }
        std::vector<NotchModuleRegistration> made;
        for (const NotchModuleFactory& factory :
             standardNotchModules(store ? openedClipboardStore(store) : ClipboardStoreOpening{})) {
            if (auto each = factory(context)) {
                made.push_back(std::move(*each));
            }
        }
        return made;
    }
    static QStringList ids(const std::vector<NotchModuleRegistration>& registrations) {
        QStringList ids;
        for (const NotchModuleRegistration& each : registrations) {
            ids << each.descriptor.id;
        }
        return ids;
    }

    QTemporaryDir folder;
    ManualScheduler scheduler;
    std::function<Date()> now = [] { return Date(800000000); };
    InProcessScreenList screens{
        {InProcessScreenList::plainScreen(u"eDP-1"_s, QRect(0, 0, 1440, 900), 0)}, 0};
    NotchController controller{scheduler, screens};
    NotchActivityCenter activities{scheduler, now};
    InProcessPowerAssertionCenter center;
    InProcessRunningApplications running;
    std::shared_ptr<AwakeController> keepAwake =
        std::make_shared<AwakeController>(scheduler, now, powerAssertionFactory(center), running);
    std::shared_ptr<SystemMetricsStore> metrics = std::make_shared<SystemMetricsStore>(
        MetricSources{}, scheduler, std::make_shared<InProcessSessionEventCenter>());
};

TEST_F(StandardRegistrations, EachDescribesItsOwnModuleUnderAKnownIdInTheSettingsOrder) {
    const std::vector<NotchModuleRegistration> registrations = build();
    // The settings know exactly these ids, in this order, as the keys of their overrides.
    QStringList known;
    for (const QLatin1StringView id : notchModuleIDs) {
        known << QString(id);
    }
    EXPECT_EQ(QSet<QString>(known.begin(), known.end()).size(), known.size()) << "ids are unique";
    // Every one but the menu-bar separator: this desktop's tray places no item among the others,
    // so there is no separator to switch on.
    known.removeOne(u"menubar"_s);
    EXPECT_EQ(ids(registrations), known);

    for (const NotchModuleRegistration& each : registrations) {
        const std::string id = each.descriptor.id.toStdString();
        ASSERT_NE(each.module, nullptr) << id;
        EXPECT_EQ(each.descriptor.id, each.module->id()) << id;
        EXPECT_EQ(each.descriptor.name, each.module->displayName()) << id;
        EXPECT_FALSE(each.descriptor.name.trimmed().isEmpty()) << id;
        EXPECT_EQ(each.descriptor.isEnabledByDefault, each.module->isEnabled())
            << id << ": the settings must show a module as it runs until the user says otherwise";
        if (each.descriptor.requirement) {
            EXPECT_FALSE(each.descriptor.requirement->trimmed().isEmpty()) << id;
        }
    }
}

// The menu-bar separator's factory answers null on this desktop, so the registrations alone
// would not see its factory dropped from the list, or one factory too many: one factory per id.
TEST_F(StandardRegistrations, TheFactoriesAreOnePerListedId) {
    auto opened = ClipboardStore::open(folder.path(), true);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(standardNotchModules(openedClipboardStore(std::move(*opened))).size(),
              notchModuleIDs.size());
}

TEST_F(StandardRegistrations, DefaultsAndRequirementsStayAsTheUserKnowsThem) {
    QStringList onByDefault;
    QStringList needSomething;
    for (const NotchModuleRegistration& each : build()) {
        if (each.descriptor.isEnabledByDefault) {
            onByDefault << each.descriptor.id;
        }
        if (each.descriptor.requirement) {
            needSomething << each.descriptor.id;
        }
    }
    EXPECT_EQ(onByDefault, (QStringList{u"awake"_s, u"battery"_s, u"systemmonitor"_s, u"timer"_s,
                                        u"focus"_s, u"shelf"_s, u"capture"_s, u"window"_s,
                                        u"notifications"_s, u"forcedelete"_s}));
    // A desktop service, a device or the user's clipboard: said beside the switch. How far a
    // module's tool reaches in the session is the session's line, not a note of its own. The
    // brightness keys lack only a Wayland session (SystemHUDRegistrationTests).
    QStringList expected{u"clipboard"_s, u"weather"_s, u"bluetooth"_s, u"dictation"_s};
    if (DesktopSession::current().isWayland()) {
        expected.insert(3, u"systemhud"_s);
    }
    EXPECT_EQ(needSomething, expected);
}

// Beside a module that drives one of the session's tools, the settings say how far it reaches in
// this session; the module's own note must not say otherwise (a screenshot module that "needs an
// X11 session" above "works through the desktop's portal" on KWin).
TEST_F(StandardRegistrations, AModuleWithASessionLineMakesNoClaimOfItsOwnAboutTheSession) {
    using Desktop = DesktopSession::Desktop;
    using Kind = DesktopSession::Kind;
    const struct {
        const char* name;
        DesktopSession session;
    } sessions[] = {
        {"X11", {Kind::x11, Desktop::other, true}},
        {"KWin", {Kind::wayland, Desktop::kde, true}},
        {"GNOME Shell", {Kind::wayland, Desktop::gnome, true}},
        {"another compositor", {Kind::wayland, Desktop::other, true}},
        {"Wayland without XWayland", {Kind::wayland, Desktop::kde, false}},
    };
    const std::vector<NotchModuleRegistration> registrations = build();
    for (const auto& each : sessions) {
        SCOPED_TRACE(each.name);
        QList<SessionToolReach> tools;
        for (const SessionTool& tool : sessionTools(each.session)) {
            tools.append({tool.name, tool.reach});
        }
        int withSessionLine = 0;
        for (const NotchModuleRegistration& registration : registrations) {
            const std::optional<QString> detail = moduleRequirement(registration.descriptor, tools);
            QStringList lines = detail ? detail->split(u'\n') : QStringList();
            if (lines.isEmpty() || !lines.last().startsWith(u"Bu oturumda: "_s)) {
                continue;
            }
            ++withSessionLine;
            lines.removeLast();
            for (const QString& line : std::as_const(lines)) {
                EXPECT_FALSE(line.contains(u"X11"_s) || line.contains(u"Wayland"_s) ||
                             line.contains(u"oturum"_s))
                    << qPrintable(registration.descriptor.id) << ": " << qPrintable(*detail);
            }
        }
        // Screenshots, window placement, keep-awake and dictation.
        EXPECT_EQ(withSessionLine, 4);
    }
}

TEST_F(StandardRegistrations, ModulesWithoutWhatTheyNeedAreLeftOut) {
    const QStringList without = ids(build(false, false));
    EXPECT_FALSE(without.contains(u"clipboard"_s)) << "no store";
    EXPECT_FALSE(without.contains(u"awake"_s)) << "no keep-awake controller";
    EXPECT_FALSE(without.contains(u"systemmonitor"_s)) << "no metrics store";
    // And the separator, never there.
    EXPECT_EQ(without.size(), qsizetype(notchModuleIDs.size()) - 4);
}

} // namespace

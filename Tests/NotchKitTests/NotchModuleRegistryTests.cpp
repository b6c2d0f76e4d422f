/*
 * Checks the registry between the notch's modules and their host. Modules are registered in order,
 * and the registry answers which event wins, which glyphs show on each side, and which modules go
 * to the band, the chrome and the tools. A table of fakes drives those questions; separate tests
 * cover registration, switching, relayed signals, the glyph limit and a module's destruction. The
 * registry points to modules the tests own, so their lifetimes matter. The last tests look at a
 * module itself: its default tool action on a measured controller, and its answers when it offers
 * nothing.
 */
#include "NotchKit/NotchModuleRegistry.h"

#include "FakeNotchModule.h"
#include "NotchKit/NotchController.h"
#include "NotchTestSupport.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Screens/InProcessScreenList.h"
#include "TestSupport/NotchTestHost.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvel;
using namespace orvel::notchtest;

namespace {

using Side = NotchGlyph::Side;
// The expected results rank these three user above sys above ambient.
constexpr auto user = NotchPriority::userInitiated;
constexpr auto sys = NotchPriority::system;
constexpr auto ambient = NotchPriority::ambient;

// One module of an arbitration case.
struct ModuleSpec {
    // Also the stem of the event's id: module "a" gets the event "a.event".
    QString id;
    bool enabled = true;
    // Only the priority varies between cases. Unset means that the module has no pending event.
    std::optional<NotchPriority> event;
    // Carries an id of its own, which need not be the module's: one case gives two modules the
    // glyph id "dot".
    std::optional<NotchGlyph> glyph;
    bool attention = false;
    NotchPlacement placement = NotchPlacement::band;
    // Smaller comes first among the chrome modules: an order of 10 goes ahead of modules left at
    // the default.
    int order = NotchModule::defaultExpandedOrder;
    // Unset leaves the module without a tool descriptor, and so out of the tools list.
    std::optional<int> toolOrder;
};

struct ArbitrationCase {
    const char* name;
    std::vector<ModuleSpec> modules;
    QString winner; // empty: none
    // Strongest first and at most two entries, because the test leaves the registry's limit at its
    // default of 2.
    QStringList leading;
    QStringList trailing;
    // Lists enabled modules placed in the band, with or without an event or glyph. As the band is
    // the default placement, most cases name their modules here.
    QStringList band;
    QStringList chrome;
    QStringList tools;
};

// Keeps the order of the list, so comparing the result also checks the order of the answer.
QStringList ids(const QList<NotchModule*>& modules) {
    QStringList result;
    for (const NotchModule* module : modules) {
        result.append(module->id());
    }
    return result;
}

// Takes the id of the module and not of the value it offered; with a shared glyph id the latter
// could not show which module was chosen.
template <typename Value> QStringList ids(const QList<NotchModuleValue<Value>>& values) {
    QStringList result;
    for (const auto& value : values) {
        result.append(value.module->id());
    }
    return result;
}

NotchGlyph glyph(const char* id, NotchPriority priority, Side side) {
    return {QString::fromLatin1(id), priority, side};
}

// googletest finds this through the argument's namespace when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ArbitrationCase& test, std::ostream* out) {
    *out << test.name;
}

class Arbitration : public ::testing::TestWithParam<ArbitrationCase> {};

TEST_P(Arbitration, AnswersEveryQuestionOfTheHost) {
    const ArbitrationCase& test = GetParam();
    // Declared before the modules and so destroyed after them: when the test ends, the fakes go
    // while the registry still exists.
    NotchModuleRegistry registry;
    std::vector<std::unique_ptr<FakeNotchModule>> modules;
    for (const ModuleSpec& spec : test.modules) {
        // Each fake lives on the heap because the registry holds on to its address. Its answers
        // are set before it is registered.
        auto module = std::make_unique<FakeNotchModule>(spec.id, spec.enabled);
        if (spec.event) {
            module->setPendingEvent(
                NotchEvent{spec.id + QStringLiteral(".event"), *spec.event, {}});
        }
        module->setGlyph(spec.glyph);
        module->setWantsAttention(spec.attention);
        module->placement = spec.placement;
        module->order = spec.order;
        if (spec.toolOrder) {
            module->tool = NotchToolDescriptor{spec.id, QStringLiteral("bolt.fill"),
                                               NotchToolTint::neutral, *spec.toolOrder};
        }
        registry.registerModule(*module);
        // Moving the pointer leaves the fake where it is, so the address given to the registry
        // stays valid while the vector grows.
        modules.push_back(std::move(module));
    }

    const auto winner = registry.winningEvent();
    EXPECT_EQ(winner ? winner->module->id() : QString(), test.winner);
    if (winner) {
        // Naming the right module is not enough: the event handed out has to equal the one the
        // module reports itself.
        EXPECT_EQ(winner->value, winner->module->pendingEvent());
    }
    EXPECT_EQ(ids(registry.glyphs(Side::leading)), test.leading);
    EXPECT_EQ(ids(registry.glyphs(Side::trailing)), test.trailing);
    EXPECT_EQ(ids(registry.bandModules()), test.band);
    EXPECT_EQ(ids(registry.chromeModules()), test.chrome);
    EXPECT_EQ(ids(registry.toolModules()), test.tools);
}

// Ties fall to registration order. In ThreeLeadingGlyphsShowTwo, "b" leads with sys, and "a" and
// "c" are both ambient, so "a" takes the second place and "c" is cut. In AttentionBeatsPriority
// the ambient "c" goes ahead of the user-level "a", which pushes out "b". In PlacementsAndOrders
// "b" comes first with 10, "a" and "d" share the default, and "e" would lead with 1 but is
// disabled. In ToolsByDescriptorOrderStable "b" has 10, "a" and "c" share 20, "d" is disabled and
// "e" has no descriptor.
const ArbitrationCase arbitrationCases[] = {
    {"Empty", {}, {}, {}, {}, {}, {}, {}},
    {"EqualPriorityGoesToTheFirstRegistered",
     {{"a", true, sys}, {"b", true, sys}},
     "a",
     {},
     {},
     {"a", "b"},
     {},
     {}},
    {"AHigherPriorityRegisteredLastWins",
     {{"a", true, sys}, {"b", true, sys}, {"c", true, user}},
     "c",
     {},
     {},
     {"a", "b", "c"},
     {},
     {}},
    {"ADisabledModulesEventNeverWins",
     {{"a", true, ambient}, {"b", false, user}},
     "a",
     {},
     {},
     {"a"},
     {},
     {}},
    {"NoEventsNoWinner", {{"a", false, user}, {"b"}}, {}, {}, {}, {"b"}, {}, {}},
    {"ThreeLeadingGlyphsShowTwo",
     {{"a", true, {}, glyph("a", ambient, Side::leading)},
      {"b", true, {}, glyph("b", sys, Side::leading)},
      {"c", true, {}, glyph("c", ambient, Side::leading)}},
     {},
     {"b", "a"},
     {},
     {"a", "b", "c"},
     {},
     {}},
    {"AttentionBeatsPriority",
     {{"a", true, {}, glyph("a", user, Side::leading)},
      {"b", true, {}, glyph("b", sys, Side::leading)},
      {"c", true, {}, glyph("c", ambient, Side::leading), true}},
     {},
     {"c", "a"},
     {},
     {"a", "b", "c"},
     {},
     {}},
    {"SidesStayApartAndDisabledGlyphsHide",
     {{"a", true, {}, glyph("a", user, Side::trailing)},
      {"b", false, {}, glyph("b", user, Side::leading)},
      {"c", true, {}, glyph("c", ambient, Side::leading)}},
     {},
     {"c"},
     {"a"},
     {"a", "c"},
     {},
     {}},
    // Two modules whose glyphs share an id each keep their own place.
    {"GlyphsWithOneIdKeepTheirModules",
     {{"a", true, {}, glyph("dot", sys, Side::leading)},
      {"b", true, {}, glyph("dot", ambient, Side::leading)}},
     {},
     {"a", "b"},
     {},
     {"a", "b"},
     {},
     {}},
    {"PlacementsAndOrders",
     {{"a", true, {}, {}, false, NotchPlacement::chrome},
      {"b", true, {}, {}, false, NotchPlacement::chrome, 10},
      {"c", true, {}, {}, false, NotchPlacement::none},
      {"d", true, {}, {}, false, NotchPlacement::chrome},
      {"e", false, {}, {}, false, NotchPlacement::chrome, 1},
      {"f", true, {}, {}, false, NotchPlacement::band, 5}},
     {},
     {},
     {},
     {"f"},
     {"b", "a", "d"},
     {}},
    {"ToolsByDescriptorOrderStable",
     {{"a", true, {}, {}, false, NotchPlacement::none, 100, 20},
      {"b", true, {}, {}, false, NotchPlacement::none, 100, 10},
      {"c", true, {}, {}, false, NotchPlacement::none, 100, 20},
      {"d", false, {}, {}, false, NotchPlacement::none, 100, 1},
      {"e", true, {}, {}, false, NotchPlacement::none, 100, {}}},
     {},
     {},
     {},
     {},
     {},
     {"b", "a", "c"}},
};

// The case's name becomes the end of the test's name, so it has to be unique in the table and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Registry, Arbitration, ::testing::ValuesIn(arbitrationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotchModuleRegistry, TheSameGlyphIdFromTwoModulesShowsEachModuleOnce) {
    // Mapping chosen glyphs back by their id would show the later module twice.
    NotchModuleRegistry registry;
    FakeNotchModule first(QStringLiteral("first"));
    FakeNotchModule second(QStringLiteral("second"));
    first.setGlyph(glyph("battery", user, Side::trailing));
    second.setGlyph(glyph("battery", sys, Side::trailing));
    registry.registerModule(first);
    registry.registerModule(second);
    // Both glyph ids are "battery", so only the module pointer and the priority can tell the two
    // entries apart: user first, then sys.
    const auto chosen = registry.glyphs(Side::trailing);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).module, &first);
    EXPECT_EQ(chosen.at(0).value.priority, user);
    EXPECT_EQ(chosen.at(1).module, &second);
    EXPECT_EQ(chosen.at(1).value.priority, sys);
}

TEST(NotchModuleRegistry, RegistrationActivatesEnabledModulesAndIgnoresDuplicates) {
    NotchModuleRegistry registry;
    // Attached before the first registration, so it counts the two accepted modules; the duplicate
    // adds no signal.
    QSignalSpy changes(&registry, &NotchModuleRegistry::modulesChanged);
    FakeNotchModule enabled(QStringLiteral("awake"));
    FakeNotchModule disabled(QStringLiteral("timer"), false);
    // Shares its id with the first module. The earlier one keeps its place, and this one is
    // neither listed nor activated.
    FakeNotchModule duplicate(QStringLiteral("awake"));
    registry.registerModule(enabled);
    registry.registerModule(disabled);
    registry.registerModule(duplicate);

    EXPECT_EQ(registry.modules(), (QList<NotchModule*>{&enabled, &disabled}));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(enabled.activations, 1);
    EXPECT_EQ(disabled.activations, 0);
    EXPECT_EQ(duplicate.activations, 0);
    // A disabled module can still be found by its id, although registration did not activate it.
    EXPECT_EQ(registry.module(QStringLiteral("timer")), &disabled);
    EXPECT_EQ(registry.module(QStringLiteral("Awake")), nullptr) << "ids match exactly";
}

TEST(NotchModuleRegistry, SwitchesForwardEveryCallWhateverThePreviousState) {
    NotchModuleRegistry registry;
    FakeNotchModule module(QStringLiteral("timer"), false);
    FakeNotchModule other(QStringLiteral("shelf"), false);
    registry.registerModule(module);
    registry.registerModule(other);

    registry.setEnabled(true, QStringLiteral("timer"));
    EXPECT_TRUE(module.isEnabled());
    EXPECT_EQ(module.activations, 1);
    // The module is already enabled, yet the call reaches it again and the count goes from 1 to 2.
    // A module's activation therefore has to bear being repeated.
    registry.setEnabled(true, QStringLiteral("timer"));
    EXPECT_EQ(module.activations, 2);
    registry.setEnabled(false, QStringLiteral("timer"));
    EXPECT_FALSE(module.isEnabled());
    EXPECT_EQ(module.deactivations, 1);
    // An unknown id is ignored; the counts below show that neither registered module was touched
    // by it.
    registry.setEnabled(true, QStringLiteral("missing"));

    registry.activateAll();
    EXPECT_EQ(module.activations, 2) << "only enabled modules are activated";
    // Reaches "shelf" as well, which ends with one deactivation and no activation. Deactivating
    // therefore has to work on a module that was never active.
    registry.deactivateAll();
    EXPECT_EQ(module.deactivations, 2) << "disabled modules are deactivated too";
    EXPECT_EQ(other.deactivations, 1);
    EXPECT_EQ(other.activations, 0);
}

TEST(NotchModuleRegistry, RelaysModuleChangesOnlyWhenAValueDiffers) {
    NotchModuleRegistry registry;
    FakeNotchModule module(QStringLiteral("awake"));
    registry.registerModule(module);
    QSignalSpy relayed(&registry, &NotchModuleRegistry::moduleChanged);

    const NotchEvent started{QStringLiteral("awake.started"), sys, 2.5};
    // The first call changes the event and is relayed; the second passes an equal event and is
    // not. The two glyph calls below behave the same way.
    module.setPendingEvent(started);
    module.setPendingEvent(started);
    module.setGlyph(glyph("awake", ambient, Side::leading));
    module.setGlyph(glyph("awake", ambient, Side::leading));
    // Attention is already off and the module already enabled, so these two calls add nothing. The
    // count stays at 2, one for the event and one for the glyph.
    module.setWantsAttention(false);
    module.setEnabled(true);
    EXPECT_EQ(relayed.count(), 2);
    module.setMeta(QStringLiteral("Açık"));
    EXPECT_EQ(relayed.count(), 3) << "readings outside the contract notify on request";
    // Guards the call to last() below, which needs a list with at least one entry.
    ASSERT_FALSE(relayed.isEmpty());
    EXPECT_EQ(relayed.last().at(0).value<NotchModule*>(), &module);
}

TEST(NotchModuleRegistry, MaximumGlyphsPerSideLimitsAndNotifiesOnChange) {
    NotchModuleRegistry registry;
    QSignalSpy changes(&registry, &NotchModuleRegistry::maximumGlyphsPerSideChanged);
    FakeNotchModule a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
    for (FakeNotchModule* module : {&a, &b, &c}) {
        // The text behind qPrintable lasts only until the end of this statement; glyph() copies it
        // into a QString before that.
        module->setGlyph(glyph(qPrintable(module->id()), ambient, Side::leading));
        registry.registerModule(*module);
    }
    // 2 is already the limit, so setting it again sends no signal. The step to 3 is the first real
    // change.
    registry.setMaximumGlyphsPerSide(2);
    EXPECT_EQ(changes.count(), 0);
    registry.setMaximumGlyphsPerSide(3);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(registry.glyphs(Side::leading).size(), 3);
    // Zero is a real limit that hides the glyphs of a side, and does not mean unlimited.
    registry.setMaximumGlyphsPerSide(0);
    EXPECT_TRUE(registry.glyphs(Side::leading).isEmpty());
}

TEST(NotchModuleRegistry, ADestroyedModuleDropsOutOfEveryAnswer) {
    NotchModuleRegistry registry;
    FakeNotchModule kept(QStringLiteral("kept"));
    kept.setGlyph(glyph("kept", ambient, Side::leading));
    auto gone = std::make_unique<FakeNotchModule>(QStringLiteral("gone"));
    gone->setGlyph(glyph("gone", user, Side::leading));
    // With user priority and the earliest registration, this module would win the event and the
    // first glyph place if the registry still counted it.
    gone->setPendingEvent(NotchEvent{QStringLiteral("gone.event"), user, {}});
    registry.registerModule(*gone);
    registry.registerModule(kept);
    // Attached after both registrations, so the single signal counted below comes from the
    // destruction.
    QSignalSpy changes(&registry, &NotchModuleRegistry::modulesChanged);
    // Destroying the module is all that happens here: the registry has to notice it without being
    // told to remove anything.
    gone.reset();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(registry.modules(), QList<NotchModule*>{&kept});
    EXPECT_FALSE(registry.winningEvent().has_value());
    EXPECT_EQ(ids(registry.glyphs(Side::leading)), QStringList{QStringLiteral("kept")});
    // Calls into the modules that are left. A pointer kept to the destroyed one would be used here
    // after its object is gone.
    registry.deactivateAll();
    EXPECT_EQ(kept.deactivations, 1);
}

// The default tool action, on a controller that has measured its screen.
class DefaultToolAction : public ::testing::Test {
protected:
    DefaultToolAction() {
        host.measure();
        // Cleared after measuring, so that the log holds only what the tool action records. The
        // test without a size expects it to be empty.
        usage.log().clear();
    }

    // Declared ahead of host, so it is built before the controller and outlives it.
    UsageCapture usage;
    testsupport::NotchTestHost host{{notchedReport(QRect(0, 0, 1512, 982), 32, 655, 840, 37, 2)}};
    // Refers into host and has to stay below it, since members are initialised in the order of
    // their declaration.
    NotchController& controller = host.controller;
};

TEST_F(DefaultToolAction, FocusesThePaneOfAModuleWithASize) {
    FakeNotchModule module(QStringLiteral("timer"));
    // The size is what makes the module focusable. The action then hands the module's id and this
    // size to the controller and moves it to the expanded state.
    module.paneSize = QSizeF(420, 180);
    EXPECT_TRUE(module.canFocus());
    module.activateTool(controller);
    EXPECT_EQ(controller.state(), NotchState::expanded);
    EXPECT_EQ(controller.focusedModuleID(), QStringLiteral("timer"));
    EXPECT_EQ(controller.focusedSize(), QSizeF(420, 180));
    EXPECT_TRUE(usage.log().events().contains(UsageEvent::notchModuleFocused));
}

TEST_F(DefaultToolAction, LeavesTheControllerAloneWithoutASize) {
    FakeNotchModule module(QStringLiteral("menubar"));
    EXPECT_FALSE(module.canFocus());
    // Compared as a whole afterwards, so a change of state, tab or focused module would show.
    const NotchPresentation before = controller.presentation();
    module.activateTool(controller);
    EXPECT_EQ(controller.presentation(), before);
    EXPECT_TRUE(usage.log().events().isEmpty());
}

TEST(NotchModuleContract, DefaultsOfAModuleThatOffersNothing) {
    FakeNotchModule module(QStringLiteral("plain"));
    // Asked through a const reference to the base class, as a caller that knows only the contract
    // would do.
    const NotchModule& contract = module;
    EXPECT_EQ(contract.expandedPlacement(), NotchPlacement::band);
    EXPECT_EQ(contract.expandedMaxWidth(), 220);
    EXPECT_EQ(contract.expandedOrder(), 100);
    EXPECT_FALSE(contract.focusedSize().has_value());
    EXPECT_FALSE(contract.toolDescriptor().has_value());
    EXPECT_TRUE(contract.toolMeta().isEmpty());
    EXPECT_FALSE(contract.opensOwnWindow());
    EXPECT_FALSE(contract.wantsAttention());
    EXPECT_FALSE(contract.glyph().has_value());
    EXPECT_FALSE(contract.pendingEvent().has_value());
    // Widgets need a running QApplication. The parent owns the views made below and deletes them
    // when it goes out of scope, so the test does not free them.
    QWidget parent;
    for (QWidget* view : {module.glyphView(&parent), module.eventView(&parent),
                          module.expandedView(&parent), module.focusedView(&parent)}) {
        // Even a module that offers nothing has to return a widget for each of the four views; the
        // lines below dereference it.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->parent(), &parent);
        // An empty view measures 0 by 0, so it takes up no room in its parent.
        EXPECT_EQ(view->size(), QSize(0, 0));
    }
}

} // namespace

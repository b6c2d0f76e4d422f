#include "OrvelUI/ShortcutCoordinator.h"
#include "Platform/HotKeys/GnomeCustomShortcuts.h"
#include "Platform/HotKeys/InProcessHotKeyCenter.h"
#include "Shortcuts/ShortcutRegistry.h"
#include "TestSupport/TestSupport.h"
#include "UITestSupport.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

class ShortcutCoordinatorTest : public ::testing::Test {
protected:
    ShortcutCoordinatorTest() {
        auto owned = std::make_unique<InProcessHotKeyCenter>();
        center = owned.get();
        coordinator = std::make_unique<ShortcutCoordinator>(std::move(owned));
    }

    // The coordinator's count lines ("<n> kısayol kaydedilemedi"), not the registry's.
    QStringList countLines() const {
        return log.messages().filter(QRegularExpression(u"^\\d+ kısayol kaydedilemedi$"_s));
    }
    std::vector<std::uint32_t> registeredKeys() const {
        std::vector<std::uint32_t> keys;
        for (const auto& registration : center->registrations()) {
            keys.push_back(registration.keyCode);
        }
        return keys;
    }

    testsupport::LogCapture log{u"com.qelvoran.Orvel.shortcuts"_s};
    testsupport::UsageRecorder usage;
    InProcessHotKeyCenter* center = nullptr;
    std::unique_ptr<ShortcutCoordinator> coordinator;
};

const QString takenText = u"Bu kısayol başka bir uygulama tarafından kullanılıyor."_s;
const QString modifierText = u"En az bir değiştirici tuş (Ctrl, Alt, Shift, Super) gerekiyor."_s;

} // namespace

TEST_F(ShortcutCoordinatorTest, BindingsAreRegisteredAndPressesReachTheHandler) {
    std::vector<ShortcutAction> performed;
    coordinator->apply({{u"togglePanel"_s, {9, 0x300}},
                        {u"joinNextMeeting"_s, {38, 0x300}},
                        {u"noSuchAction"_s, {40, 0x300}}});
    coordinator->start([&](ShortcutAction action) { performed.push_back(action); });
    EXPECT_EQ(registeredKeys(), (std::vector<std::uint32_t>{38, 9})); // in action order
    center->press(9, 0x300);
    center->press(40, 0x300);
    EXPECT_EQ(performed, std::vector{ShortcutAction::togglePanel});
    EXPECT_TRUE(coordinator->failures().isEmpty());
    EXPECT_TRUE(countLines().isEmpty());
    EXPECT_EQ(usage.count(u"shortcut_registration_failed"_s), 0);
}

TEST_F(ShortcutCoordinatorTest, ARefusedBindingKeepsItsReasonAndTheOthersRegister) {
    center->takeElsewhere(40, 0x300);
    coordinator->apply({{u"joinNextMeeting"_s, {38, 0}},
                        {u"togglePanel"_s, {40, 0x300}},
                        {u"toggleAwake"_s, {0, 0x1000}}});
    const QHash<ShortcutAction, QString> expected{{ShortcutAction::joinNextMeeting, modifierText},
                                                  {ShortcutAction::togglePanel, takenText}};
    EXPECT_EQ(coordinator->failures(), expected);
    EXPECT_EQ(coordinator->registry().registeredActions(), std::set{ShortcutAction::toggleAwake});
    EXPECT_EQ(usage.count(u"shortcut_registration_failed"_s), 2);
    EXPECT_EQ(countLines(), QStringList{u"2 kısayol kaydedilemedi"_s});
}

// Every refusal says in words why the shortcut does not work; a bare code tells a user nothing.
TEST_F(ShortcutCoordinatorTest, EveryRefusalSaysWhyInWords) {
    const struct {
        int status;
        QString reason;
    } cases[] = {
        {hotkeystatus::keyNotOnKeyboard, u"Bu tuş şu anki klavye düzeninde yok."_s},
        {hotkeystatus::noDisplay,
         u"Bu oturumda kısayol kaydedilemiyor: X11 ekranı yok ve masaüstü bir kısayol servisi "
         u"sunmuyor."_s},
        {hotkeystatus::serviceUnavailable,
         u"Masaüstünün kısayol servisi yanıt vermedi; bu kısayol çalışmıyor."_s},
        // BadValue, as the X server answers a grab it cannot make.
        {2, u"X sunucusu bu tuş birleşimini kabul etmedi (X hatası 2)."_s},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.status);
        center->refuseWith(each.status);
        coordinator->apply({{u"windowCenter"_s, {0, 0x100}}});
        const QString reason = coordinator->failures().value(ShortcutAction::windowCenter);
        EXPECT_EQ(reason, each.reason);
        EXPECT_FALSE(reason.contains(u"kod"_s)) << qPrintable(reason);
    }
}

TEST_F(ShortcutCoordinatorTest, EveryApplyStartsAfreshAndTellsObservers) {
    QSignalSpy changes(coordinator.get(), &ShortcutCoordinator::failuresChanged);
    const QMap<QString, ShortcutBinding> bindings{{u"togglePanel"_s, {9, 0x300}}};
    coordinator->apply(bindings);
    coordinator->apply(bindings);
    EXPECT_EQ(changes.count(), 2); // the reset is announced even when nothing failed
    EXPECT_EQ(center->unregisterCount(), 1);
    EXPECT_EQ(registeredKeys(), std::vector<std::uint32_t>{9});

    coordinator->apply({{u"togglePanel"_s, {9, 0}}});
    EXPECT_EQ(changes.count(), 4); // the reset, then the failure
    coordinator->apply({});
    EXPECT_TRUE(coordinator->failures().isEmpty());
    EXPECT_TRUE(center->registrations().isEmpty());
    EXPECT_EQ(countLines().size(), 1);
}

TEST_F(ShortcutCoordinatorTest, AFollowerHearsEachChangeForAsLongAsItsContextLives) {
    auto context = std::make_unique<QObject>();
    QList<QHash<ShortcutAction, QString>> heard;
    coordinator->followFailures(context.get(), [&] { heard.append(coordinator->failures()); });
    coordinator->apply({{u"togglePanel"_s, {9, 0}}});
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.last(),
              (QHash<ShortcutAction, QString>{{ShortcutAction::togglePanel, modifierText}}));
    const qsizetype beforeContextWent = heard.size();
    context.reset();
    coordinator->apply({});
    EXPECT_EQ(heard.size(), beforeContextWent);
}

// While a recorder waits, no combination of ours is held; bindings recorded meanwhile are
// registered on resuming.
TEST_F(ShortcutCoordinatorTest, ASuspensionHoldsNoKeyAndResumesWithTheLatestBindings) {
    std::vector<ShortcutAction> performed;
    coordinator->start([&](ShortcutAction action) { performed.push_back(action); });
    coordinator->apply({{u"togglePanel"_s, {9, 0x300}}});
    coordinator->setSuspended(true);
    EXPECT_TRUE(center->registrations().isEmpty());
    center->press(9, 0x300);
    EXPECT_TRUE(performed.empty());

    coordinator->apply({{u"togglePanel"_s, {9, 0x300}}, {u"toggleNotch"_s, {11, 0x100}}});
    EXPECT_TRUE(center->registrations().isEmpty());
    coordinator->setSuspended(false);
    EXPECT_EQ(registeredKeys(), (std::vector<std::uint32_t>{9, 11}));
    center->press(11, 0x100);
    EXPECT_EQ(performed, std::vector{ShortcutAction::toggleNotch});
}

TEST_F(ShortcutCoordinatorTest, AfterStopNothingIsRegisteredAndPressesReachNobody) {
    std::vector<ShortcutAction> performed;
    coordinator->start([&](ShortcutAction action) { performed.push_back(action); });
    coordinator->apply({{u"togglePanel"_s, {9, 0x300}}, {u"toggleNotch"_s, {9, 0}}});
    ASSERT_FALSE(coordinator->failures().isEmpty());
    coordinator->stop();
    EXPECT_TRUE(coordinator->failures().isEmpty());
    EXPECT_TRUE(center->registrations().isEmpty());
    EXPECT_FALSE(center->hasHandler());
    coordinator->apply({{u"togglePanel"_s, {9, 0x300}}});
    center->press(9, 0x300);
    EXPECT_TRUE(performed.empty());
}

// A better way found after the start (the desktop portal's shortcuts): the old centre goes with
// its keys, the new one holds the bindings, presses come from it, and the tab's note follows.
TEST_F(ShortcutCoordinatorTest, ANewCentreTakesOverTheBindingsAndThePresses) {
    std::vector<ShortcutAction> performed;
    coordinator->start([&](ShortcutAction action) { performed.push_back(action); });
    coordinator->apply({{u"togglePanel"_s, {9, 0x300}}, {u"toggleNotch"_s, {9, 0}}});
    ASSERT_EQ(coordinator->failures().size(), 1);
    EXPECT_TRUE(coordinator->reachNote().isEmpty());

    auto replacement = std::make_unique<InProcessHotKeyCenter>();
    InProcessHotKeyCenter* portal = replacement.get();
    coordinator->useCenter(std::move(replacement), HotKeyRoute::portalShortcuts);
    // The old centre went with its keys: the coordinator owned it.
    center = nullptr;
    ASSERT_EQ(portal->registrations().size(), 1);
    EXPECT_EQ(portal->registrations().constFirst().keyCode, 9u);
    EXPECT_EQ(coordinator->failures().keys(), QList{ShortcutAction::toggleNotch});
    EXPECT_FALSE(coordinator->reachNote().isEmpty());

    portal->press(9, 0x300);
    EXPECT_EQ(performed, std::vector{ShortcutAction::togglePanel});
}

// A way the desktop offers is tried beside the one in use and taken only once it binds a
// shortcut: until then its refusals are not shown and the route stays; a way that binds nothing
// (a portal backend of another desktop, whose shortcut service is not there) goes again and
// leaves everything as it was, GNOME's own shortcuts still offered.
TEST_F(ShortcutCoordinatorTest, AnOfferedCentreTakesOverOnlyOnceItBindsAShortcut) {
    const HotKeyFailure unanswered{HotKeyFailure::Reason::refused,
                                   hotkeystatus::serviceUnavailable};
    struct Case {
        const char* name;
        bool bound;
        std::optional<HotKeyFailure> refusal;
    };
    const Case cases[] = {
        {"binds", true, std::nullopt},
        {"binds nothing", false, unanswered},
        {"answers nothing bound", false, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto owned = std::make_unique<InProcessHotKeyCenter>();
        InProcessHotKeyCenter* grabs = owned.get();
        ShortcutCoordinator tried(std::move(owned), HotKeyRoute::x11WindowsInFront);
        tried.offerGnomeShortcuts(std::make_unique<GnomeCustomShortcuts>(),
                                  [](ShortcutAction) { return u"true"_s; });
        std::vector<ShortcutAction> performed;
        tried.start([&](ShortcutAction action) { performed.push_back(action); });
        const QString grabsNote = tried.reachNote();

        auto candidate = std::make_unique<InProcessHotKeyCenter>();
        InProcessHotKeyCenter* portal = candidate.get();
        std::optional<bool> decided;
        tried.tryCenter(std::move(candidate), HotKeyRoute::portalShortcuts,
                        [&](bool taken) { decided = taken; });
        // Bindings applied while it is tried reach both.
        tried.apply({{u"togglePanel"_s, {9, 0x300}}});
        ASSERT_EQ(portal->registrations().size(), 1);
        ASSERT_EQ(grabs->registrations().size(), 1);
        portal->answerBinding(each.bound, each.refusal);
        // Nothing is shown or changed in the answer's own turn.
        EXPECT_TRUE(tried.failures().isEmpty());
        EXPECT_EQ(tried.route(), HotKeyRoute::x11WindowsInFront);
        ASSERT_TRUE(testsupport::waitUntil([&] { return decided.has_value(); }, 5000));
        EXPECT_EQ(*decided, each.bound);
        EXPECT_FALSE(tried.isTrying());
        EXPECT_TRUE(tried.failures().isEmpty()) << "the tried centre's refusals were shown";
        if (each.bound) {
            EXPECT_EQ(tried.route(), HotKeyRoute::portalShortcuts);
            EXPECT_NE(tried.reachNote(), grabsNote);
            EXPECT_FALSE(tried.offersDesktopShortcuts());
            // The grabs went with their centre; presses come from the portal.
            portal->press(9, 0x300);
        } else {
            EXPECT_EQ(tried.route(), HotKeyRoute::x11WindowsInFront);
            EXPECT_EQ(tried.reachNote(), grabsNote);
            EXPECT_TRUE(tried.offersDesktopShortcuts());
            EXPECT_EQ(grabs->registrations().size(), 1);
            grabs->press(9, 0x300);
        }
        EXPECT_EQ(performed, std::vector{ShortcutAction::togglePanel});
    }
}

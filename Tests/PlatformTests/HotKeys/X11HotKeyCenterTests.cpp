#include "Platform/HotKeys/KeyCodes.h"
#include "Platform/HotKeys/X11HotKeyCenter.h"

#include "PlatformTests/HotKeys/XTestKeyboard.h"
#include "TestSupport/TestSupport.h"
#include "TestSupport/VirtualDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::waitUntil;

namespace {

constexpr std::uint32_t signature = 0x4F52564C; // "ORVL"
constexpr std::uint32_t keyJ = 38;
constexpr std::uint32_t keyK = 40;
constexpr std::uint32_t commandShift = keycodes::commandModifier | keycodes::shiftModifier;

class X11HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isRunning());
        ASSERT_TRUE(center.isConnected());
        center.setHandler([this](HotKeyID id) { presses.push_back(id.id); });
    }

    testsupport::VirtualDisplay display;
    X11HotKeyCenter center{display.name()};
    testsupport::XTestKeyboard keyboard{display.name()};
    std::vector<std::uint32_t> presses;
};

} // namespace

TEST_F(X11HotKeys, ARegisteredCombinationCallsTheHandlerOncePerPress) {
    ASSERT_TRUE(center.registerHotKey(keyJ, commandShift, {signature, 0}));
    ASSERT_TRUE(center.registerHotKey(keyK, keycodes::controlModifier | keycodes::optionModifier,
                                      {signature, 7}));
    keyboard.type({keycodes::superKeySym, keycodes::shiftKeySym}, 'j');
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, 'k');
    // The second press arrives after the first: once it is here, every copy of the first is.
    ASSERT_TRUE(waitUntil([&] { return presses.size() >= 2; }));
    EXPECT_EQ(presses, (std::vector<std::uint32_t>{0, 7}));
}

TEST_F(X11HotKeys, CapsLockDoesNotHideAPress) {
    ASSERT_TRUE(center.registerHotKey(keyJ, commandShift, {signature, 3}));
    keyboard.type({}, 0xffe5); // Caps_Lock on
    keyboard.type({keycodes::superKeySym, keycodes::shiftKeySym}, 'j');
    keyboard.type({}, 0xffe5); // and off again
    EXPECT_TRUE(waitUntil([&] { return presses.size() == 1; }));
}

TEST_F(X11HotKeys, ACombinationAnotherClientHoldsIsTaken) {
    const std::uint16_t x11 = keycodes::x11Modifiers(commandShift);
    keyboard.grab(keyboard.keyCode('j'), x11);
    const auto taken = center.registerHotKey(keyJ, commandShift, {signature, 0});
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().reason, HotKeyFailure::Reason::alreadyTaken);
    // The variants granted before the refusal were given back: another combination of the same
    // key is free, and the same combination registers once the other client lets it go.
    EXPECT_TRUE(center.registerHotKey(keyJ, keycodes::controlModifier, {signature, 1}));
    xcb_ungrab_key(keyboard.connection(), keyboard.keyCode('j'), keyboard.root(), x11);
    keyboard.sync();
    EXPECT_TRUE(center.registerHotKey(keyJ, commandShift, {signature, 0}));
}

TEST_F(X11HotKeys, OurOwnSecondRegistrationOfACombinationIsTaken) {
    ASSERT_TRUE(center.registerHotKey(keyJ, commandShift, {signature, 0}));
    const auto second = center.registerHotKey(keyJ, commandShift, {signature, 1});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().reason, HotKeyFailure::Reason::alreadyTaken);
}

TEST_F(X11HotKeys, AnUnregisteredKeyCallsNothing) {
    const auto first = center.registerHotKey(keyJ, commandShift, {signature, 0});
    ASSERT_TRUE(center.registerHotKey(keyK, commandShift, {signature, 9}));
    center.unregisterHotKey(*first);
    keyboard.type({keycodes::superKeySym, keycodes::shiftKeySym}, 'j');
    keyboard.type({keycodes::superKeySym, keycodes::shiftKeySym}, 'k');
    ASSERT_TRUE(waitUntil([&] { return !presses.empty(); }));
    EXPECT_EQ(presses, std::vector<std::uint32_t>{9});
}

TEST_F(X11HotKeys, AKeyOutsideTheTableIsRefused) {
    const auto refused = center.registerHotKey(200, commandShift, {signature, 0});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              (HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::keyNotOnKeyboard}));
}

TEST(X11HotKeyCenter, WithoutAServerNothingRegisters) {
    X11HotKeyCenter center(QByteArrayLiteral(":65001"));
    EXPECT_FALSE(center.isConnected());
    const auto refused = center.registerHotKey(keyJ, commandShift, {signature, 0});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, hotkeystatus::noDisplay);
}

TEST(KeyCodes, StoredNumbersAndX11) {
    const struct {
        std::uint32_t keyCode;
        std::uint32_t keySym;
    } cases[] = {{0, 'a'},      {38, 'j'},     {9, 'v'},     {29, '0'},    {25, '9'},
                 {49, ' '},     {36, 0xff0d},  {53, 0xff1b}, {48, 0xff09}, {123, 0xff51},
                 {122, 0xffbe}, {111, 0xffc9}, {27, '-'},    {50, '`'}};
    for (const auto& testCase : cases) {
        EXPECT_EQ(keycodes::keySym(testCase.keyCode), testCase.keySym) << testCase.keyCode;
        EXPECT_EQ(keycodes::keyCode(testCase.keySym), testCase.keyCode) << testCase.keyCode;
    }
    EXPECT_EQ(keycodes::keyCode('J'), 38U);
    EXPECT_FALSE(keycodes::keySym(200));
    EXPECT_FALSE(keycodes::keyCode(0x20ac));

    EXPECT_EQ(keycodes::x11Modifiers(0x1B00 | keycodes::capsLockModifier),
              keycodes::x11Super | keycodes::x11Shift | keycodes::x11Alt | keycodes::x11Control);
    EXPECT_EQ(keycodes::x11Modifiers(keycodes::commandModifier), keycodes::x11Super);
    EXPECT_EQ(keycodes::storedModifiers(keycodes::x11Super | keycodes::x11Lock | 0x10),
              keycodes::commandModifier);
    EXPECT_EQ(keycodes::storedModifiers(keycodes::x11Alt | keycodes::x11Control),
              keycodes::optionModifier | keycodes::controlModifier);
}

// Keys the table lacks are stored by their key sym, and only they: table keys keep their codes.
TEST(KeyCodes, KeysBeyondTheTableAreStoredByTheirKeySym) {
    EXPECT_EQ(keycodes::storedKeyCode('j'), 38U);
    EXPECT_EQ(keycodes::storedKeyCode(0x1ba), keycodes::keySymKeyCodeFlag | 0x1ba); // ş
    EXPECT_EQ(keycodes::keySym(keycodes::keySymKeyCodeFlag | 0x1ba), 0x1baU);
    EXPECT_EQ(keycodes::storedKeyCode(0x20ac), keycodes::keySymKeyCodeFlag | 0x20ac); // €
    for (const std::uint32_t modifier : {keycodes::shiftKeySym, keycodes::superKeySym,
                                         keycodes::numLockKeySym, std::uint32_t{0xfe03}, 0U}) {
        EXPECT_FALSE(keycodes::storedKeyCode(modifier)) << modifier;
    }
    // Codes that are neither the table's nor a key sym's name no key.
    EXPECT_FALSE(keycodes::keySym(keycodes::keySymKeyCodeFlag));
    EXPECT_FALSE(keycodes::keySym(0x10000));
    EXPECT_FALSE(keycodes::keySym(0x80000000U | 0x1ba));
}

// A key stored by its key sym is grabbed at the key that types it in the current layout.
TEST(X11HotKeysOnATurkishKeyboard, AKeyStoredByItsKeySymIsGrabbedWhereTheLayoutHasIt) {
    const testsupport::TurkishQKeyboardFolder turkishQ;
    ASSERT_TRUE(turkishQ.isReady());
    testsupport::VirtualDisplay display(turkishQ.serverArguments());
    ASSERT_TRUE(display.isRunning());
    X11HotKeyCenter center{display.name()};
    ASSERT_TRUE(center.isConnected());
    testsupport::XTestKeyboard keyboard{display.name()};
    std::vector<std::uint32_t> presses;
    center.setHandler([&](HotKeyID id) { presses.push_back(id.id); });

    constexpr std::uint32_t scedilla = 0x1ba;
    constexpr std::uint32_t gbreve = 0x2bb;
    ASSERT_TRUE(center.registerHotKey(keycodes::keySymKeyCodeFlag | scedilla,
                                      keycodes::controlModifier, {signature, 1}));
    ASSERT_TRUE(center.registerHotKey(keycodes::keySymKeyCodeFlag | gbreve,
                                      keycodes::controlModifier, {signature, 2}));
    keyboard.type({keycodes::controlKeySym}, gbreve);
    keyboard.type({keycodes::controlKeySym}, scedilla);
    ASSERT_TRUE(waitUntil([&] { return presses.size() >= 2; }));
    EXPECT_EQ(presses, (std::vector<std::uint32_t>{2, 1}));
}

namespace {

constexpr std::uint32_t scedilla = 0x1ba;
constexpr std::uint32_t idotless = 0x2b9;
constexpr std::uint32_t controlAlt = keycodes::controlModifier | keycodes::optionModifier;

// Switches the server's keyboard to `layout`, as the session's keyboard settings do while the
// application runs.
bool switchLayout(const QByteArray& display, const QString& layout) {
    return QProcess::execute(QStringLiteral("setxkbmap"),
                             {QStringLiteral("-display"), QString::fromLatin1(display), layout}) ==
           0;
}

} // namespace

// In the Turkish Q layout "i" is typed by the key right of "ş" (the US apostrophe) and the key
// that types "i" in the US layout types "ı"; "ş" is on no key of the US layout. After each switch
// the grabs sit on the keys that type their combinations, and nothing is left on the old keys.
TEST(X11HotKeysAfterALayoutSwitch, GrabsFollowTheirKeysAndOnesNoKeyTypesAreRefused) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    X11HotKeyCenter center{display.name()};
    ASSERT_TRUE(center.isConnected());
    std::vector<std::uint32_t> presses;
    int changes = 0;
    std::vector<std::pair<HotKeyReference, HotKeyFailure>> lost;
    center.setHandler([&](HotKeyID id) { presses.push_back(id.id); });
    center.setKeyboardChangeHandler([&] { ++changes; });
    center.setFailureHandler([&](HotKeyReference reference, HotKeyFailure failure) {
        lost.emplace_back(reference, failure);
    });
    const std::uint32_t keyI = *keycodes::keyCode('i');
    ASSERT_TRUE(center.registerHotKey(keyI, controlAlt, {signature, 1}));
    ASSERT_FALSE(
        center.registerHotKey(keycodes::keySymKeyCodeFlag | scedilla, controlAlt, {signature, 2}))
        << "no key of the US layout types ş";

    ASSERT_TRUE(switchLayout(display.name(), QStringLiteral("tr")));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    const auto turkishS =
        center.registerHotKey(keycodes::keySymKeyCodeFlag | scedilla, controlAlt, {signature, 2});
    ASSERT_TRUE(turkishS);
    {
        testsupport::XTestKeyboard keyboard{display.name()};
        keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, 'i');
        ASSERT_TRUE(waitUntil([&] { return !presses.empty(); }));
        // The key "i" had in the US layout, then one after it: once that one's press is here, a
        // press on the old key would be too.
        keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, idotless);
        keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, scedilla);
        ASSERT_TRUE(waitUntil([&] { return presses.size() >= 2; }));
        EXPECT_EQ(presses, (std::vector<std::uint32_t>{1, 2}));
    }

    presses.clear();
    changes = 0;
    ASSERT_TRUE(switchLayout(display.name(), QStringLiteral("us")));
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    ASSERT_EQ(lost.size(), 1U);
    EXPECT_EQ(lost.front().first, *turkishS);
    EXPECT_EQ(lost.front().second,
              (HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::keyNotOnKeyboard}));
    testsupport::XTestKeyboard keyboard{display.name()};
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, 'i');
    ASSERT_TRUE(waitUntil([&] { return !presses.empty(); }));
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, '\''); // "i" of Turkish Q
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, 'i');
    ASSERT_TRUE(waitUntil([&] { return presses.size() >= 2; }));
    EXPECT_EQ(presses, (std::vector<std::uint32_t>{1, 1}));
}

namespace {

// The probe program: hot keys on a Qt application's connection, driven through its input.
class HotKeyProbe final {
public:
    explicit HotKeyProbe(const QByteArray& display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(ORVEL_HOT_KEY_CENTER_PROBE));
    }
    ~HotKeyProbe() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    HotKeyProbe(const HotKeyProbe&) = delete;
    HotKeyProbe& operator=(const HotKeyProbe&) = delete;

    // Whether a line `line` came, waiting for it.
    bool waitFor(const QString& line) {
        return waitUntil(
            [&] {
                m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                return m_output.split(QLatin1Char('\n')).contains(line);
            },
            20000);
    }
    // The probe's answer to the registration `id`: "registered <id>" or "failed <id> <status>";
    // empty when none came.
    QString answer(std::uint32_t id) {
        QString found;
        waitUntil(
            [&] {
                m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                for (const QString& line : m_output.split(QLatin1Char('\n'))) {
                    if (line == QStringLiteral("registered %1").arg(id) ||
                        line.startsWith(QStringLiteral("failed %1 ").arg(id))) {
                        found = line;
                    }
                }
                return !found.isEmpty();
            },
            20000);
        return found;
    }
    // The probe's answers so far.
    [[nodiscard]] QString output() const { return m_output; }
    void send(const QByteArray& command) { m_process.write(command + '\n'); }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace

// The application's hot keys live on Qt's connection, which the server tells of another keyboard
// layout only through XKB, never by the core mapping notice. Keys of the layout in use are found
// whether it was the server's from the start or chosen while the application ran, and a press
// from another client reaches the action.
TEST(X11HotKeysOnATurkishKeyboard, TheApplicationsConnectionFindsTheKeysOfTheLayoutInUse) {
    constexpr std::uint32_t scedilla = 0x1ba;
    constexpr std::uint32_t odiaeresis = 0xf6;
    constexpr std::uint32_t idotless = 0x2b9;
    constexpr std::uint32_t controlAlt = keycodes::controlModifier | keycodes::optionModifier;
    const struct {
        std::uint32_t keySym;
        std::uint32_t modifiers;
        std::initializer_list<std::uint32_t> held;
    } combinations[] = {
        {scedilla, controlAlt, {keycodes::controlKeySym, keycodes::altKeySym}},
        {odiaeresis, controlAlt, {keycodes::controlKeySym, keycodes::altKeySym}},
        {idotless, keycodes::commandModifier, {keycodes::superKeySym}},
    };
    for (const bool chosenLater : {true, false}) {
        SCOPED_TRACE(chosenLater ? "layout chosen while running" : "layout of the server");
        const testsupport::TurkishQKeyboardFolder turkishQ;
        ASSERT_TRUE(turkishQ.isReady());
        testsupport::VirtualDisplay display(chosenLater ? QStringList()
                                                        : turkishQ.serverArguments());
        ASSERT_TRUE(display.isRunning());
        HotKeyProbe probe(display.name());
        ASSERT_TRUE(probe.waitFor(QStringLiteral("ready")));
        if (chosenLater) {
            // As the session's keyboard settings do once the application runs.
            ASSERT_EQ(
                QProcess::execute(QStringLiteral("setxkbmap"),
                                  {QStringLiteral("-display"), QString::fromLatin1(display.name()),
                                   QStringLiteral("tr")}),
                0);
        }
        testsupport::XTestKeyboard keyboard{display.name()};
        std::uint32_t id = 0;
        for (const auto& combination : combinations) {
            ++id;
            ASSERT_NE(keyboard.keyCode(combination.keySym), XCB_NO_SYMBOL) << "the layout has it";
            probe.send(QByteArray("register ") +
                       QByteArray::number(keycodes::keySymKeyCodeFlag | combination.keySym) + ' ' +
                       QByteArray::number(combination.modifiers) + ' ' + QByteArray::number(id));
            ASSERT_EQ(probe.answer(id), QStringLiteral("registered %1").arg(id));
            keyboard.type(combination.held, combination.keySym);
            EXPECT_TRUE(probe.waitFor(QStringLiteral("pressed %1").arg(id)))
                << probe.output().toStdString();
        }
    }
}

// The same on the application's connection, which hears of the switch through XKB's notices.
TEST(X11HotKeysAfterALayoutSwitch, TheApplicationsConnectionMovesItsGrabsToTheNewKeys) {
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.isRunning());
    HotKeyProbe probe(display.name());
    ASSERT_TRUE(probe.waitFor(QStringLiteral("ready")));
    probe.send("register " + QByteArray::number(*keycodes::keyCode('i')) + ' ' +
               QByteArray::number(controlAlt) + " 1");
    ASSERT_EQ(probe.answer(1), QStringLiteral("registered 1"));
    ASSERT_TRUE(switchLayout(display.name(), QStringLiteral("tr")));
    ASSERT_TRUE(probe.waitFor(QStringLiteral("keyboard changed")));
    probe.send("register " + QByteArray::number(keycodes::keySymKeyCodeFlag | scedilla) + ' ' +
               QByteArray::number(controlAlt) + " 2");
    ASSERT_EQ(probe.answer(2), QStringLiteral("registered 2"));
    testsupport::XTestKeyboard keyboard{display.name()};
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, 'i');
    ASSERT_TRUE(probe.waitFor(QStringLiteral("pressed 1"))) << probe.output().toStdString();
    // The key "i" had in the US layout, then one after it: once that one's press is here, a
    // press on the old key would be too.
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, idotless);
    keyboard.type({keycodes::controlKeySym, keycodes::altKeySym}, scedilla);
    ASSERT_TRUE(probe.waitFor(QStringLiteral("pressed 2"))) << probe.output().toStdString();
    EXPECT_EQ(probe.output().count(QStringLiteral("pressed 1")), 1) << probe.output().toStdString();
}
